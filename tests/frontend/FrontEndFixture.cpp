#include "FrontEndFixture.h"

#include <cstdlib>
#include <cstring>

#include "FilterGLSupport.h"
#include "ofGraphics.h"

namespace fetest {

namespace {

void fill(ofShortPixels& pixels, ofTexture& texture, const cv::Mat& image) {
    CV_Assert(image.type() == CV_16UC1 && image.isContinuous());
    pixels.allocate(size_t(image.cols), size_t(image.rows), 1);
    std::memcpy(pixels.getData(), image.data, pixels.getTotalBytes());
    texture.loadData(pixels);
}

} // namespace

void FrontEndTest::SetUp() {
    // Frames come from the tests alone.
    setenv("TACTILON_SENSOR", "none", 1);
    apptest::AppTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    writeSettings();
    startApp();
    frontWindow.setWindowShape(1024, 848);
    front = std::make_shared<ofxTactilonApp>(app);
}

void FrontEndTest::TearDown() {
    front.reset();
    apptest::AppTest::TearDown();
}

void FrontEndTest::setupFront() {
    ofScopedCurrentWindow scope(&frontWindow);
    front->setup();
}

void FrontEndTest::updateFront() {
    ofScopedCurrentWindow scope(&frontWindow);
    front->update();
}

void FrontEndTest::pressKey(int key) {
    ofScopedCurrentWindow scope(&frontWindow);
    front->keyPressed(key);
}

cv::Mat FrontEndTest::drawFront() {
    ofScopedCurrentWindow scope(&frontWindow);
    ofFbo target;
    target.allocate(frontWindow.getWidth(), frontWindow.getHeight(), GL_RGBA8);
    target.begin();
    ofClear(0, 0, 0, 255);
    front->draw();
    target.end();
    return filtertest::readRgb(target.getTexture());
}

void FrontEndTest::feedDepth(const cv::Mat& depth) {
    fill(front->kinectReader.depthPixels, front->kinectReader.depthTexture, depth);
}

void FrontEndTest::feedInfrared(const cv::Mat& ir) {
    fill(front->kinectReader.irPixels, front->kinectReader.irTexture, ir);
}

void FrontEndTest::startRunning(int width, int height, const cv::Mat& depth, const cv::Mat& ir) {
    setupFront();
    front->outputWidth = width;
    front->outputHeight = height;
    if (!depth.empty())
        feedDepth(depth);
    feedInfrared(ir);
    updateFront();
}

cv::Mat FrontEndTest::red(const ofFbo& fbo) { return filtertest::readRed(fbo.getTexture()); }

cv::Mat FrontEndTest::bytes(const ofFbo& fbo) {
    cv::Mat out;
    red(fbo).convertTo(out, CV_8U, 255.0);
    return out;
}

int countDifferent(const cv::Mat& actual, const cv::Mat& expected, const cv::Mat& skip, int tolerance) {
    CV_Assert(actual.size() == expected.size() && actual.type() == CV_8U && expected.type() == CV_8U);
    int different = 0;
    for (int i = 0; i < int(actual.total()); ++i) {
        if (!skip.empty() && skip.at<uint8_t>(i))
            continue;
        different += std::abs(int(actual.at<uint8_t>(i)) - int(expected.at<uint8_t>(i))) > tolerance;
    }
    return different;
}

} // namespace fetest
