#include "SceneGeometry.h"

#include <algorithm>
#include <cmath>

#include "CameraModel.h"

namespace kinect {

Mat3 Mat3::alongDirection(const ofVec3f& d, float amount) {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = (i == j ? 1.0f : 0.0f) + amount * d[i] * d[j];
    return r;
}

Mat3 Mat3::axes(const ofVec3f e[3], const float s[3]) {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = e[0][i] * e[0][j] / s[0] + e[1][i] * e[1][j] / s[1] + e[2][i] * e[2][j] / s[2];
    return r;
}

Primitive Primitive::capsule(const ofVec3f& a, const ofVec3f& b, float radius, const ofVec3f& flatAxis,
                             float flatness, float albedo) {
    Primitive p;
    p.map = Mat3::alongDirection(flatAxis, 1.0f / flatness - 1.0f);
    p.a = p.map * a;
    p.b = p.map * b;
    p.prepare();
    p.radius = radius;
    p.axisFrom = a, p.axisTo = b;
    p.reach = radius;
    p.albedo = albedo;
    return p;
}

Primitive Primitive::ellipsoid(const ofVec3f& centre, const ofVec3f e[3], const float s[3], float albedo) {
    Primitive p;
    p.map = Mat3::axes(e, s);
    p.a = p.b = p.map * centre;
    p.prepare();
    p.radius = 1.0f;
    p.axisFrom = p.axisTo = centre;
    p.reach = std::max({s[0], s[1], s[2]});
    p.albedo = albedo;
    return p;
}

void Primitive::prepare() {
    ba = b - a;
    baba = ba.dot(ba);
    baoa = -ba.dot(a);
    oaoa = a.dot(a);
}

// A ball of radius r around C, at depth z = -C.z and off the axis by rho = |C.xy| / z, is seen
// under the half angle asin(r / |C|); its image reaches about f r sqrt(1 + rho^2) / z pixels
// from the image of C, farthest on the side away from the image centre. The margins cover
// the rest of that bound; the nearest and most oblique point of the axis stands for it all.
PixelSpan Primitive::pixelSpan() const {
    PixelSpan span;
    float z = std::min(-axisFrom.z, -axisTo.z) - reach;
    if (z < 0.01f) { // reaching the camera: could be anywhere
        span.y1 = kHeight;
        span.from = span.to = ofVec2f(kCentreX, kCentreY);
        span.reach = 1e6f;
        return span;
    }
    auto offAxis = [](const ofVec3f& p) { return std::sqrt(p.x * p.x + p.y * p.y) / -p.z; };
    float rho = std::max(offAxis(axisFrom), offAxis(axisTo));
    span.from = projectToPixel(axisFrom);
    span.to = projectToPixel(axisTo);
    span.reach = kFocal * reach * std::sqrt(1 + rho * rho) * 1.05f / z + 0.75f;
    float top = std::min(span.from.y, span.to.y) - span.reach,
          bottom = std::max(span.from.y, span.to.y) + span.reach;
    span.y0 = std::clamp(int(std::floor(top)), 0, kHeight);
    span.y1 = std::clamp(int(std::ceil(bottom)) + 1, 0, kHeight);
    return span;
}

// The part of the axis' image within `reach` rows of y, widened by `reach`.
void PixelSpan::columns(int y, int& x0, int& x1) const {
    float fy = float(y);
    float s0 = 0, s1 = 1;
    float dy = to.y - from.y;
    if (std::fabs(dy) > 1e-6f) {
        float sa = (fy - reach - from.y) / dy, sb = (fy + reach - from.y) / dy;
        s0 = std::max(0.0f, std::min(sa, sb));
        s1 = std::min(1.0f, std::max(sa, sb));
    } else if (std::fabs(fy - from.y) > reach) {
        x0 = x1 = 0;
        return;
    }
    if (s1 < s0) {
        x0 = x1 = 0;
        return;
    }
    float xa = from.x + (to.x - from.x) * s0, xb = from.x + (to.x - from.x) * s1;
    x0 = std::clamp(int(std::floor(std::min(xa, xb) - reach)), 0, kWidth);
    x1 = std::clamp(int(std::ceil(std::max(xa, xb) + reach)) + 1, 0, kWidth);
}

} // namespace kinect
