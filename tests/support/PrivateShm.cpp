#include "PrivateShm.h"

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

namespace test {

namespace {

bool entered = false;

std::string failed(const char* step) {
    return std::string(step) + ": " + std::strerror(errno);
}

} // namespace

bool enterPrivateShm(std::string& why) {
    if (unshare(CLONE_NEWNS) != 0) {
        why = failed("unshare(CLONE_NEWNS)");
        return false;
    }
    // The new namespace starts as a copy whose mounts may still propagate to the machine's:
    // made private first, so the tmpfs below stays in here.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        why = failed("making the mounts private");
        return false;
    }
    if (mount("tactilon-test-shm", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0) {
        why = failed("mounting a tmpfs on /dev/shm");
        return false;
    }
    entered = true;
    return true;
}

bool hasPrivateShm() {
    return entered;
}

} // namespace test
