// Reading whole files: regular files only, each within its reader's size limit.
//
// The type is looked at before the file is opened, so a device is never opened and a FIFO is
// never waited on; the open itself does not wait either (O_NONBLOCK) and the type is checked
// again on what was opened, in case the name was swapped in between.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "ofFileUtils.h"

namespace {

ofFileContents refused(std::string why) {
    ofFileContents contents;
    contents.why = std::move(why);
    return contents;
}

ofFileContents failedCall(int error) {
    ofFileContents contents;
    contents.missing = error == ENOENT || error == ENOTDIR;
    contents.why = contents.missing ? "no such file"
                   : error == EACCES ? "no permission to read it"
                                     : std::strerror(error);
    return contents;
}

// Checks a stat result against what may be read; "" when the file may be read.
std::string problemWith(const struct stat& st, size_t maxBytes) {
    if (!S_ISREG(st.st_mode))
        return std::string(of::priv::specialFileKind(st.st_mode)) + ", not a regular file";
    if (uint64_t(st.st_size) > maxBytes)
        return "bigger than the limit of " + ofFileSizeText(maxBytes);
    return "";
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

ofFileContents ofReadFile(const std::string& path, size_t maxBytes) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return failedCall(errno);
    if (std::string problem = problemWith(st, maxBytes); !problem.empty())
        return refused(problem);
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failedCall(errno);
    ofFileContents contents;
    if (::fstat(fd, &st) != 0)
        contents = refused(std::string("read error: ") + std::strerror(errno));
    else if (std::string problem = problemWith(st, maxBytes); !problem.empty())
        contents = refused(problem);
    else
        contents = readAll(fd, maxBytes);
    ::close(fd);
    return contents;
}

const char* of::priv::specialFileKind(unsigned int mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    return "a device";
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
