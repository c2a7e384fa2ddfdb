/*
 * Unit tests for the panel namespace's pure helper functions that widgets use. They cover step
 * sizes and drag speeds derived from bounds, clamping and slider ranges, colour conversion to and
 * from floats, popup row counts, texture image fitting, message box timing and layout, and GL
 * internal format names. None of these tests needs a GL context or a GUI. Each calls a helper with
 * fixed inputs, some at the extremes of int and float, and compares the result with hand-worked
 * values.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>

#include "WidgetMath.h"
#include "ofxImGuiParameter.h"

TEST(WidgetMath, IntInputStepsComeFromTheBounds) {
    struct Case {
        int min, max, step, fastStep;
    };
    // step is the span divided by 100 and fastStep the span divided by 10, each raised to at least
    // 1. For example, -20..20 spans 40, giving 0 → 1 and 4. The full int range spans 4294967295,
    // giving 42949672 and 429496729.
    const Case cases[] = {
        {0, 50, 1, 5},                           // 50 / 100 truncates to 0, which becomes 1
        {0, 1000, 10, 100},                      //
        {0, 5, 1, 1},                            // both divisions give 0
        {-20, 20, 1, 4},                         //
        {1, 1000, 9, 99},                        // truncated toward zero
        {INT_MIN, INT_MAX, 42949672, 429496729}, // the default bounds do not overflow
    };
    for (const Case& c : cases) {
        panel::IntSteps steps = panel::inputIntSteps(c.min, c.max);
        EXPECT_EQ(steps.step, c.step) << c.min << ".." << c.max;
        EXPECT_EQ(steps.fastStep, c.fastStep) << c.min << ".." << c.max;
    }
}

TEST(WidgetMath, DragSpeedsAreHalfAPercentOfTheSpan) {
    EXPECT_FLOAT_EQ(panel::dragSpeed(0.0f, 1.0f), 0.005f);
    // The speed is the span times 0.005, so 999 × 0.005 = 4.995 and 20 × 0.005 = 0.1.
    EXPECT_FLOAT_EQ(panel::dragSpeed(1, 1000), 4.995f);
    EXPECT_FLOAT_EQ(panel::dragSpeed(-10.0f, 10.0f), 0.1f);
    // The default float bounds span more than a float; the speed stays finite.
    EXPECT_TRUE(std::isfinite(panel::dragSpeed(-FLT_MAX, FLT_MAX)));
    EXPECT_GT(panel::dragSpeed(-FLT_MAX, FLT_MAX), 0.0f);
}

TEST(WidgetMath, FloatInputStepsAreAHundredthAndATenthOfTheSpan) {
    panel::FloatSteps s = panel::inputFloatSteps(0.0f, 2.0f);
    // A span of 2 gives 2 / 100 = 0.02 and 2 / 10 = 0.2.
    EXPECT_FLOAT_EQ(s.step, 0.02f);
    EXPECT_FLOAT_EQ(s.fastStep, 0.2f);
    panel::FloatSteps wide = panel::inputFloatSteps(-FLT_MAX, FLT_MAX);
    EXPECT_TRUE(std::isfinite(wide.step));
    EXPECT_TRUE(std::isfinite(wide.fastStep));
}

TEST(WidgetMath, RectangleDragSpeedUsesTheLargerSpanOrOne) {
    // The speed is the larger of the width and height spans over 100, and 1 / 100 when neither
    // span is positive.
    EXPECT_FLOAT_EQ(panel::rectangleDragSpeed({0, 0, 0, 0}, {0, 0, 1, 1}), 0.01f);
    EXPECT_FLOAT_EQ(panel::rectangleDragSpeed({5, 5, 5, 5}, {5, 5, 5, 5}), 0.01f) << "equal bounds";
    EXPECT_FLOAT_EQ(panel::rectangleDragSpeed({0, 0, 0, 0}, {0, 0, 1024, 768}), 10.24f);
    // The width span is 50 − 100 = −50 and the height span is 300, so the speed is 300 / 100 = 3.
    EXPECT_FLOAT_EQ(panel::rectangleDragSpeed({0, 0, 100, 0}, {0, 0, 50, 300}), 3.0f);
    EXPECT_FLOAT_EQ(panel::rectangleDragSpeed({0, 0, 10, 10}, {0, 0, 0, 0}), 0.01f) << "negative spans";
}

TEST(WidgetMath, IntClampKeepsLargeValuesExact) {
    EXPECT_EQ(panel::clampInt(5000, 0, 1000), 1000);
    EXPECT_EQ(panel::clampInt(-3, 0, 1000), 0);
    // 16777217 is 2^24 + 1, which a float cannot hold exactly, so the clamp must work in integers.
    EXPECT_EQ(panel::clampInt(16777217, 0, 20000000), 16777217) << "a float would round this";
    EXPECT_EQ(panel::clampInt(INT_MAX, INT_MIN, INT_MAX), INT_MAX);
}

TEST(WidgetMath, SliderRangesStayWhereImGuiAcceptsThem) {
    // Each bound is halved when the range is the full int range, while an ordinary range such as
    // 1..1000 passes through unchanged.
    panel::IntRange ints = panel::sliderRange(INT_MIN, INT_MAX);
    EXPECT_EQ(ints.min, INT_MIN / 2);
    EXPECT_EQ(ints.max, INT_MAX / 2);
    panel::IntRange normal = panel::sliderRange(1, 1000);
    EXPECT_EQ(normal.min, 1);
    EXPECT_EQ(normal.max, 1000);
    // An infinite max is expected to come back as FLT_MAX / 2, and a NaN min as 0.
    panel::FloatRange floats = panel::sliderRange(-FLT_MAX, std::numeric_limits<float>::infinity());
    EXPECT_EQ(floats.min, -FLT_MAX / 2);
    EXPECT_EQ(floats.max, FLT_MAX / 2);
    panel::FloatRange nan = panel::sliderRange(std::nanf(""), 1.0f);
    EXPECT_EQ(nan.min, 0.0f);
}

TEST(WidgetMath, EveryByteSurvivesTheTripThroughColorEditFloats) {
    // Each byte value must convert to v / 255 and back to the same byte.
    for (int v = 0; v < 256; ++v) {
        ofColor c(static_cast<unsigned char>(v), 7, 200, 255);
        float f[4];
        panel::colorToFloats(c, f);
        EXPECT_EQ(panel::floatsToColor(f), c) << v;
    }
    float f[4];
    panel::colorToFloats(ofColor(255, 128, 0, 255), f);
    EXPECT_FLOAT_EQ(f[0], 1.0f);
    // 128 / 255 ≈ 0.50196.
    EXPECT_NEAR(f[1], 0.50196, 1e-5);
    EXPECT_FLOAT_EQ(f[2], 0.0f);
    EXPECT_FLOAT_EQ(f[3], 1.0f);
}

TEST(WidgetMath, TypedColorValuesOutsideTheRangeDoNotWrapAround) {
    // Typed values are clamped before conversion: 300 → 255 and −5 → 0. 0.5 × 255 = 127.5 comes
    // back as 128, and NaN becomes 0.
    const float typed[4] = {300.0f / 255.0f, -5.0f / 255.0f, 0.5f, std::nanf("")};
    ofColor c = panel::floatsToColor(typed);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 0);
    EXPECT_EQ(c.b, 128);
    EXPECT_EQ(c.a, 0);
}

TEST(WidgetMath, EnumPopupShowsAtMostFiveRows) {
    // The row count is the item count capped at 5, and 0 stays 0.
    EXPECT_EQ(panel::enumPopupRows(3), 3);
    EXPECT_EQ(panel::enumPopupRows(5), 5);
    EXPECT_EQ(panel::enumPopupRows(12), 5);
    EXPECT_EQ(panel::enumPopupRows(0), 0);
}

TEST(WidgetMath, TextureImageFitsTheWidthOrTheHeight) {
    // Fitting 200 × 100 to a width of 300 gives 300 × 150, which fits the 400 available height.
    // For tall, 300 × 600 would not fit 100, so the height decides and gives 50 × 100.
    panel::Size wide = panel::textureImageSize(true, 200, 100, 300, 400);
    EXPECT_FLOAT_EQ(wide.width, 300);
    EXPECT_FLOAT_EQ(wide.height, 150);
    panel::Size tall = panel::textureImageSize(true, 100, 200, 300, 100);
    EXPECT_FLOAT_EQ(tall.width, 50);
    EXPECT_FLOAT_EQ(tall.height, 100);
    panel::Size own = panel::textureImageSize(false, 512, 424, 300, 100);
    EXPECT_FLOAT_EQ(own.width, 512);
    EXPECT_FLOAT_EQ(own.height, 424);
    // A negative available height does not cap the image; a negative or zero available width gives
    // an empty image.
    panel::Size below = panel::textureImageSize(true, 200, 100, 300, -40);
    EXPECT_FLOAT_EQ(below.width, 300) << "no height left: the width decides";
    EXPECT_FLOAT_EQ(below.height, 150);
    panel::Size narrow = panel::textureImageSize(true, 200, 100, -10, 100);
    EXPECT_FLOAT_EQ(narrow.width, 0);
    EXPECT_FLOAT_EQ(narrow.height, 0);
    panel::Size none = panel::textureImageSize(true, 512, 424, 0, 0);
    EXPECT_FLOAT_EQ(none.width, 0);
    EXPECT_FLOAT_EQ(none.height, 0);
}

TEST(WidgetMath, MessagesLastHalfASecondOfFrames) {
    // The result is half the frame rate with the fraction dropped: 59.9 / 2 = 29.95 → 29, and 1.99
    // / 2 → 0. Zero, negative and NaN rates give 0.
    EXPECT_EQ(panel::messageFrames(60), 30u);
    EXPECT_EQ(panel::messageFrames(30), 15u);
    EXPECT_EQ(panel::messageFrames(59.9f), 29u);
    EXPECT_EQ(panel::messageFrames(2.0f), 1u);
    EXPECT_EQ(panel::messageFrames(1.99f), 0u) << "below 2 frames per second no box";
    EXPECT_EQ(panel::messageFrames(0), 0u);
    EXPECT_EQ(panel::messageFrames(-60), 0u);
    EXPECT_EQ(panel::messageFrames(std::nanf("")), 0u);
}

TEST(WidgetMath, MessageBoxIsAtLeast160By30AndCentred) {
    // Short text and title, auto-gone (no button).
    panel::MessageBoxLayout small = panel::messageBoxLayout({70, 13}, {90, 13}, {0, 0}, 1024, 768);
    EXPECT_EQ(small.width, 160);
    EXPECT_EQ(small.height, 71); // 13 + 3 + 5 + 50
    EXPECT_EQ(small.textX, 45);  // (160 - 70) / 2
    EXPECT_EQ(small.buttonX, 80);
    EXPECT_EQ(small.x, 432); // (1024 - 160) / 2
    EXPECT_EQ(small.y, 348); // (768 - 71) / 2, dropping the half

    panel::MessageBoxLayout longText = panel::messageBoxLayout({300.6f, 13}, {90, 13}, {49, 13}, 1024, 768);
    // The box is 10 wider than the text or the title, and never under 160: 300.6 → 310 and 250 →
    // 260. A 13-high button adds 13 to the height, giving 84.
    EXPECT_EQ(longText.width, 310);
    EXPECT_EQ(longText.height, 84);
    EXPECT_EQ(longText.textX, 5);
    // buttonX centres the button: (160 − 0) / 2 = 80 and (310 − 49) / 2 = 130.5 → 130.
    EXPECT_EQ(longText.buttonX, 130);

    panel::MessageBoxLayout longTitle = panel::messageBoxLayout({70, 13}, {250, 13}, {0, 0}, 1024, 768);
    EXPECT_EQ(longTitle.width, 260);

    // A window smaller than the box: centred, reaching beyond both edges.
    panel::MessageBoxLayout beyond = panel::messageBoxLayout({70, 13}, {90, 13}, {0, 0}, 100, 40);
    // (100 − 160) / 2 = −30 and (40 − 71) / 2 = −15.5 → −15.
    EXPECT_EQ(beyond.x, -30);
    EXPECT_EQ(beyond.y, -15);
}

TEST(WidgetMath, TextureFormatsAreNamedByTheirGLNumber) {
    const std::pair<int, const char*> cases[] = {
        {6407, "GL_RGB"},
        {6408, "GL_RGBA"},
        {6409, "GL_LUMINANCE"},
        {6410, "GL_LUMINANCE_ALPHA"},
        {32832, "GL_LUMINANCE8"},
        {32834, "GL_LUMINANCE16"},
        {32837, "GL_LUMINANCE8_ALPHA8"},
        {32849, "GL_RGB8"},
        {32852, "GL_RGB16"},
        {32856, "GL_RGBA8"},
        {32859, "GL_RGBA16"},
        {33321, "GL_R8"},
        {33322, "GL_R16"},
        {33326, "GL_R32F"},
        {34836, "GL_RGBA32F_ARB"},
        {34837, "GL_RGB32F_ARB"},
        {34840, "GL_LUMINANCE32F_ARB"},
    };
    for (auto [number, name] : cases)
        EXPECT_EQ(ofxImGuiParameter::glInternalFormatName(number), name) << number;
    // Any number not listed in the table, including 0 and negative numbers, gives "unknown
    // glInternalFormat".
    for (int other : {0, -1, 0x8C41, 0x8230, 65535})
        EXPECT_EQ(ofxImGuiParameter::glInternalFormatName(other), "unknown glInternalFormat") << other;
}
