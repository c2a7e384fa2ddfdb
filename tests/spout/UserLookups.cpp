/*
 * Interposes getpwuid_r and getpwuid in the program it is linked into: each call adds one to a
 * shared atomic counter, then goes on to the next definition that dlsym(RTLD_NEXT) finds, and
 * userLookups reads the counter.
 */
#include "UserLookups.h"

#include <atomic>
#include <dlfcn.h>
#include <pwd.h>

namespace {

std::atomic<uint64_t> counted{0};

template <class Function>
Function systemOwn(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

namespace test {

uint64_t userLookups() { return counted.load(); }

} // namespace test

extern "C" int getpwuid_r(uid_t uid, passwd* entry, char* buffer, size_t size, passwd** result) {
    using Function = int (*)(uid_t, passwd*, char*, size_t, passwd**);
    // The static is resolved once, on the first call, and each later call reuses it.
    static const Function own = systemOwn<Function>("getpwuid_r");
    ++counted;
    return own(uid, entry, buffer, size, result);
}

extern "C" passwd* getpwuid(uid_t uid) {
    using Function = passwd* (*)(uid_t);
    static const Function own = systemOwn<Function>("getpwuid");
    ++counted;
    return own(uid);
}
