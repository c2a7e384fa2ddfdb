#pragma once
// Parts of a test that run as another user, in a forked child: the segments, files and links
// that user leaves under a sender's name, and what that user's reader or writer makes of
// ours. Root passes every permission check, so only a child that has become someone else
// shows what ownership alone must decide. Only root can become another user: as an ordinary
// user these tests skip.

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "SegmentForge.h"

namespace test {

constexpr uid_t kDaemon = 1;
constexpr uid_t kNobody = 65534;

// Skips the test unless it runs as root; else holds a FirstSenderLock (SegmentForge.h) for
// the rest of it, as every test must that leaves another user's segment.
#define OTHER_USERS_TEST()                                                                              \
    if (geteuid() != 0)                                                                                 \
        GTEST_SKIP() << "only root can become another user to make or read a segment";                  \
    test::FirstSenderLock otherUsersLock;                                                               \
    ASSERT_TRUE(otherUsersLock.held())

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

// In a child: writes the header and pixels into a new segment under the sender's name, with
// exactly that mode; "" when done, else why not.
inline std::string makeSegmentFile(const std::string& senderName, mode_t mode, const ForgedHeader& header = {}) {
    int fd = shm_open(shmNameOf(senderName).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return std::string("shm_open: ") + std::strerror(errno);
    std::vector<uint8_t> bytes = header.bytes();
    bytes.resize(64 + header.pixelBytes, 7);
    bool done = fchmod(fd, mode) == 0 && pwrite(fd, bytes.data(), bytes.size(), 0) == ssize_t(bytes.size());
    std::string why = done ? "" : std::string("writing: ") + std::strerror(errno);
    ::close(fd);
    return why;
}

// In a child: a segment under the sender's name whose header is garbage (no magic number).
inline std::string makeGarbageFile(const std::string& senderName) {
    ForgedHeader garbage;
    garbage.magic = 0;
    return makeSegmentFile(senderName, 0600, garbage);
}

// In a child: a link under the sender's name to `target`; "" when done, else why not.
inline std::string makeSegmentLink(const std::string& senderName, const std::string& target) {
    std::string path = "/dev/shm" + shmNameOf(senderName);
    return symlink(target.c_str(), path.c_str()) == 0 ? "" : std::string("symlink: ") + std::strerror(errno);
}

// The owner of what the sender's name holds (not following a link), or -1 when it holds
// nothing.
inline long ownerOfName(const std::string& senderName) {
    struct stat info{};
    std::string path = "/dev/shm" + shmNameOf(senderName);
    return lstat(path.c_str(), &info) == 0 ? long(info.st_uid) : -1;
}

} // namespace test
