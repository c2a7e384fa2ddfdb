// The front end's passes, read back and compared with the processor's reference: the depth
// clip against the world box (mirrored, "Clip Zero" both ways, and before any depth frame),
// the erosion disc and its threshold, the mask as the control polygon times the warped eroded
// clip image, the amplified infrared image through the homography, and the output's choice
// between the amplified image and the tracking application's background.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "FilterGLSupport.h"
#include "FrontEndFixture.h"
#include "FrontEndReference.h"
#include "TestSupport.h"

namespace {

using fetest::countDifferent;

// A small output, so the output-sized passes stay quick on the software renderer.
constexpr int kOutW = 96;
constexpr int kOutH = 80;

// A perspective warp of a quad of the camera image onto most of the output.
const std::vector<ofVec2f> kSrcQuad = {{90, 50}, {430, 70}, {400, 390}, {60, 360}};
const std::vector<ofVec2f> kDstQuad = {{4, 6}, {90, 2}, {92, 76}, {2, 72}};

struct Look {
    const char* label;
    bool flipH, flipV, clipZero;
};
std::ostream& operator<<(std::ostream& out, const Look& look) {
    return out << look.label;
}

const Look kLooks[] = {{"plain", false, false, true},
                       {"flip_h", true, false, true},
                       {"flip_v_zero_kept", false, true, false},
                       {"flip_both_zero_kept", true, true, false}};

class FrontEndPasses : public fetest::FrontEndTest {
protected:
    // The camera looks down on the table at an angle; the world frame is the table's.
    void SetUp() override {
        fetest::FrontEndTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        depth = fetest::tableDepth(7);
        ir = fetest::infraredImage(9000);
        setupFront();
        front->calibrateRequested = false; // the world frame is the test's
        front->w2c = (ofMatrix4x4::newRotationMatrix(15, 1, 0, 0) *
                      ofMatrix4x4::newTranslationMatrix(0.05f, -0.1f, -1.0f));
        front->clipping = true;
        front->erodeHalfWin = 5;
        front->erodeThreshold = 0.2f;
        front->amplify = 5;
        front->outputWidth = kOutW;
        front->outputHeight = kOutH;
    }
    void look(const Look& l) {
        front->flipH = l.flipH;
        front->flipV = l.flipV;
        front->clipZero = l.clipZero;
    }
    // A box around the middle of the world points on every axis, so that it keeps some and
    // drops some in each direction.
    void boxAroundMiddle() {
        fetest::ClipSettings s = fetest::clipSettingsOf(*front);
        std::vector<float> axes[3];
        for (int row = 0; row < depth.rows; row += 3)
            for (int col = 0; col < depth.cols; col += 3)
                if (uint16_t d = depth.at<uint16_t>(row, col)) {
                    ofVec3f p = fetest::worldPoint(col, row, depth.cols, depth.rows, d * 0.001, s.c2w,
                                                   s.flipH, s.flipV);
                    for (int a = 0; a < 3; ++a)
                        axes[a].push_back(p[a]);
                }
        ofVec3f min, max;
        for (int a = 0; a < 3; ++a) {
            std::sort(axes[a].begin(), axes[a].end());
            min[a] = axes[a][axes[a].size() / 10];
            max[a] = axes[a][axes[a].size() * 9 / 10];
        }
        front->minXyz = min;
        front->maxXyz = max;
    }
    // Frames, the first update (allocations), then the warp of the test in place.
    void run(const ofMatrix4x4* homography = nullptr, const std::vector<ofVec2f>& polygon = kDstQuad) {
        feedDepth(depth);
        feedInfrared(ir);
        updateFront();
        front->numOfCorners = 4;
        front->controlPoints.src = kSrcQuad;
        front->controlPoints.dst = polygon;
        front->homography = homography ? *homography : fetest::homographyFor(kSrcQuad, kDstQuad);
        front->homographyDirty = false;
        updateFront();
        ASSERT_TRUE(front->outputFbo.isAllocated());
        EXPECT_GL_OK();
    }

    cv::Mat depth, ir;
};

// [SECTION] Depth clip and erosion

class DepthClip : public FrontEndPasses, public ::testing::WithParamInterface<Look> {};

TEST_P(DepthClip, IsWhiteWhereTheCameraPixelsPointLiesInTheWorldBox) {
    look(GetParam());
    boxAroundMiddle();
    run();
    fetest::Decided expected = fetest::clipImage(depth, fetest::clipSettingsOf(*front));
    cv::Mat actual = bytes(front->clipFbo);
    ASSERT_EQ(actual.size(), cv::Size(512, 424));
    EXPECT_EQ(countDifferent(actual, expected.image, expected.unsure), 0);
    int white = cv::countNonZero(expected.image);
    EXPECT_GT(white, 20000);
    EXPECT_LT(white, 512 * 424 - 20000);
    // The holes follow "Clip Zero" whatever the box: the left edge has no depth.
    int edgeColumn = GetParam().flipH ? 511 : 0;
    EXPECT_EQ(actual.at<uint8_t>(200, edgeColumn), GetParam().clipZero ? 0 : 255);
}

INSTANTIATE_TEST_SUITE_P(Looks, DepthClip, ::testing::ValuesIn(kLooks));

TEST_F(FrontEndPasses, BeforeTheFirstDepthFrameEveryPixelCountsAsOneWithoutDepth) {
    for (bool clipZero : {true, false}) {
        SCOPED_TRACE(clipZero ? "Clip Zero on" : "Clip Zero off");
        front->clipZero = clipZero;
        test::LogCapture log;
        feedInfrared(ir);
        updateFront();
        EXPECT_FALSE(front->kinectReader.depthTexture.isAllocated());
        cv::Mat clip = bytes(front->clipFbo);
        EXPECT_EQ(
            countDifferent(clip, cv::Mat(clip.size(), CV_8U, cv::Scalar(clipZero ? 0 : 255)), cv::Mat()), 0);
        EXPECT_EQ(log.at(OF_LOG_WARNING).size() + log.at(OF_LOG_ERROR).size(), 0u);
        EXPECT_GL_OK();
    }
}

struct Erosion {
    int halfWin;
    float threshold;
    int effectiveHalfWin; // what the pass uses
};
std::ostream& operator<<(std::ostream& out, const Erosion& e) {
    return out << "half_win " << e.halfWin << ", threshold " << e.threshold;
}

class ErodePass : public FrontEndPasses, public ::testing::WithParamInterface<Erosion> {};

TEST_P(ErodePass, BlackensWhereMoreThanTheThresholdOfTheDiscIsBlack) {
    const Erosion& e = GetParam();
    look(kLooks[1]);
    boxAroundMiddle();
    front->erodeHalfWin = e.halfWin;
    front->erodeThreshold = e.threshold;
    run();
    cv::Mat clip = bytes(front->clipFbo);
    cv::Mat expected = fetest::erodeImage(clip, e.effectiveHalfWin, e.threshold);
    EXPECT_EQ(countDifferent(bytes(front->erodeFbo), expected, cv::Mat()), 0);
    if (e.threshold < 1 && e.halfWin > 0) {
        // The erosion does something here: it fills isolated holes and eats into edges.
        EXPECT_GT(countDifferent(clip, expected, cv::Mat()), 1000);
    }
}

INSTANTIATE_TEST_SUITE_P(Discs, ErodePass,
                         ::testing::Values(Erosion{5, 0.2f, 5}, Erosion{0, 0.0f, 0}, Erosion{3, 0.5f, 3},
                                           Erosion{8, 0.05f, 8}, Erosion{2, 1.0f, 2},
                                           // a radius from outside the slider's range is held to it
                                           Erosion{-3, 0.2f, 0}));

TEST_F(FrontEndPasses, WithoutClippingTheErosionBufferIsWhiteAndTheMaskIsThePolygon) {
    front->clipping = false;
    run();
    cv::Mat erode = bytes(front->erodeFbo);
    EXPECT_EQ(cv::countNonZero(erode != 255), 0);
    fetest::Decided polygon = fetest::polygonImage(kDstQuad, {kOutW, kOutH});
    EXPECT_EQ(countDifferent(bytes(front->maskFbo), polygon.image, polygon.unsure), 0);
}

// [SECTION] Mask, amplification, output

TEST_F(FrontEndPasses, MaskIsThePolygonTimesTheWarpedErodedClipAndThePolygonAloneBeyondTheCameraImage) {
    look(kLooks[1]);
    boxAroundMiddle();
    // The camera image lands on the middle of the output only; the polygon covers its left
    // part and reaches past it on the left.
    std::vector<ofVec2f> narrow = {{20, 18}, {70, 10}, {80, 70}, {25, 60}};
    std::vector<ofVec2f> image = {{0, 0}, {512, 0}, {512, 424}, {0, 424}};
    std::vector<ofVec2f> polygonPoints = {{2, 2}, {55, 4}, {48, 78}, {6, 70}};
    ofMatrix4x4 homography = fetest::homographyFor(image, narrow);
    run(&homography, polygonPoints);

    cv::Mat eroded;
    red(front->erodeFbo).convertTo(eroded, CV_32F);
    fetest::Warped warped = fetest::warpImage(eroded, homography, {kOutW, kOutH});
    fetest::Decided polygon = fetest::polygonImage(polygonPoints, {kOutW, kOutH});
    cv::Mat expected(kOutH, kOutW, CV_8U), skip = polygon.unsure | warped.unsure;
    int polygonAlone = 0, cleared = 0, cameraAlone = 0;
    for (int i = 0; i < int(expected.total()); ++i) {
        bool inPolygon = polygon.image.at<uint8_t>(i) != 0;
        bool covered = warped.covered.at<uint8_t>(i) != 0;
        float v = covered ? warped.value.at<float>(i) : 1.f;
        expected.at<uint8_t>(i) = inPolygon ? cv::saturate_cast<uint8_t>(255 * v) : 0;
        polygonAlone += inPolygon && !covered;
        cleared += inPolygon && covered && v == 0;
        cameraAlone += !inPolygon && covered;
    }
    EXPECT_EQ(countDifferent(bytes(front->maskFbo), expected, skip, 3), 0);
    EXPECT_GT(polygonAlone, 500);
    EXPECT_GT(cleared, 50);
    EXPECT_GT(cameraAlone, 500);
}

class AmplifyPass : public FrontEndPasses, public ::testing::WithParamInterface<std::tuple<Look, float>> {};

TEST_P(AmplifyPass, IsTheMirroredInfraredImageWarpedIntoTheOutputAndAmplified) {
    look(std::get<0>(GetParam()));
    front->amplify = std::get<1>(GetParam());
    run();
    cv::Mat source;
    fetest::mirrored(ir, front->flipH, front->flipV).convertTo(source, CV_32F, 1.0 / 65535);
    fetest::Warped warped = fetest::warpImage(source, front->homography, {kOutW, kOutH});
    cv::Mat expected;
    warped.value.convertTo(expected, CV_8U, 255.0 * front->amplify);
    EXPECT_EQ(countDifferent(bytes(front->amplifyFbo), expected, warped.unsure, 2), 0);
    // The value sits in red alone.
    cv::Mat rgb = filtertest::readRgb(front->amplifyFbo.getTexture());
    std::vector<cv::Mat> channels;
    cv::split(rgb, channels);
    EXPECT_EQ(cv::countNonZero(channels[1]) + cv::countNonZero(channels[2]), 0);
}

INSTANTIATE_TEST_SUITE_P(LooksAndGains, AmplifyPass,
                         ::testing::Combine(::testing::ValuesIn(kLooks), ::testing::Values(5.f, 10.f)));

class OutputPass : public FrontEndPasses {
protected:
    // The mask read back: the output is the amplified image where it is not black.
    cv::Mat expectedOutput(const cv::Mat& background) {
        cv::Mat mask = bytes(front->maskFbo), amplified = bytes(front->amplifyFbo);
        cv::Mat expected = background.clone();
        amplified.copyTo(expected, mask);
        return expected;
    }
};

TEST_F(OutputPass, TakesTheAmplifiedImageInsideTheMaskAndTheTrackingBackgroundOutside) {
    look(kLooks[1]);
    boxAroundMiddle();
    cv::Mat background = filtertest::randomImage(kOutW, kOutH, CV_8UC1, 3);
    app->filterChain.bgTexture = filtertest::makeTexture(background);
    run();
    cv::Mat rgb = filtertest::readRgb(front->outputFbo.getTexture());
    std::vector<cv::Mat> channels;
    cv::split(rgb, channels);
    cv::Mat output;
    channels[0].convertTo(output, CV_8U, 255.0);
    EXPECT_EQ(countDifferent(output, expectedOutput(background), cv::Mat()), 0);
    // Grey: the three channels agree.
    EXPECT_EQ(cv::norm(channels[0], channels[1], cv::NORM_INF) +
                  cv::norm(channels[0], channels[2], cv::NORM_INF),
              0);
    // A faint edge of the mask selects the amplified image too.
    cv::Mat mask = bytes(front->maskFbo);
    EXPECT_GT(cv::countNonZero((mask > 0) & (mask < 128)), 0);
    EXPECT_GT(cv::countNonZero(mask == 0), 500);
}

TEST_F(OutputPass, IsBlackOutsideTheMaskUntilTheTrackingApplicationHasABackground) {
    look(kLooks[1]);
    boxAroundMiddle();
    ASSERT_FALSE(app->filterChain.bgTexture.isAllocated());
    test::LogCapture log;
    run();
    EXPECT_EQ(countDifferent(bytes(front->outputFbo), expectedOutput(cv::Mat::zeros(kOutH, kOutW, CV_8U)),
                             cv::Mat()),
              0);
    EXPECT_EQ(log.at(OF_LOG_WARNING).size(), 0u);
}

} // namespace
