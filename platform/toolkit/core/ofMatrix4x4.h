#pragma once
// 4 x 4 float matrix in the row-vector convention: a point p = (x, y, z, 1) is transformed as
// p * M, so translations live in the last row and M1 * M2 applies M1 first. Stored row-major,
// which is the column-major layout OpenGL expects for the same transform: getPtr() can be
// handed to glUniformMatrix4fv without transposing.
//
// The stream form writes four rows, each element right-aligned in 8 characters with ", "
// between elements and a line break between rows; reading accepts the same text.

#include <iosfwd>

#include "ofVec3f.h"
#include "ofVec4f.h"

class ofMatrix4x4 {
public:
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    ofMatrix4x4() = default;
    explicit ofMatrix4x4(const float* rowMajor16);
    ofMatrix4x4(float a00, float a01, float a02, float a03, float a10, float a11, float a12, float a13,
                float a20, float a21, float a22, float a23, float a30, float a31, float a32, float a33);

    float& operator()(int row, int col) { return m[row][col]; }
    float operator()(int row, int col) const { return m[row][col]; }
    float* getPtr() { return &m[0][0]; }
    const float* getPtr() const { return &m[0][0]; }

    bool operator==(const ofMatrix4x4& o) const;
    bool operator!=(const ofMatrix4x4& o) const { return !(*this == o); }

    void makeIdentityMatrix() { *this = ofMatrix4x4(); }
    bool isIdentity() const { return *this == ofMatrix4x4(); }

    // Product in the row-vector sense: (A * B) applies A, then B.
    ofMatrix4x4 operator*(const ofMatrix4x4& o) const;
    ofMatrix4x4 getTransposed() const;
    // The inverse; the identity when the matrix is singular.
    ofMatrix4x4 getInverse() const;
    bool isInvertible() const;

    // p * M with the homogeneous divide.
    ofVec3f preMult(const ofVec3f& p) const;
    ofVec4f preMult(const ofVec4f& p) const;

    // Apply a transform before this one (what the drawing stack's translate/rotate/scale do).
    void glTranslate(float x, float y, float z) { *this = newTranslationMatrix(x, y, z) * *this; }
    void glRotate(float degrees, float ax, float ay, float az) {
        *this = newRotationMatrix(degrees, ax, ay, az) * *this;
    }
    void glScale(float x, float y, float z) { *this = newScaleMatrix(x, y, z) * *this; }

    static ofMatrix4x4 newTranslationMatrix(float x, float y, float z);
    static ofMatrix4x4 newScaleMatrix(float x, float y, float z);
    // Rotation by an angle in degrees about an axis, counter-clockwise looking down the axis.
    static ofMatrix4x4 newRotationMatrix(float degrees, float ax, float ay, float az);
    static ofMatrix4x4 newOrthoMatrix(float left, float right, float bottom, float top, float zNear,
                                      float zFar);
    static ofMatrix4x4 newPerspectiveMatrix(float fovyDegrees, float aspect, float zNear, float zFar);
    static ofMatrix4x4 newLookAtMatrix(const ofVec3f& eye, const ofVec3f& center, const ofVec3f& up);
};

inline ofVec3f operator*(const ofVec3f& p, const ofMatrix4x4& m) { return m.preMult(p); }
inline ofVec4f operator*(const ofVec4f& p, const ofMatrix4x4& m) { return m.preMult(p); }

std::ostream& operator<<(std::ostream& os, const ofMatrix4x4& m);
std::istream& operator>>(std::istream& is, ofMatrix4x4& m);
