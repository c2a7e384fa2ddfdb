/*
 * Runs code in a forked child and collects its results through pipes. runInChild makes a report
 * pipe, plus an output pipe when asked, then forks. The child runs prepare and then work, writes
 * the returned text to the report pipe, and exits with 0 or kNotPrepared. The parent drains the
 * pipes until they close, then waits and classifies the exit status. becoming supplies a
 * preparation that drops root, and runAs joins the two.
 */
#include "RunAs.h"

#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace test {

namespace {

// How a child that could not be prepared ends, so the parent tells that from a crash.
constexpr int kNotPrepared = 3;

void writeAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        // EINTR is retried; any other error or a zero-byte write stops early, leaving the text cut
        // short.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

// Reads every pipe to its end together, so that none can fill up and hold the child.
void readAll(const std::vector<int>& fds, const std::vector<std::string*>& texts) {
    std::vector<pollfd> polled;
    for (int fd : fds)
        polled.push_back({fd, POLLIN, 0});
    // Counts the pipes not yet at their end; a finished pipe gets fd -1, which poll ignores.
    size_t open = polled.size();
    while (open > 0) {
        // The -1 timeout blocks until some pipe has data or closes; a poll error other than EINTR
        // gives up with what was read so far.
        if (::poll(polled.data(), polled.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        for (size_t i = 0; i < polled.size(); ++i) {
            if (polled[i].fd < 0 || !(polled[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            ssize_t n = ::read(polled[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, size_t(n));
            } else if (n == 0 || errno != EINTR) {
                polled[i].fd = -1;
                --open;
            }
        }
    }
}

[[noreturn]] void runChild(const std::function<std::string()>& prepare,
                           const std::function<std::string()>& work, int report, int output) {
    // Standard output is redirected before prepare, so both prepare and work print into the
    // captured pipe.
    if (output >= 0)
        ::dup2(output, STDOUT_FILENO);
    std::string problem = prepare();
    std::string said = problem.empty() ? work() : problem;
    // _exit does not flush stdio buffers, so they are flushed here to make printed output reach
    // the pipe.
    std::fflush(nullptr);
    writeAll(report, said);
    ::_exit(problem.empty() ? 0 : kNotPrepared);
}

} // namespace

InChild runInChild(const std::function<std::string()>& prepare, const std::function<std::string()>& work,
                   bool captureOutput) {
    InChild run;
    int report[2], output[2] = {-1, -1};
    if (::pipe(report) != 0) {
        run.problem = "no pipe";
        return run;
    }
    if (captureOutput && ::pipe(output) != 0) {
        ::close(report[0]);
        ::close(report[1]);
        run.problem = "no pipe";
        return run;
    }
    // Flushing before the fork keeps buffered output from being copied into the child and written
    // twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        if (captureOutput)
            ::close(output[0]);
        runChild(prepare, work, report[1], output[1]);
    }
    ::close(report[1]);
    if (captureOutput)
        ::close(output[1]);
    std::string text;
    if (child > 0) {
        if (captureOutput)
            readAll({report[0], output[0]}, {&text, &run.printed});
        else
            readAll({report[0]}, {&text});
    }
    ::close(report[0]);
    if (captureOutput)
        ::close(output[0]);
    if (child < 0) {
        run.problem = "cannot fork";
        return run;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Exit 0 means work ran and its text is what it said; kNotPrepared means the text is prepare's
    // reason; anything else, such as a crash, is reported with the raw waitpid status.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        run.ran = true;
        run.said = text;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == kNotPrepared) {
        run.problem = text;
    } else {
        run.problem = "the child ended with status " + std::to_string(status);
    }
    return run;
}

std::function<std::string()> becoming(uid_t uid) {
    const passwd* user = ::getpwuid(uid);
    // With no user database entry, the group with the uid's own number is used.
    const gid_t gid = user ? user->pw_gid : gid_t(uid);
    return [uid, gid] {
        // setgroups and setgid need root, so they must come before setuid gives it up.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            return std::string("cannot become uid ") + std::to_string(uid) + ": " + std::strerror(errno);
        return std::string();
    };
}

AsUser runAs(uid_t uid, const std::function<std::string()>& work) {
    const InChild run = runInChild(becoming(uid), work);
    // When the child did not run, `said` carries the reason instead.
    return {run.ran, run.ran ? run.said : run.problem};
}

} // namespace test
