#pragma once
// How the tools read their arguments and answer them: --help and -h, numeric options,
// operands, refusals.
//
// Reading the tools' numeric options. Each reader returns an empty string when the value is
// usable, else a message that names the option, the value and what it must be, e.g.
// `--fps "0" is not a number from 0.1 to 1000`.

#include <string>
#include <vector>

namespace tools {

// Whether the argument asks for the tool's usage: "--help" or "-h".
bool asksForHelp(const std::string& arg);
// One operand or option in the answer to --help: "--frames N", and what it means with its
// default.
struct HelpEntry {
    std::string name;
    std::string meaning;
};
// The answer to --help on standard output: the usage line, what the tool does, then each
// operand and option with its meaning, one to a line; returns exit status 0.
int printHelp(const char* usageLine, const std::string& about, const std::vector<HelpEntry>& entries);
// A number as the help gives a default or a limit: "3600", "0.5", "1e+07".
std::string shown(double value);
// A wrong argument: "TOOL: PROBLEM" and the usage line on standard error; returns exit
// status 2.
int refuse(const char* tool, const std::string& problem, const char* usageLine);

std::string readWholeNumber(const std::string& option, const std::string& text, long low, long high,
                            long& out);
std::string readNumber(const std::string& option, const std::string& text, double low, double high,
                       double& out);
// "unknown option "--x"", or "--x needs a value" for a known one given last.
std::string badOption(const std::string& option, bool known);
// Takes an argument that is no option as the one `what` (e.g. "source") into `slot`; the
// message when it is empty, looks like an option or comes after another one.
std::string readOperand(const std::string& arg, const std::string& what, std::string& slot);

} // namespace tools
