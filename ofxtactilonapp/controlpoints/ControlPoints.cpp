#include "ControlPoints.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

#include "ofFileUtils.h"
#include "ofLog.h"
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

// A coordinate that no float can hold reads as 0, like text that is no number.
float coordinate(double value) {
    return std::isfinite(value) && std::fabs(value) <= FLT_MAX ? float(value) : 0.0f;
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
    readPoints(xml, "SRC", newSrc);
    readPoints(xml, "DST", newDst);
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

bool readPoints(ofxXmlSettings& xml, const std::string& listName, std::vector<ofVec2f>& points) {
    if (!xml.pushTag(listName))
        return false;
    points.resize(size_t(xml.getNumTags("PT")));
    for (size_t i = 0; i < points.size(); ++i) {
        xml.pushTag("PT", int(i));
        points[i].set(coordinate(xml.getValue("X", 0.0)), coordinate(xml.getValue("Y", 0.0)));
        xml.popTag();
    }
    xml.popTag();
    return true;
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
