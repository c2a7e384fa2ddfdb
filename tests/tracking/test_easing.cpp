/*
 * Checks the easing tables by sampling each curve at five key times and comparing with the shares
 * worked out by hand in curves. Each function in easingFunctions is called as f(t, b, c, d), so an
 * expected value is b + c * share. The tests also require the names and functions to follow
 * EasingType order, and times outside 0 to d to give the end values. With a duration of 0 or
 * below, each curve but NONE must give b before time 0 and b + c from time 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Easing.h"

namespace {

constexpr float b = 10, c = 20, d = 4;

// Each curve's value at the start, the quarter, the middle, three quarters and the end of its
// duration, written as the share of c added to b, worked out by hand from the curve's shape.
struct Curve {
    const char* name;
    double start, quarter, middle, threeQuarters, end;
};

const double s45 = std::sqrt(0.5);     // sin and cos of 45 degrees
const double c30 = std::sqrt(0.75);    // sqrt(1 - 0.5^2)
const double c60 = std::sqrt(0.4375);  // sqrt(1 - 0.75^2)
const double c15 = std::sqrt(0.9375);  // sqrt(1 - 0.25^2)
// A sine curve reaches pi / 8 at a quarter of its duration, so SINE_OUT there is sin(pi / 8).
const double sin22 = std::sin(M_PI / 8), cos22 = std::cos(M_PI / 8);

// Rows must follow EasingType order, because the tests pair row i with easingNames[i] and with
// EasingType(i).
const Curve curves[] = {
    {"NONE", 0, 0, 0, 0, 0},
    {"LINEAR", 0, 0.25, 0.5, 0.75, 1},
    {"QUAD_IN", 0, 1.0 / 16, 0.25, 9.0 / 16, 1},
    {"QUAD_OUT", 0, 7.0 / 16, 0.75, 15.0 / 16, 1},
    {"QUAD_INOUT", 0, 1.0 / 8, 0.5, 7.0 / 8, 1},
    {"CUBIC_IN", 0, 1.0 / 64, 1.0 / 8, 27.0 / 64, 1},
    {"CUBIC_OUT", 0, 37.0 / 64, 7.0 / 8, 63.0 / 64, 1},
    {"CUBIC_INOUT", 0, 1.0 / 16, 0.5, 15.0 / 16, 1},
    {"QUART_IN", 0, 1.0 / 256, 1.0 / 16, 81.0 / 256, 1},
    {"QUART_OUT", 0, 175.0 / 256, 15.0 / 16, 255.0 / 256, 1},
    {"QUART_INOUT", 0, 1.0 / 32, 0.5, 31.0 / 32, 1},
    {"QUINT_IN", 0, 1.0 / 1024, 1.0 / 32, 243.0 / 1024, 1},
    {"QUINT_OUT", 0, 781.0 / 1024, 31.0 / 32, 1023.0 / 1024, 1},
    {"QUINT_INOUT", 0, 1.0 / 64, 0.5, 63.0 / 64, 1},
    {"SINE_IN", 0, 1 - cos22, 1 - s45, 1 - sin22, 1},
    {"SINE_OUT", 0, sin22, s45, cos22, 1},
    {"SINE_INOUT", 0, (1 - s45) / 2, 0.5, (1 + s45) / 2, 1},
    {"EXPO_IN", 1.0 / 1024, std::exp2(-7.5), 1.0 / 32, std::exp2(-2.5), 1},
    {"EXPO_OUT", 0, 1 - std::exp2(-2.5), 1 - 1.0 / 32, 1 - std::exp2(-7.5), 1 - 1.0 / 1024},
    {"EXPO_INOUT", 1.0 / 2048, 1.0 / 64, 0.5, 1 - 1.0 / 64, 1 - 1.0 / 2048},
    {"CIRC_IN", 0, 1 - c15, 1 - c30, 1 - c60, 1},
    {"CIRC_OUT", 0, c60, c30, c15, 1},
    {"CIRC_INOUT", 0, (1 - c30) / 2, 0.5, (1 + c30) / 2, 1},
};

// Picks the function by the enum's index: at(LINEAR, 1) should be 10 + 20 * 0.25 = 15.
float at(EasingType type, float t) { return easingFunctions[size_t(type)](t, b, c, d); }

} // namespace

TEST(Easing, TablesHoldTheCurvesInTypeOrder) {
    // The row count must equal easingCount, or the index loops below would read past the end of
    // curves.
    ASSERT_EQ(std::size(curves), easingCount);
    for (size_t i = 0; i < easingCount; ++i) {
        EXPECT_EQ(std::string(easingNames[i]), curves[i].name) << "at " << i;
        EXPECT_NE(easingFunctions[i], nullptr);
    }
    EXPECT_EQ(std::string(easingNames[size_t(EasingType::CIRC_INOUT)]), "CIRC_INOUT");
    EXPECT_EQ(size_t(EasingType::SINE_IN), 14u);
}

TEST(Easing, EveryCurveAtItsKeyTimesAndBeyondItsEnds) {
    for (size_t i = 0; i < easingCount; ++i) {
        const Curve& curve = curves[i];
        SCOPED_TRACE(curve.name);
        auto type = EasingType(i);
        auto expected = [](double share) { return float(b + c * share); };
        // The tolerance is scaled by the largest value, b + c = 30, which gives 3e-4 of room for
        // float rounding in the formulas.
        const float tolerance = 1e-5f * (b + c);
        // Times -3 and d + 7 lie outside 0 to d, so each curve must clamp to its ends rather than
        // extrapolate.
        EXPECT_NEAR(at(type, -3), expected(curve.start), tolerance) << "before the start";
        EXPECT_NEAR(at(type, 0), expected(curve.start), tolerance);
        EXPECT_NEAR(at(type, d / 4), expected(curve.quarter), tolerance);
        EXPECT_NEAR(at(type, d / 2), expected(curve.middle), tolerance);
        EXPECT_NEAR(at(type, 3 * d / 4), expected(curve.threeQuarters), tolerance);
        EXPECT_NEAR(at(type, d), expected(curve.end), tolerance);
        EXPECT_NEAR(at(type, d + 7), expected(curve.end), tolerance) << "after the end";
    }
}

TEST(Easing, NoneIgnoresTimeEvenWithoutDuration) {
    for (float t : {-1.f, 0.f, 2.f, 100.f})
        EXPECT_EQ(easingFunctions[size_t(EasingType::NONE)](t, b, c, 0), b);
}

TEST(Easing, CurvesWithoutDurationJumpToTheirEnd) {
    // Starts at 1 to skip NONE, which stays at b and never reaches b + c.
    for (size_t i = 1; i < easingCount; ++i) {
        SCOPED_TRACE(easingNames[i]);
        for (float duration : {0.f, -2.f}) {
            EXPECT_EQ(easingFunctions[i](-1, b, c, duration), b);
            float end = easingFunctions[i](0, b, c, duration);
            EXPECT_EQ(end, b + c);
            EXPECT_FALSE(std::isnan(easingFunctions[i](5, b, c, duration)));
        }
    }
}
