#include "HandModel.h"

#include <cmath>

#include "SimulatedScene.h"

namespace kinect {

namespace {

constexpr float kMm = 0.001f;
constexpr float kArmRadius = 30, kArmFlatness = 0.75f, kArmAlbedo = 0.75f;
constexpr float kWristBack = 45, kElbowBack = 430, kElbowRise = 150;
// A curled finger ends this far in front of and below its knuckle.
constexpr float kCurlForward = 18, kCurlDrop = 22;
constexpr float kKnuckleDrop = 4;

} // namespace

ofVec2f handToTable(const ofVec2f& palm, float heading, bool left, const ofVec2f& offset) {
    float c = std::cos(heading), s = std::sin(heading);
    float lateral = left ? -offset.y : offset.y;
    // Forward is (c, s); lateral, to the left of forward, is (-s, c).
    return {palm.x + offset.x * c - lateral * s, palm.y + offset.x * s + lateral * c};
}

void handPrimitives(const HandState& state, const TablePlane& table, std::vector<Primitive>& out) {
    const ofVec3f& n = table.normal;
    float c = std::cos(state.heading), s = std::sin(state.heading);
    ofVec3f forward = table.u * c + table.v * s;
    ofVec3f lateral = n.getCrossed(forward);
    float h = state.palmHeight;
    auto at = [&](const ofVec2f& offset, float height) {
        ofVec2f p = handToTable(state.palm, state.heading, state.left, offset);
        return table.toCamera(p.x, p.y, height);
    };

    ofVec3f axes[3] = {forward, lateral, n};
    float semi[3] = {hand::kPalmForward * kMm, hand::kPalmLateral * kMm, hand::kPalmThickness * kMm};
    out.push_back(Primitive::ellipsoid(at({0, 0}, h), axes, semi, hand::kSkinAlbedo));

    ofVec3f wrist = at({-kWristBack, 0}, h + 3);
    ofVec3f elbow = at({-kElbowBack, 0}, h + kElbowRise);
    out.push_back(Primitive::capsule(wrist, elbow, kArmRadius * kMm, n, kArmFlatness, kArmAlbedo));

    for (int i = 0; i < 5; ++i) {
        const FingerState& f = state.fingers[size_t(i)];
        float r = hand::kRadius[i];
        ofVec3f knuckle = at(hand::kKnuckle[i], h - kKnuckleDrop);
        ofVec3f tip;
        if (f.extended)
            // The tip's lowest point is at f.height: its axis end sits k r above that.
            tip = table.toCamera(f.tip.x, f.tip.y, f.height + hand::kFlatness * r);
        else
            tip = at(ofVec2f(hand::kKnuckle[i]) + ofVec2f(kCurlForward, 0), h - kKnuckleDrop - kCurlDrop);
        out.push_back(Primitive::capsule(tip, knuckle, r * kMm, n, hand::kFlatness, hand::kSkinAlbedo));
    }
}

} // namespace kinect
