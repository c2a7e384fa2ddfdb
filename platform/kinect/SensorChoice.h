#pragma once
// Which sensor GetDefaultKinectSensor makes, from the environment:
//
//   TACTILON_SENSOR        "synthetic" (or unset or empty): the simulated sensor;
//                          "none": a machine without a camera: the sensor opens, frames never come;
//                          "fail:<rules>": the simulated sensor with failures injected, for
//                          tests (FaultPlan.h);
//                          anything else: one error line naming these values, then as "none".
//   TACTILON_SENSOR_SCENE  "load": the simulated sensor's empty table for 8 s, then its
//                          many-touch phase over and over (FrameSource.h), for soak runs;
//                          unset or empty: the whole loop; anything else: one error line, then
//                          the whole loop.
//   TACTILON_SENSOR_PACE   "every": every frame of the simulated sensor in turn, none skipped:
//                          a program slower than 30 frames a second sees the scene slowed
//                          down, for tests that judge tracking on machines of any speed;
//                          unset, empty or "clock": the frame the clock has due, as a real
//                          sensor gives it; anything else: one error line, then "clock".
//   TACTILON_SENSOR_TRUTH  a file to write the simulated sensor's ground truth to, one row per
//                          fingertip per frame taken (GroundTruth.h), flushed per frame.

#include <optional>
#include <string>

#include "FaultPlan.h"
#include "FrameSource.h"

namespace kinect {

struct SensorChoice {
    bool simulated = true;
    std::optional<FaultPlan> faults;
};

// The choice for a value of TACTILON_SENSOR (null when unset); logs an error for an unknown one.
SensorChoice chooseSensor(const char* value);
// How the reader's frames follow one another.
enum class SensorPace {
    Clock,      // the newest frame due; those a slow reader missed are gone
    EveryFrame, // the frame after the last one taken, once it is due
};

// The pace for a value of TACTILON_SENSOR_PACE (null when unset).
SensorPace choosePace(const char* value);
// The scene span for a value of TACTILON_SENSOR_SCENE (null when unset).
SceneSpan chooseScene(const char* value);

} // namespace kinect
