/*
 * A plain value of two floats with arithmetic applied per component. Multiplying or dividing two
 * vectors works component by component and is not a dot product. length, distance and dot are
 * derived from x and y, and getNormalized leaves a zero vector unchanged.
 */
#pragma once
// Two-component float vector. The text form is "x, y", as the settings files and logs use.

#include <cmath>
#include <iosfwd>

class ofVec2f {
public:
    float x = 0;
    float y = 0;

    ofVec2f() = default;
    ofVec2f(float x, float y) : x(x), y(y) {}
    // Explicit, so a lone float never turns into a vector implicitly.
    explicit ofVec2f(float s) : x(s), y(s) {}

    void set(float nx, float ny) { x = nx, y = ny; }
    float* getPtr() { return &x; }
    const float* getPtr() const { return &x; }
    // Index 0 gives x and 1 gives y.
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }

    // Exact float comparison, so results that differ only by rounding compare unequal.
    bool operator==(const ofVec2f& o) const { return x == o.x && y == o.y; }
    bool operator!=(const ofVec2f& o) const { return !(*this == o); }

    ofVec2f operator+(const ofVec2f& o) const { return {x + o.x, y + o.y}; }
    ofVec2f operator-(const ofVec2f& o) const { return {x - o.x, y - o.y}; }
    ofVec2f operator*(const ofVec2f& o) const { return {x * o.x, y * o.y}; }
    // A zero component in o yields infinity or NaN in that component, as IEEE floats do.
    ofVec2f operator/(const ofVec2f& o) const { return {x / o.x, y / o.y}; }
    ofVec2f operator*(float s) const { return {x * s, y * s}; }
    ofVec2f operator/(float s) const { return {x / s, y / s}; }
    ofVec2f operator-() const { return {-x, -y}; }
    ofVec2f& operator+=(const ofVec2f& o) { return *this = *this + o; }
    ofVec2f& operator-=(const ofVec2f& o) { return *this = *this - o; }
    ofVec2f& operator*=(float s) { return *this = *this * s; }
    ofVec2f& operator/=(float s) { return *this = *this / s; }

    float length() const { return std::sqrt(x * x + y * y); }
    // Skips the square root, which is enough for comparing distances.
    float lengthSquared() const { return x * x + y * y; }
    float distance(const ofVec2f& o) const { return (*this - o).length(); }
    float dot(const ofVec2f& o) const { return x * o.x + y * o.y; }
    ofVec2f getNormalized() const {
        float l = length();
        // Example: (3, 4) has length 5 and becomes (0.6, 0.8). A length of 0 returns the vector as
        // it is, avoiding a division by zero.
        return l > 0 ? *this / l : *this;
    }
};

// Lets the scalar come first, as in 2 * v.
inline ofVec2f operator*(float s, const ofVec2f& v) { return v * s; }

std::ostream& operator<<(std::ostream& os, const ofVec2f& v);
std::istream& operator>>(std::istream& is, ofVec2f& v);
