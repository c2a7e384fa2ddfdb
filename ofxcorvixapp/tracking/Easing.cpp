/*
 * Implements the easing curves behind the two exported tables as file-local functions, and both
 * tables list them in EasingType order. Each raw curve assumes 0 <= T <= d and d > 0 and uses the
 * ratio T / d. The clamped template makes those assumptions hold before it calls a raw curve: it
 * handles a duration that is not positive, then clamps the time. Only none is listed without the
 * wrapper.
 */
#include "Easing.h"

#include <cmath>

namespace {

constexpr double halfPi = 1.5707963267948966;
constexpr double pi = 3.141592653589793;

// The shared first step of every curve but NONE: the time clamped to the curve's duration.
float clampTime(float t, float d) { return t < 0 ? 0 : std::fmin(t, d); }

// Wraps a curve written for 0 <= T <= d and d > 0 (u = T / d) with the clamp and the rule for
// curves without duration.
template <float (*curve)(float T, float b, float c, float d)>
float clamped(float t, float b, float c, float d) {
    // A NaN d also fails d > 0 and takes this branch. For example, with d = 0, t = -1 gives b, and
    // t = 0 gives b + c.
    if (!(d > 0))
        return t < 0 ? b : b + c;
    // A NaN t passes the t < 0 test, and fmin then returns d, so the curve gives its end value.
    return curve(clampTime(t, d), b, c, d);
}

// Ignores the time and the duration, so the d <= 0 rule does not apply to it.
float none(float, float b, float, float) { return b; }

float linear(float T, float b, float c, float d) { return T * c / d + b; }

float quadIn(float T, float b, float c, float d) {
    float u = T / d;
    return c * u * u + b;
}
float quadOut(float T, float b, float c, float d) {
    float u = T / d;
    return b - c * u * (u - 2);
}
float quadInOut(float T, float b, float c, float d) {
    // s runs from 0 to 2 over the duration, and each half moves by h. At T = d, v = 1 gives 1 * (1
    // - 2) - 1 = -2, so the result is b + c.
    float s = T / (d / 2), h = c / 2;
    if (s < 1)
        return h * s * s + b;
    float v = s - 1;
    return b - h * (v * (v - 2) - 1);
}

float cubicIn(float T, float b, float c, float d) {
    float u = T / d;
    return c * u * u * u + b;
}
float cubicOut(float T, float b, float c, float d) {
    // v runs from -1 to 0, so v^3 + 1 runs from 0 to 1 and the value runs from b to b + c.
    float v = T / d - 1;
    return c * (v * v * v + 1) + b;
}
float cubicInOut(float T, float b, float c, float d) {
    float s = T / (d / 2), h = c / 2;
    if (s < 1)
        return h * s * s * s + b;
    float v = s - 2;
    return h * (v * v * v + 2) + b;
}

float quartIn(float T, float b, float c, float d) {
    float u = T / d;
    return c * u * u * u * u + b;
}
float quartOut(float T, float b, float c, float d) {
    float v = T / d - 1;
    return b - c * (v * v * v * v - 1);
}
float quartInOut(float T, float b, float c, float d) {
    float s = T / (d / 2), h = c / 2;
    if (s < 1)
        return h * s * s * s * s + b;
    float v = s - 2;
    return b - h * (v * v * v * v - 2);
}

float quintIn(float T, float b, float c, float d) {
    float u = T / d;
    return c * u * u * u * u * u + b;
}
float quintOut(float T, float b, float c, float d) {
    float v = T / d - 1;
    return c * (v * v * v * v * v + 1) + b;
}
float quintInOut(float T, float b, float c, float d) {
    float s = T / (d / 2), h = c / 2;
    if (s < 1)
        return h * s * s * s * s * s + b;
    float v = s - 2;
    return h * (v * v * v * v * v + 2) + b;
}

// The sine curves run in double precision and round once at the end.
float sineIn(float T, float b, float c, float d) {
    double u = double(T) / d;
    return float(c - c * std::cos(u * halfPi) + b);
}
float sineOut(float T, float b, float c, float d) {
    double u = double(T) / d;
    return float(c * std::sin(u * halfPi) + b);
}
float sineInOut(float T, float b, float c, float d) {
    // At T = 0 the cosine term is cos 0 - 1 = 0, which gives b. At T = d it is cos pi - 1 = -2,
    // which gives b + c.
    return float(b - c / 2.0 * (std::cos(pi * T / d) - 1));
}

// At T = d the exponent is 0, so the value is exactly b + c. Its counterpart expoOut ends at b + c
// * 1023 / 1024.
float expoIn(float T, float b, float c, float d) { return c * std::exp2f(10 * (T / d - 1)) + b; }
float expoOut(float T, float b, float c, float d) { return c * (1 - std::exp2f(-10 * T / d)) + b; }
float expoInOut(float T, float b, float c, float d) {
    float s = T / (d / 2), h = c / 2;
    if (s < 1)
        return h * std::exp2f(10 * (s - 1)) + b;
    return h * (2 - std::exp2f(-10 * (s - 1))) + b;
}

float circIn(float T, float b, float c, float d) {
    float u = T / d;
    // The clamp keeps u in [0, 1], so the square root never gets a negative argument.
    return b - c * (std::sqrt(1 - u * u) - 1);
}
float circOut(float T, float b, float c, float d) {
    float v = T / d - 1;
    return c * std::sqrt(1 - v * v) + b;
}
float circInOut(float T, float b, float c, float d) {
    float s = T / (d / 2), h = c / 2;
    if (s < 1)
        return b - h * (std::sqrt(1 - s * s) - 1);
    float v = s - 2;
    return h * (std::sqrt(1 - v * v) + 1) + b;
}

} // namespace

const std::array<const char*, easingCount> easingNames = {
    "NONE",        "LINEAR",     "QUAD_IN",     "QUAD_OUT",  "QUAD_INOUT",  "CUBIC_IN",
    "CUBIC_OUT",   "CUBIC_INOUT", "QUART_IN",   "QUART_OUT", "QUART_INOUT", "QUINT_IN",
    "QUINT_OUT",   "QUINT_INOUT", "SINE_IN",    "SINE_OUT",  "SINE_INOUT",  "EXPO_IN",
    "EXPO_OUT",    "EXPO_INOUT",  "CIRC_IN",    "CIRC_OUT",  "CIRC_INOUT",
};

// Indexed by the numeric EasingType value. Its order must match easingNames and the enum.
const std::array<EasingFunction, easingCount> easingFunctions = {
    none,
    clamped<linear>,
    clamped<quadIn>,
    clamped<quadOut>,
    clamped<quadInOut>,
    clamped<cubicIn>,
    clamped<cubicOut>,
    clamped<cubicInOut>,
    clamped<quartIn>,
    clamped<quartOut>,
    clamped<quartInOut>,
    clamped<quintIn>,
    clamped<quintOut>,
    clamped<quintInOut>,
    clamped<sineIn>,
    clamped<sineOut>,
    clamped<sineInOut>,
    clamped<expoIn>,
    clamped<expoOut>,
    clamped<expoInOut>,
    clamped<circIn>,
    clamped<circOut>,
    clamped<circInOut>,
};
