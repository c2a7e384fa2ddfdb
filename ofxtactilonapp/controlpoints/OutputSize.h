#pragma once
// The size of the front end's output image, the space of the destination control points:
// "Output Width" and "Output Height" held to their range, then cut down to multiples of 4.
// Anything that maps touches into that image (the touch-quality tool) sizes it by the same
// rule.

// The range of "Output Width" and "Output Height".
constexpr int kOutputSizeMin = 16;
constexpr int kOutputSizeMax = 960;

// The largest multiple of 4 not above value, after value is held to [min, max].
int outputSize(int value, int min = kOutputSizeMin, int max = kOutputSizeMax);
