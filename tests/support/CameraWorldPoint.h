#pragma once
// The reference for where a depth pixel lies in the world, worked out independently of the
// front end's shader and calibration: the pixel's ray from a 60-degree vertical field of view
// over the image rows, mirrored as the display is, with y up and the camera looking along -z,
// times the depth, then through camera-to-world (row vectors) with the division by w.

#include <cmath>

#include "ofMatrix4x4.h"
#include "ofVec3f.h"

namespace test {

inline ofVec3f worldPoint(int col, int row, int width, int height, double metres, const ofMatrix4x4& c2w,
                          bool flipH, bool flipV) {
    double f = (height / 2.0) / std::tan(30.0 * M_PI / 180.0);
    double rx = (col - (width - 1) / 2.0) / f, ry = (row - (height - 1) / 2.0) / f;
    if (flipH)
        rx = -rx;
    if (flipV)
        ry = -ry;
    double q[4] = {rx * metres, -ry * metres, -metres, 1.0}, p[4] = {0, 0, 0, 0};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            p[j] += q[i] * c2w(i, j);
    return ofVec3f(float(p[0] / p[3]), float(p[1] / p[3]), float(p[2] / p[3]));
}

} // namespace test
