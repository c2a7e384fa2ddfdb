#pragma once
// The simulated depth camera: frames of SimulatedScene as a time-of-flight sensor gives them.
//
// Depth (millimetres along the viewing axis, CameraModel.h):
// - noise with a deviation of 1.5 mm x (distance / 1 m)^2, higher where little light comes
//   back (times sqrt(2600 / infrared), limited to 0.5 to 3 times): about 1.5 mm on the table
//   at 1 m, 0.7 mm on a hand, 8 mm on the dark floor at 1.75 m;
// - flying pixels and holes along silhouettes: where a pixel's neighbour lies more than 20 mm
//   farther, the pixel is, with a chance growing with the step (up to 60 %), either 0 (two
//   in five) or a mixture somewhere between the two depths;
// - a sprinkle of dropouts (0) on 0.1 % of the pixels;
// - weak returns (infrared below 1200, the floor): more dropouts, up to 8 %, and now and then
//   (a quarter of those) a value 7.5 m too far, so values above 8000 occur;
// - nothing nearer than 0.5 m is measured: 0.
// Infrared: the sensor's own illumination coming back, 13000 x albedo x cos(incidence) /
// distance^2 (metres), with noise of 1.5 % + 8. Albedos: table 0.2, skin 0.85, forearm 0.75,
// box 0.4, floor 0.15. So the table at 1 m gives about 2600 (0.2 of full scale after the
// front end's "Amplify" 5), fingertips on it 9000 to 11500 (0.7 to 0.9), a palm at 0.93 m
// about 12500: the table dim, the hands bright.
//
// A frame depends only on its number: its noise comes from random streams seeded with it.
// Cost on one core (bench/kinect, medians): 0.5 ms for the empty table, 0.7 to 1 ms with one
// or two hands, 2.1 ms with ten; the dearest frame of the loop 2.2 ms. Each hand's part is
// drawn only in the rows and columns near its image, and the still scene is computed once.

#include <cstdint>
#include <vector>

#include "CameraModel.h"
#include "GroundTruth.h"
#include "SceneGeometry.h"
#include "SensorNoise.h"
#include "SimulatedScene.h"

namespace kinect {

class SimulatedSensor {
public:
    SimulatedSensor();

    const SimulatedScene& scene() const { return world; }

    // The frame due at a time of the toolkit clock: 30 a second from time 0.
    static int64_t frameAt(uint64_t micros) { return int64_t(micros * kFps / 1000000); }

    // Draws a frame into two buffers of kPixels values, row by row from the top of the raw
    // image, and gives its ground truth.
    FrameTruth render(int64_t frame, uint16_t* depth, uint16_t* infrared);

    // The noise-free depth (mm) and infrared of the still scene, without hands.
    float backgroundDepth(int x, int y) const { return background[size_t(y * kWidth + x)].depth; }
    float backgroundInfrared(int x, int y) const { return background[size_t(y * kWidth + x)].infrared; }

private:
    struct Background {
        float depth;     // mm
        float deviation; // depth noise, mm
        float infrared;
        float irDeviation; // infrared noise
        float edgeStep;    // mm to the farther neighbour, 0 when not a silhouette
        uint32_t dropout;  // chance of 0
        uint32_t far;      // chance of 0 or `farValue` (above `dropout`)
        uint16_t farValue; // what a weak return gives when it is read too far
    };

    void buildBackground();
    void drawHands(const SceneState& state);
    void drawPrimitive(uint16_t part);
    void writeBackground(RandomStream& random, uint16_t* depth, uint16_t* infrared) const;
    void writeHands(RandomStream& random, uint16_t* depth, uint16_t* infrared) const;
    float cleanDepth(size_t i) const { return stamp[i] == serial ? handDepth[i] : background[i].depth; }

    SimulatedScene world;
    GaussianTable gauss;
    std::vector<Background> background;
    float rayX[kWidth];
    float rayY[kHeight];

    // The hands of the frame being drawn: depth (mm) and nearest part where `stamp` is `serial`.
    std::vector<float> handDepth;
    std::vector<uint16_t> handPart;
    std::vector<uint32_t> stamp;
    std::vector<uint32_t> covered;
    uint32_t serial = 0;
    std::vector<Primitive> parts;
};

} // namespace kinect
