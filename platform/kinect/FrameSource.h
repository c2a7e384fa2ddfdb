#pragma once
// What stands behind the sensor's interfaces (Kinect.h): something that has a frame due at a
// time of the toolkit clock, and makes it. A driver for real hardware would be one more
// implementation of this.

#include <cstdint>
#include <memory>
#include <vector>

#include "GroundTruth.h"
#include "Kinect.h"

namespace kinect {

struct SensorFrame {
    int64_t number = 0;
    std::vector<UINT16> depth;    // kKinectFrameWidth x kKinectFrameHeight, row by row
    std::vector<UINT16> infrared; // the same
    FrameTruth truth;             // what the scene held (empty for sources without one)
};

class FrameSource {
public:
    virtual ~FrameSource() = default;
    // The newest frame due at a time of the toolkit clock (microseconds); -1 while none is.
    virtual int64_t frameDue(uint64_t micros) const = 0;
    virtual std::shared_ptr<const SensorFrame> frame(int64_t number) = 0;
};

// Which frames of the scene's loop the simulated sensor shows.
enum class SceneSpan {
    WholeLoop,
    // The empty table of the loop's first 8 s (the surface calibration and the background
    // capture need it), then the many-touch phase (45.6 - 60.9 s) over and over: hours of the
    // heaviest load, for soak runs. Frame n >= 240 shows the loop's frame
    // 1368 + (n - 240) % 459; the phase starts and ends with the table empty, so it joins up.
    LoadPhase,
};

// The scene's frame that the sensor's frame n shows.
int64_t sceneFrame(SceneSpan span, int64_t n);

// The simulated sensor (SimulatedSensor.h): 30 frames a second.
std::unique_ptr<FrameSource> makeSimulatedSource(SceneSpan span = SceneSpan::WholeLoop);
// No camera attached: no frame is ever due.
std::unique_ptr<FrameSource> makeAbsentSource();

} // namespace kinect
