// Replacing a file as a whole: a new file beside it, renamed over it (see ofBufferToFile).
//
// Everything happens relative to the trusted folder, opened once, so the folder cannot be
// swapped for another under a save. The temporary file is made with O_EXCL | O_NOFOLLOW under
// a random name: a link or file planted at any name can neither receive the bytes nor be
// renamed over the target. While a save holds its temporary file it keeps an exclusive lock on
// it, which tells the clean-up of another save that the file is in use; the clean-up in turn
// keeps a leftover locked until it has removed it, so that no save can take that file for its
// own in between.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

#include "TrustedFolder.h"
#include "ofFileUtils.h"
#include "ofLog.h"

namespace {

constexpr std::string_view tempInfix = ".tmp-";
// Followed by a process number, by the saves of earlier versions.
constexpr std::string_view oldTempInfix = ".tmp";
constexpr size_t randomDigits = 12;
constexpr int namingAttempts = 16;
// Of the leftovers one save removes, the line names this many.
constexpr size_t namedLeftovers = 3;

std::string failure(const char* step, int error) {
    return std::string(step) + ": " + std::strerror(error);
}

// The status of what a descriptor that only names an entry (O_PATH) leads to: nothing is
// opened for reading, so no FIFO is waited on and no device is touched.
bool statusAt(int dir, const std::string& name, int flags, struct stat& st, int& error) {
    const int at = ::openat(dir, name.c_str(), O_PATH | O_CLOEXEC | flags);
    const bool inspected = at >= 0 && ::fstat(at, &st) == 0;
    error = inspected ? 0 : errno;
    if (at >= 0)
        ::close(at);
    return inspected;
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

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the name still leads to the file open at `fd`.
bool stillNamed(int dir, const std::string& entry, int fd) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::fstatat(dir, entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           sameFile(opened, named);
}

// A leftover that may go, locked: a regular file of the running user that no running save
// holds. -1 for anything else, which is left alone: saves make only regular files of their
// own, and one that cannot be opened to tell is taken to be in use.
int lockedLeftover(int dir, const std::string& entry) {
    const int fd = ::openat(dir, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return fd;
    ::close(fd);
    return -1;
}

void sayRemoved(const std::string& folder, const std::string& name, std::vector<std::string> removed) {
    if (removed.empty())
        return;
    if (removed.size() == 1) {
        ofLogNotice("ofFile") << "removed \"" << ofPrintableText(folder + "/" + removed[0])
                              << "\", left by a save that was cut short";
        return;
    }
    std::sort(removed.begin(), removed.end());
    ofLogNotice line("ofFile");
    line << "removed " << removed.size() << " files left by saves of \""
         << ofPrintableText(folder + "/" + name) << "\" that were cut short (";
    for (size_t i = 0; i < std::min(removed.size(), namedLeftovers); ++i)
        line << (i > 0 ? ", \"" : "\"") << ofPrintableText(removed[i]) << "\"";
    if (removed.size() > namedLeftovers)
        line << " and " << removed.size() - namedLeftovers << " more";
    line << ")";
}

void removeLeftovers(int dir, const std::string& folder, const std::string& name) {
    const int listing = ::dup(dir);
    DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!entries) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    ::rewinddir(entries);
    std::vector<std::string> removed;
    while (const dirent* e = ::readdir(entries)) {
        const std::string entry = e->d_name;
        if (!isTemporaryName(entry, name))
            continue;
        const int held = lockedLeftover(dir, entry);
        if (held < 0)
            continue;
        // Held locked, the file can be neither another save's nor removed by another clean-up;
        // the name is checked to lead to it still, so that only the file checked goes.
        if (stillNamed(dir, entry, held)) {
            if (of::priv::leftoverRemovalHook)
                of::priv::leftoverRemovalHook(entry);
            if (::unlinkat(dir, entry.c_str(), 0) == 0)
                removed.push_back(entry);
        }
        ::close(held);
    }
    ::closedir(entries);
    sayRemoved(folder, name, std::move(removed));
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
// another process's clean-up may have taken it for a leftover and locked or removed it. Once
// locked and still named, no clean-up removes it.
bool holdsItsName(int dir, const std::string& name, int fd) {
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(dir, name, fd);
}

// Makes the temporary file, locked; its descriptor, or -1 with errno set. It is its owner's
// alone until it is renamed, whatever the umask: a file that another user could open, that
// user could hold locked, and so keep every save from taking it and every clean-up from
// removing it.
int makeTemporary(int dir, const std::string& name, std::string& temp) {
    for (int attempt = 0; attempt < namingAttempts; ++attempt) {
        temp = name + std::string(tempInfix) + randomSuffix();
        int fd = ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return -1;
        if (fd < 0)
            continue;
        if (holdsItsName(dir, temp, fd))
            return fd;
        // Another save's clean-up took the file between its making and its lock: that
        // clean-up removes it.
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

// The bits a saved file ends with: those it keeps, or a new file's, never writable by its group
// or others (a file they may write is not read, TrustedFolder.h).
mode_t finalMode(const mode_t* kept) {
    return kept ? *kept & 0755 : newFileMode();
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

} // namespace

// [SECTION] Replacing

std::function<std::string()> of::priv::temporarySuffixSource;
std::function<void(const std::string&)> of::priv::leftoverRemovalHook;
std::function<void(const std::string&)> of::priv::temporaryMadeHook;

// A regular file hands on its bits only when it is the running user's or root's: a file of
// another user, or one a link leads to, may carry any bits its owner chose (a planted 0666).
// What is taken is what a descriptor of the file says, never a second look at the name.
bool TrustedFolder::modeToKeep(const std::string& name, mode_t& mode, std::string& problem) const {
    struct stat entry {};
    int error = 0;
    if (!statusAt(fd, name, O_NOFOLLOW, entry, error)) {
        if (error != ENOENT)
            problem = failure("cannot replace it", error);
        return false;
    }
    if (!S_ISREG(entry.st_mode) && !S_ISLNK(entry.st_mode)) {
        problem = std::string("cannot replace it: ") + entryKind(entry.st_mode) + ", not a regular file";
        return false;
    }
    // A link is replaced, never written through; a file it leads to by the rules of a read (the
    // links on the way, the file's owner) gives its bits.
    if (S_ISLNK(entry.st_mode)) {
        const Entry target = open(name);
        if (target.found != Entry::Found::Taken)
            return false;
        entry = target.info;
    }
    if (!ownerTaken(entry.st_uid))
        return false;
    mode = entry.st_mode & 0777;
    return true;
}

bool TrustedFolder::replaceWith(const std::string& name, const ofBuffer& buffer, const mode_t* copiedMode,
                                std::string* why) const {
    auto fail = [&](std::string reason) {
        if (why)
            *why = std::move(reason);
        return false;
    };
    if (missing)
        return fail("cannot make a file beside it: " + this->why);
    if (!trusted)
        return fail(unusable());
    if (!isName(name))
        return fail("cannot make a file beside it: the path names no file");
    mode_t kept = 0;
    std::string problem;
    const bool keepsMode = modeToKeep(name, kept, problem);
    if (!problem.empty())
        return fail(problem);
    if (copiedMode)
        kept = *copiedMode;
    const mode_t mode = finalMode(copiedMode || keepsMode ? &kept : nullptr);
    removeLeftovers(fd, folderPath, name);

    std::string temp;
    const int out = makeTemporary(fd, name, temp);
    if (out < 0)
        return fail(failure("cannot make a file beside it", errno));
    if (of::priv::temporaryMadeHook)
        of::priv::temporaryMadeHook(temp);
    auto abandon = [&](const char* step) {
        const int error = errno;
        ::unlinkat(fd, temp.c_str(), 0);
        ::close(out);
        return fail(failure(step, error));
    };
    if (!writeAll(out, buffer))
        return abandon("cannot write");
    // Its final bits, once it is whole and only the flush is left before the rename, so that
    // they reach the disk with the bytes. The file is the running user's own: nothing else can
    // keep them from being set; a file system that keeps no bits leaves it as it was made.
    [[maybe_unused]] const bool set = ::fchmod(out, mode) == 0;
    if (::fsync(out) != 0)
        return abandon("cannot write");
    if (::renameat(fd, temp.c_str(), fd, name.c_str()) != 0)
        return abandon("cannot replace it");
    // The lock goes with the descriptor, after the rename: until then the file is in use. The
    // bytes are on the disk already; the folder's sync makes the new name last as well.
    ::close(out);
    ::fsync(fd);
    return true;
}

bool TrustedFolder::replace(const std::string& name, const ofBuffer& buffer, std::string* why) const {
    return replaceWith(name, buffer, nullptr, why);
}

bool TrustedFolder::replace(const std::string& name, const ofFileContents& copied, std::string* why) const {
    const mode_t mode = copied.mode;
    return replaceWith(name, copied.buffer, &mode, why);
}

// [SECTION] The file API

namespace {

// The save of a path in the data folder that is not used says why in the data folder's words.
bool replaceAt(const std::string& path,
               const std::function<bool(const TrustedFolder&, const std::string&)>& save, std::string* why) {
    const of::priv::PlacedFile file = of::priv::placeFile(path);
    if (std::string unused = of::priv::unusedDataFolder(file); !unused.empty()) {
        if (why)
            *why = std::move(unused);
        return false;
    }
    return save(*file.folder, file.name);
}

} // namespace

bool ofBufferToFile(const std::string& path, const ofBuffer& buffer, std::string* why) {
    return replaceAt(
        path,
        [&](const TrustedFolder& folder, const std::string& name) {
            return folder.replace(name, buffer, why);
        },
        why);
}

bool ofBufferToFile(const std::string& path, const ofFileContents& copied, std::string* why) {
    return replaceAt(
        path,
        [&](const TrustedFolder& folder, const std::string& name) {
            return folder.replace(name, copied, why);
        },
        why);
}
