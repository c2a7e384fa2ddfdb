// Reading whole files: regular files only, of the running user or root and writable by their
// owner alone, each within its reader's size limit.
//
// The file is opened first, without waiting (a FIFO never holds the reader) and only then asked
// what it is, so a name swapped for a device in between is refused, not read.

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "TrustedFolder.h"
#include "ofFileUtils.h"

namespace {

ofFileContents refused(std::string why) {
    ofFileContents contents;
    contents.why = std::move(why);
    return contents;
}

ofFileContents missingFile(std::string why = "no such file") {
    ofFileContents contents;
    contents.missing = true;
    contents.why = std::move(why);
    return contents;
}

// Reads to the end, but never more than maxBytes + 1 bytes: a file that grows while it is
// read (or whose size the system does not tell) is still held to the limit.
ofFileContents readAll(int fd, size_t maxBytes) {
    std::string bytes;
    char chunk[65536];
    while (bytes.size() <= maxBytes) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return refused(std::string("read error: ") + std::strerror(errno));
        if (n == 0) {
            ofFileContents contents;
            contents.read = true;
            contents.buffer = ofBuffer(std::move(bytes));
            return contents;
        }
        bytes.append(chunk, size_t(n));
    }
    return refused("bigger than the limit of " + ofFileSizeText(maxBytes));
}

} // namespace

std::string TrustedFolder::whyNotTaken(const Entry& entry, const std::string& wanted) const {
    if (!trusted && !missing)
        return unusable();
    if (entry.found == Entry::Found::Nothing)
        return "no such file";
    if (entry.found == Entry::Found::OtherUsers && S_ISLNK(entry.info.st_mode))
        return describeUntrustedLink(entry.info);
    if (entry.found == Entry::Found::OtherUsers)
        return std::string(entryKind(entry.info.st_mode)) + " of another user (" +
               describeUser(entry.info.st_uid) + ")";
    if (entry.error == EACCES)
        return "no permission to read it";
    if (entry.error == EINVAL)
        return "the path names no file in a folder";
    if (entry.error == 0 && S_ISREG(entry.info.st_mode))
        return othersMayWrite(entry.info);
    // Opened, or a link that is not followed: what it is.
    if (entry.error == 0 || S_ISLNK(entry.info.st_mode))
        return std::string(entryKind(entry.info.st_mode)) + ", not " + wanted;
    return std::strerror(entry.error);
}

ofFileContents TrustedFolder::read(const std::string& name, size_t maxBytes) const {
    if (!trusted)
        return missing ? missingFile() : refused(unusable());
    const Entry entry = open(name);
    if (entry.found == Entry::Found::Nothing)
        return missingFile();
    if (entry.found != Entry::Found::Taken)
        return refused(whyNotTaken(entry));
    if (uint64_t(entry.info.st_size) > maxBytes)
        return refused("bigger than the limit of " + ofFileSizeText(maxBytes));
    ofFileContents contents = readAll(entry.fd, maxBytes);
    if (contents.read)
        contents.mode = entry.info.st_mode & 0777;
    return contents;
}

ofFileContents ofReadFile(const std::string& path, size_t maxBytes) {
    const of::priv::PlacedFile file = of::priv::placeFile(path);
    // The start said once why the data folder is not used; the program goes on as if its
    // files were missing.
    if (std::string unused = of::priv::unusedDataFolder(file); !unused.empty()) {
        ofFileContents contents = missingFile(std::move(unused));
        contents.inUnusedDataFolder = true;
        return contents;
    }
    return file.folder->read(file.name, maxBytes);
}

int ofOpenFile(const std::string& path, std::string& why, const std::string& wanted) {
    const of::priv::PlacedFile file = of::priv::placeFile(path);
    why = of::priv::unusedDataFolder(file);
    if (!why.empty())
        return -1;
    TrustedFolder::Entry entry = file.folder->open(file.name);
    if (entry.found == TrustedFolder::Entry::Found::Taken)
        return entry.release();
    why = file.folder->whyNotTaken(entry, wanted);
    return -1;
}

ofBuffer ofBufferFromFile(const std::string& path, size_t maxBytes) {
    return ofReadFile(path, maxBytes).buffer;
}

std::string ofFileSizeText(size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0)
        return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}
