#pragma once
// Random numbers for the simulated sensor's noise that depend only on the frame: each frame
// draws its pixels' noise from streams seeded with its number, in a fixed order, so a frame
// drawn twice comes out the same.

#include <cstdint>

namespace kinect {

// The finaliser of splitmix64: a well-mixed 64-bit value of any 64-bit input.
inline uint64_t mix64(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

inline uint64_t frameSeed(int64_t frame) {
    return mix64(uint64_t(frame) * 0x2545F4914F6CDD1Dull + 0x1234567ull);
}

// wyrand: one multiplication per 64 random bits, good enough for noise and fast enough for
// every pixel of every frame.
class RandomStream {
public:
    explicit RandomStream(uint64_t seed) : state(seed) {}
    uint64_t next() {
        state += 0xA0761D6478BD642Full;
        unsigned __int128 m = (unsigned __int128)state * (state ^ 0xE7037ED1A0B428DBull);
        return uint64_t(m >> 64) ^ uint64_t(m);
    }

private:
    uint64_t state;
};

// Standard normal values, looked up with 12 random bits (4096 values, mean 0, deviation 1).
class GaussianTable {
public:
    static constexpr int kBits = 12;
    static constexpr uint32_t kMask = (1u << kBits) - 1;
    GaussianTable();
    float operator[](uint64_t bits) const { return values[bits & kMask]; }

private:
    float values[1 << kBits];
};

// The fraction p in [0, 1] as a threshold for 32 random bits.
inline uint32_t chance(double p) {
    return p <= 0 ? 0u : p >= 1 ? 0xFFFFFFFFu : uint32_t(p * 4294967296.0);
}

} // namespace kinect
