/*
 * Reads a path's permission bits or owner with lstat, so a link is reported as itself, and swaps
 * the process umask for one scope.
 */
#include "FileModes.h"

#include <sys/stat.h>

namespace test {

mode_t modeOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

long ownerOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? long(info.st_uid) : -1;
}

ScopedUmask::ScopedUmask(mode_t mask) : previous(::umask(mask)) {}

ScopedUmask::~ScopedUmask() {
    ::umask(previous);
}

} // namespace test
