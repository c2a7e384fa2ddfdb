#include "OutputMapping.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <tinyxml.h>

#include "ControlPoints.h"
#include "OutputSize.h"
#include "ofNumberText.h"
#include "ofUtils.h"
#include "ofXml.h"

namespace touchquality {

namespace {

// A fingertip closer than this to the edge of the control polygon is partly masked away, so
// it need not be found; blobs near it are still matched to it.
constexpr double kViewMargin = 3;

cv::Point2d apply(const cv::Matx33d& h, double x, double y) {
    cv::Vec3d q = h * cv::Vec3d(x, y, 1);
    return {q[0] / q[2], q[1] / q[2]};
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// The file's text; false when there is no readable file.
bool readText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return bool(in) || in.eof();
}

// An XML file through the toolkit's guards (depth, zero bytes, byte-order mark) first, so that
// TinyXML only ever parses what the program itself would read.
bool loadGuarded(const std::string& path, ofXml& xml, std::string& text) {
    return readText(path, text) && xml.loadFromBuffer(text);
}

bool readBool(const ofXml& xml, const std::string& tag, bool fallback) {
    return xml.exists(tag) ? ofFromString<bool>(xml.getValue(tag)) : fallback;
}

// As the front end's panel reads a number: text that is none leaves the value as it was.
int readInt(const ofXml& xml, const std::string& tag, int fallback) {
    if (!xml.exists(tag))
        return fallback;
    const ofLeadingNumber<int> number = ofReadLeadingNumber<int>(xml.getValue(tag));
    return number.found() ? number.value : fallback;
}

// The tracking application's panel file writes booleans as "true" and "false".
bool readPanelBool(const ofXml& xml, const std::string& tag, bool fallback) {
    return xml.exists(tag) ? xml.getValue(tag) == "true" : fallback;
}

void loadFrontEndSettings(const std::string& folder, OutputMapping& m, std::string& notes) {
    ofXml xml;
    std::string text;
    if (!loadGuarded(joinPath(folder, "kinect2.xml"), xml, text)) {
        notes += "kinect2.xml: defaults; ";
        return;
    }
    m.flipH = readBool(xml, "Flip_H", m.flipH);
    m.flipV = readBool(xml, "Flip_V", m.flipV);
    m.width = outputSize(readInt(xml, "Output_Width", m.width));
    m.height = outputSize(readInt(xml, "Output_Height", m.height));
    notes += "kinect2.xml; ";
}

void loadTrackingSettings(const std::string& folder, OutputMapping& m, std::string& notes) {
    ofXml xml;
    std::string text;
    if (!loadGuarded(joinPath(folder, "settings.xml"), xml, text)) {
        notes += "settings.xml: defaults";
        return;
    }
    if (xml.setTo("TUIO")) {
        m.tuioFlipH = readPanelBool(xml, "flip_horizontally", m.tuioFlipH);
        m.tuioFlipV = readPanelBool(xml, "flip_vertically", m.tuioFlipV);
        xml.setToParent();
    }
    if (xml.setTo("Corvix")) {
        m.chainFlipH = readPanelBool(xml, "Flip_Horizontal__h_", m.chainFlipH);
        m.chainFlipV = readPanelBool(xml, "Flip_Vertical__v_", m.chainFlipV);
        xml.setToParent();
    }
    notes += "settings.xml";
}

// The text of a PT's X or Y element ("" when it has none), none when there is no such element.
std::optional<std::string> coordinateText(const TiXmlElement* pt, const char* name) {
    const TiXmlElement* e = pt->FirstChildElement(name);
    if (!e)
        return std::nullopt;
    const char* text = e->GetText();
    return std::string(text ? text : "");
}

// The list's points by the front end's own rule for a coordinate; false with the reason when
// it refuses one.
bool readPoints(const TiXmlElement* list, const std::string& listName, std::vector<cv::Point2d>& points,
                std::string& problem) {
    points.clear();
    for (const TiXmlElement* pt = list->FirstChildElement("PT"); pt; pt = pt->NextSiblingElement("PT")) {
        const size_t index = points.size();
        const std::optional<float> x = readCoordinate(coordinateText(pt, "X"), listName, index, "X", problem);
        const std::optional<float> y =
            x ? readCoordinate(coordinateText(pt, "Y"), listName, index, "Y", problem) : std::nullopt;
        if (!y)
            return false;
        points.emplace_back(double(*x), double(*y));
    }
    return true;
}

// The control points; false when the file is missing or lacks its lists, as the front end
// then keeps its default layout, and false with the reason in `error` when it refuses the file.
bool loadCorners(const std::string& folder, std::vector<cv::Point2d>& src, std::vector<cv::Point2d>& dst,
                 std::string& error) {
    ofXml guard;
    std::string text;
    if (!loadGuarded(joinPath(folder, "corners.xml"), guard, text))
        return false;
    TiXmlDocument doc;
    doc.Parse(text.c_str());
    const TiXmlElement* corners = doc.Error() ? nullptr : doc.FirstChildElement("CORNERS");
    const TiXmlElement* srcList = corners ? corners->FirstChildElement("SRC") : nullptr;
    const TiXmlElement* dstList = corners ? corners->FirstChildElement("DST") : nullptr;
    if (!srcList || !dstList)
        return false;
    std::vector<cv::Point2d> newSrc, newDst;
    std::string problem;
    if (!readPoints(srcList, "SRC", newSrc, problem) || !readPoints(dstList, "DST", newDst, problem)) {
        error = "corners.xml: " + problem + ": the front end refuses the file";
        return false;
    }
    src = std::move(newSrc);
    dst = std::move(newDst);
    return !(src.empty() && dst.empty()); // an empty pair is laid out anew at set-up
}

} // namespace

cv::Point2d OutputMapping::cameraToOutput(double px, double py) const {
    double x = flipH ? kCameraWidth - 1 - px : px;
    double y = flipV ? kCameraHeight - 1 - py : py;
    cv::Point2d o = apply(homography, x + 0.5, y + 0.5);
    return {o.x - 0.5, o.y - 0.5};
}

cv::Point2d OutputMapping::tuioToOutput(float x, float y) const {
    double u = tuioFlipH ? 1.0 - double(x) : double(x);
    double v = tuioFlipV ? 1.0 - double(y) : double(y);
    double bx = u * width, by = v * height;
    return {chainFlipH ? width - 1 - bx : bx, chainFlipV ? height - 1 - by : by};
}

bool OutputMapping::inView(const cv::Point2d& output) const {
    std::vector<cv::Point2f> polygon(dst.begin(), dst.end());
    if (polygon.size() < 3)
        return false;
    cv::Point2f at(float(output.x + 0.5), float(output.y + 0.5));
    return cv::pointPolygonTest(polygon, at, true) >= kViewMargin;
}

void defaultControlPoints(int width, int height, std::vector<cv::Point2d>& src, std::vector<cv::Point2d>& dst) {
    ControlPoints points;
    points.layoutCircle(4, width, height);
    auto toPoints = [](const std::vector<ofVec2f>& from) {
        std::vector<cv::Point2d> to;
        for (const ofVec2f& p : from)
            to.emplace_back(double(p.x), double(p.y));
        return to;
    };
    src = toPoints(points.src);
    dst = toPoints(points.dst);
}

bool fitHomography(OutputMapping& m, std::string& error) {
    // The front end refuses such a file and keeps its default points: the tool says so
    // instead of measuring against points the program does not use.
    const size_t count = m.src.size();
    if (count != m.dst.size() || count < ControlPoints::minCount || count > ControlPoints::maxCount) {
        error = "corners.xml holds " + std::to_string(count) + " source and " + std::to_string(m.dst.size()) +
                " destination points: the front end takes two lists of " + std::to_string(ControlPoints::minCount) +
                " to " + std::to_string(ControlPoints::maxCount);
        return false;
    }
    std::vector<cv::Point2f> src(m.src.begin(), m.src.end()), dst(m.dst.begin(), m.dst.end());
    cv::Mat h = cv::findHomography(src, dst, 0);
    if (h.empty() || std::abs(cv::determinant(h)) < 1e-12) {
        error = "the control points give no homography (three or more on one line?)";
        return false;
    }
    m.homography = cv::Matx33d(h);
    return true;
}

bool loadOutputMapping(const std::string& folder, OutputMapping& m, std::string& notes, std::string& error) {
    notes.clear();
    error.clear();
    if (folder.empty()) {
        defaultControlPoints(m.width, m.height, m.src, m.dst);
        notes = "no data folder: every default";
        return fitHomography(m, error);
    }
    loadFrontEndSettings(folder, m, notes);
    if (loadCorners(folder, m.src, m.dst, error)) {
        notes += "corners.xml; ";
    } else if (!error.empty()) {
        return false;
    } else {
        defaultControlPoints(m.width, m.height, m.src, m.dst);
        notes += "corners.xml: default layout; ";
    }
    loadTrackingSettings(folder, m, notes);
    return fitHomography(m, error);
}

} // namespace touchquality
