#include "SimulatedScene.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "CameraModel.h"
#include "HandModel.h"
#include "SceneScript.h"

namespace kinect {

namespace {

// Frame times are multiples of 1/30 s and script times decimal numbers: compare with a margin
// far below a frame so that a touch-down at 10.0 s starts exactly in frame 300.
constexpr double kMargin = 1e-6;

bool reached(double t, double when) {
    return t >= when - kMargin;
}

double smooth(double s) {
    return s * s * (3 - 2 * s);
}

TablePlane tiltedTable() {
    const double ax = 3 * M_PI / 180, ay = 4 * M_PI / 180;
    TablePlane table;
    table.normal =
        ofVec3f(float(std::cos(ax) * std::sin(ay)), float(-std::sin(ax)), float(std::cos(ax) * std::cos(ay)));
    table.origin = ofVec3f(0, 0, -1.0f);
    table.u = (ofVec3f(1, 0, 0) - table.normal * table.normal.x).getNormalized();
    table.v = table.normal.getCrossed(table.u);
    return table;
}

ofVec2f tablePointSeenAt(const TablePlane& table, float x, float y) {
    ofVec3f ray = pixelRay(x, y);
    ofVec3f p = ray * (table.offset() / table.normal.dot(ray));
    return {(p - table.origin).dot(table.u) * 1000.0f, (p - table.origin).dot(table.v) * 1000.0f};
}

// The table ends on the line seen from the bottom edge of the raw image at column 395 to its
// right edge at row 318, so only the bottom-right corner shows the floor.
void placeEdge(const TablePlane& table, Room& room) {
    ofVec2f p = tablePointSeenAt(table, 395, kHeight);
    ofVec2f q = tablePointSeenAt(table, kWidth, 318);
    ofVec2f along = (q - p).getNormalized();
    ofVec2f normal(along.y, -along.x);
    if (normal.dot(p) < 0)
        normal = -normal;
    room.edgeNormal = normal;
    room.edgeOffset = normal.dot(p);
}

// The tip's lowest point above the table, and whether it touches: around each touch the tip
// comes down and goes up in kDescentSeconds.
float tipHeight(double t, float hover, const std::vector<Touch>& touches, int& touching) {
    touching = -1;
    const double descent = timeline::kDescentSeconds;
    for (size_t i = 0; i < touches.size(); ++i) {
        const Touch& touch = touches[i];
        if (reached(t, touch.down) && !reached(t, touch.up)) {
            touching = int(i);
            return 0;
        }
        if (reached(t, touch.down - descent) && !reached(t, touch.down))
            return hover * float((touch.down - t) / descent);
        // Counted from one frame before the lift-off, so the tip is off the table in its frame.
        if (reached(t, touch.up) && !reached(t, touch.up + descent))
            return hover * float(std::min(1.0, (t - touch.up + 1.0 / kFps) / descent));
    }
    return hover;
}

} // namespace

struct SimulatedScene::Script {
    std::vector<HandTrack> hands;
    // Stroke number within a loop (from 0) of each hand's finger's touch.
    std::vector<std::array<std::vector<int>, 5>> strokeOf;
    int strokes = 0;
};

SimulatedScene::SimulatedScene() : tablePlane(tiltedTable()), script(std::make_unique<Script>()) {
    placeEdge(tablePlane, roomShape);
    script->hands = sceneScript();
    // Strokes are numbered in the order of their touch-downs.
    std::vector<std::tuple<double, size_t, size_t, size_t>> downs;
    script->strokeOf.resize(script->hands.size());
    for (size_t h = 0; h < script->hands.size(); ++h)
        for (size_t f = 0; f < 5; ++f) {
            const auto& touches = script->hands[h].fingers[f].touches;
            script->strokeOf[h][f].resize(touches.size());
            for (size_t k = 0; k < touches.size(); ++k)
                downs.emplace_back(touches[k].down, h, f, k);
        }
    std::sort(downs.begin(), downs.end());
    for (size_t i = 0; i < downs.size(); ++i) {
        auto [down, h, f, k] = downs[i];
        script->strokeOf[h][f][k] = int(i);
    }
    script->strokes = int(downs.size());
}

SimulatedScene::~SimulatedScene() = default;

int SimulatedScene::strokesPerLoop() const {
    return script->strokes;
}

SceneState SimulatedScene::at(int64_t frame) const {
    SceneState state;
    state.frame = frame;
    state.time = double(frame) / kFps;
    int64_t loop = frame / timeline::kLoopFrames;
    double t = double(frame % timeline::kLoopFrames) / kFps;
    for (size_t h = 0; h < script->hands.size(); ++h) {
        const HandTrack& track = script->hands[h];
        if (!reached(t, track.start) || reached(t, track.end))
            continue;
        const double enter = timeline::kEnterSeconds;
        float lift =
            track.entryHeight * float(1 - smooth(std::clamp((t - track.start) / enter, 0.0, 1.0)) +
                                      smooth(std::clamp((t - (track.end - enter)) / enter, 0.0, 1.0)));
        HandPose pose = track.pose(t);
        HandState hand;
        hand.hand = int(h);
        hand.left = track.left;
        hand.palm = pose.palm;
        hand.heading = pose.heading;
        hand.palmHeight = pose.palmHeight + lift;
        float hover = track.hover(t);
        for (size_t f = 0; f < 5; ++f) {
            const FingerTrack& finger = track.fingers[f];
            FingerState& out = hand.fingers[f];
            out.extended = finger.extended;
            out.radius = hand::kRadius[f];
            if (!finger.extended)
                continue;
            int touch = -1;
            out.tip = handToTable(pose.palm, pose.heading, track.left, finger.offset);
            out.height = lift + tipHeight(t, hover + finger.hoverOffset, finger.touches, touch);
            out.touching = touch >= 0;
            if (out.touching)
                out.stroke = loop * script->strokes + script->strokeOf[h][f][size_t(touch)] + 1;
        }
        state.hands.push_back(hand);
    }
    return state;
}

FrameTruth SimulatedScene::truth(const SceneState& state) const {
    FrameTruth truth;
    truth.frame = state.frame;
    truth.sensorTime = state.time;
    for (const HandState& hand : state.hands)
        for (size_t f = 0; f < 5; ++f) {
            const FingerState& finger = hand.fingers[f];
            if (!finger.extended)
                continue;
            Fingertip tip;
            tip.hand = hand.hand;
            tip.finger = int(f);
            tip.state = finger.touching ? TipState::Touch : TipState::Hover;
            tip.stroke = finger.stroke;
            tip.camera = tablePlane.toCamera(finger.tip.x, finger.tip.y, finger.height);
            tip.pixel = projectToPixel(tip.camera);
            tip.height = finger.height;
            tip.radius = finger.radius;
            truth.tips.push_back(tip);
        }
    return truth;
}

} // namespace kinect
