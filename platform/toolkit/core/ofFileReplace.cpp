// Replacing a file as a whole: a new file beside it, renamed over it (see ofBufferToFile).
//
// Everything happens relative to the folder, opened once, so the name of the folder cannot
// be swapped for another under a save. The temporary file is made with O_EXCL | O_NOFOLLOW
// under a random name: a link or file planted at any name can neither receive the bytes nor
// be renamed over the target. While a save holds its temporary file it keeps an exclusive
// lock on it, which tells the clean-up of another save that the file is in use.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <string_view>

#include "ofFileUtils.h"
#include "ofLog.h"

namespace {

constexpr std::string_view tempInfix = ".tmp-";
// Followed by a process number, by the saves of earlier versions.
constexpr std::string_view oldTempInfix = ".tmp";
constexpr size_t randomDigits = 12;
constexpr int namingAttempts = 16;

// The permission bits and owner the new file takes.
struct Permissions {
    mode_t mode;
    uid_t owner;
    gid_t group;
    // The owner is taken only from a regular file at the name: a link there may be anyone's,
    // and a file of root's handed to the link's target's owner would be theirs to rewrite.
    bool keepOwner;
};

struct Folder {
    int fd = -1;
    std::string path; // for messages
    std::string name; // of the file in it
    ~Folder() {
        if (fd >= 0)
            ::close(fd);
    }
};

std::string failure(const char* step, int error) {
    return std::string(step) + ": " + std::strerror(error);
}

std::optional<std::string> openFolder(const std::string& path, Folder& folder) {
    const size_t slash = path.rfind('/');
    folder.path = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    folder.name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (folder.name.empty() || folder.name == "." || folder.name == "..")
        return "cannot make a file beside it: the path names no file";
    folder.fd = ::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder.fd < 0)
        return failure("cannot make a file beside it", errno);
    return std::nullopt;
}

std::optional<Permissions> permissionsOf(int dir, const std::string& name) {
    struct stat st {}, entry {};
    if (::fstatat(dir, name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    const bool regularAtName =
        ::fstatat(dir, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(entry.st_mode);
    return Permissions{st.st_mode & 0777, st.st_uid, st.st_gid, regularAtName};
}

// "" when the name holds nothing, a regular file or a link (which is replaced, not followed);
// else why it is not replaced.
std::string replaceable(const Folder& folder) {
    struct stat st {};
    if (::fstatat(folder.fd, folder.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? "" : failure("cannot replace it", errno);
    if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))
        return "";
    return std::string("cannot replace it: ") + of::priv::specialFileKind(st.st_mode) + ", not a regular file";
}

// [SECTION] Leftovers of saves that were cut short

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLowerHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f');
}

// The names that saves of `name` make: "<name>.tmp-" and 12 hexadecimal digits, and
// "<name>.tmp" and a process number, as saves of earlier versions made them.
bool isTemporaryName(std::string_view entry, const std::string& name) {
    if (entry.substr(0, name.size()) != name)
        return false;
    const std::string_view rest = entry.substr(name.size());
    if (rest.size() == tempInfix.size() + randomDigits && rest.substr(0, tempInfix.size()) == tempInfix)
        return std::all_of(rest.begin() + tempInfix.size(), rest.end(), isLowerHexDigit);
    return rest.size() > oldTempInfix.size() && rest.substr(0, oldTempInfix.size()) == oldTempInfix &&
           std::all_of(rest.begin() + oldTempInfix.size(), rest.end(), isDigit);
}

// A regular file that a running save holds is in use; one that cannot be opened to tell is
// treated as in use too.
bool heldByASave(int dir, const std::string& entry) {
    int fd = ::openat(dir, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return true;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

void removeLeftovers(const Folder& folder) {
    int listing = ::dup(folder.fd);
    DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!entries) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    ::rewinddir(entries);
    while (const dirent* e = ::readdir(entries)) {
        const std::string entry = e->d_name;
        if (!isTemporaryName(entry, folder.name))
            continue;
        struct stat st {};
        // Saves make only regular files; a folder of such a name is not theirs.
        if (::fstatat(folder.fd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
            continue;
        if (S_ISREG(st.st_mode) && heldByASave(folder.fd, entry))
            continue;
        if (::unlinkat(folder.fd, entry.c_str(), 0) == 0)
            ofLogNotice("ofFile") << "removed \"" << folder.path << "/" << entry
                                  << "\", left by a save that was cut short";
    }
    ::closedir(entries);
}

// [SECTION] The temporary file

std::string randomSuffix() {
    if (of::priv::temporarySuffixSource)
        return of::priv::temporarySuffixSource();
    static std::random_device source;
    static const char digits[] = "0123456789abcdef";
    std::string suffix;
    while (suffix.size() < randomDigits) {
        unsigned int bits = source();
        for (int i = 0; i < 8 && suffix.size() < randomDigits; ++i, bits >>= 4)
            suffix += digits[bits & 0xF];
    }
    return suffix;
}

// Locks the file just made and tells whether its name still leads to it: between the two,
// another process's clean-up may have taken it for a leftover and removed it. Once locked
// and still named, no clean-up removes it.
bool holdsItsName(int dir, const std::string& name, int fd) {
    struct stat opened {}, named {};
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
           ::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// Makes the temporary file, locked; its descriptor, or -1 with errno set.
int makeTemporary(const Folder& folder, bool replacing, std::string& temp) {
    // A file that replaces another is made readable by its owner alone until it has the
    // replaced file's bits; a new file gets the usual bits less the umask.
    const mode_t mode = replacing ? 0600 : 0666;
    for (int attempt = 0; attempt < namingAttempts; ++attempt) {
        temp = folder.name + std::string(tempInfix) + randomSuffix();
        int fd = ::openat(folder.fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            return -1;
        if (fd < 0)
            continue;
        if (holdsItsName(folder.fd, temp, fd))
            return fd;
        // Another save's clean-up took the file between its making and its lock.
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

bool writeAll(int fd, const ofBuffer& buffer) {
    for (size_t done = 0; done < buffer.size();) {
        ssize_t n = ::write(fd, buffer.getData() + done, buffer.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// The owner first: a change of owner clears bits that the mode then sets again. Either may
// be refused (only root gives a file away); the file then stays its maker's, with bits no
// more open than the replaced file's.
void applyPermissions(int fd, const Permissions& permissions) {
    if (permissions.keepOwner) {
        [[maybe_unused]] const bool owned = ::fchown(fd, permissions.owner, permissions.group) == 0 ||
                                            ::fchown(fd, uid_t(-1), permissions.group) == 0;
    }
    [[maybe_unused]] const bool set = ::fchmod(fd, permissions.mode) == 0;
}

bool replace(const std::string& path, const ofBuffer& buffer, const std::string* original, std::string* why) {
    auto fail = [&](std::string reason) {
        if (why)
            *why = std::move(reason);
        return false;
    };
    Folder folder;
    if (std::optional<std::string> problem = openFolder(path, folder))
        return fail(*problem);
    if (std::string problem = replaceable(folder); !problem.empty())
        return fail(problem);
    removeLeftovers(folder);

    std::optional<Permissions> permissions;
    if (original)
        permissions = permissionsOf(AT_FDCWD, *original);
    else
        permissions = permissionsOf(folder.fd, folder.name);
    std::string temp;
    int fd = makeTemporary(folder, permissions.has_value(), temp);
    if (fd < 0)
        return fail(failure("cannot make a file beside it", errno));
    auto abandon = [&](const char* step) {
        const int error = errno;
        ::unlinkat(folder.fd, temp.c_str(), 0);
        ::close(fd);
        return fail(failure(step, error));
    };
    if (!writeAll(fd, buffer))
        return abandon("cannot write");
    if (permissions)
        applyPermissions(fd, *permissions);
    if (::fsync(fd) != 0)
        return abandon("cannot write");
    if (::renameat(folder.fd, temp.c_str(), folder.fd, folder.name.c_str()) != 0)
        return abandon("cannot replace it");
    // The lock goes with the descriptor, after the rename: until then the file is in use. The
    // bytes are on the disk already; the folder's sync makes the new name last as well.
    ::close(fd);
    ::fsync(folder.fd);
    return true;
}

} // namespace

std::function<std::string()> of::priv::temporarySuffixSource;

bool ofBufferToFile(const std::string& path, const ofBuffer& buffer, std::string* why) {
    return replace(path, buffer, nullptr, why);
}

bool ofBufferToFile(const std::string& path, const ofBuffer& buffer, const std::string& original,
                    std::string* why) {
    return replace(path, buffer, &original, why);
}
