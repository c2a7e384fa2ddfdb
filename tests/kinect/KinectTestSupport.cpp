/*
 * Carries out the helpers the header declares: an environment variable set for a scope and
 * restored afterwards, a sensor opened step by step with each result kept, and frames drawn by one
 * simulated sensor that every call of simulatedFrame shares.
 */
#include "KinectTestSupport.h"

#include "SimulatedSensor.h"

namespace kinecttest {

ScopedEnv::ScopedEnv(const char* name, const char* value) : name(name) {
    // The old value is saved before any change, so the destructor can put it back, or unset the
    // variable if it had none.
    if (const char* old = std::getenv(name))
        previous = old;
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (previous)
        setenv(name.c_str(), previous->c_str(), 1);
    else
        unsetenv(name.c_str());
}

SensorChain::SensorChain() {
    sensorResult = GetDefaultKinectSensor(&sensor);
    // Without a sensor, Open and the reader are never tried, and their results stay 0.
    if (!sensor)
        return;
    openResult = sensor->Open();
    readerResult =
        sensor->OpenMultiSourceFrameReader(FrameSourceTypes_Depth | FrameSourceTypes_Infrared, &reader);
}

SensorChain::~SensorChain() {
    if (reader)
        reader->Release();
    if (sensor)
        sensor->Release();
}

Frame simulatedFrame(int64_t n) {
    static kinect::SimulatedSensor sensor;
    Frame frame;
    frame.depth.resize(kWidth * kHeight);
    frame.infrared.resize(kWidth * kHeight);
    sensor.render(n, frame.depth.data(), frame.infrared.data());
    return frame;
}

std::vector<uint16_t> bufferValues(UINT count, const UINT16* values) {
    return values ? std::vector<uint16_t>(values, values + count) : std::vector<uint16_t>();
}

} // namespace kinecttest
