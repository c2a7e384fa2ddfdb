// Destination points laid out as the mirror image of another layout (a table seen through a
// mirror, a camera mounted the other way round): the front end's update computes the
// homography from the points and renders the mirror image of what the plain layout renders.
// The expectation comes from the point mapping alone: the processor's output for the plain
// layout, mirrored.
#include <gtest/gtest.h>

#include <vector>

#include <opencv2/core.hpp>

#include "FrontEndFixture.h"
#include "FrontEndReference.h"
#include "TestSupport.h"

namespace {

using fetest::countDifferent;

// A small output, so the output-sized passes stay quick on the software renderer.
constexpr int kOutW = 96;
constexpr int kOutH = 80;

struct Layout {
    const char* label;
    std::vector<ofVec2f> src, dst; // empty: the default layout of four
};
std::ostream& operator<<(std::ostream& out, const Layout& layout) {
    return out << layout.label;
}

struct Mirror {
    const char* label;
    bool leftRight, upDown;
};
std::ostream& operator<<(std::ostream& out, const Mirror& mirror) {
    return out << mirror.label;
}

const Layout kLayouts[] = {
    {"default_four", {}, {}},
    // A perspective quad, and five points that the least-squares fit takes.
    {"perspective_quad", {{90, 50}, {430, 70}, {400, 390}, {60, 360}}, {{4, 6}, {90, 2}, {92, 76}, {2, 72}}},
    {"five_points",
     {{100, 60}, {400, 60}, {450, 250}, {256, 400}, {60, 250}},
     {{10, 8}, {85, 8}, {92, 48}, {48, 76}, {4, 48}}},
};
const Mirror kMirrors[] = {{"left_right", true, false}, {"up_down", false, true}, {"both", true, true}};

// The mirror of a point of the output image: pixel i's centre i + 0.5 goes to W - i - 0.5.
std::vector<ofVec2f> mirroredPoints(const std::vector<ofVec2f>& points, const Mirror& m) {
    std::vector<ofVec2f> out;
    for (const ofVec2f& p : points)
        out.emplace_back(m.leftRight ? kOutW - p.x : p.x, m.upDown ? kOutH - p.y : p.y);
    return out;
}

class MirroredLayout : public fetest::FrontEndTest,
                       public ::testing::WithParamInterface<std::tuple<Layout, Mirror>> {
protected:
    void SetUp() override {
        fetest::FrontEndTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        printed([&] { startRunning(kOutW, kOutH, fetest::tableDepth(5), fetest::infraredImage(9000)); });
        // The world frame is the test's, and the box keeps the table and what stands on it.
        front->calibrateRequested = false;
        front->w2c =
            ofMatrix4x4::newRotationMatrix(15, 1, 0, 0) * ofMatrix4x4::newTranslationMatrix(0, 0, -1);
        front->minXyz = ofVec3f(-5, -5, -0.5f);
        front->maxXyz = ofVec3f(5, 5, 0.5f);
        front->erodeHalfWin = 2;
        front->erodeThreshold = 0.2f;
    }
    // The points in place, then an update that computes the homography from them.
    void show(const std::vector<ofVec2f>& src, const std::vector<ofVec2f>& dst) {
        front->controlPoints.src = src;
        front->controlPoints.dst = dst;
        front->numOfCorners = int(src.size());
        front->homographyDirty = true;
        printed([&] { updateFront(); });
        ASSERT_FALSE(front->homographyDirty);
        EXPECT_GL_OK();
    }
};

TEST_P(MirroredLayout, RendersTheMirrorImageOfThePlainLayout) {
    const Layout& layout = std::get<0>(GetParam());
    const Mirror& mirror = std::get<1>(GetParam());
    ControlPoints points;
    points.layoutCircle(4, kOutW, kOutH);
    const std::vector<ofVec2f> src = layout.src.empty() ? points.src : layout.src;
    const std::vector<ofVec2f> dst = layout.dst.empty() ? points.dst : layout.dst;

    // The plain layout, worked out on the processor, then mirrored: outside the mask the
    // output is black (no background yet), which mirrors into black.
    ASSERT_NO_FATAL_FAILURE(show(src, dst));
    const fetest::Decided plain = fetest::expectedOutput(*front, cv::Mat());
    const cv::Mat plainOutput = bytes(front->outputFbo);
    const cv::Mat expected = fetest::mirrored(plain.image, mirror.leftRight, mirror.upDown);
    const cv::Mat unsure = fetest::mirrored(plain.unsure, mirror.leftRight, mirror.upDown);
    ASSERT_GT(cv::countNonZero(expected > 20), kOutW * kOutH / 3) << "the camera image shows";

    ASSERT_NO_FATAL_FAILURE(show(src, mirroredPoints(dst, mirror)));
    const cv::Mat output = bytes(front->outputFbo);
    EXPECT_GT(cv::countNonZero(output > 20), kOutW * kOutH / 3)
        << "the mirrored layout shows the camera image too";
    EXPECT_LE(countDifferent(output, expected, unsure, 2), kOutW * kOutH / 1000);
    // The card's own output for the plain layout, mirrored, agrees as well.
    EXPECT_LE(
        countDifferent(output, fetest::mirrored(plainOutput, mirror.leftRight, mirror.upDown), unsure, 2),
        kOutW * kOutH / 1000);
}

INSTANTIATE_TEST_SUITE_P(LayoutsAndMirrors, MirroredLayout,
                         ::testing::Combine(::testing::ValuesIn(kLayouts), ::testing::ValuesIn(kMirrors)));

} // namespace
