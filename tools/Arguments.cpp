#include "Arguments.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <sstream>

namespace tools {

namespace {

std::string outOfRange(const std::string& option, const std::string& text, const char* what, double low,
                       double high) {
    std::ostringstream message;
    message << std::setprecision(12) << option << " \"" << text << "\" is not " << what << " from " << low
            << " to " << high;
    return message.str();
}

} // namespace

bool asksForHelp(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

int printUsage(const char* usageLine) {
    std::printf("%s\n", usageLine);
    return 0;
}

int refuse(const char* tool, const std::string& problem, const char* usageLine) {
    std::fprintf(stderr, "%s: %s\n%s\n", tool, problem.c_str(), usageLine);
    return 2;
}

std::string readWholeNumber(const std::string& option, const std::string& text, long low, long high,
                            long& out) {
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE || n < low || n > high)
        return outOfRange(option, text, "a whole number", double(low), double(high));
    out = n;
    return "";
}

std::string readNumber(const std::string& option, const std::string& text, double low, double high,
                       double& out) {
    char* end = nullptr;
    double n = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(n) || n < low || n > high)
        return outOfRange(option, text, "a number", low, high);
    out = n;
    return "";
}

std::string badOption(const std::string& option, bool known) {
    return known ? option + " needs a value" : "unknown option \"" + option + "\"";
}

std::string readOperand(const std::string& arg, const std::string& what, std::string& slot) {
    if (arg.empty())
        return "an empty argument was given";
    if (arg[0] == '-')
        return badOption(arg, false);
    if (!slot.empty())
        return "one " + what + " only: \"" + slot + "\" and \"" + arg + "\" were given";
    slot = arg;
    return "";
}

} // namespace tools
