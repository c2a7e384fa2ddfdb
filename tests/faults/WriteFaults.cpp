#include "WriteFaults.h"

#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace test {

namespace {

namespace fs = std::filesystem;

constexpr rlim_t kFileSizeLimit = 64;
constexpr uid_t kNobody = 65534;

void writeAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\t', ' ');
    return text;
}

// In the child: root becomes "nobody"; "" when done, else why not.
std::string becomeNobody() {
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
        return std::string("cannot give up root: ") + std::strerror(errno);
    return "";
}

// Sets the fault up in the child; "" when it is in place, else why not.
std::string applyFault(WriteFault fault) {
    if (fault == WriteFault::FileSizeLimit) {
        rlimit limit{kFileSizeLimit, kFileSizeLimit};
        return setrlimit(RLIMIT_FSIZE, &limit) == 0 ? "" : std::string("setrlimit: ") + std::strerror(errno);
    }
    return geteuid() == 0 ? becomeNobody() : "";
}

[[noreturn]] void runChild(const std::function<std::string()>& prepare, const std::function<bool()>& save,
                           int report, int output) {
    std::signal(SIGXFSZ, SIG_IGN);
    std::fflush(stdout);
    dup2(output, STDOUT_FILENO);
    std::string problem = prepare();
    std::ostringstream out;
    if (!problem.empty()) {
        out << "problem\t" << oneLine(problem) << '\n';
    } else {
        LogCapture log;
        bool result = save();
        std::fflush(stdout);
        out << "result\t" << (result ? 1 : 0) << '\n';
        for (const LogEntry& e : log.entries())
            out << int(e.level) << '\t' << oneLine(e.module) << '\t' << oneLine(e.message) << '\n';
    }
    writeAll(report, out.str());
    _exit(0);
}

// Reads both pipes to their ends together, so that neither can fill up and hold the child.
void readBoth(int a, int b, std::string& textA, std::string& textB) {
    pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    std::string* texts[2] = {&textA, &textB};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, size_t(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

void parseReport(const std::string& text, FaultedSave& run) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string first, second, third;
        std::getline(fields, first, '\t');
        std::getline(fields, second, '\t');
        std::getline(fields, third);
        if (first == "problem") {
            run.problem = second;
        } else if (first == "result") {
            run.ran = true;
            run.result = second == "1";
        } else {
            run.log.push_back({ofLogLevel(std::stoi(first)), second, third});
        }
    }
}

// Runs `work` in a forked child after `prepare`; what it returned, logged and printed.
FaultedSave runInChild(const std::function<std::string()>& prepare, const std::function<bool()>& work) {
    FaultedSave run;
    int report[2], output[2];
    if (pipe(report) != 0 || pipe(output) != 0) {
        run.problem = "no pipe";
        return run;
    }
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        close(output[0]);
        runChild(prepare, work, report[1], output[1]);
    }
    close(report[1]);
    close(output[1]);
    std::string reportText;
    if (child > 0)
        readBoth(report[0], output[0], reportText, run.printed);
    close(report[0]);
    close(output[0]);
    int status = 0;
    if (child > 0)
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    if (child < 0) {
        run.problem = "cannot fork";
        return run;
    }
    parseReport(reportText, run);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        run.ran = false;
        run.problem = "the child ended with status " + std::to_string(status);
    }
    return run;
}

} // namespace

FaultedSave saveUnder(WriteFault fault, const std::string& folder, const std::function<bool()>& save) {
    struct stat before {};
    stat(folder.c_str(), &before);
    if (fault == WriteFault::ReadOnlyFolder)
        chmod(folder.c_str(), 0555);
    FaultedSave run = runInChild([fault] { return applyFault(fault); }, save);
    chmod(folder.c_str(), before.st_mode & 07777);
    return run;
}

FaultedSave asAnotherUser(const std::function<bool()>& work) {
    return runInChild([] { return geteuid() == 0 ? becomeNobody() : "not root: cannot act as another user"; },
                      work);
}

std::vector<std::pair<std::string, std::string>> folderContents(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files.emplace_back(entry.path().filename().string(),
                           std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    std::sort(files.begin(), files.end());
    return files;
}

const char* faultName(WriteFault fault) {
    return fault == WriteFault::FileSizeLimit ? "a write fails (file-size limit)" : "the folder is read-only";
}

} // namespace test
