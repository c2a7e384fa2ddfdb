#pragma once
// Writes shared-memory segments byte by byte, as another (possibly hostile) process would,
// following the documented layout rather than the layer's own structures.

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "SenderScan.h"
#include "SharedFrameReader.h"

namespace test {

// A sender name no other test (or test program running in parallel) uses.
inline std::string uniqueSenderName(const std::string& what) {
    static int counter = 0;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string test = info ? std::string(info->test_suite_name()) + "-" + info->name() : "none";
    std::string name = "t" + std::to_string(getpid()) + "-" + std::to_string(++counter) + "-" + test + "-" + what;
    for (char& c : name)
        if (!isalnum((unsigned char)c) && c != '-')
            c = '_';
    return name.substr(0, 120);
}

inline uint64_t nowNanos() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

// Whether the registry lists a live sender of that name (and size, when given).
inline bool isListed(const std::string& name, unsigned w = 0, unsigned h = 0) {
    for (auto& s : spout::listLiveSenders())
        if (s.name == name && (w == 0 || (s.width == w && s.height == h)))
            return true;
    return false;
}

// The documented 64-byte header, field by field at its offset.
struct ForgedHeader {
    uint32_t magic = 0x46505354;
    uint16_t version = 1;
    uint16_t headerBytes = 64;
    uint64_t sequence = 2;
    uint64_t frame = 1;
    uint64_t publishedNanos = nowNanos();
    uint32_t width = 4;
    uint32_t height = 3;
    uint32_t format = 87;
    uint32_t stride = 16;
    uint64_t pixelBytes = 48;

    // Width, height and the fields that follow from them, consistently.
    ForgedHeader& size(uint32_t w, uint32_t h) {
        width = w, height = h, stride = w * 4, pixelBytes = uint64_t(stride) * h;
        return *this;
    }

    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out(64, 0);
        auto put = [&](size_t at, const auto& v) { std::memcpy(out.data() + at, &v, sizeof v); };
        put(0, magic), put(4, version), put(6, headerBytes), put(8, sequence), put(16, frame);
        put(24, publishedNanos), put(32, width), put(36, height), put(40, format), put(44, stride);
        put(48, pixelBytes);
        return out;
    }
};

// The shm name a sender name is published under: letters, digits, '-' and '_' as they are,
// every other byte as %XX.
inline std::string shmNameOf(const std::string& senderName) {
    std::string name = "/tactilon-spout-";
    for (unsigned char c : senderName) {
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", c);
        name += isalnum(c) || c == '-' || c == '_' ? std::string(1, char(c)) : std::string(escaped);
    }
    return name;
}

// A segment made by hand; removed when the forge goes.
class SegmentForge {
public:
    explicit SegmentForge(std::string senderName) : name(shmNameOf(senderName)) {}
    ~SegmentForge() { shm_unlink(name.c_str()); }

    // Header, then the pixel bytes, then the segment cut or padded to `totalBytes`.
    void write(const ForgedHeader& header, const std::vector<uint8_t>& pixels, size_t totalBytes) {
        int fd = shm_open(name.c_str(), O_RDWR | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        std::vector<uint8_t> all = header.bytes();
        all.insert(all.end(), pixels.begin(), pixels.end());
        all.resize(totalBytes, 0);
        ASSERT_EQ(ftruncate(fd, 0), 0);
        ASSERT_EQ(pwrite(fd, all.data(), all.size(), 0), ssize_t(all.size()));
        ::close(fd);
    }
    void write(const ForgedHeader& header, const std::vector<uint8_t>& pixels) {
        write(header, pixels, 64 + pixels.size());
    }
    // The header in a segment as large as its frame whose pixels are never written: the
    // system gives such a segment no memory, so a frame of gigabytes costs nothing here.
    void writeSparse(const ForgedHeader& header) {
        int fd = shm_open(name.c_str(), O_RDWR | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        std::vector<uint8_t> bytes = header.bytes();
        ASSERT_EQ(ftruncate(fd, 0), 0);
        ASSERT_EQ(ftruncate(fd, off_t(64 + header.pixelBytes)), 0);
        ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
        ::close(fd);
    }
    void truncate(size_t bytes) {
        int fd = shm_open(name.c_str(), O_RDWR, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, off_t(bytes)), 0);
        ::close(fd);
    }
    void remove() { shm_unlink(name.c_str()); }

private:
    std::string name;
};

} // namespace test
