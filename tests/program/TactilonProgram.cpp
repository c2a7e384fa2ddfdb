/*
 * Starts the program under test as a child process on the test's virtual display; when the display
 * did not start, no process is made and started() is false. The caller's environment entries come
 * first, and the display's entries and TACTILON_DATA are added only for names the caller did not
 * set.
 */
#include "TactilonProgram.h"

#include <signal.h>

#include <cstdlib>

namespace test {

namespace {

bool givesName(const std::vector<std::string>& environment, const std::string& name) {
    for (const std::string& entry : environment)
        if (entry.compare(0, name.size() + 1, name + "=") == 0)
            return true;
    return false;
}

ChildOptions outputIn(const std::string& file) {
    ChildOptions options;
    options.output = options.errors = file;
    return options;
}

} // namespace

int testFrameRateLimit() {
    const char* text = std::getenv("TACTILON_TEST_FPS");
    const int fps = text ? std::atoi(text) : 0;
    // Text that is not a number makes atoi give 0, and values outside 1 to 1000 also give 0,
    // meaning no limit; "30" gives 30.
    return fps >= 1 && fps <= 1000 ? fps : 0;
}

std::string frameRateLimitSetting() {
    const int fps = testFrameRateLimit();
    return fps ? "    <fps_limitation>" + std::to_string(fps) + "</fps_limitation>\n" : "";
}

TactilonProgram::TactilonProgram(const TempDir& data, const std::vector<std::string>& environment)
    : TactilonProgram(data, environment, outputIn(data.file("stdout.txt"))) {}

TactilonProgram::TactilonProgram(const TempDir& data, const std::vector<std::string>& environment,
                                 ChildOptions options) {
    if (!display.started())
        return;
    options.folder = data.path();
    options.environment = environment;
    std::vector<std::string> ours = display.environment();
    ours.push_back("TACTILON_DATA=" + data.path());
    for (const std::string& entry : ours)
        if (!givesName(environment, entry.substr(0, entry.find('='))))
            options.environment.push_back(entry);
    process = std::make_unique<ChildProcess>(TACTILON, std::vector<std::string>{}, options);
}

std::string TactilonProgram::whyNotStarted() const {
    return display.started() ? "the program could not be started" : display.error();
}

int TactilonProgram::terminate(std::chrono::seconds patience) {
    if (!started())
        return -1;
    process->signal(SIGTERM);
    return process->wait(patience);
}

} // namespace test
