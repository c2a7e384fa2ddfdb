#pragma once
// Publishes frames under a sender name: one shared-memory segment (SharedFrame.h) that this
// writer creates, fills frame by frame and removes again.
//
// create() refuses a name that another live sender holds, and one that holds anything of
// another user (a segment, a file, a link), which it leaves in place; a segment this user's
// sender left behind when it died (stale or malformed) is replaced. publish() copies one frame (width x height x 4
// bytes) into the segment under the seqlock, so readers never take half a frame; it uses
// pwrite rather than a mapping, so another process that shrinks the segment cannot crash the
// writer (the write fails instead). Cost: one copy of the frame per publish.
// close() removes the segment, but only while the name still designates this writer's own
// segment (a successor under the same name is left alone).

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

#include "SharedFrame.h"

namespace spout {

class SharedFrameWriter {
public:
    SharedFrameWriter() = default;
    ~SharedFrameWriter();
    SharedFrameWriter(const SharedFrameWriter&) = delete;
    SharedFrameWriter& operator=(const SharedFrameWriter&) = delete;

    // Makes the segment; "" on success, else why not (nothing is left behind then).
    std::string create(const std::string& senderName, uint32_t width, uint32_t height, uint32_t format);
    // Whether the last create() was refused only because a live sender of this user holds
    // the name: that sender frees it when it stops, so a caller that retries has nothing to
    // tell the operator.
    bool refusedForLiveSender() const { return heldByLiveSender; }
    // One frame of height rows of width x 4 bytes, `rowBytes` apart in `pixels`; flipped
    // rows are written bottom row first. False when the segment cannot be written.
    bool publish(const uint8_t* pixels, size_t rowBytes, bool flipRows);
    void close();

    bool isOpen() const { return fd >= 0; }
    const std::string& getName() const { return senderName; }
    uint32_t getWidth() const { return header.width; }
    uint32_t getHeight() const { return header.height; }
    uint32_t getFormat() const { return header.format; }

private:
    bool writeHeader();
    bool writeAll(const void* bytes, size_t count, off_t offset);

    int fd = -1;
    bool heldByLiveSender = false;
    std::string senderName;
    std::string shmName;
    SharedFrameHeader header{};
    dev_t device = 0;
    ino_t inode = 0;
    std::vector<uint8_t> packed;
};

// Whether a writer of this process publishes under the name now (the application's own
// stage images, for one).
bool publishesInThisProcess(const std::string& senderName);

} // namespace spout
