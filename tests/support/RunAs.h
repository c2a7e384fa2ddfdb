#pragma once
// Parts of a test (or a benchmark's set-up) that run as another user, in a forked child. Root
// passes every permission check, so only a child that has become someone else shows what
// ownership alone must decide: whose segment is taken, who may connect to an X server. Only
// root can become another user.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace test {

constexpr uid_t kDaemon = 1;
constexpr uid_t kNobody = 65534;

// What the child's work returned, or why the child did not run it.
struct AsUser {
    bool ran = false;
    std::string said;
};

// Runs `work` in a child that has given up root for `uid` (the user's own group, no others)
// and returns what it returned. The child runs no test assertions: the caller checks.
inline AsUser runAs(uid_t uid, const std::function<std::string()>& work) {
    AsUser run;
    const passwd* user = getpwuid(uid);
    const gid_t gid = user ? user->pw_gid : gid_t(uid);
    int report[2];
    if (pipe(report) != 0) {
        run.said = "no pipe";
        return run;
    }
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        ::close(report[0]);
        std::string said;
        int status = 1;
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) {
            said = std::string("cannot become uid ") + std::to_string(uid) + ": " + std::strerror(errno);
        } else {
            said = work();
            status = 0;
        }
        std::fflush(nullptr);
        for (size_t done = 0; done < said.size();) {
            ssize_t n = write(report[1], said.data() + done, said.size() - done);
            if (n <= 0 && errno != EINTR)
                break;
            done += n > 0 ? size_t(n) : 0;
        }
        _exit(status);
    }
    ::close(report[1]);
    char buffer[4096];
    for (ssize_t n; child > 0 && (n = read(report[0], buffer, sizeof buffer)) != 0;)
        if (n > 0)
            run.said.append(buffer, size_t(n));
        else if (errno != EINTR)
            break;
    ::close(report[0]);
    int status = 1;
    while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    run.ran = child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

} // namespace test
