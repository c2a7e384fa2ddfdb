#pragma once
// The simulated sensor's world: a table about 1 m below the camera, with a box standing in
// one corner and the table's edge cutting off another (the floor 750 mm below beyond it),
// and hands that come, touch, slide, hover and go on a script that loops every 62 s.
//
// The table is tilted 3 degrees about the camera's x axis and 4 degrees about its y axis; its
// point on the optical axis is 1.000 m away. Table coordinates (SceneGeometry.h): a and b in
// millimetres along the table's axes u (about the raw image's x, to the right) and v (about
// its y, upwards in the raw image), height h above the table. The default four-point control
// polygon of the front end (the square inside the circle of radius 212 pixels around the
// image centre) covers about a, b in [-400, 400]; every touch lies well inside it, while the
// box (top-left of the raw image) and the table's edge (bottom-right) lie outside the circle.
//
// Hands are real-sized: palms 96 x 84 mm and 26 mm thick, fingertips 14 to 18 mm wide and
// 0.8 times as thick, forearms rising out of the view. A touching hand keeps its palm centre
// 70 mm above the table, a hovering one 110 to 120 mm; curled fingers stay more than 35 mm
// up. So between about 4 and 25 mm above the table there is nothing but touching fingertips
// (and, for two frames, a fingertip coming down or going up).
//
// Timeline of one loop (seconds of the loop; the loop of frame n starts at frame
// n - n % 1860). A hand enters during its first 0.8 s, coming down from above (from 480 mm
// in the first phase, which brings it nearer than the sensor's 0.5 m minimum for a moment,
// from 150 mm in the last, else from 250 mm), and leaves the same way during its last 0.8 s.
// A free fingertip hovers at the hand's hover height (40 mm unless said otherwise); it comes
// down to a touch in 0.1 s and goes up after a lift-off in 0.1 s, so the two frames before a
// touch-down and the two after a lift-off show the tip 27 and 13 mm up, listed as hovering.
//
//   0 - 8     empty table (for the surface calibration and the background capture).
//   8 - 20    hand 0, right hand, index finger pointing, palm 72 mm up.
//             stroke 1: down at 10.0 on (-150, -100); still until 10.3; slides along +a at
//                       100 mm/s to (150, -100), reached at 13.3; still; lifts at 13.6.
//             hovering it moves to (0, 20) during 13.7 - 14.9.
//             stroke 2: down at 15.0 on (0, 20); still until 15.3; one turn anticlockwise
//                       (as the raw image shows it) round (0, 100), radius 80 mm, in 3 s
//                       (167.6 mm/s), back at (0, 20) at 18.3; still; lifts at 18.6.
//   21 - 28   hovering only, no touch. Hand 1, right hand pointing, palm 110 mm up: the tip
//             goes from (-220, -60) to (20, 120) at 60 mm/s during 22 - 27 while its height
//             swings between 30 and 60 mm (45 + 15 sin, period 2.5 s). Hand 2, right hand
//             with five fingers spread, palm 120 mm up, moves its palm from (260, -220) to
//             (180, -160) during 22 - 27; its tips hover 36 to 52 mm up.
//   29 - 44   up to 10 touches. Hand 3 (right, palm at (170, -160)) and hand 4 (left, palm
//             at (-170, -160)), fingers spread, pointing +b. Touch-downs every 0.25 s: hand
//             3 thumb to little finger at 30.0 - 31.0, hand 4 at 31.25 - 32.25. During
//             32.5 - 36.5 hand 3 turns 60 degrees anticlockwise about its palm centre (its
//             tips move in five directions, 24 to 32 mm/s) and hand 4 slides by (-72, 143) mm
//             (40 mm/s). Hand 3's index lifts at 37.0 and comes down again at 38.0, its
//             middle finger at 37.3 and 38.3, hand 4's index at 37.6 and 38.6. Lift-offs
//             every 0.25 s from 39.5 (hand 3 thumb to little, then hand 4) to 41.75.
//   45.6 - 60.9  48 touches: hands 5 to 14 with fingers spread, in two rows of five around
//             a = -300, -150, 0, 150, 300; the upper row around b = 340 pointing -b, the lower
//             around b = -340 pointing +b; each thumb on the side towards the image centre
//             (so right and left hands), the middle hands' thumbs curled in. Each palm centre
//             sits on a circle of 15 mm radius around its point, at the circle's +a end but
//             during 52 - 55, when all go once round together (31 mm/s). Hands come down one
//             after another, every 0.2 s from 45.6. Touch-downs every 0.1 s from 47.0 to 51.7
//             (hand by hand, thumb to little finger); lift-offs every 0.1 s in the same order
//             from 55.2 to 59.9; each hand starts to leave 0.2 s after its last lift-off.
//   60.9 - 62 empty table.
//
// Strokes are numbered in the order of their touch-downs: 63 in a loop, the strokes of
// loop k numbered from 63 k + 1. Touch-downs are at least 0.1 s (3 frames) apart, and
// touching tips at least 25 mm apart.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "GroundTruth.h"
#include "SceneGeometry.h"
#include "ofVec2f.h"

namespace kinect {

namespace timeline {
constexpr double kLoopSeconds = 62.0;
constexpr int64_t kLoopFrames = 1860;
constexpr double kEmptyEnd = 8.0;
constexpr double kSingleStart = 8.0, kSingleEnd = 20.0;
constexpr double kHoverStart = 21.0, kHoverEnd = 28.0;
constexpr double kMultiStart = 29.0, kMultiEnd = 44.0;
constexpr double kLoadStart = 45.6, kLoadEnd = 60.9;
constexpr int kStrokesPerLoop = 63;
constexpr double kEnterSeconds = 0.8;   // a hand comes down, and goes up, in this time
constexpr double kDescentSeconds = 0.1; // a fingertip comes down to a touch, and goes up, in this time
} // namespace timeline

// What the scene holds besides the table top and the hands.
struct Room {
    // Table points with edgeNormal . (a, b) > edgeOffset lie beyond the table's edge (mm).
    ofVec2f edgeNormal;
    float edgeOffset = 0;
    float floorHeight = -750; // mm, below the table top
    // The box standing on the table: centre, half sizes along its own axes, turn about the
    // table's normal (radians, from u towards v), height (all mm).
    ofVec2f boxCentre{-600, 480};
    ofVec2f boxHalf{130, 100};
    float boxAngle = 0.21f;
    float boxHeight = 120;
};

struct FingerState {
    bool extended = false;
    ofVec2f tip;      // contact point in table coordinates (mm)
    float height = 0; // contact point above the table (mm)
    float radius = 0; // half the width (mm)
    bool touching = false;
    int64_t stroke = 0; // while touching
};

struct HandState {
    int hand = 0;                       // index in the script
    bool left = false;                  // a left hand (thumb on the other side)
    ofVec2f palm;                       // palm centre in table coordinates (mm)
    float heading = 0;                  // direction the fingers point, radians from u towards v
    float palmHeight = 0;               // palm centre above the table (mm)
    std::array<FingerState, 5> fingers; // thumb, index, middle, ring, little
};

struct SceneState {
    int64_t frame = 0;
    double time = 0; // seconds of the toolkit clock: frame / 30
    std::vector<HandState> hands;
};

class SimulatedScene {
public:
    SimulatedScene();
    ~SimulatedScene();
    SimulatedScene(const SimulatedScene&) = delete;
    SimulatedScene& operator=(const SimulatedScene&) = delete;

    const TablePlane& table() const { return tablePlane; }
    const Room& room() const { return roomShape; }

    // The hands as they are in a frame (frames count from 0 at clock time 0).
    SceneState at(int64_t frame) const;
    // The fingertips of a frame.
    FrameTruth truth(const SceneState& state) const;
    FrameTruth truthAt(int64_t frame) const { return truth(at(frame)); }
    // Touches in one loop of the script (timeline::kStrokesPerLoop).
    int strokesPerLoop() const;

private:
    struct Script;
    TablePlane tablePlane;
    Room roomShape;
    std::unique_ptr<Script> script;
};

} // namespace kinect
