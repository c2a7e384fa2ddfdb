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
// listLiveSenders() is the registry: the valid, fresh segments of this layer under /dev/shm.

#include <cstdint>
#include <string>
#include <vector>

#include "SharedFrame.h"

namespace spout {

struct SenderInfo {
    std::string name;
    uint32_t width = 0;
    uint32_t height = 0;
};

class SharedFrameReader {
public:
    enum class Result {
        NewFrame,  // a whole frame newer than the last one was copied
        SameFrame, // nothing new (or the writer was busy); the last copy stands
        Gone,      // the sender went away or wrote garbage; the reader is closed
    };

    SharedFrameReader() = default;
    ~SharedFrameReader();
    SharedFrameReader(const SharedFrameReader&) = delete;
    SharedFrameReader& operator=(const SharedFrameReader&) = delete;

    // Opens a live sender's segment; "" on success, else why not.
    std::string open(const std::string& senderName);
    void close();
    // Copies the newest frame into `pixels` (resized to width x height x 4 bytes). Unless it
    // returns NewFrame, `pixels` is left exactly as it was.
    Result read(std::vector<uint8_t>& pixels);

    bool isOpen() const { return fd >= 0; }
    const std::string& getName() const { return senderName; }
    // The size and format of the last header read.
    uint32_t getWidth() const { return header.width; }
    uint32_t getHeight() const { return header.height; }
    uint32_t getFormat() const { return header.format; }
    // The sender's frame counter of the last frame copied (0: none yet).
    uint64_t getFrame() const { return copiedFrame; }
    // Why the last open or read failed.
    const std::string& getError() const { return error; }

private:
    bool readHeader(SharedFrameHeader& out);
    bool follow();
    Result fail(const std::string& why);

    int fd = -1;
    std::string senderName;
    std::string shmName;
    SharedFrameHeader header{};
    uint64_t copiedFrame = 0;
    bool copied = false;
    // Where a frame is copied before it is known whole; swapped with the caller's buffer.
    std::vector<uint8_t> incoming;
    std::string error;
};

// The senders that publish now, sorted by name.
std::vector<SenderInfo> listLiveSenders();

} // namespace spout
