/*
 * Runs the built program as a child process against a test's data folder and display. Its
 * environment carries the data folder, the display and any extra entries. Output and errors go to
 * stdout.txt unless other options are given. Without a started display no process exists, and
 * terminate returns -1.
 */
#include "TactilonProgram.h"

#include <signal.h>

namespace test {

namespace {

ChildOptions outputIn(const std::string& file) {
    ChildOptions options;
    options.output = options.errors = file;
    return options;
}

} // namespace

TactilonProgram::TactilonProgram(const TempDir& data, const std::vector<std::string>& environment)
    : TactilonProgram(data, environment, outputIn(data.file("stdout.txt"))) {}

TactilonProgram::TactilonProgram(const TempDir& data, const std::vector<std::string>& environment,
                                 ChildOptions options) {
    // The process pointer stays null here, which whyNotStarted reports as the display's error.
    if (!display.started())
        return;
    options.folder = data.path();
    options.environment = {"TACTILON_DATA=" + data.path(), "DISPLAY=" + display.name()};
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    process = std::make_unique<ChildProcess>(TACTILON, std::vector<std::string>{}, options);
}

std::string TactilonProgram::whyNotStarted() const {
    return display.started() ? "the program could not be started" : display.error();
}

int TactilonProgram::terminate(std::chrono::seconds patience) {
    if (!started())
        return -1;
    // SIGTERM lets the program shut down itself; wait returns its result after at most `patience`.
    process->signal(SIGTERM);
    return process->wait(patience);
}

} // namespace test
