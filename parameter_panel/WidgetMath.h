#pragma once
// The numbers the panel's widgets and message box are built from, kept apart from the ImGui
// calls so that they can be checked without a frame.
//
// Bounds come from parameters and settings files and may be anything an int or float holds;
// these functions keep every result inside what ImGui accepts (it aborts on slider ranges
// beyond half the type's range) and never produce an infinite speed or step.

#include <cstddef>
#include <cstdint>

#include "ofColor.h"
#include "ofRectangle.h"

namespace panel {

struct Size {
    float width = 0;
    float height = 0;
};

// A double narrowed to float without leaving the float range (NaN gives 0).
float narrowToFloat(double value);
// max - min as a float, kept finite.
float span(double min, double max);

// InputInt steps: (max - min) / 100 and / 10, truncated toward zero, 1 where that gives 0.
struct IntSteps {
    int step = 1;
    int fastStep = 1;
};
IntSteps inputIntSteps(int min, int max);
// InputFloat steps: (max - min) x 0.01 and x 0.1.
struct FloatSteps {
    float step = 0;
    float fastStep = 0;
};
FloatSteps inputFloatSteps(float min, float max);
// Drag speed: (max - min) x 0.005.
float dragSpeed(double min, double max);
// Rectangle drag speed: 0.01 x the larger of the width and height spans of the bounds, 1
// where that span is 0 or less.
float rectangleDragSpeed(const ofRectangle& min, const ofRectangle& max);
// value < min ? min : value > max ? max : value, on integers so that no large value is rounded.
int clampInt(int value, int min, int max);

struct IntRange {
    int min = 0;
    int max = 0;
};
struct FloatRange {
    float min = 0;
    float max = 0;
};
IntRange sliderRange(int min, int max);
FloatRange sliderRange(float min, float max);

// 8-bit colour channels as ColorEdit4's floats (x 1/255) and back (rounded, kept in 0..255).
void colorToFloats(const ofColor& color, float out[4]);
ofColor floatsToColor(const float in[4]);

// Rows of an enumeration's popup: the label count, at most 5.
int enumPopupRows(size_t labelCount);

// A texture of tw x th in the available aw x ah: scaled to fit the width or the height, or
// at its own size.
Size textureImageSize(bool fit, float tw, float th, float aw, float ah);

// Frames of half a second at a measured frame rate; 0 below 2 frames per second.
uint64_t messageFrames(float framesPerSecond);

// The message box: at least 160 x 30, 5 + 5 beside the text, 3 + 5 + 50 above and below
// it plus the button's height, centred on the application window.
struct MessageBoxLayout {
    int width = 0;
    int height = 0;
    int textX = 0;
    int buttonX = 0;
    int x = 0;
    int y = 0;
};
MessageBoxLayout messageBoxLayout(Size text, Size title, Size button, int appWidth, int appHeight);

} // namespace panel
