/*
 * Turns the sensor's frame numbers into frames. sceneFrame picks which scene frame a sensor frame
 * shows. The simulated source renders that frame into reused depth and infrared buffers, and the
 * absent source never has a frame due. Callers ask frameDue for a number, then frame for its
 * contents.
 */
#include "FrameSource.h"

#include <cmath>

#include "SimulatedSensor.h"

namespace kinect {

int64_t sceneFrame(SceneSpan span, int64_t n) {
    // With LoadPhase, frames from here on repeat the load phase: per the header, empty is 240,
    // first is 1368 and end - first is 459, so n = 700 shows 1368 + 460 % 459 = 1369.
    const int64_t empty = int64_t(timeline::kEmptyEnd * kFps);
    if (span == SceneSpan::WholeLoop || n < empty)
        return n;
    const int64_t first = std::lround(timeline::kLoadStart * kFps);
    const int64_t end = std::lround(timeline::kLoadEnd * kFps);
    return first + (n - empty) % (end - first);
}

namespace {

class SimulatedSource : public FrameSource {
public:
    explicit SimulatedSource(SceneSpan span) : span(span) {}

    int64_t frameDue(uint64_t micros) const override { return SimulatedSensor::frameAt(micros); }

    std::shared_ptr<const SensorFrame> frame(int64_t number) override {
        // The last frame's buffers are drawn into again once nobody holds that frame any more.
        if (!spare || spare.use_count() > 1) {
            spare = std::make_shared<SensorFrame>();
            spare->depth.resize(kPixels);
            spare->infrared.resize(kPixels);
        }
        spare->number = number;
        spare->truth = sensor.render(sceneFrame(span, number), spare->depth.data(), spare->infrared.data());
        // The truth keeps the sensor's own counter and time, whichever scene frame it shows.
        spare->truth.frame = number;
        spare->truth.sensorTime = double(number) / kFps;
        return spare;
    }

private:
    SceneSpan span;
    SimulatedSensor sensor;
    std::shared_ptr<SensorFrame> spare;
};

class AbsentSource : public FrameSource {
public:
    // -1 is frameDue's value for none due, so a reader over this source never gets a frame.
    int64_t frameDue(uint64_t) const override { return -1; }
    std::shared_ptr<const SensorFrame> frame(int64_t) override { return nullptr; }
};

} // namespace

std::unique_ptr<FrameSource> makeSimulatedSource(SceneSpan span) {
    return std::make_unique<SimulatedSource>(span);
}
std::unique_ptr<FrameSource> makeAbsentSource() {
    return std::make_unique<AbsentSource>();
}

} // namespace kinect
