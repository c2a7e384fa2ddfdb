#include "SharedFrameReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SenderName.h"

namespace spout {

namespace {

// Where the system keeps POSIX shared memory; scanned for the registry.
constexpr const char* kShmFolder = "/dev/shm";
// Reads retried when the writer changes the frame under the copy; after that the frame is
// left for the next call rather than waiting for a busy writer.
constexpr int kReadAttempts = 4;

bool readAll(int fd, void* bytes, size_t count, off_t offset) {
    char* at = static_cast<char*>(bytes);
    while (count > 0) {
        ssize_t n = pread(fd, at, count, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false; // error or end of a segment shorter than it claims
        at += n, offset += n, count -= size_t(n);
    }
    return true;
}

// A shared-memory object that is a plain file: a FIFO or device planted under our name
// would block or misbehave, so O_NONBLOCK on open and the type check here.
int openSegment(const std::string& shmName) {
    int fd = shm_open(shmName.c_str(), O_RDONLY | O_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    struct stat info{};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::string exceedsLimits(uint32_t width, uint32_t height, const FrameLimits& limits) {
    if (width <= limits.maxSide && height <= limits.maxSide && uint64_t(width) * height <= limits.maxPixels)
        return "";
    return "a frame of " + std::to_string(width) + "x" + std::to_string(height) +
           " is larger than the receiver can use (at most " + std::to_string(limits.maxSide) +
           " pixels a side and " + std::to_string(limits.maxPixels) + " pixels in all)";
}

SharedFrameReader::~SharedFrameReader() { close(); }

std::string SharedFrameReader::open(const std::string& name) {
    close();
    auto encoded = encodeSenderName(name);
    if (!encoded)
        return error = "the sender name is empty or too long";
    fd = openSegment(*encoded);
    if (fd < 0)
        return error = "no sender '" + name + "'";
    senderName = name;
    shmName = *encoded;
    SharedFrameHeader first{};
    if (!readHeader(first)) {
        std::string why = error;
        close();
        return error = why;
    }
    header = first;
    error.clear();
    return "";
}

void SharedFrameReader::close() {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    senderName.clear();
    shmName.clear();
    header = {};
    copiedFrame = 0;
    copied = false;
}

SharedFrameReader::Result SharedFrameReader::read(std::vector<uint8_t>& pixels) {
    if (fd < 0)
        return Result::Gone;
    if (!follow())
        return fail("the sender's segment was removed");
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        SharedFrameHeader before{};
        if (!readHeader(before))
            return fail(error);
        // Checked before anything is allocated: a lying header must not cost memory.
        if (std::string why = exceedsLimits(before.width, before.height, frameLimits); !why.empty()) {
            error = why;
            return Result::Refused;
        }
        header = before;
        if (before.sequence & 1) {
            sched_yield();
            continue;
        }
        // Frame 0 is a sender that has published nothing yet.
        if (before.frame == 0 || (copied && before.frame == copiedFrame))
            return Result::SameFrame;
        // Copied aside first: a copy the writer tore must not reach the caller, whose buffer
        // holds the last whole frame until a newer one is whole.
        incoming.resize(before.pixelBytes);
        if (!readAll(fd, incoming.data(), incoming.size(), sizeof before))
            return fail("the segment is shorter than its frame");
        SharedFrameHeader after{};
        if (!readAll(fd, &after, sizeof after, 0))
            return fail("the segment lost its header");
        if (after.sequence == before.sequence) {
            pixels.swap(incoming);
            copiedFrame = before.frame;
            copied = true;
            return Result::NewFrame;
        }
    }
    return Result::SameFrame;
}

// Whether the reader still has a segment to read: its own, or the one that replaced it.
bool SharedFrameReader::follow() {
    struct stat info{};
    if (fstat(fd, &info) == 0 && info.st_nlink > 0)
        return true;
    int next = openSegment(shmName);
    if (next < 0)
        return false;
    ::close(fd);
    fd = next;
    copied = false;
    return true;
}

bool SharedFrameReader::readHeader(SharedFrameHeader& out) {
    struct stat info{};
    if (fstat(fd, &info) != 0) {
        error = "cannot inspect the segment";
        return false;
    }
    if (!readAll(fd, &out, sizeof out, 0)) {
        error = "the segment is shorter than a header";
        return false;
    }
    std::string why = validateHeader(out, uint64_t(info.st_size));
    if (!why.empty()) {
        error = why;
        return false;
    }
    // The clock is read after the header, so a stamp that is newer than it is garbage.
    if (!isFresh(out, monotonicNanos())) {
        error = "the sender stopped publishing";
        return false;
    }
    return true;
}

SharedFrameReader::Result SharedFrameReader::fail(const std::string& why) {
    std::string keep = why;
    close();
    error = keep;
    return Result::Gone;
}

std::vector<SenderInfo> listLiveSenders() {
    std::vector<SenderInfo> live;
    DIR* folder = opendir(kShmFolder);
    if (!folder)
        return live;
    while (dirent* entry = readdir(folder)) {
        auto name = decodeSegmentFileName(entry->d_name);
        if (!name)
            continue;
        SharedFrameReader reader;
        if (reader.open(*name).empty())
            live.push_back({*name, reader.getWidth(), reader.getHeight()});
    }
    closedir(folder);
    std::sort(live.begin(), live.end(), [](auto& a, auto& b) { return a.name < b.name; });
    return live;
}

} // namespace spout
