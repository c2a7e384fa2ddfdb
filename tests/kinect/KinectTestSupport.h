#pragma once
// Helpers of the depth camera suites: the environment the sensor is chosen by, a sensor as
// the program opens it, frames of the simulated sensor, and the camera model worked out
// afresh (not through the layer's own code) to check the layer against.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Kinect.h"
#include "SceneGeometry.h"

namespace kinecttest {

constexpr int kWidth = 512, kHeight = 424;

// Sets (or, with a null value, unsets) an environment variable while it lives.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name;
    std::optional<std::string> previous;
};

// GetDefaultKinectSensor, Open and a depth and infrared reader, each result kept.
struct SensorChain {
    SensorChain();
    ~SensorChain();
    SensorChain(const SensorChain&) = delete;
    SensorChain& operator=(const SensorChain&) = delete;

    HRESULT sensorResult = 0, openResult = 0, readerResult = 0;
    IKinectSensor* sensor = nullptr;
    IMultiSourceFrameReader* reader = nullptr;
};

struct Frame {
    std::vector<uint16_t> depth, infrared;
};
// Frame n of a simulated sensor of its own.
Frame simulatedFrame(int64_t n);
// The values of a frame buffer.
std::vector<uint16_t> bufferValues(UINT count, const UINT16* values);

// The pinhole camera of 60 degrees vertical field of view, written out here: the ray of pixel
// (x, y) with z = -1, and where a camera point is seen.
struct Point3 {
    double x, y, z;
};
inline double focal() {
    return (kHeight / 2.0) / std::tan(30.0 * M_PI / 180.0);
}
inline Point3 ray(double x, double y) {
    return {(x - (kWidth - 1) / 2.0) / focal(), -(y - (kHeight - 1) / 2.0) / focal(), -1.0};
}
inline void project(const Point3& p, double& px, double& py) {
    px = (kWidth - 1) / 2.0 + focal() * p.x / -p.z;
    py = (kHeight - 1) / 2.0 - focal() * p.y / -p.z;
}
// The camera point of a pixel's depth (mm), and its height (mm) above the table's plane.
inline Point3 pointOf(double x, double y, double depthMm) {
    Point3 r = ray(x, y);
    double d = depthMm / 1000.0;
    return {r.x * d, r.y * d, r.z * d};
}
inline double heightAbove(const kinect::TablePlane& table, const Point3& p) {
    const ofVec3f& n = table.normal;
    const ofVec3f& o = table.origin;
    return ((p.x - o.x) * n.x + (p.y - o.y) * n.y + (p.z - o.z) * n.z) * 1000.0;
}
// The depth (mm) at which the pixel's ray meets the plane `height` mm above the table's.
inline double planeDepth(const kinect::TablePlane& table, double x, double y, double height = 0) {
    Point3 r = ray(x, y);
    const ofVec3f& n = table.normal;
    double offset =
        double(n.x) * table.origin.x + double(n.y) * table.origin.y + double(n.z) * table.origin.z;
    return (offset + height / 1000.0) / (r.x * n.x + r.y * n.y + r.z * n.z) * 1000.0;
}

} // namespace kinecttest
