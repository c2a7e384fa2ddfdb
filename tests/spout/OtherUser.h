#pragma once
// What another user leaves under a sender's name (segments, files and links), made in a
// forked child that has become that user (RunAs.h); and what that user's reader or writer
// makes of ours. Only root can become another user: as an ordinary user these tests skip.

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "FileModes.h"
#include "RunAs.h"
#include "SegmentForge.h"
#include "ShmToItself.h"

namespace test {

// Skips the test unless it runs as root; else holds a ShmToItself for the rest of it, as
// every test must that leaves another user's segment.
#define OTHER_USERS_TEST()                                                                              \
    if (geteuid() != 0)                                                                                 \
        GTEST_SKIP() << "only root can become another user to make or read a segment";                  \
    test::ShmToItself otherUsersShm;                                                                    \
    ASSERT_TRUE(otherUsersShm.held()) << otherUsersShm.why()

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
    return ownerOf("/dev/shm" + shmNameOf(senderName));
}

} // namespace test
