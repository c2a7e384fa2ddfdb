#pragma once
// A program run as a child process for the length of a test; terminated and reaped at the end.
// The child is also killed when the test process dies first (a crash, a time-out kill), so a
// sender never outlives its test and keeps publishing into later runs.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace test {

class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args) {
        std::vector<std::string> all{program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t parent = getpid();
        pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(127);
            // The child's progress lines would only clutter the test's output.
            int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, STDOUT_FILENO);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
    }
    // Asks the child to end (so it can clean up), and forces it when it does not.
    ~ChildProcess() {
        if (pid <= 0 || exited)
            return;
        kill(pid, SIGTERM);
        for (int i = 0; i < 500; ++i) {
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                return;
            usleep(10000);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid > 0; }
    void signal(int number) { kill(pid, number); }
    // Waits for the end; the exit code, or 128 + signal. A child still running after the
    // patience is killed and -1 returned, so a child that never ends fails the test instead of
    // holding the whole run until ctest's own time-out.
    int wait(std::chrono::seconds patience = std::chrono::seconds(30)) {
        if (exited || pid <= 0)
            return status;
        const auto until = std::chrono::steady_clock::now() + patience;
        int raw = 0;
        pid_t ended = 0;
        while ((ended = waitpid(pid, &raw, WNOHANG)) == 0 || (ended < 0 && errno == EINTR)) {
            if (std::chrono::steady_clock::now() >= until) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                break;
            }
            usleep(10000);
        }
        exited = true;
        if (ended != pid)
            return status = -1;
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return status;
    }

private:
    pid_t pid = -1;
    bool exited = false;
    int status = -1;
};

} // namespace test
