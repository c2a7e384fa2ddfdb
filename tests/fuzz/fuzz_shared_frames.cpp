// The shared-memory frames of another process, as a receiver reads them: each input is a
// short life of one sender's segment, every state of it read by one reader.
//
// Each state is taken from the input (see Input): 64 header bytes and pixel bytes as they
// come, flags (stamp the header with the clock's time, so that it counts as fresh; replace
// the segment by a new one under the same name instead of rewriting it; read with small
// limits, 16 pixels a side and 200 in all, instead of the receiver's own) and the segment's
// size, cut below or padded (with zeros, sparsely) beyond what was written, up to 1 MiB of
// pixels.
//
// Promises checked against the documented layout (magic "TSPF", version 1, 64-byte header,
// format 87 or 28, sides from 1 to 16384, stride = width x 4, pixel bytes = stride x height
// within the segment, a stamp within 2 s), never against the reader's own checks:
// - a new frame is taken only from a header that is whole and consistent, under an even
//   sequence, with a frame counter that is not 0 and not the frame copied last; the pixels
//   handed out are exactly those of the segment, and the size and format are the header's;
// - when no new frame is taken, the caller's pixels are left exactly as they were;
// - a frame beyond the reader's limits is refused, and only such a frame; the connection
//   stays;
// - a header that breaks the layout, or is stale, ends the connection (the reader closes);
// - a whole, fresh header is always connected to and never ends the connection, and its
//   frame is taken when it is new and within the limits.
// A stamp's age is judged by a clock of this target's own, which stands still: the reader is
// given it too, so no time that passes while the process waits for a processor (or is
// stopped) makes a fresh header stale.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "FuzzSupport.h"
#include "SenderName.h"
#include "SharedFrameReader.h"

namespace {

constexpr size_t kHeader = 64;
// The most pixel bytes a segment holds: a frame of 512 x 512. Each read of one copies it and
// each check compares it, so it bounds the work of an input (well under a tenth of a second of
// processor time in the sanitized build); frames beyond the small limits are 16 pixels a side.
constexpr size_t kMaxPadding = 1u << 20;
constexpr uint64_t kStaleNanos = 2'000'000'000;

template <class T> T field(const std::vector<uint8_t>& bytes, size_t at) {
    T value{};
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// The header fields at their documented offsets.
struct Header {
    uint32_t magic, width, height, format, stride;
    uint16_t version, headerBytes;
    uint64_t sequence, frame, publishedNanos, pixelBytes;
    explicit Header(const std::vector<uint8_t>& b)
        : magic(field<uint32_t>(b, 0)), width(field<uint32_t>(b, 32)), height(field<uint32_t>(b, 36)),
          format(field<uint32_t>(b, 40)), stride(field<uint32_t>(b, 44)), version(field<uint16_t>(b, 4)),
          headerBytes(field<uint16_t>(b, 6)), sequence(field<uint64_t>(b, 8)), frame(field<uint64_t>(b, 16)),
          publishedNanos(field<uint64_t>(b, 24)), pixelBytes(field<uint64_t>(b, 48)) {}

    // Whole and consistent in itself and with the segment's size.
    bool consistent(uint64_t segmentBytes) const {
        return magic == 0x46505354 && version == 1 && headerBytes == kHeader && (format == 87 || format == 28) &&
               width > 0 && height > 0 && width <= 16384 && height <= 16384 && uint64_t(stride) == uint64_t(width) * 4 &&
               pixelBytes == uint64_t(stride) * height && segmentBytes >= kHeader &&
               segmentBytes - kHeader >= pixelBytes;
    }
    bool within(const spout::FrameLimits& limits) const {
        return width <= limits.maxSide && height <= limits.maxSide && uint64_t(width) * height <= limits.maxPixels;
    }
};

struct Segment {
    std::vector<uint8_t> written; // header and pixels as written
    uint64_t size = 0;            // the segment's size after the cut or padding
    bool stamped = false;
    bool replace = false;
    bool smallLimits = false;
};

const spout::FrameLimits smallLimits{16, 200};

// The clock of the target and its reader: 1000 s, so that stamps from before it can be told.
constexpr uint64_t kNow = 1000'000'000'000ull;
uint64_t manualClock() {
    return kNow;
}

// Takes one state from the front of the input: a flags byte (1 stamp, 2 replace, 4 resize,
// 8 small limits),
// the pixel bytes' count and the segment's size as 4-byte little-endian numbers, then the
// header and that many pixel bytes (fewer when the input ends).
class Input {
public:
    Input(const uint8_t* data, size_t size) : at(data), end(data + size) {}
    bool empty() const { return at == end; }
    Segment nextSegment() {
        Segment s;
        const uint8_t flags = byte();
        s.stamped = flags & 1;
        s.replace = flags & 2;
        s.smallLimits = flags & 8;
        const size_t pixels = number();
        const uint64_t size = number() % (kHeader + kMaxPadding + 1);
        const size_t count = std::min<size_t>(kHeader + pixels, size_t(end - at));
        s.written.assign(at, at + count);
        at += count;
        if (s.stamped && s.written.size() >= 32)
            std::memcpy(s.written.data() + 24, &kNow, sizeof kNow);
        s.size = flags & 4 ? size : s.written.size();
        return s;
    }

private:
    uint8_t byte() { return at < end ? *at++ : 0; }
    uint32_t number() {
        uint32_t n = 0;
        for (int i = 0; i < 4; ++i)
            n |= uint32_t(byte()) << (8 * i);
        return n;
    }
    const uint8_t* at;
    const uint8_t* end;
};

// Whether `pixels` are the `count` bytes after the segment's header, as the reader finds them:
// those written, then zeros. Compared a block at a time, so that a frame of megabytes costs a
// few memcmp calls rather than a loop that the sanitizers make slow.
bool holdsPixelsOf(const std::vector<uint8_t>& pixels, const Segment& s, uint64_t count) {
    if (pixels.size() != count)
        return false;
    const size_t written =
        s.written.size() > kHeader ? std::min<size_t>(count, s.written.size() - kHeader) : 0;
    if (written > 0 && std::memcmp(pixels.data(), s.written.data() + kHeader, written) != 0)
        return false;
    static const std::vector<uint8_t> zeros(kMaxPadding);
    return std::memcmp(pixels.data() + written, zeros.data(), count - written) == 0;
}

// The target's segment, written as a sender of another process would. /dev/shm is every
// user's, and a name known in advance could hold another user's file, which root would write
// into: the name is drawn at random, each segment under it is made exclusively (O_EXCL), and
// it is rewritten through the descriptor it was made with.
class Sender {
public:
    Sender() : name(freshName()), shmName(*spout::encodeSenderName(name)) {
        fuzz::cleanups().push_back([n = shmName] { shm_unlink(n.c_str()); });
    }
    ~Sender() { remove(); }

    void write(const Segment& s) {
        if (s.replace || fd < 0) {
            remove();
            fd = shm_open(shmName.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
            fuzz::require(fd >= 0, "the fuzzer can make its segment");
        }
        fuzz::require(ftruncate(fd, 0) == 0 && ftruncate(fd, off_t(s.size)) == 0, "the segment takes its size");
        size_t count = size_t(std::min<uint64_t>(s.written.size(), s.size));
        fuzz::require(pwrite(fd, s.written.data(), count, 0) == ssize_t(count),
                      "the segment takes its bytes");
    }

    const std::string name;

private:
    static std::string freshName() {
        std::random_device random;
        return "fuzz-" + std::to_string(getpid()) + "-" + std::to_string(random()) + std::to_string(random());
    }
    void remove() {
        if (fd < 0)
            return;
        shm_unlink(shmName.c_str());
        ::close(fd);
        fd = -1;
    }

    const std::string shmName;
    int fd = -1;
};

// Whether the stamp is fresh, stale, or exactly at the limit, where the layout does not say.
enum class Age { Fresh, Stale, Unsure };
Age ageOf(const Header& h) {
    if (h.publishedNanos > kNow || kNow - h.publishedNanos > kStaleNanos)
        return Age::Stale;
    return kNow - h.publishedNanos < kStaleNanos ? Age::Fresh : Age::Unsure;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Sender sender;
    Input in(data, size);
    spout::SharedFrameReader reader;
    reader.setClock(manualClock);
    std::vector<uint8_t> pixels{1, 2, 3};
    bool copied = false;
    uint64_t lastFrame = 0;

    for (int state = 0; state < 4 && !in.empty(); ++state) {
        const Segment s = in.nextSegment();
        sender.write(s);
        std::vector<uint8_t> full = s.written;
        full.resize(kHeader, 0);
        if (s.size < kHeader)
            std::fill(full.begin() + std::ptrdiff_t(std::min<uint64_t>(s.size, kHeader)), full.end(), 0);
        const Header h(full);
        const bool whole = s.size >= kHeader && h.consistent(s.size);
        const Age age = ageOf(h);
        const spout::FrameLimits limits = s.smallLimits ? smallLimits : spout::FrameLimits{};
        const bool fresh = whole && age == Age::Fresh;
        const bool acceptable = fresh && h.within(limits);

        if (!reader.isOpen()) {
            copied = false;
            const bool opened = reader.open(sender.name).empty();
            fuzz::require(!opened || reader.getWidth() == h.width, "the connected sender's size is its header's");
            fuzz::require(!opened || (whole && age != Age::Stale), "only a whole, fresh header is connected to");
            fuzz::require(opened || !fresh, "a whole, fresh header is connected to");
            if (!opened)
                continue;
        } else if (s.replace) {
            copied = false; // a new segment: its frames are new to the reader
        }

        reader.setLimits(limits);
        for (int read = 0; read < 2; ++read) {
            const std::vector<uint8_t> before = pixels;
            const auto result = reader.read(pixels);
            using Result = spout::SharedFrameReader::Result;
            const bool isNew = h.frame != 0 && (h.sequence & 1) == 0 && !(copied && h.frame == lastFrame);
            if (result == Result::NewFrame) {
                fuzz::require(whole && age != Age::Stale, "a new frame comes from a whole, fresh header");
                fuzz::require(isNew, "a new frame has an even sequence and a counter not 0 and not the last one");
                fuzz::require(holdsPixelsOf(pixels, s, h.pixelBytes), "a new frame holds the segment's pixels");
                fuzz::require(reader.getWidth() == h.width && reader.getHeight() == h.height &&
                                  reader.getFormat() == h.format && reader.getFrame() == h.frame,
                              "a new frame has the header's size, format and counter");
                copied = true;
                lastFrame = h.frame;
            } else {
                fuzz::require(pixels == before, "without a new frame the caller's pixels stay as they were");
            }
            if (result == Result::Refused) {
                fuzz::require(reader.isOpen(), "a refused frame leaves the connection");
                fuzz::require(whole && age != Age::Stale && !h.within(limits),
                              "only a whole, fresh frame beyond the limits is refused");
                continue;
            }
            fuzz::require(!fresh || h.within(limits), "a whole, fresh frame beyond the limits is refused");
            if (result == Result::Gone) {
                fuzz::require(!reader.isOpen(), "a reader whose sender is gone is closed");
                fuzz::require(!fresh, "a whole, fresh header never ends the connection");
                break;
            }
            fuzz::require(whole, "a header that breaks the layout ends the connection");
            fuzz::require(age != Age::Stale, "a stale header ends the connection");
            if (acceptable && isNew)
                fuzz::require(result == Result::NewFrame, "a new frame of a whole, fresh header is taken");
        }
    }
    return 0;
}
