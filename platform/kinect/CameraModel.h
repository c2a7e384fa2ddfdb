#pragma once
// The simulated sensor's camera: the pinhole model the front end assumes for the real one.
//
// 512 x 424 pixels, 60 degrees vertical field of view, so the focal length is
// f = (424 / 2) / tan(30 degrees) = 367.195 pixels; the optical axis passes through
// ((W - 1) / 2, (H - 1) / 2) = (255.5, 211.5).
//
// Camera coordinates are metres: x to the right of the raw image, y up in the raw image (its
// rows run downwards), z towards the viewer, so the camera looks along -z. Pixel (i, j) of
// the raw, unmirrored image is centred on the position (i, j); its ray is
// ((i - cx) / f, -(j - cy) / f, -1), and the depth the sensor reports for a point is its
// distance along the viewing axis, -z, in millimetres. The front end mirrors the image for
// display ("Flip H", on by default); its camera frame is then this one with x negated.

#include <cmath>

#include "Kinect.h"
#include "ofVec2f.h"
#include "ofVec3f.h"

namespace kinect {

constexpr int kWidth = kKinectFrameWidth;
constexpr int kHeight = kKinectFrameHeight;
constexpr int kPixels = kWidth * kHeight;
constexpr int kFps = 30;

constexpr float kCentreX = (kWidth - 1) / 2.0f;
constexpr float kCentreY = (kHeight - 1) / 2.0f;
// (H / 2) / tan(30 degrees) = (H / 2) sqrt(3), as a constant so that it is there before any
// constructor runs.
constexpr float kFocal = float(kHeight / 2.0 * 1.7320508075688772);

// The ray through a pixel position, scaled so that z = -1: a point at depth d metres along
// it is d times the ray.
inline ofVec3f pixelRay(float x, float y) {
    return {(x - kCentreX) / kFocal, -(y - kCentreY) / kFocal, -1.0f};
}

// The pixel position at which a point in front of the camera (z < 0) is seen.
inline ofVec2f projectToPixel(const ofVec3f& p) {
    return {kCentreX + kFocal * p.x / -p.z, kCentreY - kFocal * p.y / -p.z};
}

} // namespace kinect
