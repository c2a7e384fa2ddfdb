/*
 * Builds and checks the shared frame header: makeHeader fills a new header for a writer and stamps
 * it from the monotonic clock, while validateHeader and isFresh let a reader judge a header that
 * another process wrote. validateHeader tests the fields in a fixed order and returns the first
 * fault it finds, so each later test can rely on the earlier ones.
 */
#include "SharedFrame.h"

#include <time.h>

namespace spout {

uint64_t monotonicNanos() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1'000'000'000u + uint64_t(now.tv_nsec);
}

SharedFrameHeader makeHeader(uint32_t width, uint32_t height, uint32_t format) {
    SharedFrameHeader header{};
    header.magic = kFrameMagic;
    header.version = kFrameVersion;
    header.headerBytes = sizeof(SharedFrameHeader);
    header.width = width;
    header.height = height;
    header.format = format;
    header.stride = width * 4;
    // The stride is widened to 64 bits before the multiply: 65536 bytes x 16384 rows is 2^30
    // bytes, and a larger width would not fit 32 bits.
    header.pixelBytes = uint64_t(header.stride) * height;
    header.publishedNanos = monotonicNanos();
    return header;
}

bool isSupportedFormat(uint32_t format) { return format == kFormatBGRA8 || format == kFormatRGBA8; }

std::string validateHeader(const SharedFrameHeader& h, uint64_t segmentBytes) {
    if (h.magic != kFrameMagic)
        return "not a shared frame (bad magic number)";
    if (h.version != kFrameVersion)
        return "unknown version " + std::to_string(h.version);
    if (h.headerBytes != sizeof(SharedFrameHeader))
        return "bad header size " + std::to_string(h.headerBytes);
    if (!isSupportedFormat(h.format))
        return "unsupported format " + std::to_string(h.format);
    if (h.width == 0 || h.height == 0 || h.width > kMaxFrameSide || h.height > kMaxFrameSide)
        return "bad size " + std::to_string(h.width) + "x" + std::to_string(h.height);
    // width x 4 cannot wrap here because the width was capped just above.
    if (h.stride != h.width * 4)
        return "bad row stride " + std::to_string(h.stride);
    if (h.pixelBytes != uint64_t(h.stride) * h.height)
        return "pixel bytes do not match the size";
    // The first test stops the subtraction from wrapping when the segment is smaller than a
    // header.
    if (segmentBytes < sizeof(SharedFrameHeader) || segmentBytes - sizeof(SharedFrameHeader) < h.pixelBytes)
        return "segment of " + std::to_string(segmentBytes) + " bytes is shorter than its frame";
    return "";
}

bool isFresh(const SharedFrameHeader& header, uint64_t nowNanos) {
    // The first test stops the subtraction from wrapping. For example, a stamp at 5 s read at 6.5
    // s is 1.5 s old, so it is fresh.
    return header.publishedNanos <= nowNanos && nowNanos - header.publishedNanos <= kStaleAfterNanos;
}

} // namespace spout
