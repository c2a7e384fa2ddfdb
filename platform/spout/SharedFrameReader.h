#pragma once
// Reads the frames a sender publishes (SharedFrame.h), trusting nothing in the segment.
//
// Every read re-checks the header against the segment's real size (fstat), copies with pread
// (so a segment that another process shrinks or removes mid-read gives a short read, never a
// fault), and takes a frame only when the seqlock shows it whole. A sender counts as gone when
// its segment was removed and no new one exists under the name, when its header turns
// invalid, or when it has not published for kStaleAfterNanos. A removed segment that was
// replaced under the same name (a sender that re-created itself, e.g. at a new size) is
// followed to the new one.
//
// A frame larger than the reader's limits (FrameLimits: what the receiving side can use) is
// refused before anything is allocated or copied; the reader stays open, so a sender that
// comes back to a usable size is read again. Opening a sender does not look at the limits: a
// sender too large for one receiver is still a live sender.
// Buffers: the frame is copied into a buffer of the reader's and swapped with the caller's,
// so a caller that hands in the same buffer every time allocates only at its first two
// frames of a size, and nothing per frame after that.
//
// Only segments of this process's own user are read (SegmentFile.h), and only while no one
// else may write them: another user's, or one its group or others may write, is refused on
// open; a sender's segment replaced by one of another user, or made writable for others,
// counts as gone.
// The registry of the senders there are is SenderScan.h.

#include <cstdint>
#include <string>
#include <vector>

#include "SegmentFile.h"
#include "SharedFrame.h"

namespace spout {

// Far more than any camera or video this program reads: 8192 x 8192 pixels, 256 MiB a frame.
constexpr uint64_t kMaxReceivedPixels = uint64_t(8192) * 8192;

// What one receiver takes in a frame.
struct FrameLimits {
    uint32_t maxSide = kMaxFrameSide;
    uint64_t maxPixels = kMaxReceivedPixels;
};

// Why a frame of that size is more than the limits allow, or "" when it is not.
std::string exceedsLimits(uint32_t width, uint32_t height, const FrameLimits& limits);

// Why an entry of another user is not taken: "it is " + entry + "; only senders of this user
// are taken", with the entry as describeOtherUsersEntry says it.
std::string refusalOfOtherUsers(const std::string& entry);

class SharedFrameReader {
public:
    enum class Result {
        NewFrame,  // a whole frame newer than the last one was copied
        SameFrame, // nothing new (or the writer was busy); the last copy stands
        Refused,   // the frame is larger than the limits; nothing copied, the last copy stands
        Gone,      // the sender went away or wrote garbage; the reader is closed
    };

    SharedFrameReader() = default;
    ~SharedFrameReader();
    SharedFrameReader(const SharedFrameReader&) = delete;
    SharedFrameReader& operator=(const SharedFrameReader&) = delete;

    // Opens a live sender's segment; "" on success, else why not.
    std::string open(const std::string& senderName);
    // What the last open found under the name (Segment also when its header was refused).
    SegmentFound getFound() const { return found; }
    // Whether the last open found a sender that stopped publishing: one that is gone rather
    // than garbage, and whose name is free to come back under.
    bool foundStoppedSender() const { return stopped; }
    // Whether the open segment shows one and the same frame being written at every look for
    // a tenth of a second, as one does whose writer never finishes a frame (a working writer
    // is seen so only while it copies one, and has moved on at a later look).
    bool isMidFrame();
    void close();
    // Copies the newest frame into `pixels` (resized to width x height x 4 bytes). Unless it
    // returns NewFrame, `pixels` is left exactly as it was.
    Result read(std::vector<uint8_t>& pixels);
    // Applies from the next read on.
    void setLimits(const FrameLimits& limits) { frameLimits = limits; }
    const FrameLimits& getLimits() const { return frameLimits; }
    // The clock a stamp's age is judged by: the system's monotonic clock, which every sender
    // stamps with, unless a test sets one of its own. Applies from the next open or read on.
    using Clock = uint64_t (*)();
    void setClock(Clock clock) { now = clock; }

    bool isOpen() const { return fd >= 0; }
    const std::string& getName() const { return senderName; }
    // The size and format of the last header read, a refused frame's header excepted.
    uint32_t getWidth() const { return header.width; }
    uint32_t getHeight() const { return header.height; }
    uint32_t getFormat() const { return header.format; }
    // The sender's frame counter of the last frame copied (0: none yet).
    uint64_t getFrame() const { return copiedFrame; }
    // Why the last open or read failed, or the last frame was refused.
    const std::string& getError() const { return error; }

private:
    bool readHeader(SharedFrameHeader& out);
    bool follow();
    Result fail(const std::string& why);

    int fd = -1;
    SegmentFound found = SegmentFound::Nothing;
    bool stopped = false;
    std::string senderName;
    std::string shmName;
    SharedFrameHeader header{};
    uint64_t copiedFrame = 0;
    bool copied = false;
    FrameLimits frameLimits;
    Clock now = monotonicNanos;
    // Where a frame is copied before it is known whole; swapped with the caller's buffer.
    std::vector<uint8_t> incoming;
    std::string error;
};

} // namespace spout
