#pragma once
// A hand as the simulated sensor draws it: a flat ellipsoid for the palm, a capsule per finger
// from its knuckle to its tip, and a forearm rising from the wrist out of the view. Sizes
// are an adult's, in millimetres, in the hand's own frame: forward along the fingers,
// lateral towards the thumb of a right hand (a left hand mirrors the lateral offsets).

#include <vector>

#include "SceneGeometry.h"
#include "ofVec2f.h"

namespace kinect {

struct HandState;

namespace hand {
constexpr float kPalmForward = 48, kPalmLateral = 42, kPalmThickness = 13; // semi-axes
constexpr float kFlatness = 0.8f; // fingers are this times as thick as wide
constexpr float kSkinAlbedo = 0.85f;

// A place in the hand's frame. Plain numbers, so that these tables are there before any
// constructor runs (a simulated sensor may be a static object).
struct Offset {
    float forward, lateral;
    operator ofVec2f() const { return {forward, lateral}; }
};

// Per finger, thumb to little: knuckle and half width.
constexpr Offset kKnuckle[5] = {{0, 38}, {42, 24}, {46, 6}, {42, -12}, {34, -28}};
constexpr float kRadius[5] = {9.0f, 8.0f, 8.5f, 7.5f, 7.0f};
// Where the fingertips lie with the fingers spread, and the index tip of a pointing hand.
constexpr Offset kSpreadTip[5] = {{55, 60}, {108, 40}, {120, 5}, {110, -30}, {88, -62}};
constexpr Offset kPointingTip{112, 24};
} // namespace hand

// Hand-frame offset (forward, lateral) turned into table coordinates.
ofVec2f handToTable(const ofVec2f& palm, float heading, bool left, const ofVec2f& offset);

// Appends the hand's parts, in camera coordinates.
void handPrimitives(const HandState& state, const TablePlane& table, std::vector<Primitive>& out);

} // namespace kinect
