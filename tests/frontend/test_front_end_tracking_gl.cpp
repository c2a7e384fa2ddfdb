// A front end on the simulated sensor (the default sensor) beside a tracking application, as
// the two windows run them: the front end calibrates on the table, shows its view and hands
// the tracking application an output texture that holds what its frames, points and box
// make of the camera images, which the tracking application then takes as its input; once the
// front end's window is closed, the tracking application takes its other inputs again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "FilterGLSupport.h"
#include "FrontEndFixture.h"
#include "FrontEndReference.h"
#include "OscDecoder.h"
#include "SceneCheck.h"
#include "TestVideoPattern.h"

namespace {

using fetest::countDifferent;

class FrontEndWithTracker : public fetest::FrontEndTest {
protected:
    // Updates (the clock moving a camera frame on each time) until both streams have
    // delivered and the output exists; false if that takes longer than `patience`.
    bool waitForFrames(std::chrono::seconds patience) {
        auto deadline = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < deadline) {
            clock.advanceMillis(33);
            printed([&] { updateFront(); });
            if (front->outputFbo.isAllocated() && front->kinectReader.depthTexture.isAllocated())
                return true;
            std::this_thread::yield();
        }
        return false;
    }
    static cv::Mat grey(const ofTexture& texture) {
        cv::Mat out;
        filtertest::readRed(texture).convertTo(out, CV_8U, 255.0);
        return out;
    }
};

TEST_F(FrontEndWithTracker, OnTheSimulatedSensorItShowsItsViewAndFeedsTheTrackingApplication) {
    unsetenv("TACTILON_SENSOR"); // the default: the simulated sensor
    printed([&] { setupFront(); });
    ASSERT_TRUE(waitForFrames(std::chrono::seconds(20))) << "no frames from the simulated sensor";
    EXPECT_FALSE(front->calibrateRequested) << "the start-up calibration has run";
    EXPECT_FALSE(front->w2c.isIdentity());
    ASSERT_EQ(app->sharedInputTexture, &front->outputFbo.getTexture());

    // The tracking application's first frame captures its background from the output.
    printed([&] { update(); });
    ASSERT_TRUE(app->filterChain.bgTexture.isAllocated());
    cv::Mat background = grey(app->filterChain.bgTexture);

    clock.advanceMillis(33);
    printed([&] { updateFront(); });
    cv::Mat output = grey(front->outputFbo.getTexture());
    fetest::Decided expected = fetest::expectedOutput(*front, background);
    ASSERT_EQ(output.size(), cv::Size(384, 480));
    EXPECT_LT(countDifferent(output, expected.image, expected.unsure, 3), int(output.total() / 200));
    EXPECT_GT(cv::countNonZero(output > 20), int(output.total() / 4)) << "the camera image shows";

    // Its next frame takes that output as its input.
    printed([&] { update(); });
    EXPECT_EQ(&app->getInputTexture(), &front->outputFbo.getTexture());
    cv::Mat raw = grey(app->filterChain.rawTexture);
    EXPECT_EQ(countDifferent(
                  raw,
                  fetest::mirrored(output, app->filterChain.flipHorizontal, app->filterChain.flipVertical),
                  cv::Mat(), 1),
              0);

    // The front end's window: the infrared view and the output beside it (the panel hidden,
    // as it covers the output).
    front->showPanel = false;
    cv::Mat view = drawFront();
    cv::Mat infrared = view(cv::Rect(0, 0, 512, 424)).clone().reshape(1);
    EXPECT_GT(cv::countNonZero(infrared > 0.05), 512 * 424 / 2);
    int wrong = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 384; ++x) {
            cv::Vec3f v = view.at<cv::Vec3f>(y, 512 + x);
            if (v[0] == v[1] && v[1] == v[2]) // not an overlay
                wrong += std::abs(v[0] * 255 - output.at<uint8_t>(y, x)) > 1.5;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GL_OK();
}

TEST_F(FrontEndWithTracker, OnceItsWindowIsClosedTheTrackingApplicationTakesItsOtherInputsAndSaysSo) {
    startRunning(64, 48, fetest::tableDepth(3), fetest::infraredImage(9000));
    ASSERT_EQ(app->sharedInputTexture, &front->outputFbo.getTexture());
    app->videoPath = makeTestVideo("scene.avi", 6);
    printed([&] { update(); });
    ASSERT_EQ(app->filterChain.rawTexture.getWidth(), 64) << "the front end's output is the input";

    test::LogCapture log;
    {
        // What the toolkit runs when the window closes; the application itself lives on.
        ofScopedCurrentWindow scope(&frontWindow);
        front->exit();
    }
    std::string out;
    EXPECT_TRUE(updateUntil([&] { return app->filterChain.rawTexture.getWidth() == testvideo::kWidth; }, &out))
        << "the test video is the input: " << out;
    printed([&] {
        update();
        update();
    });
    EXPECT_EQ(app->sharedInputTexture, nullptr);
    EXPECT_TRUE(test::findDiscs(grey(app->filterChain.rawTexture)).size() == size_t(testvideo::kDiscs))
        << "the video's discs are in the chain";
    const std::string said = "the front end gives no output any more (its window is closed): the input is a "
                             "texture sender or the test video again";
    EXPECT_EQ(log.at(OF_LOG_NOTICE).size(), 1u) << "said once";
    EXPECT_TRUE(log.contains(OF_LOG_NOTICE, "ofxCorvixApp", said));
    EXPECT_GL_OK();
}

TEST_F(FrontEndWithTracker, OnceItsWindowIsClosedTheTuioClientsLetGoOfItsTouchesThoughNoOtherInputFollows) {
    startRunning(64, 48, fetest::tableDepth(3), fetest::infraredImage(9000));
    ASSERT_EQ(app->sharedInputTexture, &front->outputFbo.getTexture());
    app->videoPath = ""; // no other input
    printed([&] {
        update();
        update();
    });
    ASSERT_FALSE(tuioPeer.drain().empty()) << "the front end's frames were sent";

    {
        ofScopedCurrentWindow scope(&frontWindow);
        front->exit();
    }
    printed([&] {
        for (int frame = 0; frame < 3; ++frame)
            update();
    });
    EXPECT_EQ(app->sharedInputTexture, nullptr);
    std::vector<std::vector<char>> sent = tuioPeer.drain();
    ASSERT_EQ(sent.size(), 1u) << "one frame, then none while there is no input";
    osctest::Packet frame = osctest::decode(sent[0].data(), sent[0].size());
    ASSERT_EQ(frame.messages.size(), 2u);
    EXPECT_EQ(frame.messages[0].args.size(), 1u) << "alive without identifiers";
    EXPECT_EQ(frame.messages[0].args[0].s, "alive");
    EXPECT_EQ(frame.messages[1].args[0].s, "fseq");
    EXPECT_GL_OK();
}

} // namespace
