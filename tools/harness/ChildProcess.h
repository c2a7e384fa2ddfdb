#pragma once
// A program run as a child process for the length of a test or a tool's run; terminated and
// reaped at the end. The child is also killed when its parent dies first (a crash, a time-out
// kill), so a sender never outlives its test and keeps publishing into later runs. Its exit
// status is the program's own: it is started directly, never through a shell or a wrapper. A
// program named without a '/' is looked up in $PATH. A program that cannot be started (no
// such file, not executable, no program at all) is reported at once: started() is false and
// error() says why.
//
//   test::ChildOptions options;
//   options.errors = dir.file("errors.txt");
//   test::ChildProcess tool(TOOL, {"--size", "abc"}, options);
//   EXPECT_EQ(tool.wait(), 2);

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace test {

struct ChildOptions {
    std::string folder;                   // working folder; empty: the test's own
    std::vector<std::string> environment; // "NAME=value" entries over the test's own environment
    std::string output;                   // file for standard output; empty: /dev/null
    std::string errors;                   // file for standard error (may be `output`); empty: the test's
    int descriptor3 = -1;                 // handed to the child as its descriptor 3
    long fileSizeLimit = -1;              // RLIMIT_FSIZE in bytes for the child; -1: the test's own
};

class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const ChildOptions& options = {});
    // Asks the child to end (so it can clean up), and forces it when it does not.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid > 0; }
    // Why the child could not be started; empty once it runs.
    const std::string& error() const { return startError; }
    pid_t id() const { return pid; }
    void signal(int number);
    // Whether the child has ended; never waits.
    bool hasEnded();
    // Waits for the end; the exit code, or 128 + signal. A child still running after the
    // patience is killed and -1 returned, so a child that never ends fails the test instead of
    // holding the whole run until ctest's own time-out.
    int wait(std::chrono::seconds patience = std::chrono::seconds(30));

private:
    bool reap(bool block);

    pid_t pid = -1;
    bool exited = false;
    int status = -1;
    std::string startError;
};

// Why `program` cannot be run by this user: empty when it names (as a path, or through $PATH
// when it has no '/') a regular file that may be executed; else the reason.
std::string whyNotRunnable(const std::string& program);

} // namespace test
