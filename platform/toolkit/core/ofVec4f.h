/*
 * A plain value of four floats offering addition, subtraction, scaling by a scalar, dot and
 * length. Unlike ofVec3f it has no per-component product or quotient.
 */
#pragma once
// Four-component float vector. The text form is "x, y, z, w".

#include "ofVec3f.h"

class ofVec4f {
public:
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    ofVec4f() = default;
    ofVec4f(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
    // Appends w to a 3-vector, for example 1 to turn a point into homogeneous form.
    ofVec4f(const ofVec3f& v, float w) : x(v.x), y(v.y), z(v.z), w(w) {}

    void set(float nx, float ny, float nz, float nw) { x = nx, y = ny, z = nz, w = nw; }
    float* getPtr() { return &x; }
    const float* getPtr() const { return &x; }
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }

    bool operator==(const ofVec4f& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const ofVec4f& o) const { return !(*this == o); }

    ofVec4f operator+(const ofVec4f& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    ofVec4f operator-(const ofVec4f& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    ofVec4f operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    ofVec4f operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
    float dot(const ofVec4f& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
    // Example: (1, 2, 2, 4) gives sqrt(1 + 4 + 4 + 16) = 5.
    float length() const { return std::sqrt(dot(*this)); }
};

std::ostream& operator<<(std::ostream& os, const ofVec4f& v);
std::istream& operator>>(std::istream& is, ofVec4f& v);
