/*
 * Provides a private folder for each test or tool run. temporaryBase resolves TMPDIR and, through
 * folderRefusal and folderFault, checks every folder from / down to it; when any check fails it
 * falls back to /tmp. The constructor makes a unique folder there with mkdtemp. file, write and
 * read work on names inside that folder, and the destructor removes the folder with everything in
 * it.
 */
#include "TempDir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace test {

namespace {

std::string ownerNamed(uid_t uid) {
    passwd entry{}, *found = nullptr;
    // When the buffer is too small or the uid has no entry, the owner is shown as "no name".
    std::vector<char> buffer(16384);
    const bool named = getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found;
    return (named ? std::string(entry.pw_name) : "no name") + ", uid " + std::to_string(uid);
}

// What makes one folder on the way unfit; empty when it is fit. `last`: the folder itself, else
// one above it.
std::string folderFault(const std::string& path, bool last) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return "\"" + path + "\" cannot be looked at: " + std::strerror(errno);
    const std::string which = last ? "it" : "the folder \"" + path + "\" above it";
    if (!S_ISDIR(info.st_mode))
        return which + " is no folder any more";
    // Only root or the effective user may own a folder on the way.
    if (info.st_uid != 0 && info.st_uid != ::geteuid())
        return which + " belongs to another user (" + ownerNamed(info.st_uid) + ")";
    // A folder that neither its group nor others can write is fit, sticky or not.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return "";
    // The folder itself must not be group- or other-writable even when sticky; folders above it
    // may be, but only when sticky.
    if (last)
        return "its group or other users can write into it";
    if ((info.st_mode & S_ISVTX) == 0)
        return "its group or other users can write into " + which + ", which is not sticky";
    return "";
}

// Why the folder (a path without links, from /) could be changed by another user; empty when
// it cannot.
std::string folderRefusal(const std::string& folder) {
    // The walk checks each ancestor before stepping down. For "/a/b" it checks "/" and "/a" as
    // folders above, then "/a/b" as the folder itself.
    std::string at = "/";
    for (size_t begin = 1; begin < folder.size();) {
        if (std::string why = folderFault(at, false); !why.empty())
            return why;
        size_t end = std::min(folder.find('/', begin), folder.size());
        at = folder.substr(0, end);
        begin = end + 1;
    }
    return folderFault(at, true);
}

[[noreturn]] void unusable(const std::string& why) {
    throw std::runtime_error("cannot make a temporary folder: the folder for them (TMPDIR) is not usable: " +
                             why);
}

// The folder temporary folders go in, without links: TMPDIR when it is fit, else /tmp.
std::string temporaryBase() {
    const char* given = std::getenv("TMPDIR");
    if (!given || !*given)
        return "/tmp";
    // realpath resolves every link, so the checks apply to the real folders; the unique_ptr frees
    // its result.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(given, nullptr), &std::free);
    if (!resolved)
        unusable(std::strerror(errno));
    struct stat info {};
    // A path that resolves to something other than a folder is refused with ENOTDIR's text.
    if (::stat(resolved.get(), &info) != 0 || !S_ISDIR(info.st_mode))
        unusable(std::strerror(ENOTDIR));
    const std::string folder = resolved.get();
    // /tmp is the fallback anyway, so it is not checked.
    const std::string why = folder == "/tmp" ? "" : folderRefusal(folder);
    if (why.empty())
        return folder;
    // call_once prints the warning once per process, however many TempDirs are made.
    static std::once_flag said;
    std::call_once(said, [&] {
        std::fprintf(stderr, "%s: TMPDIR \"%s\" is not used: %s; temporary folders go to /tmp\n",
                     program_invocation_short_name, given, why.c_str());
    });
    return "/tmp";
}

} // namespace

TempDir::TempDir() {
    std::string pattern = temporaryBase() + "/tactilon-test-XXXXXX";
    // mkdtemp overwrites the XXXXXX in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("cannot make a temporary folder \"" + pattern +
                                 "\": " + std::strerror(errno));
    dir = buffer.data();
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing.
    fs::remove_all(dir, ignored);
}

std::string TempDir::file(const std::string& name) const {
    return (fs::path(dir) / name).string();
}

void TempDir::write(const std::string& name, const std::string& contents) const {
    fs::path p = fs::path(dir) / name;
    // Missing parent folders are made, so a name such as "sub/file.txt" works.
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << contents;
}

std::string TempDir::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::ostringstream out;
    // A file that cannot be opened reads as an empty string.
    out << in.rdbuf();
    return out.str();
}

} // namespace test
