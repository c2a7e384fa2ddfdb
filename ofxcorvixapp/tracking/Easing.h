#pragma once
// Easing curves f(t, b, c, d): the value at time t of a quantity that starts at b, changes by c
// in total and takes the duration d (t and d in one unit, b and c in the value's unit).
// Pick a curve by EasingType, through easingFunctions, or by its name in easingNames; both
// tables are in EasingType order.
//
// Every curve but NONE clamps t to [0, d] first, so times before the start give the start
// value and times after the end the end value. The exponential curves have no special case at
// the ends (EXPO_IN gives b + c / 1024 at t = 0). The curves need d > 0; for d <= 0 a curve
// has no time to run and gives its start value b before t = 0 and its end value b + c from
// t = 0 on (NONE still gives b). Pure functions, a few float operations each.

#include <array>
#include <cstddef>

enum class EasingType {
    NONE,
    LINEAR,
    QUAD_IN,
    QUAD_OUT,
    QUAD_INOUT,
    CUBIC_IN,
    CUBIC_OUT,
    CUBIC_INOUT,
    QUART_IN,
    QUART_OUT,
    QUART_INOUT,
    QUINT_IN,
    QUINT_OUT,
    QUINT_INOUT,
    SINE_IN,
    SINE_OUT,
    SINE_INOUT,
    EXPO_IN,
    EXPO_OUT,
    EXPO_INOUT,
    CIRC_IN,
    CIRC_OUT,
    CIRC_INOUT,
};

inline constexpr size_t easingCount = 23;

using EasingFunction = float (*)(float t, float b, float c, float d);

extern const std::array<const char*, easingCount> easingNames;
extern const std::array<EasingFunction, easingCount> easingFunctions;
