// "Spout for Cal": the calibration view (the output image with the destination points drawn
// over it) sent as "ofxTactilonApp", received back through a receiver of that name; the
// sender made when the switch turns on and dropped when it turns off; the view's buffer kept
// at the size it was made with.
#include <gtest/gtest.h>

#include <vector>

#include "FilterGLSupport.h"
#include "FrontEndFixture.h"
#include "FrontEndReference.h"
#include "SpoutLib.h"

namespace {

class CalibrationView : public fetest::FrontEndTest {};

TEST_F(CalibrationView, IsSentAsTheFrontEndsClassWhileSpoutForCalIsOn) {
    setupFront();
    front->outputWidth = 96;
    front->outputHeight = 80;
    front->amplify = 5;
    front->clipping = false;
    feedDepth(fetest::tableDepth(5));
    feedInfrared(fetest::infraredImage(9000));
    printed([&] { updateFront(); });
    front->numOfCorners = 4;
    front->controlPoints.src = {{90, 50}, {430, 70}, {400, 390}, {60, 360}};
    front->controlPoints.dst = {{10, 8}, {86, 4}, {90, 74}, {6, 70}};
    front->homography = fetest::homographyFor(front->controlPoints.src, front->controlPoints.dst);
    front->homographyDirty = false;

    auto receiver = SpoutLib::Receiver::create("ofxTactilonApp", GL_RGBA8);
    EXPECT_FALSE(receiver->receive(false)) << "nothing is sent while the switch is off";

    front->spoutForCal = true;
    EXPECT_EQ(printed([&] { updateFront(); }), "[SpoutLib::Sender] 'ofxTactilonApp' is created\n");
    ASSERT_TRUE(front->calSender);
    ASSERT_TRUE(front->calFbo.isAllocated());
    EXPECT_EQ(front->calFbo.getWidth(), 96);
    EXPECT_EQ(front->calFbo.getHeight(), 80);
    // The first receive connects, the next one takes the frame sent since.
    printed([&] { EXPECT_TRUE(receiver->receive(false)); });
    printed([&] { updateFront(); });
    EXPECT_TRUE(receiver->receive(false));
    ASSERT_TRUE(receiver->texture.isAllocated());

    // Received the right way up: the output image, with green overlays over it.
    cv::Mat received = filtertest::readRgb(receiver->texture);
    cv::Mat output = filtertest::readRgb(front->outputFbo.getTexture());
    ASSERT_EQ(received.size(), output.size());
    int grey = 0, wrong = 0, overlay = 0;
    for (int y = 0; y < received.rows; ++y)
        for (int x = 0; x < received.cols; ++x) {
            cv::Vec3f r = received.at<cv::Vec3f>(y, x);
            if (r == cv::Vec3f(0, 1, 0)) {
                ++overlay;
                continue;
            }
            ++grey;
            wrong += cv::norm(r - output.at<cv::Vec3f>(y, x)) > 1.5 / 255;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(grey, 96 * 80 / 2);
    EXPECT_GT(overlay, 100) << "the destination points' edges and circles";
    EXPECT_GT(cv::norm(output, cv::NORM_INF), 0.1) << "the output is not blank";

    // A later size change leaves the calibration buffer as it was made.
    front->outputWidth = 64;
    printed([&] { updateFront(); });
    EXPECT_EQ(front->outputFbo.getWidth(), 64);
    EXPECT_EQ(front->calFbo.getWidth(), 96);

    front->spoutForCal = false;
    printed([&] { updateFront(); });
    EXPECT_FALSE(front->calSender);
    printed([&] { EXPECT_FALSE(receiver->receive(false)) << "the sender is gone"; });
    EXPECT_GL_OK();
}

} // namespace
