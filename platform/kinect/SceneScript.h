#pragma once
// The simulated scene's script: which hands are in view when, where they move, and when each
// fingertip touches. Times are seconds of the scene's loop; the timeline is told in
// SimulatedScene.h.

#include <array>
#include <functional>
#include <vector>

#include "ofVec2f.h"

namespace kinect {

struct Touch {
    double down = 0, up = 0; // touching from down up to (not including) up
};

struct FingerTrack {
    bool extended = false;
    ofVec2f offset;        // tip in the hand's frame (forward, lateral), mm
    float hoverOffset = 0; // added to the hand's hover height, mm
    std::vector<Touch> touches;
};

struct HandPose {
    ofVec2f palm;         // table coordinates, mm
    float heading = 0;    // radians from u towards v
    float palmHeight = 0; // mm, at work (the coming and going is added to it)
};

struct HandTrack {
    double start = 0, end = 0; // in view during [start, end)
    float entryHeight = 250;   // mm above its working height when it comes and goes
    bool left = false;
    std::function<HandPose(double)> pose;
    std::function<float(double)> hover; // height of a free fingertip, mm
    std::array<FingerTrack, 5> fingers;
};

std::vector<HandTrack> sceneScript();

} // namespace kinect
