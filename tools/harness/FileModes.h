#pragma once
// What a name holds, as a test checks it after a save or a refusal: its mode and its owner,
// never following a link (a link where a file should be shows as one, mode 0777); and the umask
// for a while, which the files a test makes and the programs it starts inherit.

#include <string>
#include <sys/types.h>

namespace test {

// The permission bits (07777) of what `path` names; 0 when it names nothing.
mode_t modeOf(const std::string& path);

// The owner of what `path` names; -1 when it names nothing.
long ownerOf(const std::string& path);

// The umask set for the length of a scope, and the previous one back after it.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask);
    ~ScopedUmask();
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous;
};

} // namespace test
