#pragma once
// The layout of one published frame in shared memory, and the checks a reader makes before
// it trusts anything another process wrote there.
//
// A segment is a 64-byte header followed by the pixels, rows packed (stride = width x 4),
// row 0 first, 4 bytes per pixel in the byte order that `format` names:
//   87 (DXGI B8G8R8A8_UNORM): bytes B, G, R, A - what the program's senders publish;
//   28 (DXGI R8G8B8A8_UNORM): bytes R, G, B, A.
// All fields are in the machine's own byte order (segments never leave the machine).
//
// Consistency: `sequence` is a seqlock. The writer makes it odd before it changes anything
// and even again after, so a reader that sees the same even value before and after its copy
// knows it has a whole frame. Liveness: the writer stamps `publishedNanos` from the system's
// monotonic clock (the same for every process) at creation and at every frame; a segment not
// stamped for kStaleAfterNanos is a sender that stopped or died without removing its segment.

#include <cstdint>
#include <string>

namespace spout {

constexpr uint32_t kFrameMagic = 0x46505354; // "TSPF" in memory on a little-endian machine
constexpr uint16_t kFrameVersion = 1;
constexpr uint32_t kFormatBGRA8 = 87; // DXGI_FORMAT_B8G8R8A8_UNORM
constexpr uint32_t kFormatRGBA8 = 28; // DXGI_FORMAT_R8G8B8A8_UNORM
// Largest side a segment may claim; keeps a lying header from asking for gigabytes.
constexpr uint32_t kMaxFrameSide = 16384;
// A sender that has not published for this long is treated as gone.
constexpr uint64_t kStaleAfterNanos = 2'000'000'000;

struct SharedFrameHeader {
    uint32_t magic;
    uint16_t version;
    uint16_t headerBytes;    // sizeof(SharedFrameHeader)
    uint64_t sequence;       // odd while the writer changes the frame
    uint64_t frame;          // frames published so far
    uint64_t publishedNanos; // monotonic clock at creation and at each frame
    uint32_t width;
    uint32_t height;
    uint32_t format;         // kFormatBGRA8 or kFormatRGBA8
    uint32_t stride;         // bytes per row: width x 4
    uint64_t pixelBytes;     // stride x height
    uint64_t reserved;
};
static_assert(sizeof(SharedFrameHeader) == 64, "the header is part of the shared format");

// The system's monotonic clock in nanoseconds (CLOCK_MONOTONIC: shared by all processes).
uint64_t monotonicNanos();

// A header for a fresh segment of that size and format (sequence 0, frame 0, stamped now).
SharedFrameHeader makeHeader(uint32_t width, uint32_t height, uint32_t format);

// Whether the format code is one this layer moves.
bool isSupportedFormat(uint32_t format);

// Why a header must not be trusted, or "" when it may be: magic, version, header size,
// format, sides, stride and pixel bytes against each other, and the whole frame against the
// segment's real size (from fstat, never from the header).
std::string validateHeader(const SharedFrameHeader& header, uint64_t segmentBytes);

// Whether the header was stamped within kStaleAfterNanos of `now` (a stamp in the future is
// garbage and counts as stale).
bool isFresh(const SharedFrameHeader& header, uint64_t nowNanos);

} // namespace spout
