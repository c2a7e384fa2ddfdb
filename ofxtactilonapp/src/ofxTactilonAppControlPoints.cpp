#include "ofxTactilonApp.h"

#include <cstdio>

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>

#include "ofGraphics.h"
#include "ofLog.h"
#include "ofxTactilonAppFrame.h"

namespace {

// The source view is the displayed camera image; the output view lies right of it.
constexpr float srcMaxX = kCameraWidth - 1;
constexpr float srcMaxY = kCameraHeight - 1;
constexpr int dstViewX = kCameraWidth;

std::vector<cv::Point2f> cvPoints(const std::vector<ofVec2f>& points) {
    std::vector<cv::Point2f> out;
    out.reserve(points.size());
    for (const ofVec2f& p : points)
        out.emplace_back(p.x, p.y);
    return out;
}

// The 3 x 3 estimate H for column vectors in the toolkit's row-vector layout: (x, y, 0, 1)
// times the matrix is (H00 x + H01 y + H02, H10 x + H11 y + H12, 0, H20 x + H21 y + H22), so
// drawing through it puts source-space content at its output-space place.
ofMatrix4x4 rowVectorLayout(const cv::Mat& h) {
    auto e = [&](int r, int c) { return float(h.at<double>(r, c)); };
    return ofMatrix4x4(e(0, 0), e(1, 0), 0, e(2, 0), //
                       e(0, 1), e(1, 1), 0, e(2, 1), //
                       0, 0, 1, 0,                   //
                       e(0, 2), e(1, 2), 0, e(2, 2));
}

// w = H20 x + H21 y + H22 at the mean of the points.
double wAtMeanPoint(const cv::Mat& h, const std::vector<ofVec2f>& points) {
    double x = 0, y = 0;
    for (const ofVec2f& p : points)
        x += p.x, y += p.y;
    const double n = double(points.size());
    return h.at<double>(2, 0) * x / n + h.at<double>(2, 1) * y / n + h.at<double>(2, 2);
}

bool allFinite(const ofMatrix4x4& m) {
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m.getPtr()[i]))
            return false;
    return true;
}

} // namespace

// [SECTION] Loading and the homography

void ofxTactilonApp::_load_ctrl_pts() {
    std::printf("_load_ctrl_pts\n");
    std::fflush(stdout);
    controlPoints.load();
    // The count of the loaded points, outside the parameter's range if need be, so that the
    // next relayout keeps them.
    numOfCorners = int(controlPoints.src.size());
    homographyDirty = true;
    if (autoCalibrateParam)
        calibrate = true;
}

void ofxTactilonApp::computeHomography() {
    cv::Mat h = cv::findHomography(cvPoints(controlPoints.src), cvPoints(controlPoints.dst), 0, 3.0);
    // OpenCV gives no estimate for some degenerate point sets; cv::determinant would throw.
    if (h.empty()) {
        ofLogWarning("ofxTactilonApp") << "no homography for these control points: the previous one is kept";
        return;
    }
    // A homography holds up to a factor, and so does its sign; the graphics pipeline clips
    // away whatever it draws with w below 0, so the sign is the one that makes w positive over
    // the source polygon. w is linear in the point: at the mean of the source points it is the
    // mean of w at the points. The determinant's sign says nothing here: a mirrored layout has
    // a negative one with w positive as OpenCV gives it.
    if (wAtMeanPoint(h, controlPoints.src) < 0)
        h.convertTo(h, -1, -1, 0);
    ofMatrix4x4 estimate = rowVectorLayout(h);
    if (!allFinite(estimate)) {
        ofLogWarning("ofxTactilonApp")
            << "the homography for these control points is not finite: the previous one is kept";
        return;
    }
    homography = estimate;
}

// [SECTION] Mouse editing

void ofxTactilonApp::mousePressed(int x, int y, int) {
    selectedSrc = findPoint(ofVec2f(float(x), float(y)), pickRadius, controlPoints.src);
    if (selectedSrc == -1)
        selectedDst = findPoint(ofVec2f(float(x - dstViewX), float(y)), pickRadius, controlPoints.dst);
    lastMouse.set(float(x), float(y));
}

// The point moves by the mouse's motion, not to its position: once a clamp holds it at an
// edge, moving back moves it back at once.
void ofxTactilonApp::mouseDragged(int x, int y, int) {
    const ofVec2f mouse{float(x), float(y)};
    const ofVec2f delta = mouse - lastMouse;
    if (selectedSrc != -1) {
        movePointClamped(controlPoints.src[size_t(selectedSrc)], delta, srcMaxX, srcMaxY);
        homographyDirty = true;
    } else if (selectedDst != -1) {
        movePointClamped(controlPoints.dst[size_t(selectedDst)], delta, float(outputWidth - 1),
                         float(outputHeight - 1));
        homographyDirty = true;
    }
    lastMouse = mouse;
}

// Every release asks for a calibration while "Auto Calibrate" is on, whether or not a point
// was dragged (a click on the panel too).
void ofxTactilonApp::mouseReleased(int x, int y, int button) {
    mouseDragged(x, y, button);
    if (autoCalibrateParam)
        calibrate = true;
    selectedSrc = -1;
    selectedDst = -1;
}

// [SECTION] Overlay

void ofxTactilonApp::drawPointOverlay(const std::vector<ofVec2f>& points, int i) {
    const size_t m = points.size();
    const ofVec2f& p = points[size_t(i)];
    const ofVec2f& next = points[(size_t(i) + 1) % m];
    ofNoFill();
    ofDrawLine(p.x, p.y, next.x, next.y);
    ofDrawCircle(p.x, p.y, 0.5f);
    ofDrawCircle(p.x, p.y, pickRadius);
    const ofVec2f at = p + labelOffset(i);
    ofDrawBitmapString(ofToString(i), at.x, at.y);
}

// Centred on the point (the bitmap font is 8 pixels wide), 12 pixels towards the point half
// way round the source polygon, i.e. towards its inside, and 4 down.
ofVec2f ofxTactilonApp::labelOffset(int i) const {
    const std::vector<ofVec2f>& src = controlPoints.src;
    const int width = int(float(ofToString(i).size()) * 7.995f);
    ofVec2f u;
    if (i >= 0 && size_t(i) < src.size()) {
        const int n = int(src.size());
        u = (src[size_t((i + n / 2) % n)] - src[size_t(i)]).getNormalized();
    }
    return {-0.5f * float(width) + 12 * u.x, 12 * u.y + 4};
}
