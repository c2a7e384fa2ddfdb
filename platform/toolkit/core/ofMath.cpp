/*
 * Random values and range mapping. All random values come from one process-wide Mersenne Twister,
 * seeded from the system's random device unless ofSeedRandom fixes a seed for repeatable runs.
 */
#include "ofMath.h"

#include <cmath>
#include <random>

namespace {

std::mt19937& generator() {
    static std::mt19937 g(std::random_device{}());
    return g;
}

} // namespace

float ofRandom(float a, float b) {
    float lo = std::min(a, b), hi = std::max(a, b);
    double u = std::generate_canonical<double, 32>(generator()); // [0, 1)
    float v = float(lo + (double(hi) - lo) * u);
    // With lo 0 and hi 1, a u just below 1 can round up to 1.0f; that value is replaced by lo to
    // keep the range open.
    return v < hi ? v : lo; // rounding to float must not reach the open end
}

float ofRandom(float max) { return ofRandom(0.f, max); }

void ofSeedRandom(unsigned seed) { generator().seed(seed); }

float ofMap(float value, float inMin, float inMax, float outMin, float outMax, bool clamp) {
    if (std::fabs(inMin - inMax) < 1e-12f)
        return outMin;
    float out = (value - inMin) / (inMax - inMin) * (outMax - outMin) + outMin;
    if (clamp)
        out = outMax < outMin ? ofClamp(out, outMax, outMin) : ofClamp(out, outMin, outMax);
    return out;
}
