// The folder, its judgement, and the opening of the files in it (see TrustedFolder.h). Reading
// whole files is in ofFileRead.cpp, replacing them in ofFileReplace.cpp.

#include "TrustedFolder.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace {

std::string modeText(mode_t mode) {
    char text[16];
    std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
    return text;
}

// "" when a folder of this owner and mode may be trusted, else why not.
std::string judged(const struct stat& st, TrustedFolder::Sharing sharing) {
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return "it belongs to another user (" + describeUser(st.st_uid) + ")";
    const mode_t othersWrite = st.st_mode & (S_IWGRP | S_IWOTH);
    if (othersWrite == 0)
        return "";
    // A sticky folder keeps every user's entries from the others: the shared memory's may be
    // written by all.
    const bool shared = sharing == TrustedFolder::Sharing::Shared;
    if (shared && (st.st_mode & S_ISVTX))
        return "";
    return std::string(othersWrite & S_IWOTH ? "others" : "its group") + " can write into it (mode " +
           modeText(st.st_mode) + ")" + (shared ? " and it is not sticky" : "");
}

// "" when the folder open at `fd` may be trusted, else why not.
std::string judgedAt(int fd, TrustedFolder::Sharing sharing) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::string("it cannot be inspected (") + std::strerror(errno) + ")";
    return judged(st, sharing);
}

// "<folder>/<path>", without a second separator after "/".
std::string joined(const std::string& folder, const std::string& path) {
    return !folder.empty() && folder.back() == '/' ? folder + path : folder + "/" + path;
}

std::string untrustedLinkOnThePath(const struct stat& link) {
    return "its path leads through " + describeUntrustedLink(link) + ", which is not followed";
}

// Why a stream of lines is not written to what was opened; "" when it may be.
std::string outputRefusal(const struct stat& st) {
    const bool own = st.st_uid == ::geteuid();
    if (S_ISREG(st.st_mode)) {
        if (!own)
            return "a file of another user (" + describeUser(st.st_uid) + ")";
        // Emptying it would empty the file under its other names as well.
        return st.st_nlink == 1 ? "" : "a file that has other names too (hard links)";
    }
    if (S_ISFIFO(st.st_mode))
        return own ? "" : "a FIFO of another user (" + describeUser(st.st_uid) + ")";
    if (S_ISCHR(st.st_mode))
        return "";
    return std::string(entryKind(st.st_mode)) + ", not a file to write to";
}

// Whether a link of this owner may be followed: one of the running user's or root's leads
// where one of them chose; one of another user's leads wherever that user chose, also into
// folders only the running user may enter.
bool linkOwnerTaken(uid_t owner) {
    return owner == ::geteuid() || owner == 0;
}

// The parts of a path between its '/'s, "" and "." left out.
void prependParts(const std::string& path, std::deque<std::string>& parts) {
    std::vector<std::string> found;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, slash - start);
        if (!part.empty() && part != ".")
            found.push_back(part);
        start = slash + 1;
    }
    parts.insert(parts.begin(), found.begin(), found.end());
}

std::string readLink(int link) {
    std::vector<char> target(PATH_MAX);
    const ssize_t n = ::readlinkat(link, "", target.data(), target.size());
    return n > 0 && size_t(n) < target.size() ? std::string(target.data(), size_t(n)) : std::string();
}

// Whether a link may be followed: one of the running user's or root's, with no other name. A
// second name of a link (where hard links are not protected, anyone may give one of root's
// links a name in a folder open to all) is not its owner's choice at that place.
bool linkTaken(const struct stat& link) {
    return linkOwnerTaken(link.st_uid) && link.st_nlink == 1;
}

// What a walk that makes each missing folder on its way (0755 less the umask) did.
struct Making {
    // The last part of the path was made.
    bool madeLast = false;
    // Why the walk could not reach the last part (an errno); 0 when it did.
    int error = 0;
};

// Opens `path` (relative to the folder `at`) as openat does with `flags`, but follows a link,
// wherever it stands in the path, only when linkTaken says so: at any other link it stops with
// EPERM, and `untrusted` is that link's status. The path is walked one part at a time, each
// part looked at (O_PATH, so nothing is opened for reading) before the next; with `making`,
// a missing part is made a folder where the walk stands. Returns the descriptor, or -1 with
// errno set.
int openFollowingTrustedLinks(int at, const std::string& path, int flags, struct stat& untrusted,
                              Making* making = nullptr) {
    std::deque<std::string> parts;
    prependParts(path, parts);
    int dir = ::openat(at, !path.empty() && path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    int links = 0, made = 0;
    auto fail = [&](int error) {
        if (dir >= 0)
            ::close(dir);
        errno = error;
        return -1;
    };
    while (dir >= 0) {
        if (parts.empty()) {
            const int opened = ::openat(dir, ".", flags);
            return opened >= 0 ? (::close(dir), opened) : fail(errno);
        }
        const std::string name = parts.front();
        parts.pop_front();
        const int step = ::openat(dir, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (step < 0 || ::fstat(step, &st) != 0) {
            const int error = errno;
            if (step >= 0)
                ::close(step);
            if (!making)
                return fail(error);
            // Made where the walk stands, so nothing is made where a link of another user
            // leads; then looked at again, as whatever is at the name now.
            if (error == ENOENT && ++made <= 40 &&
                (::mkdirat(dir, name.c_str(), 0755) == 0 || errno == EEXIST)) {
                making->madeLast = parts.empty();
                parts.push_front(name);
                continue;
            }
            making->error = error == ENOENT ? errno : error;
            return fail(making->error);
        }
        if (S_ISLNK(st.st_mode)) {
            const std::string target = readLink(step);
            ::close(step);
            if (!linkTaken(st)) {
                untrusted = st;
                return fail(EPERM);
            }
            if (target.empty() || ++links > 40)
                return fail(ELOOP);
            prependParts(target, parts);
            if (target[0] == '/') {
                ::close(dir);
                dir = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
            }
            continue;
        }
        if (parts.empty()) {
            // The last part, looked at and no link: opened as asked, and should a link have been
            // put at its name in between, not through it.
            ::close(step);
            const int opened = ::openat(dir, name.c_str(), flags | O_NOFOLLOW);
            return opened >= 0 ? (::close(dir), opened) : fail(errno);
        }
        ::close(dir);
        dir = step;
    }
    return fail(errno);
}

} // namespace

// [SECTION] Entries

TrustedFolder::Entry::Entry(Entry&& other) noexcept
    : found(other.found), fd(std::exchange(other.fd, -1)), info(other.info), error(other.error) {}

TrustedFolder::Entry& TrustedFolder::Entry::operator=(Entry&& other) noexcept {
    if (this != &other) {
        if (fd >= 0)
            ::close(fd);
        found = other.found;
        fd = std::exchange(other.fd, -1);
        info = other.info;
        error = other.error;
    }
    return *this;
}

TrustedFolder::Entry::~Entry() {
    if (fd >= 0)
        ::close(fd);
}

int TrustedFolder::Entry::release() {
    return std::exchange(fd, -1);
}

// [SECTION] The folder

TrustedFolder::TrustedFolder(const std::string& path, Sharing sharing)
    : folderPath(path), sharing(sharing), remedyPath(path) {
    struct stat link {};
    const int opened = openFollowingTrustedLinks(AT_FDCWD, path.empty() ? "." : path,
                                                 O_RDONLY | O_DIRECTORY | O_CLOEXEC, link);
    if (opened < 0) {
        cannotOpen(errno, link);
        return;
    }
    take(opened, judgedAt(opened, sharing));
}

TrustedFolder::TrustedFolder(const TrustedFolder& above, const std::string& below)
    : folderPath(joined(above.folderPath, below)), sharing(above.sharing), remedyPath(folderPath) {
    if (!above.trusted) {
        missing = above.missing;
        remedyPath.clear();
        why = above.missing ? above.why
                            : "it lies in \"" + above.folderPath + "\", which is not used: " + above.why;
        return;
    }
    // A name at a time, each folder it leads to judged before the walk goes into it: a folder
    // on the way that others may write into could have any folder put below it.
    std::deque<std::string> parts;
    prependParts(below, parts);
    int dir = ::fcntl(above.fd, F_DUPFD_CLOEXEC, 0);
    std::string walked = above.folderPath;
    while (dir >= 0 && !parts.empty()) {
        const std::string part = parts.front();
        parts.pop_front();
        struct stat link {};
        const int next = openFollowingTrustedLinks(dir, part, O_RDONLY | O_DIRECTORY | O_CLOEXEC, link);
        const int error = errno;
        ::close(dir);
        if (next < 0) {
            cannotOpen(error, link);
            return;
        }
        walked = joined(walked, part);
        std::string refused = judgedAt(next, sharing);
        if (!refused.empty()) {
            remedyPath = walked;
            if (!parts.empty())
                refused = "its path leads through \"" + walked + "\", and " + refused;
            take(next, std::move(refused));
            return;
        }
        dir = next;
    }
    if (dir < 0) {
        cannotOpen(errno, {});
        return;
    }
    take(dir, "");
}

void TrustedFolder::take(int opened, std::string refused) {
    missing = false;
    why = std::move(refused);
    trusted = why.empty();
    // A folder that is not trusted is not used at all.
    if (trusted)
        fd = opened;
    else
        ::close(opened);
}

void TrustedFolder::cannotOpen(int error, const struct stat& link) {
    missing = error == ENOENT || error == ENOTDIR;
    reachedThroughALink = S_ISLNK(link.st_mode);
    if (reachedThroughALink)
        remedyPath.clear();
    why = reachedThroughALink ? untrustedLinkOnThePath(link)
          : error == ENOENT   ? "there is no such folder"
          : error == ENOTDIR  ? "it is not a folder"
                              : std::string("it cannot be opened (") + std::strerror(error) + ")";
}

TrustedFolder::TrustedFolder(TrustedFolder&& other) noexcept
    : folderPath(std::move(other.folderPath)), sharing(other.sharing), fd(std::exchange(other.fd, -1)),
      trusted(std::exchange(other.trusted, false)), missing(other.missing),
      reachedThroughALink(other.reachedThroughALink), remedyPath(std::move(other.remedyPath)),
      why(std::move(other.why)) {}

TrustedFolder& TrustedFolder::operator=(TrustedFolder&& other) noexcept {
    if (this != &other) {
        if (fd >= 0)
            ::close(fd);
        folderPath = std::move(other.folderPath);
        sharing = other.sharing;
        fd = std::exchange(other.fd, -1);
        trusted = std::exchange(other.trusted, false);
        missing = other.missing;
        reachedThroughALink = other.reachedThroughALink;
        remedyPath = std::move(other.remedyPath);
        why = std::move(other.why);
    }
    return *this;
}

TrustedFolder::~TrustedFolder() {
    if (fd >= 0)
        ::close(fd);
}

std::string TrustedFolder::remedy() const {
    if (remedyPath.empty())
        return "";
    const std::string quoted = "\"" + remedyPath + "\"";
    const passwd* self = ::getpwuid(::geteuid());
    const std::string user = self && self->pw_name ? self->pw_name : std::to_string(::geteuid());
    return "chown " + user + " " + quoted + " && chmod go-w " + quoted;
}

bool TrustedFolder::ownerTaken(uid_t owner) const {
    // In a shared folder anyone can put anything beside the user's entries, also root.
    return owner == ::geteuid() || (owner == 0 && sharing == Sharing::Private);
}

std::string TrustedFolder::unusable() const {
    return "the folder \"" + folderPath + "\" is not used: " + why;
}

// [SECTION] Opening files

TrustedFolder::Entry TrustedFolder::open(const std::string& name) const {
    Entry entry;
    if (!trusted) {
        entry.found = missing ? Entry::Found::Nothing : Entry::Found::Unusable;
        entry.error = missing ? ENOENT : EPERM;
        return entry;
    }
    if (!isName(name)) {
        entry.found = Entry::Found::Unusable;
        entry.error = EINVAL;
        return entry;
    }
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    struct stat link {};
    const int opened = followsLinks() ? openFollowingTrustedLinks(fd, name, flags, link)
                                      : ::openat(fd, name.c_str(), flags | O_NOFOLLOW);
    if (opened < 0) {
        entry.error = errno;
        if (entry.error == ENOENT || entry.error == ENOTDIR)
            return entry;
        if (S_ISLNK(link.st_mode)) {
            // A link of another user on the way (one left by whoever owned the folder before,
            // or one at which a link of the folder's owner points): not followed.
            entry.info = link;
            entry.found = Entry::Found::OtherUsers;
            return entry;
        }
        // What could not be opened is looked up by its name only to say what it is.
        if (::fstatat(fd, name.c_str(), &entry.info, followsLinks() ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
            entry.found = errno == ENOENT ? Entry::Found::Nothing : Entry::Found::Unusable;
            entry.info = {};
            return entry;
        }
        entry.found = ownerTaken(entry.info.st_uid) ? Entry::Found::Unusable : Entry::Found::OtherUsers;
        return entry;
    }
    if (::fstat(opened, &entry.info) != 0) {
        entry.error = errno;
        entry.found = Entry::Found::Unusable;
    } else if (!ownerTaken(entry.info.st_uid)) {
        entry.found = Entry::Found::OtherUsers;
    } else if (!S_ISREG(entry.info.st_mode) || !othersMayWrite(entry.info).empty()) {
        entry.found = Entry::Found::Unusable;
    } else {
        entry.found = Entry::Found::Taken;
        entry.fd = opened;
        return entry;
    }
    ::close(opened);
    return entry;
}

int TrustedFolder::openOutput(const std::string& name, std::string& reason) const {
    if (!trusted) {
        reason = unusable();
        return -1;
    }
    if (!isName(name)) {
        reason = "the path names no file";
        return -1;
    }
    int out = ::openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                       newFileMode());
    if (out < 0) {
        const int error = errno;
        struct stat st {};
        const bool there = ::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        // Opening a FIFO for writing without waiting fails so when no process has it open to
        // read; a socket cannot be opened at all.
        if (error == ENXIO && there && S_ISFIFO(st.st_mode))
            reason = "a FIFO that no process reads";
        else if (there && (error == ELOOP || error == ENXIO || error == EISDIR))
            reason = std::string(entryKind(st.st_mode)) +
                     (S_ISLNK(st.st_mode) ? ", which is not followed" : ", not a file to write to");
        else
            reason = std::strerror(error);
        return -1;
    }
    struct stat st {};
    reason = ::fstat(out, &st) != 0 ? std::strerror(errno) : outputRefusal(st);
    if (reason.empty() && S_ISREG(st.st_mode) && ::ftruncate(out, 0) != 0)
        reason = std::strerror(errno);
    if (reason.empty())
        return out;
    ::close(out);
    return -1;
}

// [SECTION] Making a folder

FolderPathMaking makeFolderPath(const std::string& path) {
    Making making;
    struct stat link {};
    const int fd = openFollowingTrustedLinks(AT_FDCWD, path, O_PATH | O_DIRECTORY | O_CLOEXEC, link, &making);
    const int error = errno;
    FolderPathMaking result;
    result.made = making.madeLast;
    if (fd >= 0) {
        ::close(fd);
        result.outcome = FolderPathMaking::Outcome::Reached;
    } else if (S_ISLNK(link.st_mode)) {
        result.outcome = FolderPathMaking::Outcome::UntrustedLink;
        result.why = untrustedLinkOnThePath(link);
    } else if (making.error == 0 && error == ENOTDIR) {
        // Every folder on the way was reached; the last part is something else.
        result.outcome = FolderPathMaking::Outcome::NotAFolder;
        result.why = std::strerror(error);
    } else {
        result.why = std::strerror(making.error ? making.error : error);
    }
    return result;
}

// [SECTION] Files that others may write

std::string othersMayWrite(const struct stat& file) {
    const mode_t othersWrite = file.st_mode & (S_IWGRP | S_IWOTH);
    if (othersWrite == 0)
        return "";
    return std::string(entryKind(file.st_mode)) + " that " +
           (othersWrite & S_IWOTH ? "others" : "its group") + " can write (mode " + modeText(file.st_mode) +
           ")";
}

namespace {

// Asked of the kernel, never set: setting it to learn it would change it for a moment for
// every thread, also one that makes a file just then.
bool umaskFromStatus(mode_t& mask) {
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (!status)
        return false;
    char line[256];
    bool found = false;
    unsigned int value = 0;
    while (!found && std::fgets(line, sizeof line, status))
        found = std::sscanf(line, "Umask: %o", &value) == 1;
    std::fclose(status);
    mask = mode_t(value) & 0777;
    return found;
}

mode_t currentUmask() {
    mode_t mask = 0;
    if (umaskFromStatus(mask))
        return mask;
    // Without /proc: set and put back at once, the most private mask in between.
    static std::mutex asking;
    std::lock_guard lock(asking);
    mask = ::umask(077);
    ::umask(mask);
    return mask;
}

} // namespace

mode_t newFileMode() {
    return 0644 & ~currentUmask();
}

// [SECTION] Names and words

bool TrustedFolder::isName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

FolderAndName splitFolderAndName(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::string describeUser(uid_t uid) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return std::string(found->pw_name) + ", uid " + std::to_string(uid);
    return "uid " + std::to_string(uid);
}

std::string describeUntrustedLink(const struct stat& link) {
    if (!linkOwnerTaken(link.st_uid))
        return "a link of another user (" + describeUser(link.st_uid) + ")";
    return "a link that has other names too (hard links)";
}

const char* entryKind(mode_t mode) {
    if (S_ISREG(mode))
        return "a file";
    if (S_ISLNK(mode))
        return "a link";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    return "a device";
}
