#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace test {

namespace {

constexpr auto kPoll = std::chrono::milliseconds(10);

std::string nameOf(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

// The test's environment with the given entries set over it.
std::vector<std::string> environmentWith(const std::vector<std::string>& entries) {
    std::vector<std::string> all;
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (const std::string& entry : entries)
            replaced = replaced || nameOf(entry) == nameOf(*e);
        if (!replaced)
            all.push_back(*e);
    }
    all.insert(all.end(), entries.begin(), entries.end());
    return all;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// The program's file: a name without a '/' is looked up in $PATH, as a shell does; the name
// itself when it is not found there (the start then fails).
std::string programFile(const std::string& name) {
    if (name.find('/') != std::string::npos)
        return name;
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        std::string file = (folder.empty() ? "." : folder) + "/" + name;
        if (access(file.c_str(), X_OK) == 0)
            return file;
    }
    return name;
}

// Opens `file` (or /dev/null) as `target`; false when it cannot.
bool redirect(const char* file, int target) {
    int fd = open(file, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || dup2(fd, target) < 0)
        return false;
    if (fd != target)
        close(fd);
    return true;
}

} // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const ChildOptions& options) {
    // Everything the child needs is made before the fork: between fork and exec a child of a
    // threaded process (GL drivers start threads) may only make async-signal-safe calls.
    const std::string file = programFile(program);
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<std::string> env = environmentWith(options.environment);
    std::vector<char*> argv = pointers(all), envp = pointers(env);
    const char* folder = options.folder.empty() ? nullptr : options.folder.c_str();
    const char* output = options.output.empty() ? "/dev/null" : options.output.c_str();
    const char* errors = options.errors.empty() ? nullptr : options.errors.c_str();
    const bool sameFile = options.errors == options.output;
    const int descriptor3 = options.descriptor3;
    const rlimit fileSize{rlim_t(options.fileSizeLimit), rlim_t(options.fileSizeLimit)};

    const pid_t parent = getpid();
    pid = fork();
    if (pid != 0)
        return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
    if (descriptor3 >= 0) {
        // dup2 onto itself would keep close-on-exec, which the caller's pipe usually has.
        if (descriptor3 == 3 ? fcntl(3, F_SETFD, 0) < 0 : dup2(descriptor3, 3) < 0)
            _exit(127);
    }
    if (folder && chdir(folder) != 0)
        _exit(127);
    if (options.fileSizeLimit >= 0 && setrlimit(RLIMIT_FSIZE, &fileSize) != 0)
        _exit(127);
    if (!redirect(output, STDOUT_FILENO))
        _exit(127);
    if (errors && !(sameFile ? dup2(STDOUT_FILENO, STDERR_FILENO) >= 0 : redirect(errors, STDERR_FILENO)))
        _exit(127);
    execve(file.c_str(), argv.data(), envp.data());
    _exit(127);
}

ChildProcess::~ChildProcess() {
    if (pid <= 0 || exited)
        return;
    kill(pid, SIGTERM);
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
         std::chrono::steady_clock::now() < until;) {
        if (reap(false))
            return;
        std::this_thread::sleep_for(kPoll);
    }
    kill(pid, SIGKILL);
    reap(true);
}

void ChildProcess::signal(int number) {
    if (pid > 0 && !exited)
        kill(pid, number);
}

bool ChildProcess::hasEnded() {
    return pid <= 0 || exited || reap(false);
}

int ChildProcess::wait(std::chrono::seconds patience) {
    if (pid <= 0)
        return -1;
    for (auto until = std::chrono::steady_clock::now() + patience; !exited && !reap(false);) {
        if (std::chrono::steady_clock::now() >= until) {
            kill(pid, SIGKILL);
            reap(true);
            return status = -1;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return status;
}

// Collects the child's status when it has ended (or, blocking, once it has).
bool ChildProcess::reap(bool block) {
    int raw = 0;
    pid_t ended = 0;
    do
        ended = waitpid(pid, &raw, block ? 0 : WNOHANG);
    while (ended < 0 && errno == EINTR);
    if (ended != pid)
        return false;
    exited = true;
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return true;
}

} // namespace test
