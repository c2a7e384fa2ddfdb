#include "SharedFrameReader.h"

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "SenderName.h"

namespace spout {

namespace {

// Reads retried when the writer changes the frame under the copy; after that the frame is
// left for the next call rather than waiting for a busy writer.
constexpr int kReadAttempts = 4;
// How long a sender just opened may go on writing one frame before it counts as one that
// never finishes a frame: a working writer copies even the largest frame the limits let
// through (8192 x 8192) in well under this, a 1920 x 1080 one in a few milliseconds. The
// looks are a millisecond apart.
constexpr uint64_t kMidFrameNanos = 100'000'000;
constexpr long kMidFrameLookNanos = 1'000'000;
// Why a segment is refused whose sender has not published for kStaleAfterNanos.
const char* const kStopped = "the sender stopped publishing";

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

// Why the name is not a segment to read, for one that holds something.
std::string refusal(const OpenedSegment& segment) {
    if (segment.found == TrustedFolder::Found::OtherUsers)
        return refusalOfOtherUsers(segment.what);
    // The folder refuses a file that others may write before it is asked whether it is a
    // segment: say that, not what it is.
    if (S_ISREG(segment.mode))
        if (std::string writers = refusalOfWriters(segment.mode); !writers.empty())
            return writers;
    return "the name holds " + segment.what + ", not a segment";
}

} // namespace

std::string refusalOfOtherUsers(const std::string& entry) {
    return "it is " + entry + "; only senders of this user are taken";
}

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
    OpenedSegment segment = openOwnSegment(*encoded);
    found = segment.found;
    stopped = false;
    if (found == TrustedFolder::Found::Nothing)
        return error = "no sender '" + name + "'";
    if (segment.fd < 0)
        return error = refusal(segment);
    fd = segment.fd;
    senderName = name;
    shmName = *encoded;
    SharedFrameHeader first{};
    if (!readHeader(first)) {
        std::string why = error;
        stopped = why == kStopped;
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
        return fail(error);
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

// Whether the reader still has a segment to read: its own, or one of this user's that
// replaced it.
bool SharedFrameReader::follow() {
    struct stat info{};
    if (fstat(fd, &info) == 0 && info.st_nlink > 0)
        return true;
    OpenedSegment next = openOwnSegment(shmName);
    if (next.fd < 0) {
        error = next.found == TrustedFolder::Found::Nothing ? "the sender's segment was removed"
                                                            : "its segment was replaced: " + refusal(next);
        return false;
    }
    ::close(fd);
    fd = next.fd;
    copied = false;
    return true;
}

bool SharedFrameReader::isMidFrame() {
    SharedFrameHeader first{};
    // A header that turned invalid is for the next read to find.
    if (fd < 0 || !readHeader(first) || (first.sequence & 1) == 0)
        return false;
    for (const uint64_t until = monotonicNanos() + kMidFrameNanos; monotonicNanos() < until;) {
        const timespec pause{0, kMidFrameLookNanos};
        nanosleep(&pause, nullptr);
        SharedFrameHeader now{};
        // A sequence that moved on is a writer at work, one frame whole since the first look.
        if (!readHeader(now) || now.sequence != first.sequence)
            return false;
    }
    return true;
}

bool SharedFrameReader::readHeader(SharedFrameHeader& out) {
    struct stat info{};
    if (fstat(fd, &info) != 0) {
        error = "cannot inspect the segment";
        return false;
    }
    // Asked at every read: a segment made writable for others since it was opened is no
    // longer this user's alone.
    if (std::string writers = refusalOfWriters(info.st_mode); !writers.empty()) {
        error = writers;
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
    const uint64_t readAt = now();
    if (out.publishedNanos > readAt) {
        error = "its time stamp lies in the future";
        return false;
    }
    if (!isFresh(out, readAt)) {
        error = kStopped;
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

} // namespace spout
