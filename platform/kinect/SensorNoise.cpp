#include "SensorNoise.h"

#include <cmath>

namespace kinect {

// Box-Muller pairs from a fixed sequence, then shifted and scaled so that the table's own
// mean is 0 and its deviation 1: the noise statistics do not hang on the luck of 4096 draws.
GaussianTable::GaussianTable() {
    const int n = 1 << kBits;
    uint64_t state = 0x5EEDull;
    auto uniform = [&state] { return (double(mix64(state++) >> 11) + 0.5) / 9007199254740992.0; };
    for (int i = 0; i < n; i += 2) {
        double r = std::sqrt(-2 * std::log(uniform())), a = 2 * M_PI * uniform();
        values[i] = float(r * std::cos(a));
        values[i + 1] = float(r * std::sin(a));
    }
    double sum = 0, squares = 0;
    for (float v : values)
        sum += v;
    double mean = sum / n;
    for (float v : values)
        squares += (v - mean) * (v - mean);
    double deviation = std::sqrt(squares / n);
    for (float& v : values)
        v = float((v - mean) / deviation);
}

} // namespace kinect
