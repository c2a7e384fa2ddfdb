#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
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

// The program's file: a name without a '/' is looked up in $PATH, as a shell does; empty when
// it is not found there.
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
    return "";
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

// The step at which a child could not become the program, as it reports it to its parent.
enum Step : int { kDescriptor3, kFolder, kFileSizeLimit, kOutput, kErrors, kExecute };

struct Failure {
    int step = 0;
    int error = 0;
};

// Tells the parent which step failed and why, then ends: between fork and exec only
// async-signal-safe calls.
[[noreturn]] void fail(int report, Step step) {
    Failure failure{step, errno};
    ssize_t ignored = write(report, &failure, sizeof failure);
    (void)ignored;
    _exit(127);
}

std::string describe(const Failure& f, const std::string& program, const ChildOptions& options) {
    const std::string why = std::strerror(f.error);
    switch (f.step) {
    case kDescriptor3:
        return "cannot hand on descriptor 3: " + why;
    case kFolder:
        return "cannot enter the folder \"" + options.folder + "\": " + why;
    case kFileSizeLimit:
        return "cannot set the file-size limit: " + why;
    case kOutput:
        return "cannot write \"" + options.output + "\": " + why;
    case kErrors:
        return "cannot write \"" + options.errors + "\": " + why;
    default:
        return "cannot run \"" + program + "\": " + why;
    }
}

// What the child reports; nothing (the end of the pipe, closed by its exec) once it has
// become the program.
bool readFailure(int fd, Failure& failure) {
    ssize_t n = 0;
    do
        n = read(fd, &failure, sizeof failure);
    while (n < 0 && errno == EINTR);
    return n == ssize_t(sizeof failure);
}

// A pipe for that report whose write end lies above descriptor 3, so that handing on
// descriptor 3 never closes it; both ends close on exec.
bool reportPipe(int fds[2]) {
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    if (fds[1] > 3)
        return true;
    int moved = fcntl(fds[1], F_DUPFD_CLOEXEC, 4);
    close(fds[1]);
    fds[1] = moved;
    if (moved >= 0)
        return true;
    close(fds[0]);
    return false;
}

} // namespace

std::string whyNotRunnable(const std::string& program) {
    if (program.empty())
        return "no program was named";
    const std::string file = programFile(program);
    if (file.empty())
        return "not found in $PATH";
    struct stat info {};
    if (stat(file.c_str(), &info) != 0)
        return std::strerror(errno);
    if (S_ISDIR(info.st_mode))
        return "a folder, not a program";
    if (!S_ISREG(info.st_mode))
        return "not a regular file";
    if (access(file.c_str(), X_OK) != 0)
        return "not executable by this user";
    return "";
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const ChildOptions& options) {
    // Everything the child needs is made before the fork: between fork and exec a child of a
    // threaded process (GL drivers start threads) may only make async-signal-safe calls.
    // A name not found in $PATH gets a file that does not exist, so that exec says so.
    const std::string found = programFile(program);
    const std::string file = found.empty() ? "/nonexistent/" + program : found;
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
    int report[2];
    if (!reportPipe(report)) {
        startError = std::string("cannot make a pipe: ") + std::strerror(errno);
        return;
    }

    const pid_t parent = getpid();
    pid = fork();
    if (pid != 0) {
        close(report[1]);
        Failure failure;
        if (pid < 0) {
            startError = std::string("cannot fork: ") + std::strerror(errno);
        } else if (readFailure(report[0], failure)) {
            reap(true);
            pid = -1;
            startError = describe(failure, program, options);
        }
        close(report[0]);
        return;
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
    if (descriptor3 >= 0) {
        // dup2 onto itself would keep close-on-exec, which the caller's pipe usually has.
        if (descriptor3 == 3 ? fcntl(3, F_SETFD, 0) < 0 : dup2(descriptor3, 3) < 0)
            fail(report[1], kDescriptor3);
    }
    if (folder && chdir(folder) != 0)
        fail(report[1], kFolder);
    if (options.fileSizeLimit >= 0 && setrlimit(RLIMIT_FSIZE, &fileSize) != 0)
        fail(report[1], kFileSizeLimit);
    if (!redirect(output, STDOUT_FILENO))
        fail(report[1], kOutput);
    if (errors && !(sameFile ? dup2(STDOUT_FILENO, STDERR_FILENO) >= 0 : redirect(errors, STDERR_FILENO)))
        fail(report[1], kErrors);
    execve(file.c_str(), argv.data(), envp.data());
    fail(report[1], kExecute);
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
