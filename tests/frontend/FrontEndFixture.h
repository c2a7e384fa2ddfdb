#pragma once
// A front end in a test, beside the tracking application it feeds (apptest::AppTest: the
// tracking application set up over a windowless window, a temporary data folder, a clock
// that moves only when told). The front end has a windowless window of its own, 1024 x 848,
// made current around each of its calls. Its camera reader is never opened onto a sensor
// (TACTILON_SENSOR=none): the tests hand it frames by filling the reader's pixels and
// textures, as the reader's update does.

#include <memory>

#include <opencv2/core.hpp>

#include "AppFixture.h"
#include "FrontEndReference.h"
#include "ofxTactilonApp.h"

namespace fetest {

class FrontEndTest : public apptest::AppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The front end's set-up, update, draw and key press in its own window.
    void setupFront();
    void updateFront();
    void pressKey(int key);
    // The front end's draw in a window-sized frame buffer, as RGB from 0 to 1 (CV_32FC3).
    cv::Mat drawFront();

    // A camera frame as the reader delivers it (CV_16U, 512 x 424): pixels and a GL_R16 texture.
    void feedDepth(const cv::Mat& depth);
    void feedInfrared(const cv::Mat& ir);

    // Set-up, frames, and updates until the output exists, at an output size.
    void startRunning(int width, int height, const cv::Mat& depth, const cv::Mat& ir);

    // What the front end's buffers hold: the red channel (CV_32F, 0 to 1).
    static cv::Mat red(const ofFbo& fbo);
    // The same as 0..255 bytes.
    static cv::Mat bytes(const ofFbo& fbo);

    ofAppNoWindow frontWindow;
    std::shared_ptr<ofxTactilonApp> front;
};

// The front end's box, matrix, flips and "Clip Zero" as the clip reference takes them.
ClipSettings clipSettingsOf(const ofxTactilonApp& front);

// The output image that the front end's last update should have made, worked out on the
// processor from its reader's pixels, its parameters, points, matrices and the tracking
// application's background as it was then (8-bit, the output's size; empty: black).
Decided expectedOutput(const ofxTactilonApp& front, const cv::Mat& background);

// Pixels where two 8-bit images differ, leaving out those marked in `skip` (may be empty).
int countDifferent(const cv::Mat& actual, const cv::Mat& expected, const cv::Mat& skip, int tolerance = 0);

} // namespace fetest
