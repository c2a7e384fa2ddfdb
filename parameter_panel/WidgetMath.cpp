#include "WidgetMath.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace panel {

namespace {

int clampToInt(int64_t value) {
    return int(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

} // namespace

float narrowToFloat(double value) {
    if (std::isnan(value))
        return 0.0f;
    return float(std::clamp(value, double(-FLT_MAX), double(FLT_MAX)));
}

IntSteps inputIntSteps(int min, int max) {
    // In 64 bits: the span of the default bounds (the whole int range) does not fit an int.
    int64_t span = int64_t(max) - int64_t(min);
    IntSteps steps;
    steps.step = clampToInt(span / 100);
    steps.fastStep = clampToInt(span / 10);
    if (steps.step == 0)
        steps.step = 1;
    if (steps.fastStep == 0)
        steps.fastStep = 1;
    return steps;
}

// Spans in double first: the default float bounds span more than a float holds.
float span(double min, double max) {
    return narrowToFloat(max - min);
}

FloatSteps inputFloatSteps(float min, float max) {
    float s = span(min, max);
    return {s * 0.01f, s * 0.1f};
}

float dragSpeed(double min, double max) {
    return span(min, max) * 0.005f;
}

float rectangleDragSpeed(const ofRectangle& min, const ofRectangle& max) {
    float d = std::max(span(min.width, max.width), span(min.height, max.height));
    if (!(d > 0))
        d = 1;
    return 0.01f * d;
}

int clampInt(int value, int min, int max) {
    return value < min ? min : value > max ? max : value;
}

IntRange sliderRange(int min, int max) {
    static constexpr int lowest = INT_MIN / 2, highest = INT_MAX / 2;
    return {std::clamp(min, lowest, highest), std::clamp(max, lowest, highest)};
}

FloatRange sliderRange(float min, float max) {
    static constexpr float limit = FLT_MAX / 2.0f;
    auto safe = [](float v) { return std::isnan(v) ? 0.0f : std::clamp(v, -limit, limit); };
    return {safe(min), safe(max)};
}

void colorToFloats(const ofColor& color, float out[4]) {
    for (int i = 0; i < 4; ++i)
        out[i] = float(color[i]) * 0.003921569f;
}

ofColor floatsToColor(const float in[4]) {
    ofColor color;
    for (int i = 0; i < 4; ++i) {
        // A typed entry can leave the 0..1 range; a byte must not wrap around.
        double scaled = double(in[i] * 255.0f) + 0.5;
        scaled = std::isnan(scaled) ? 0.0 : std::clamp(scaled, 0.0, 255.0);
        color[i] = static_cast<unsigned char>(int(scaled));
    }
    return color;
}

int enumPopupRows(size_t labelCount) {
    return int(std::min<size_t>(labelCount, 5));
}

Size textureImageSize(bool fit, float tw, float th, float aw, float ah) {
    if (!(tw > 0) || !(th > 0))
        return {};
    if (!fit)
        return {tw, th};
    Size size = tw / th > aw / ah ? Size{aw, th * aw / tw} : Size{tw * ah / th, ah};
    // A panel too small for the image has no room left (or less than none); the image then
    // shrinks to nothing instead of turning inside out.
    auto atLeastZero = [](float v) { return v > 0 ? v : 0.0f; };
    return {atLeastZero(size.width), atLeastZero(size.height)};
}

uint64_t messageFrames(float framesPerSecond) {
    double frames = double(framesPerSecond) * 5.0 / 10.0;
    // Negative, NaN or absurd rates must not reach the conversion to an unsigned number.
    if (!(frames >= 1.0))
        return 0;
    return uint64_t(std::min(frames, 1e9));
}

MessageBoxLayout messageBoxLayout(Size text, Size title, Size button, int appWidth, int appHeight) {
    MessageBoxLayout box;
    box.width = std::max({160, int(text.width + 5 + 5), int(title.width + 5 + 5)});
    box.height = std::max(30, int(text.height + 3 + 5 + 50 + button.height));
    box.textX = (box.width - int(text.width)) / 2;
    box.buttonX = (box.width - int(button.width)) / 2;
    box.x = (appWidth - box.width) / 2;
    box.y = (appHeight - box.height) / 2;
    return box;
}

} // namespace panel
