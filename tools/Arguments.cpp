/*
 * Turns the tools' command-line arguments into values or into messages. Each reader checks the
 * text against a range and either stores the value in its out parameter or returns a message,
 * empty on success. The tool passes a non-empty message to refuse, which prints it with the usage
 * line and returns exit status 2.
 */
#include "Arguments.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <optional>
#include <sstream>

#include "ofNumberText.h"

namespace tools {

namespace {

// With 12 significant digits, long limits such as 65535 print as plain integers instead of the
// exponent form that the default 6 digits gives from 1000000 up.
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

int printHelp(const char* usageLine, const std::string& about, const std::vector<HelpEntry>& entries) {
    size_t width = 0;
    for (const HelpEntry& e : entries)
        width = std::max(width, e.name.size());
    std::printf("%s\n%s\n", usageLine, about.c_str());
    for (const HelpEntry& e : entries)
        std::printf("  %-*s  %s\n", int(width), e.name.c_str(), e.meaning.c_str());
    return 0;
}

std::string shown(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

int refuse(const char* tool, const std::string& problem, const char* usageLine) {
    std::fprintf(stderr, "%s: %s\n%s\n", tool, problem.c_str(), usageLine);
    return 2;
}

std::string readWholeNumber(const std::string& option, const std::string& text, long low, long high,
                            long& out) {
    const std::optional<long> n = ofReadNumber<long>(text);
    // A text that is no number at all gets the same message as one outside the range.
    if (!n || *n < low || *n > high)
        return outOfRange(option, text, "a whole number", double(low), double(high));
    // out is written only on success, so a caller's default stays when the text is refused.
    out = *n;
    return "";
}

std::string readNumber(const std::string& option, const std::string& text, double low, double high,
                       double& out) {
    const std::optional<double> n = ofReadNumber<double>(text);
    // isfinite refuses NaN, which fails every comparison and would otherwise slip past the range
    // test, and it refuses infinities too.
    if (!n || !std::isfinite(*n) || *n < low || *n > high)
        return outOfRange(option, text, "a number", low, high);
    out = *n;
    return "";
}

std::string badOption(const std::string& option, bool known) {
    return known ? option + " needs a value" : "unknown option \"" + option + "\"";
}

std::string readOperand(const std::string& arg, const std::string& what, std::string& slot) {
    if (arg.empty())
        return "an empty argument was given";
    // An option reaching this point was not recognised by the caller, so it is reported as
    // unknown; this includes "-" on its own.
    if (arg[0] == '-')
        return badOption(arg, false);
    // A filled slot means this operand came earlier, so a second one is refused and both are
    // named.
    if (!slot.empty())
        return "one " + what + " only: \"" + slot + "\" and \"" + arg + "\" were given";
    slot = arg;
    return "";
}

} // namespace tools
