/*
 * A 4x4 float matrix stored as m[row][col] and used with row vectors. A point multiplies from the
 * left (preMult), so translation sits in the last row and in a product the left matrix applies
 * first. Products, inverses and point transforms sum in double and round to float once per
 * element. Factory functions build translation, scale, axis rotation, orthographic, perspective
 * and look-at matrices in this layout. The stream operators print four rows and read sixteen
 * comma-separated values.
 */
#include "ofMatrix4x4.h"

#include <cmath>
#include <iomanip>
#include <istream>
#include <ostream>

// v is taken in row order, with v[0..3] as row 0; it must hold at least 16 floats.
ofMatrix4x4::ofMatrix4x4(const float* v) {
    for (int i = 0; i < 16; ++i)
        m[i / 4][i % 4] = v[i];
}

ofMatrix4x4::ofMatrix4x4(float a00, float a01, float a02, float a03, float a10, float a11, float a12,
                         float a13, float a20, float a21, float a22, float a23, float a30, float a31,
                         float a32, float a33)
    : m{{a00, a01, a02, a03}, {a10, a11, a12, a13}, {a20, a21, a22, a23}, {a30, a31, a32, a33}} {}

// An exact comparison with no tolerance; a NaN element makes a matrix unequal even to itself.
bool ofMatrix4x4::operator==(const ofMatrix4x4& o) const {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[r][c] != o.m[r][c])
                return false;
    return true;
}

// Each element is summed in double and rounded once; every element of out is overwritten.
ofMatrix4x4 ofMatrix4x4::operator*(const ofMatrix4x4& o) const {
    ofMatrix4x4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += double(m[r][k]) * o.m[k][c];
            out.m[r][c] = float(s);
        }
    return out;
}

ofMatrix4x4 ofMatrix4x4::getTransposed() const {
    ofMatrix4x4 t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t.m[r][c] = m[c][r];
    return t;
}

namespace {

// Inverse by cofactors in double precision; returns the determinant.
double invert(const float in[4][4], double out[16]) {
    // a is the matrix flattened row by row, at index row*4+col.
    double a[16];
    for (int i = 0; i < 16; ++i)
        a[i] = in[i / 4][i % 4];
    double inv[16];
    // Each inv[i] is a signed cofactor taken at the transposed position, so together they form the
    // adjugate, built whatever the determinant turns out to be.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // The determinant is the expansion along the first row, reusing the cofactors already in
    // inv[0], inv[4], inv[8] and inv[12].
    double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    for (int i = 0; i < 16; ++i)
        out[i] = det != 0 ? inv[i] / det : 0;
    return det;
}

} // namespace

ofMatrix4x4 ofMatrix4x4::getInverse() const {
    double out[16];
    // A singular matrix returns ofMatrix4x4() instead; isInvertible tells the two cases apart.
    if (invert(m, out) == 0)
        return ofMatrix4x4();
    ofMatrix4x4 r;
    for (int i = 0; i < 16; ++i)
        r.m[i / 4][i % 4] = float(out[i]);
    return r;
}

// Runs the whole inversion just to get the determinant, with the same exact zero test.
bool ofMatrix4x4::isInvertible() const {
    double out[16];
    return invert(m, out) != 0;
}

// Component c is p dotted with column c, so row 3 adds its translation in full when p.w is 1.
ofVec4f ofMatrix4x4::preMult(const ofVec4f& p) const {
    ofVec4f r;
    for (int c = 0; c < 4; ++c)
        r[c] = float(double(p.x) * m[0][c] + double(p.y) * m[1][c] + double(p.z) * m[2][c] +
                     double(p.w) * m[3][c]);
    return r;
}

// The point gets w 1, and the result is divided by the w that comes out, except a w of 0, which is
// left undivided; with the perspective matrix below, that w is minus the point's z.
ofVec3f ofMatrix4x4::preMult(const ofVec3f& p) const {
    ofVec4f h = preMult(ofVec4f(p, 1));
    float w = h.w != 0 ? h.w : 1;
    return {h.x / w, h.y / w, h.z / w};
}

// Writes x, y and z into row 3 of a default-built matrix, the row that preMult scales by w.
ofMatrix4x4 ofMatrix4x4::newTranslationMatrix(float x, float y, float z) {
    ofMatrix4x4 t;
    t.m[3][0] = x, t.m[3][1] = y, t.m[3][2] = z;
    return t;
}

ofMatrix4x4 ofMatrix4x4::newScaleMatrix(float x, float y, float z) {
    ofMatrix4x4 s;
    s.m[0][0] = x, s.m[1][1] = y, s.m[2][2] = z;
    return s;
}

// The axis is normalized first, so its length does not scale the result. For 90 degrees about (0,
// 0, 1): c is 0, s is 1 and t is 1, so m[0][1] is 1, m[1][0] is -1, and the row vector (1, 0, 0)
// maps to (0, 1, 0).
ofMatrix4x4 ofMatrix4x4::newRotationMatrix(float degrees, float ax, float ay, float az) {
    ofVec3f a = ofVec3f(ax, ay, az).getNormalized();
    double rad = degrees * M_PI / 180.0;
    double c = std::cos(rad), s = std::sin(rad), t = 1 - c;
    // The column-vector rotation matrix, transposed for row vectors.
    ofMatrix4x4 r;
    r.m[0][0] = float(t * a.x * a.x + c);
    r.m[1][0] = float(t * a.x * a.y - s * a.z);
    r.m[2][0] = float(t * a.x * a.z + s * a.y);
    r.m[0][1] = float(t * a.x * a.y + s * a.z);
    r.m[1][1] = float(t * a.y * a.y + c);
    r.m[2][1] = float(t * a.y * a.z - s * a.x);
    r.m[0][2] = float(t * a.x * a.z - s * a.y);
    r.m[1][2] = float(t * a.y * a.z + s * a.x);
    r.m[2][2] = float(t * a.z * a.z + c);
    return r;
}

// Maps l..r and b..t to -1..1 and n..f to -1..1 with z negated; it needs l != r, b != t and n !=
// f, or it divides by zero.
ofMatrix4x4 ofMatrix4x4::newOrthoMatrix(float l, float r, float b, float t, float n, float f) {
    ofMatrix4x4 o;
    o.m[0][0] = 2 / (r - l);
    o.m[1][1] = 2 / (t - b);
    o.m[2][2] = -2 / (f - n);
    o.m[3][0] = -(r + l) / (r - l);
    o.m[3][1] = -(t + b) / (t - b);
    o.m[3][2] = -(f + n) / (f - n);
    return o;
}

ofMatrix4x4 ofMatrix4x4::newPerspectiveMatrix(float fovy, float aspect, float n, float f) {
    // fovy is the full vertical angle in degrees, and pi/360 halves it into radians: fovy 90 gives
    // tanHalf 1, so m[1][1] is 1 and m[0][0] is 1/aspect.
    double tanHalf = std::tan(fovy * M_PI / 360.0);
    ofMatrix4x4 p;
    p.m[0][0] = float(1 / (aspect * tanHalf));
    p.m[1][1] = float(1 / tanHalf);
    p.m[2][2] = -(f + n) / (f - n);
    // m[2][3] of -1 puts minus z into w for preMult(ofVec3f) to divide by, and m[3][3] of 0 drops
    // the point's own w.
    p.m[2][3] = -1;
    p.m[3][2] = -2 * f * n / (f - n);
    p.m[3][3] = 0;
    return p;
}

ofMatrix4x4 ofMatrix4x4::newLookAtMatrix(const ofVec3f& eye, const ofVec3f& center, const ofVec3f& up) {
    // z points from center back to eye, and up × z and z × x complete the basis. Its vectors fill
    // the columns and row 3 moves eye to the origin: eye (0, 0, 5), center 0 and up (0, 1, 0) give
    // a row 3 of (0, 0, -5), so eye maps to (0, 0, 0).
    ofVec3f z = (eye - center).getNormalized();
    ofVec3f x = up.getCrossed(z).getNormalized();
    ofVec3f y = z.getCrossed(x);
    ofMatrix4x4 v(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -x.dot(eye), -y.dot(eye),
                  -z.dot(eye), 1);
    return v;
}

std::ostream& operator<<(std::ostream& os, const ofMatrix4x4& m) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (c > 0)
                os << ", ";
            // setw(8) pads each element into columns; a line break ends each row but the last.
            os << std::setw(8) << m.m[r][c];
        }
        if (r < 3)
            os << '\n';
    }
    return os;
}

// Reads into a copy so that m changes only once all 16 values are in. A comma must follow every
// value except the fourth of a row, where white space is enough; this accepts what operator<<
// writes, padding included.
std::istream& operator>>(std::istream& is, ofMatrix4x4& m) {
    ofMatrix4x4 read;
    for (int i = 0; i < 16; ++i) {
        if (!(is >> read.m[i / 4][i % 4]))
            return is;
        if (i % 4 == 3)
            continue;
        is >> std::ws;
        if (is.peek() != ',') {
            is.setstate(std::ios::failbit);
            return is;
        }
        is.ignore();
    }
    m = read;
    return is;
}
