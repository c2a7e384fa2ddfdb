// The test scene and the video maker: what the tracking tests rely on (discs where the path
// says, apart, slow, looping without a jump) and a video file that decodes to it.

#include <cmath>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "ChildProcess.h"
#include "SceneCheck.h"
#include "TestSupport.h"
#include "TestVideoPattern.h"

using testvideo::discCentre;

TEST(TestScene, DiscsLieWhereThePathSaysOverADarkBackground) {
    // A spread of frames, from the first two to later ones, each drawn, turned to grey and
    // searched for its discs.
    for (int frame : {0, 1, 17, 45, 89}) {
        cv::Mat bgr = testvideo::drawFrame(frame), gray;
        ASSERT_EQ(bgr.size(), cv::Size(testvideo::kWidth, testvideo::kHeight));
        cv::cvtColor(bgr, gray, cv::COLOR_BGR2GRAY);
        // The discs found in the grey image are matched against the path for this frame; the worst
        // error must stay under 0.25.
        EXPECT_LT(test::worstDiscError(test::findDiscs(gray), frame), 0.25) << frame;
        // The two top corners hold the left and right background levels, so no disc reaches them.
        EXPECT_EQ(gray.at<uint8_t>(0, 0), testvideo::kBackgroundLeft);
        EXPECT_EQ(gray.at<uint8_t>(0, testvideo::kWidth - 1), testvideo::kBackgroundRight);
        testvideo::Point c = discCentre(1, frame);
        // The pixel nearest disc 1's centre is exactly the disc level.
        EXPECT_EQ(gray.at<uint8_t>(int(std::lround(c.y)), int(std::lround(c.x))), testvideo::kDiscLevel);
    }
}

TEST(TestScene, DiscsStayApartInsideTheFrameAndMoveSlowlyRoundALoop) {
    const float r = testvideo::kDiscRadius;
    for (int frame = 0; frame < testvideo::kFrames; ++frame) {
        for (int a = 0; a < testvideo::kDiscs; ++a) {
            auto p = discCentre(a, frame), next = discCentre(a, frame + 1);
            // Each disc lies wholly inside the frame: its centre plus or minus the radius stays
            // within 0 and the last pixel.
            EXPECT_GE(p.x - r, 0);
            EXPECT_LE(p.x + r, testvideo::kWidth - 1);
            EXPECT_GE(p.y - r, 0);
            EXPECT_LE(p.y + r, testvideo::kHeight - 1);
            // At the last frame, `frame + 1` equals kFrames, so the wrap-around step is checked as
            // well.
            EXPECT_LT(std::hypot(next.x - p.x, next.y - p.y), 4.0) << "disc " << a << " frame " << frame;
            for (int b = a + 1; b < testvideo::kDiscs; ++b) {
                auto q = discCentre(b, frame);
                // Edges of every pair stay more than 60 apart, not just their centres.
                EXPECT_GT(std::hypot(p.x - q.x, p.y - q.y) - 2 * r, 60.0);
            }
        }
    }
    // Frame kFrames starts the next loop; its step from the last frame is held to the same bound.
    auto last = discCentre(0, testvideo::kFrames - 1), first = discCentre(0, testvideo::kFrames);
    EXPECT_LT(std::hypot(first.x - last.x, first.y - last.y), 4.0) << "the loop has no jump";
    // The path repeats exactly after kFrames.
    EXPECT_FLOAT_EQ(discCentre(2, 7).x, discCentre(2, 7 + testvideo::kFrames).x);
}

TEST(TestScene, ScaledFramesScaleTheDiscs) {
    cv::Mat bgr = testvideo::drawFrame(10, testvideo::kFrames, cv::Size(192, 960)), gray;
    cv::cvtColor(bgr, gray, cv::COLOR_BGR2GRAY);
    EXPECT_LT(test::worstDiscError(test::findDiscs(gray), 10, testvideo::kFrames, 0.5, 2.0), 0.5);
}

TEST(TestVideoMaker, WritesAVideoThatDecodesToTheScene) {
    test::TempDir dir;
    std::string path = dir.file("scene.avi");
    // The maker runs as a separate program, asked for 20 frames, and must exit with status 0.
    test::ChildProcess maker(TACTILON_MAKE_TEST_VIDEO, {path, "--frames", "20"});
    ASSERT_EQ(maker.wait(), 0);

    cv::VideoCapture capture(path, cv::CAP_FFMPEG);
    ASSERT_TRUE(capture.isOpened());
    EXPECT_DOUBLE_EQ(capture.get(cv::CAP_PROP_FPS), testvideo::kFps);
    int frames = 0;
    // Reads until the capture yields no frame; `frames` then counts decoded frames and serves as
    // each frame's index.
    for (cv::Mat bgr, gray; capture.read(bgr); ++frames) {
        ASSERT_EQ(bgr.size(), cv::Size(testvideo::kWidth, testvideo::kHeight));
        cv::cvtColor(bgr, gray, cv::COLOR_BGR2GRAY);
        // A decoded frame is held to 1.0, a looser bound than a drawn frame.
        EXPECT_LT(test::worstDiscError(test::findDiscs(gray), frames, 20), 1.0) << "frame " << frames;
    }
    EXPECT_EQ(frames, 20);
}
