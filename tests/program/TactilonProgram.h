#pragma once
// The real tactilon program for an end-to-end test: started directly (so its exit status is
// the program's own) on an X server of the test's own, in a data folder of the test's, with
// its standard output and errors in "stdout.txt" there.
//
//   test::TactilonProgram program(data, {"TACTILON_SENSOR=none"});
//   ASSERT_TRUE(program.started()) << program.whyNotStarted();
//   EXPECT_EQ(program.terminate(), 0);
//
// Its expectations must hold however slowly the program runs. To see that they do, run them
// with TACTILON_TEST_FPS=1: the settings the tests write then hold the program to one frame a
// second ("fps limitation").

#include <chrono>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "ChildProcess.h"
#include "TestSupport.h"
#include "VirtualDisplay.h"

namespace test {

// The frame-rate limit that TACTILON_TEST_FPS asks for (1 to 1000), 0 when it asks for none.
int testFrameRateLimit();
// That limit as an element of "settings.xml" (a line under its root), or "" for none.
std::string frameRateLimitSetting();

class TactilonProgram {
public:
    // `environment`: "NAME=value" entries besides TACTILON_DATA, DISPLAY and XAUTHORITY, or in
    // their place.
    TactilonProgram(const TempDir& data, const std::vector<std::string>& environment);
    // With the child's other options as given: its output where they say (/dev/null unless
    // they name a file), a file-size limit.
    TactilonProgram(const TempDir& data, const std::vector<std::string>& environment, ChildOptions options);

    bool started() const { return process && process->started(); }
    std::string whyNotStarted() const;
    pid_t pid() const { return started() ? process->id() : -1; }
    bool hasEnded() { return !started() || process->hasEnded(); }
    // Asks the program to end as a terminal's kill would; its exit status.
    int terminate(std::chrono::seconds patience = std::chrono::seconds(60));

private:
    VirtualDisplay display;
    std::unique_ptr<ChildProcess> process;
};

} // namespace test
