#pragma once
// The shapes the simulated sensor sees, in camera coordinates (metres, CameraModel.h).
//
// TablePlane: the table top, with table coordinates for the scene's script: (a, b) in
// millimetres along the table's own axes u (about the camera's x) and v (about its y), and a
// height h in millimetres along the normal, which points towards the camera.
//
// Primitive: one part of a hand, a capsule (a segment with a radius) flattened along one
// direction, or an ellipsoid. Both are a round capsule seen through a linear map M, so one
// ray test serves: the camera sits at the origin, so a ray through the map still starts at
// the origin, and the ray parameter t of a hit is the same on both sides of the map.

#include <algorithm>
#include <cmath>

#include "ofVec3f.h"

namespace kinect {

struct TablePlane {
    ofVec3f origin; // the table point on the optical axis
    ofVec3f u, v;   // unit axes in the plane
    ofVec3f normal; // unit normal, towards the camera

    // The camera point of table coordinates (millimetres).
    ofVec3f toCamera(float a, float b, float h = 0) const {
        return origin + (u * a + v * b + normal * h) * 0.001f;
    }
    // Height of a camera point above the plane, in millimetres.
    float heightOf(const ofVec3f& p) const { return (p - origin).dot(normal) * 1000.0f; }
    // The plane as normal . p = offset (metres).
    float offset() const { return normal.dot(origin); }
    // The plane as z = a x + b y + c (metres), the form the front end's surface calibration
    // fits; in its mirrored frame ("Flip H") a changes sign.
    ofVec3f zForm() const { return {-normal.x / normal.z, -normal.y / normal.z, offset() / normal.z}; }
};

// A symmetric 3 x 3 matrix.
struct Mat3 {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    ofVec3f operator*(const ofVec3f& p) const {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z, m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z,
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z};
    }
    // The identity plus `amount` times d d^T (d a unit vector): stretches along d by 1 + amount.
    static Mat3 alongDirection(const ofVec3f& d, float amount);
    // Scales by 1/s_i along three orthonormal axes e_i: an ellipsoid of semi-axes s_i becomes
    // the unit sphere.
    static Mat3 axes(const ofVec3f e[3], const float s[3]);
};

// Where a primitive can show in the image: the rows [y0, y1) and, in each, the columns near
// the image of its axis (a segment, or a point for an ellipsoid) within `reach` pixels.
struct PixelSpan {
    int y0 = 0, y1 = 0;
    ofVec2f from, to; // the axis' end points in pixels
    float reach = 0;
    // The columns [x0, x1) of row y, clipped to the image; empty when x1 <= x0.
    void columns(int y, int& x0, int& x1) const;
};

struct Primitive {
    // A capsule from a to b of radius `radius` (metres), flattened to `flatness` times its
    // size along the unit direction `flatAxis`.
    static Primitive capsule(const ofVec3f& a, const ofVec3f& b, float radius, const ofVec3f& flatAxis,
                             float flatness, float albedo);
    // An ellipsoid around `centre` with semi-axes s along the orthonormal axes e (metres).
    static Primitive ellipsoid(const ofVec3f& centre, const ofVec3f e[3], const float s[3], float albedo);

    // The ray t * ray in the primitive's round space (what hit and normalAt take).
    ofVec3f mapped(const ofVec3f& ray) const { return map * ray; }
    // The nearest hit of the mapped ray at some t > 0, or a value <= 0 for none.
    float hit(const ofVec3f& d) const;
    // A surface normal (camera space, not of unit length) where the mapped ray hits at t.
    ofVec3f normalAt(const ofVec3f& d, float t) const;
    // The pixels the primitive can cover.
    PixelSpan pixelSpan() const;

    Mat3 map;         // camera space to the space where the shape is round
    ofVec3f a, b;     // axis end points in that space
    float radius = 0; // radius in that space
    ofVec3f ba;       // b - a, and what the ray test needs of it
    float baba = 0, baoa = 0, oaoa = 0;
    ofVec3f axisFrom, axisTo; // axis end points in camera space
    float reach = 0;          // no point of the shape is farther from its axis (metres)
    float albedo = 0;         // infrared reflectance

private:
    void prepare();
};

// The ray tests run for every pixel a hand may cover; they live here to be inlined.

// Round capsule in the mapped space, ray from the origin along d (not normalised). The
// cylinder: |p|^2 - (p.ba)^2 / |ba|^2 = r^2 with p = t d - a; the caps: spheres at a and b.
inline float Primitive::hit(const ofVec3f& d) const {
    float dd = d.dot(d);
    float r2 = radius * radius;
    float rdoa = -d.dot(a);
    if (baba > 1e-12f) {
        float bard = ba.dot(d);
        float qa = baba * dd - bard * bard;
        float qb = baba * rdoa - baoa * bard;
        float qc = baba * oaoa - baoa * baoa - r2 * baba;
        float h = qb * qb - qa * qc;
        if (h < 0)
            return -1;
        float y = 0;
        if (qa > 1e-12f) {
            float tc = (-qb - std::sqrt(h)) / qa;
            y = baoa + tc * bard;
            if (y > 0 && y < baba)
                return tc;
        } else {
            y = bard > 0 ? -1.0f : 1.0f; // along the axis: the near cap
        }
        // The cap on the side where the cylinder's hit fell off its end.
        const ofVec3f& centre = y <= 0 ? a : b;
        float sb = -d.dot(centre), sc = centre.dot(centre) - r2;
        float sh = sb * sb - dd * sc;
        return sh < 0 ? -1 : (-sb - std::sqrt(sh)) / dd;
    }
    float sb = rdoa, sc = oaoa - r2;
    float sh = sb * sb - dd * sc;
    return sh < 0 ? -1 : (-sb - std::sqrt(sh)) / dd;
}

inline ofVec3f Primitive::normalAt(const ofVec3f& d, float t) const {
    ofVec3f q = d * t;
    float s = baba > 1e-12f ? std::clamp((q - a).dot(ba) / baba, 0.0f, 1.0f) : 0.0f;
    return map * (q - (a + ba * s));
}

} // namespace kinect
