#include "ofxTactilonApp.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "Calibration.h"
#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofUtils.h"

namespace {

// Beyond this distance (metres) the sensor's readings are not taken for the surface.
constexpr float maxSampleDistance = 8;

ofVec3f normalise(const ofVec3f& v) {
    const float length = v.length();
    return length > 0 ? v / length : ofVec3f(0, 0, 0);
}

// A position truncated to a pixel index; one no int can hold (a point mapped to infinity by
// a degenerate homography) goes to the nearest int, not a number to 0.
int truncated(float v) {
    if (std::isnan(v))
        return 0;
    if (v <= float(INT_MIN))
        return INT_MIN;
    if (v >= float(INT_MAX))
        return INT_MAX;
    return int(v);
}

void printPoint(const char* label, const ofVec3f& p) {
    std::printf("%s%s, %s, %s\n", label, ofToString(p.x).c_str(), ofToString(p.y).c_str(),
                ofToString(p.z).c_str());
}

// The surface points seen inside the source polygon, in the displayed (mirrored) camera frame,
// as the rows (x, y, 1) and the depths z of the system A (a, b, c) = z.
struct Samples {
    std::vector<float> rows;
    std::vector<float> depths;
};

// Every camera pixel whose displayed position lies inside the polygon and that has a reading
// no farther than 8 m.
template <class RayOf>
Samples surfaceSamples(const ofShortPixels& pixels, const std::vector<ofVec2f>& polygon, bool mirrorX,
                       bool mirrorY, const RayOf& rayOf) {
    const int width = int(pixels.getWidth());
    const int height = int(pixels.getHeight());
    Samples samples;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const ofVec2f shown(float(mirrorX ? width - 1 - x : x), float(mirrorY ? height - 1 - y : y));
            if (!pointInPolygon(shown, polygon))
                continue;
            const float d = float(pixels[pixels.getPixelIndex(size_t(x), size_t(y))]) * 0.001f;
            if (d == 0)
                continue;
            ofVec3f p = rayOf(x, y) * d;
            if (std::fabs(p.z) > maxSampleDistance)
                continue;
            if (mirrorX)
                p.x = -p.x;
            if (mirrorY)
                p.y = -p.y;
            samples.rows.insert(samples.rows.end(), {p.x, p.y, 1.0f});
            samples.depths.push_back(p.z);
        }
    }
    return samples;
}

// The least-squares plane z = a x + b y + c through the samples.
struct Plane {
    float a = 0, b = 0, c = 0;
};

Plane fitPlane(Samples& samples) {
    const int n = int(samples.depths.size());
    const cv::Mat A(n, 3, CV_32F, samples.rows.data());
    const cv::Mat v(n, 1, CV_32F, samples.depths.data());
    cv::Mat abc;
    cv::solve(A, v, abc, cv::DECOMP_SVD);
    return {abc.at<float>(0), abc.at<float>(1), abc.at<float>(2)};
}

// The output polygon's edge mid-points and the mean of its first four points (the world
// origin's place), in output pixels or where they lie on the fitted surface.
template <class Point> struct Marks { Point left, right, up, down, centre; };

Marks<ofVec2f> outputMarks(const std::vector<ofVec2f>& dst) {
    return {edgeMidPoint(0.75f, dst), edgeMidPoint(0.25f, dst), edgeMidPoint(0.0f, dst),
            edgeMidPoint(0.5f, dst), (dst[0] + dst[1] + dst[2] + dst[3]) * 0.25f};
}

template <class OnSurface> Marks<ofVec3f> surfaceMarks(const Marks<ofVec2f>& m, const OnSurface& onSurface) {
    return {onSurface(m.left), onSurface(m.right), onSurface(m.up), onSurface(m.down), onSurface(m.centre)};
}

// The world frame on the surface as the rows of w2c: X from the left to the right mid-point,
// Y from the lower to the upper one made perpendicular to X, Z = X x Y the normal, and the
// origin. An axis that cannot be found is the zero vector.
ofMatrix4x4 worldToCamera(const Marks<ofVec3f>& p) {
    const ofVec3f x = normalise(p.right - p.left);
    const ofVec3f y0 = normalise(p.up - p.down);
    const ofVec3f z = normalise(x.getCrossed(y0));
    const ofVec3f y = normalise(z.getCrossed(x));
    return ofMatrix4x4(x.x, x.y, x.z, 0, //
                       y.x, y.y, y.z, 0, //
                       z.x, z.y, z.z, 0, //
                       p.centre.x, p.centre.y, p.centre.z, 1);
}

// Mid-points that span no two axes: less than a pixel apart, or on lines less than half a
// degree from parallel (destination points on one line, or all equal).
const char* outputFault(const Marks<ofVec2f>& m) {
    const ofVec2f across = m.right - m.left;
    const ofVec2f upwards = m.up - m.down;
    if (!(across.length() >= 1))
        return "the output polygon's left and right mid-points are less than a pixel apart (no X axis)";
    if (!(upwards.length() >= 1))
        return "the output polygon's upper and lower mid-points are less than a pixel apart (no Y axis)";
    const float sine = (across.x * upwards.y - across.y * upwards.x) / (across.length() * upwards.length());
    if (!(std::fabs(sine) >= 0.01f))
        return "the output polygon's points lie on one line (no surface normal)";
    return nullptr;
}

// A ray parallel to the fitted plane meets it at infinity, or nowhere.
std::string surfaceFault(const Marks<ofVec3f>& p) {
    const std::pair<const char*, const ofVec3f*> named[] = {{"left mid-point", &p.left},
                                                            {"right mid-point", &p.right},
                                                            {"upper mid-point", &p.up},
                                                            {"lower mid-point", &p.down},
                                                            {"centre", &p.centre}};
    for (const auto& [name, point] : named)
        for (float v : {point->x, point->y, point->z})
            if (!(std::fabs(double(v)) <= maxW2cElement))
                return std::string("the ray under the output polygon's ") + name +
                       " runs along the fitted surface (it meets it nowhere within 1000 m)";
    return {};
}

// Why a calibration cannot be right, or nothing.
std::string calibrationFault(const Marks<ofVec2f>& output, const Marks<ofVec3f>& surface,
                             const ofMatrix4x4& found) {
    if (const char* fault = outputFault(output))
        return fault;
    if (std::string fault = surfaceFault(surface); !fault.empty())
        return fault;
    if (const char* fault = w2cFault(found))
        return std::string("it found a matrix ") + fault;
    return {};
}

} // namespace

// [SECTION] Rays and the calibration

// The camera looks along -z with y up; a 60-degree vertical field of view over the rows, as in
// the clip shader, which tests the box in the frame built here.
ofVec3f ofxTactilonApp::getRay(const ofShortPixels& pixels, int x, int y) const {
    const float width = float(pixels.getWidth());
    const float height = float(pixels.getHeight());
    const float f = (height / 2) / std::tan(float(M_PI / 6));
    const float cx = (width - 1) / 2;
    const float cy = (height - 1) / 2;
    ofVec3f ray(float(x) - cx, -(float(y) - cy), -1);
    if (f != 0) {
        ray.x /= f;
        ray.y /= f;
    }
    return ray;
}

void ofxTactilonApp::autoCalibrate(const ofShortPixels& pixels) {
    const std::vector<ofVec2f>& src = controlPoints.src;
    const std::vector<ofVec2f>& dst = controlPoints.dst;
    // The origin comes from the first four destination points; without them (the lists are
    // then empty) there is no surface to find.
    if (dst.size() < 4)
        return;
    Samples samples =
        surfaceSamples(pixels, src, flipH, flipV, [&](int x, int y) { return getRay(pixels, x, y); });
    if (samples.depths.empty())
        return;
    const Plane plane = fitPlane(samples);
    std::printf("z= %f*x + %f*y + %f\n", plane.a, plane.b, plane.c);

    // Output points back into the displayed depth image, then along their rays onto the plane.
    // The ray of a displayed position already lies in the mirrored frame of the plane.
    const ofMatrix4x4 hinv = homography.getInverse();
    auto onSurface = [&](const ofVec2f& m) {
        const ofVec2f q = projectPoint(hinv, m);
        const ofVec3f r = getRay(pixels, truncated(q.x), truncated(q.y));
        const float s = plane.c / (r.z - plane.a * r.x - plane.b * r.y);
        return r * s;
    };
    const Marks<ofVec2f> output = outputMarks(dst);
    const Marks<ofVec3f> surface = surfaceMarks(output, onSurface);
    printPoint("right_mid_point", surface.right);
    printPoint("left_mid_point", surface.left);
    printPoint("up_mid_point", surface.up);
    printPoint("down_mid_point", surface.down);

    // Such a matrix would make the clip pass let nothing or everything through, and a save
    // would write a file that the next start refuses.
    const ofMatrix4x4 found = worldToCamera(surface);
    const std::string why = calibrationFault(output, surface, found);
    if (!why.empty()) {
        ofLogWarning("ofxTactilonApp")
            << "the calibration is not taken, " << why << ": the previous world-to-camera matrix is kept";
        return;
    }
    w2c = found;
    std::printf("w2c\n%s\n", matrixText(w2c).c_str());
}

// [SECTION] "w2c.txt"

void ofxTactilonApp::loadW2c() {
    const std::string path = ofToDataPath(w2cFileName);
    const ofFileContents file = ofReadFile(path, w2cMaxFileBytes);
    if (file.read) {
        ofMatrix4x4 read = w2c;
        const int numbers = readMatrixText(file.buffer.getText(), read);
        const char* fault = numbers == 16 ? w2cFault(read) : nullptr;
        if (numbers != 16)
            ofLogWarning("ofxTactilonApp")
                << "\"" << w2cFileName << "\" holds " << numbers
                << " readable finite numbers before the first bad one, not the 16 of a matrix: "
                   "the world-to-camera matrix is left as it was";
        else if (fault)
            ofLogWarning("ofxTactilonApp") << "\"" << w2cFileName << "\" holds a matrix " << fault
                                           << ": the world-to-camera matrix is left as it was";
        else
            w2c = read;
    } else if (!file.missing) {
        ofLogWarning("ofxTactilonApp") << "\"" << w2cFileName << "\" can't be read (" << file.why
                                       << "): the world-to-camera matrix is left as it was";
    }
    std::printf("Load w2c from file...\n%s\n", matrixText(w2c).c_str());
}

bool ofxTactilonApp::saveW2c() {
    std::printf("Save w2c to %s\n", w2cFileName.c_str());
    const std::string path = ofToDataPath(w2cFileName);
    std::string why;
    if (ofBufferToFile(path, ofBuffer(matrixText(w2c)), &why))
        return true;
    ofLogError("ofxTactilonApp") << "couldn't write \"" << path << "\" (" << why << "); the old file is kept";
    return false;
}

// [SECTION] Listeners

// "Calibrate" acts as a button: set back to false inside its own notification, it shows false
// again at once and raises no further event.
void ofxTactilonApp::onCalibrate(bool&) {
    std::printf("Calibrate\n");
    calibrateRequested = true;
    calibrate = false;
}

// The panel has read "kinect2.xml" before it raises its load event.
bool ofxTactilonApp::onPanelLoad() {
    _load_ctrl_pts();
    if (!autoCalibrateParam)
        loadW2c();
    return true;
}

// A failed write does not keep the other from being tried: each file that can be saved is.
bool ofxTactilonApp::onPanelSave() {
    const bool corners = controlPoints.save();
    const bool matrix = autoCalibrateParam || saveW2c();
    return corners && matrix;
}
