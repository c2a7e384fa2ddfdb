#include "SegmentFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace spout {

namespace {

std::string kindOf(mode_t mode) {
    if (S_ISREG(mode))
        return "a file";
    if (S_ISLNK(mode))
        return "a link";
    if (S_ISDIR(mode))
        return "a folder";
    return "a special file";
}

OpenedSegment closedWith(int fd, SegmentFound found, uid_t owner, std::string what) {
    if (fd >= 0)
        ::close(fd);
    OpenedSegment result;
    result.found = found;
    result.owner = owner;
    result.what = std::move(what);
    return result;
}

} // namespace

std::string describeUser(uid_t uid) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return std::string(found->pw_name) + ", uid " + std::to_string(uid);
    return "uid " + std::to_string(uid);
}

std::string describeOtherUsersEntry(mode_t type, uid_t owner) {
    return kindOf(type) + " of another user (" + describeUser(owner) + ")";
}

OpenedSegment openOwnSegment(const std::string& shmName) {
    int fd = shm_open(shmName.c_str(), O_RDONLY | O_NONBLOCK, 0);
    const int openError = fd < 0 ? errno : 0;
    if (openError == ENOENT)
        return closedWith(fd, SegmentFound::Nothing, 0, "nothing");
    struct stat info{};
    if (fd >= 0 && fstat(fd, &info) != 0)
        return closedWith(fd, SegmentFound::Unusable, 0, "a file that cannot be inspected");
    // What could not be opened is looked at through its path, only to describe it.
    if (fd < 0 && lstat((std::string(kShmFolder) + shmName).c_str(), &info) != 0) {
        if (errno == ENOENT) // removed in the meantime
            return closedWith(fd, SegmentFound::Nothing, 0, "nothing");
        return closedWith(fd, SegmentFound::Unusable, 0,
                          std::string("an entry that cannot be opened (") + std::strerror(openError) + ")");
    }
    if (info.st_uid != geteuid())
        return closedWith(fd, SegmentFound::OtherUsers, info.st_uid,
                          describeOtherUsersEntry(info.st_mode, info.st_uid));
    if (fd < 0 && S_ISREG(info.st_mode))
        return closedWith(fd, SegmentFound::Unusable, info.st_uid,
                          "a file that cannot be opened (" + std::string(std::strerror(openError)) + ")");
    if (fd < 0 || !S_ISREG(info.st_mode))
        return closedWith(fd, SegmentFound::Unusable, info.st_uid, kindOf(info.st_mode));
    OpenedSegment result;
    result.fd = fd;
    result.found = SegmentFound::Segment;
    result.owner = info.st_uid;
    return result;
}

} // namespace spout
