/*
 * A plain value of three floats with the same per-component arithmetic as ofVec2f, plus the cross
 * product. z defaults to 0, so two-argument construction and conversion from ofVec2f give points
 * on the z = 0 plane. Normalizing a zero vector returns it unchanged.
 */
#pragma once
// Three-component float vector. The text form is "x, y, z".

#include "ofVec2f.h"

class ofVec3f {
public:
    float x = 0;
    float y = 0;
    float z = 0;

    ofVec3f() = default;
    // Omitting z gives 0, so {x, y} braces build a point on the z = 0 plane.
    ofVec3f(float x, float y, float z = 0) : x(x), y(y), z(z) {}
    // z keeps its default of 0.
    explicit ofVec3f(const ofVec2f& v) : x(v.x), y(v.y) {}

    void set(float nx, float ny, float nz = 0) { x = nx, y = ny, z = nz; }
    float* getPtr() { return &x; }
    const float* getPtr() const { return &x; }
    // Index 0, 1 and 2 give x, y and z.
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }

    bool operator==(const ofVec3f& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const ofVec3f& o) const { return !(*this == o); }

    ofVec3f operator+(const ofVec3f& o) const { return {x + o.x, y + o.y, z + o.z}; }
    ofVec3f operator-(const ofVec3f& o) const { return {x - o.x, y - o.y, z - o.z}; }
    // Multiplies per component; use dot for the scalar product.
    ofVec3f operator*(const ofVec3f& o) const { return {x * o.x, y * o.y, z * o.z}; }
    ofVec3f operator/(const ofVec3f& o) const { return {x / o.x, y / o.y, z / o.z}; }
    ofVec3f operator*(float s) const { return {x * s, y * s, z * s}; }
    ofVec3f operator/(float s) const { return {x / s, y / s, z / s}; }
    ofVec3f operator-() const { return {-x, -y, -z}; }
    ofVec3f& operator+=(const ofVec3f& o) { return *this = *this + o; }
    ofVec3f& operator-=(const ofVec3f& o) { return *this = *this - o; }
    ofVec3f& operator*=(float s) { return *this = *this * s; }
    ofVec3f& operator/=(float s) { return *this = *this / s; }

    float length() const { return std::sqrt(x * x + y * y + z * z); }
    float lengthSquared() const { return x * x + y * y + z * z; }
    float distance(const ofVec3f& o) const { return (*this - o).length(); }
    float dot(const ofVec3f& o) const { return x * o.x + y * o.y + z * o.z; }
    // Right-handed cross product: (1, 0, 0) crossed with (0, 1, 0) gives (0, 0, 1).
    ofVec3f getCrossed(const ofVec3f& o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    ofVec3f getNormalized() const {
        float l = length();
        // A length of 0 returns the vector unchanged instead of dividing by zero.
        return l > 0 ? *this / l : *this;
    }
};

inline ofVec3f operator*(float s, const ofVec3f& v) { return v * s; }

std::ostream& operator<<(std::ostream& os, const ofVec3f& v);
std::istream& operator>>(std::istream& is, ofVec3f& v);
