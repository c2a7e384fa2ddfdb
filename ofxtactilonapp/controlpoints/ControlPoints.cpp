#include "ControlPoints.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofNumberText.h"
#include "ofUtils.h"
#include "ofxXmlSettings.h"

namespace {

// What the homography step can take: equal counts from four to the limit, or nothing at all.
bool usableCounts(size_t srcCount, size_t dstCount) {
    return srcCount == dstCount &&
           (srcCount == 0 || (srcCount >= ControlPoints::minCount && srcCount <= ControlPoints::maxCount));
}

// The number of PT elements of the first list element named listName; none without one.
std::optional<size_t> pointCount(ofxXmlSettings& xml, const std::string& listName) {
    if (!xml.pushTag(listName))
        return std::nullopt;
    const size_t count = size_t(xml.getNumTags("PT"));
    xml.popTag();
    return count;
}

// The text of a child element, none when there is no such element.
std::optional<std::string> childText(ofxXmlSettings& xml, const std::string& tag) {
    if (xml.getNumTags(tag) == 0)
        return std::nullopt;
    return xml.getValue(tag, std::string());
}

} // namespace

// [SECTION] The file

void ControlPoints::load() {
    ofxXmlSettings xml;
    if (!xml.load(ofToDataPath(fileName)) || !xml.pushTag("CORNERS"))
        return;
    // Counted before any point is read: reading the i-th point walks i elements, and a long
    // list would then stall every frame in the passes and the calibration as well.
    const std::optional<size_t> srcCount = pointCount(xml, "SRC");
    const std::optional<size_t> dstCount = pointCount(xml, "DST");
    if (!srcCount || !dstCount)
        return;
    if (!usableCounts(*srcCount, *dstCount)) {
        ofLogWarning("ControlPoints")
            << "\"" << fileName << "\" holds " << *srcCount << " source and " << *dstCount
            << " destination points, not equally many from " << minCount << " to " << maxCount
            << ": the control points are left as they were";
        return;
    }
    std::vector<ofVec2f> newSrc, newDst;
    std::string problem;
    if (!readPoints(xml, "SRC", newSrc, problem) || !readPoints(xml, "DST", newDst, problem)) {
        ofLogWarning("ControlPoints")
            << "\"" << fileName << "\": " << problem << ": the control points are left as they were";
        return;
    }
    src = std::move(newSrc);
    dst = std::move(newDst);
}

bool ControlPoints::save() const {
    ofxXmlSettings xml;
    xml.addTag("CORNERS");
    xml.pushTag("CORNERS");
    writePoints(xml, "SRC", src);
    writePoints(xml, "DST", dst);
    xml.popTag();
    return xml.save(ofToDataPath(fileName));
}

bool readPoints(ofxXmlSettings& xml, const std::string& listName, std::vector<ofVec2f>& points,
                std::string& problem) {
    if (!xml.pushTag(listName))
        return false;
    points.resize(size_t(xml.getNumTags("PT")));
    bool read = true;
    for (size_t i = 0; read && i < points.size(); ++i) {
        xml.pushTag("PT", int(i));
        const std::optional<float> x = readCoordinate(childText(xml, "X"), listName, i, "X", problem);
        const std::optional<float> y =
            x ? readCoordinate(childText(xml, "Y"), listName, i, "Y", problem) : std::nullopt;
        read = x && y;
        if (read)
            points[i].set(*x, *y);
        xml.popTag();
    }
    xml.popTag();
    return read;
}

std::optional<float> readCoordinate(const std::optional<std::string>& text, const std::string& listName,
                                    size_t index, const char* axis, std::string& problem) {
    if (!text)
        return 0.0f;
    const ofLeadingNumber<double> number = ofReadLeadingNumber<double>(*text);
    const double value = number.value;
    const char* fault = nullptr;
    if (!number.found())
        fault = "not a number";
    else if (!std::isfinite(value) || std::fabs(value) > FLT_MAX)
        fault = "a number beyond a float's range";
    if (!fault)
        return float(value);
    problem = std::string("the ") + axis + " of point " + std::to_string(index + 1) + " in " + listName +
              " holds \"" + of::priv::logExcerpt(*text) + "\", " + fault;
    return std::nullopt;
}

bool writePoints(ofxXmlSettings& xml, const std::string& listName, const std::vector<ofVec2f>& points) {
    xml.addTag(listName);
    xml.pushTag(listName, xml.getNumTags(listName) - 1);
    for (const ofVec2f& p : points) {
        int i = xml.addTag("PT");
        xml.pushTag("PT", i);
        xml.setValue("X", double(p.x));
        xml.setValue("Y", double(p.y));
        xml.popTag();
    }
    xml.popTag();
    return true;
}

// [SECTION] Layout

void ControlPoints::layoutCircle(int n, int width, int height) {
    src.resize(size_t(n));
    dst.resize(size_t(n));
    // Even counts start half a step early, so that the top of the circle lies midway between
    // the first two points and edge 0 is the top edge.
    const float base = float((n % 2 ? 0.0 : -M_PI / n) - M_PI / 2);
    const float step = float(2 * M_PI / n);
    const float r = float(std::min(width, height)) * 0.5f;
    const float cx = float(width) * 0.5f;
    const float cy = float(height) * 0.5f;
    for (int i = 0; i < n; ++i) {
        float a = float(i) * step + base;
        float c = std::cos(a);
        float s = std::sin(a);
        src[size_t(i)].set(212 * c + 256, 212 * s + 212);
        dst[size_t(i)].set(r * c + cx, r * s + cy);
    }
}

// [SECTION] Editing and the polygon test

int findPoint(const ofVec2f& p, float radius, const std::vector<ofVec2f>& points) {
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].distance(p) < radius)
            return int(i);
    return -1;
}

void movePointClamped(ofVec2f& point, const ofVec2f& delta, float maxX, float maxY) {
    point += delta;
    point.x = std::min(std::max(point.x, 0.0f), maxX);
    point.y = std::min(std::max(point.y, 0.0f), maxY);
}

bool pointInPolygon(const ofVec2f& p, const std::vector<ofVec2f>& polygon) {
    bool inside = false;
    const size_t n = polygon.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const ofVec2f& a = polygon[i];
        const ofVec2f& b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}
