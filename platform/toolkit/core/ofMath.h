#pragma once
// Numeric helpers and the toolkit's random generator (seedable, for repeatable tests).

#include <algorithm>

#ifndef PI
#define PI 3.14159265358979323846
#endif
#ifndef TWO_PI
#define TWO_PI 6.28318530717958647693
#endif
#define RAD_TO_DEG (180.0 / PI)
#define DEG_TO_RAD (PI / 180.0)

// A uniform value in [min(a, b), max(a, b)).
float ofRandom(float a, float b);
// A uniform value in [0, max).
float ofRandom(float max);
void ofSeedRandom(unsigned seed);

inline float ofClamp(float value, float lo, float hi) { return value < lo ? lo : value > hi ? hi : value; }
inline float ofLerp(float a, float b, float t) { return a + (b - a) * t; }
float ofMap(float value, float inMin, float inMax, float outMin, float outMax, bool clamp = false);
inline float ofDegToRad(float degrees) { return float(degrees * DEG_TO_RAD); }
inline float ofRadToDeg(float radians) { return float(radians * RAD_TO_DEG); }
