#include "SceneScript.h"

#include <algorithm>
#include <cmath>

#include "HandModel.h"
#include "SimulatedScene.h"

namespace kinect {

namespace {

constexpr float kUp = float(M_PI / 2);    // fingers pointing +b
constexpr float kDown = float(-M_PI / 2); // fingers pointing -b
constexpr float kTouchPalm = 70;          // palm centre of a hand that touches, mm

// 0 before t0, 1 after t1, linear between.
double ramp(double t, double t0, double t1) {
    return std::clamp((t - t0) / (t1 - t0), 0.0, 1.0);
}

ofVec2f mix(const ofVec2f& p, const ofVec2f& q, double s) {
    return p + (q - p) * float(s);
}

std::function<float(double)> constantHover(float height) {
    return [height](double) { return height; };
}

// A pointing hand whose index tip follows `tip`: the palm sits behind it.
std::function<HandPose(double)> followIndex(std::function<ofVec2f(double)> tip, float heading,
                                            float palmHeight) {
    return [tip = std::move(tip), heading, palmHeight](double t) {
        ofVec2f palm = tip(t) - handToTable({0, 0}, heading, false, hand::kPointingTip);
        return HandPose{palm, heading, palmHeight};
    };
}

HandTrack pointingHand(double start, double end) {
    HandTrack hand;
    hand.start = start, hand.end = end;
    hand.fingers[1].extended = true;
    hand.fingers[1].offset = hand::kPointingTip;
    return hand;
}

HandTrack spreadHand(double start, double end, bool left) {
    HandTrack hand;
    hand.start = start, hand.end = end;
    hand.left = left;
    for (int i = 0; i < 5; ++i) {
        hand.fingers[size_t(i)].extended = true;
        hand.fingers[size_t(i)].offset = hand::kSpreadTip[i];
    }
    return hand;
}

// 8 - 20 s: one fingertip, two strokes on known paths.
HandTrack singleTouch() {
    HandTrack hand = pointingHand(timeline::kSingleStart, timeline::kSingleEnd);
    hand.entryHeight = 480;
    const ofVec2f a(-150, -100), b(150, -100), c(0, 20), centre(0, 100);
    auto tip = [=](double t) {
        if (t < 10.3)
            return a;
        if (t < 13.3)
            return mix(a, b, ramp(t, 10.3, 13.3));
        if (t < 13.7)
            return b;
        if (t < 14.9)
            return mix(b, c, ramp(t, 13.7, 14.9));
        if (t < 15.3 || t >= 18.3)
            return c;
        double angle = -M_PI / 2 + 2 * M_PI * ramp(t, 15.3, 18.3);
        return centre + ofVec2f(float(std::cos(angle)), float(std::sin(angle))) * 80.0f;
    };
    hand.pose = followIndex(tip, kUp, 72);
    hand.hover = constantHover(40);
    hand.fingers[1].touches = {{10.0, 13.6}, {15.0, 18.6}};
    return hand;
}

// 21 - 28 s: fingertips hover 30 to 60 mm up, palms higher, nothing touches.
std::vector<HandTrack> hovering() {
    HandTrack pointing = pointingHand(timeline::kHoverStart, timeline::kHoverEnd);
    const ofVec2f from(-220, -60), to(20, 120);
    pointing.pose = followIndex([=](double t) { return mix(from, to, ramp(t, 22.0, 27.0)); }, kUp, 110);
    pointing.hover = [](double t) { return float(45 + 15 * std::sin(2 * M_PI * (t - 21.0) / 2.5)); };

    HandTrack flat = spreadHand(timeline::kHoverStart, timeline::kHoverEnd, false);
    const ofVec2f palmFrom(260, -220), palmTo(180, -160);
    flat.pose = [=](double t) { return HandPose{mix(palmFrom, palmTo, ramp(t, 22.0, 27.0)), kUp, 120}; };
    flat.hover = [](double t) { return float(42 + 6 * std::sin(2 * M_PI * (t - 21.0) / 3.0)); };
    const float offsets[5] = {-4, 0, 3, -2, 4};
    for (int i = 0; i < 5; ++i)
        flat.fingers[size_t(i)].hoverOffset = offsets[i];
    return {pointing, flat};
}

// 29 - 44 s: two hands, up to ten touches that turn, slide, lift and come down again.
std::vector<HandTrack> multiTouch() {
    HandTrack right = spreadHand(timeline::kMultiStart, timeline::kMultiEnd, false);
    right.pose = [](double t) {
        return HandPose{{170, -160}, float(kUp + M_PI / 3 * ramp(t, 32.5, 36.5)), kTouchPalm};
    };
    HandTrack left = spreadHand(timeline::kMultiStart, timeline::kMultiEnd, true);
    left.pose = [](double t) {
        return HandPose{mix({-170, -160}, {-242, -17}, ramp(t, 32.5, 36.5)), kUp, kTouchPalm};
    };
    for (HandTrack* hand : {&right, &left})
        hand->hover = constantHover(40);

    // Touch-downs every 0.25 s from 30.0, lift-offs every 0.25 s from 39.5, in the same order.
    HandTrack* hands[2] = {&right, &left};
    for (int k = 0; k < 10; ++k)
        hands[k / 5]->fingers[size_t(k % 5)].touches = {{30.0 + 0.25 * k, 39.5 + 0.25 * k}};
    // Lifted and put down again while the others keep touching.
    auto retouch = [](FingerTrack& finger, double up, double down) {
        double last = finger.touches.back().up;
        finger.touches = {{finger.touches.front().down, up}, {down, last}};
    };
    retouch(right.fingers[1], 37.0, 38.0);
    retouch(right.fingers[2], 37.3, 38.3);
    retouch(left.fingers[1], 37.6, 38.6);
    return {right, left};
}

// 45.6 - 61 s: ten hands, 48 touches.
//
// Seen at a slant, a thumb on the side away from the image centre hides under its own index
// finger, so every thumb lies on the side towards the centre: right hands where that is the
// thumb's side, left hands elsewhere. The middle hands keep their thumbs in, which leaves the
// room their neighbours' thumbs need.
std::vector<HandTrack> load() {
    std::vector<HandTrack> hands;
    int order = 0; // touch-downs every 0.1 s, hand by hand, thumb to little finger
    for (int k = 0; k < 10; ++k) {
        bool upper = k < 5;
        int column = k % 5;
        float a = -300.0f + 150.0f * float(column);
        // A right hand pointing -b has its thumb towards +a, pointing +b towards -a.
        bool left = upper ? a > 0 : a < 0;
        HandTrack hand = spreadHand(timeline::kLoadStart + 0.2 * k, 0, left);
        hand.entryHeight = 150;
        ofVec2f palm(a, upper ? 340.0f : -340.0f);
        float heading = upper ? kDown : kUp;
        // Together round a circle, so the hands keep their distances.
        hand.pose = [=](double t) {
            double angle = 2 * M_PI * ramp(t, 52.0, 55.0);
            ofVec2f circle(float(std::cos(angle)), float(std::sin(angle)));
            return HandPose{palm + circle * 15.0f, heading, kTouchPalm};
        };
        hand.hover = constantHover(40);
        if (column == 2)
            hand.fingers[0].extended = false;
        double lastUp = 0;
        for (FingerTrack& finger : hand.fingers) {
            if (!finger.extended)
                continue;
            double step = 0.1 * order++;
            finger.touches = {{47.0 + step, 55.2 + step}};
            lastUp = 55.2 + step;
        }
        // Hands come one after another and go soon after their last lift-off, so no more
        // than two are on their way (nearer the camera, larger, dearer to draw) at a time.
        hand.end = lastUp + 1.0;
        hands.push_back(hand);
    }
    return hands;
}

} // namespace

std::vector<HandTrack> sceneScript() {
    std::vector<HandTrack> script{singleTouch()};
    for (auto* phase : {&hovering, &multiTouch, &load}) {
        std::vector<HandTrack> hands = phase();
        script.insert(script.end(), hands.begin(), hands.end());
    }
    return script;
}

} // namespace kinect
