#include "ofxTactilonApp.h"

#include <climits>
#include <cmath>
#include <cstdio>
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
    const ofVec3f left = onSurface(edgeMidPoint(0.75f, dst));
    const ofVec3f right = onSurface(edgeMidPoint(0.25f, dst));
    const ofVec3f up = onSurface(edgeMidPoint(0.0f, dst));
    const ofVec3f down = onSurface(edgeMidPoint(0.5f, dst));
    printPoint("right_mid_point", right);
    printPoint("left_mid_point", left);
    printPoint("up_mid_point", up);
    printPoint("down_mid_point", down);

    const ofVec3f origin = onSurface((dst[0] + dst[1] + dst[2] + dst[3]) * 0.25f);
    const ofVec3f xAxis = normalise(right - left);
    const ofVec3f yAxis0 = normalise(up - down);
    const ofVec3f zAxis = normalise(xAxis.getCrossed(yAxis0));
    const ofVec3f yAxis = normalise(zAxis.getCrossed(xAxis));
    w2c = ofMatrix4x4(xAxis.x, xAxis.y, xAxis.z, 0, //
                      yAxis.x, yAxis.y, yAxis.z, 0, //
                      zAxis.x, zAxis.y, zAxis.z, 0, //
                      origin.x, origin.y, origin.z, 1);
    std::printf("w2c\n%s\n", matrixText(w2c).c_str());
}

// [SECTION] "w2c.txt"

void ofxTactilonApp::loadW2c() {
    const std::string path = ofToDataPath(w2cFileName);
    const ofFileContents file = ofReadFile(path, w2cMaxFileBytes);
    if (file.read) {
        ofMatrix4x4 read = w2c;
        const int numbers = readMatrixText(file.buffer.getText(), read);
        if (numbers == 16)
            w2c = read;
        else
            ofLogWarning("ofxTactilonApp")
                << "\"" << w2cFileName << "\" holds " << numbers
                << " readable finite numbers before the first bad one, not the 16 of a matrix: "
                   "the world-to-camera matrix is left as it was";
    } else if (!file.missing) {
        ofLogWarning("ofxTactilonApp") << "\"" << w2cFileName << "\" can't be read (" << file.why
                                       << "): the world-to-camera matrix is left as it was";
    }
    std::printf("Load w2c from file...\n%s\n", matrixText(w2c).c_str());
}

void ofxTactilonApp::saveW2c() {
    std::printf("Save w2c to %s\n", w2cFileName.c_str());
    const std::string path = ofToDataPath(w2cFileName);
    std::string why;
    if (!ofBufferToFile(path, ofBuffer(matrixText(w2c)), &why))
        ofLogError("ofxTactilonApp") << "couldn't write \"" << path << "\" (" << why
                                     << "); the old file is kept";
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

bool ofxTactilonApp::onPanelSave() {
    controlPoints.save();
    if (!autoCalibrateParam)
        saveW2c();
    return true;
}
