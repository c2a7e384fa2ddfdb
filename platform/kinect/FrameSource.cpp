#include "FrameSource.h"

#include "SimulatedSensor.h"

namespace kinect {

namespace {

class SimulatedSource : public FrameSource {
public:
    int64_t frameDue(uint64_t micros) const override { return SimulatedSensor::frameAt(micros); }

    std::shared_ptr<const SensorFrame> frame(int64_t number) override {
        // The last frame's buffers are drawn into again once nobody holds that frame any more.
        if (!spare || spare.use_count() > 1) {
            spare = std::make_shared<SensorFrame>();
            spare->depth.resize(kPixels);
            spare->infrared.resize(kPixels);
        }
        spare->number = number;
        spare->truth = sensor.render(number, spare->depth.data(), spare->infrared.data());
        return spare;
    }

private:
    SimulatedSensor sensor;
    std::shared_ptr<SensorFrame> spare;
};

class AbsentSource : public FrameSource {
public:
    int64_t frameDue(uint64_t) const override { return -1; }
    std::shared_ptr<const SensorFrame> frame(int64_t) override { return nullptr; }
};

} // namespace

std::unique_ptr<FrameSource> makeSimulatedSource() {
    return std::make_unique<SimulatedSource>();
}
std::unique_ptr<FrameSource> makeAbsentSource() {
    return std::make_unique<AbsentSource>();
}

} // namespace kinect
