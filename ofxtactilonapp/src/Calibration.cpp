/*
 * Maps points through row-vector matrices, finds the mid-point of a polygon's edge, and turns a
 * world-to-camera matrix into the text of "w2c.txt" and back. w2cFault checks a matrix and then
 * the same matrix after one pass through matrixText and readMatrixText, so a matrix it accepts
 * still passes once rounded to six digits.
 */
#include "Calibration.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string_view>

#include "ofNumberText.h"
#include "ofVec4f.h"

ofVec2f projectPoint(const ofMatrix4x4& matrix, const ofVec2f& point) {
    const ofVec4f h = ofVec4f(point.x, point.y, 0, 1) * matrix;
    // A point with w 0 keeps its x and y undivided instead of being divided by zero.
    if (h.w == 0)
        return {h.x, h.y};
    return {h.x / h.w, h.y / h.w};
}

ofVec2f edgeMidPoint(float t, const std::vector<ofVec2f>& polygon) {
    const int n = int(polygon.size());
    if (n == 0)
        return {};
    // With 4 vertices, t 0.3 gives int(1.2) = 1, the edge from vertex 1 to 2; t 1 gives 4 mod 4,
    // edge 0.
    const int k = int(float(n) * t) % n;
    return (polygon[size_t(k)] + polygon[size_t((k + 1) % n)]) * 0.5f;
}

std::string matrixText(const ofMatrix4x4& matrix) {
    std::ostringstream out;
    out << matrix;
    return out.str();
}

int readMatrixText(const std::string& text, ofMatrix4x4& matrix) {
    std::string_view rest = text;
    for (int i = 0; i < 16; ++i) {
        if (i > 0)
            rest.remove_prefix(std::min<size_t>(rest.size(), i % 4 == 0 ? 1 : 2));
        const ofLeadingNumber<float> number = ofReadLeadingNumber<float>(rest);
        if (!number.read() || !std::isfinite(number.value))
            return i;
        matrix.m[i / 4][i % 4] = number.value;
        rest.remove_prefix(number.end);
    }
    return 16;
}

namespace {

bool withinRange(const ofMatrix4x4& matrix) {
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(double(matrix.getPtr()[i])) <= maxW2cElement))
            return false;
    return true;
}

const char* rangeFault(const ofMatrix4x4& matrix) {
    if (!withinRange(matrix))
        return "with an element that is not finite or beyond 1000 (a kilometre)";
    if (!matrix.isInvertible())
        return "that cannot be inverted";
    // A nearly singular matrix has an inverse of huge elements, and the clip pass lets
    // nothing or everything through it.
    if (!withinRange(matrix.getInverse()))
        return "whose inverse has an element beyond 1000: it can hardly be inverted";
    return nullptr;
}

} // namespace

const char* w2cFault(const ofMatrix4x4& matrix) {
    if (const char* fault = rangeFault(matrix))
        return fault;
    ofMatrix4x4 written;
    readMatrixText(matrixText(matrix), written);
    return rangeFault(written);
}
