// The front end's window, drawn into a window-sized frame buffer and read back: where the
// infrared, depth, clip and output views land and which way round, the control points'
// labels, the origin of the world axes, the output cut by the window's edge, the frame-rate
// text, the panel, and nothing at all before the camera's first frames.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "FilterGLSupport.h"
#include "FrontEndFixture.h"
#include "FrontEndReference.h"
#include "ofBitmapFont.h"
#include "ofxTactilonAppFrame.h"

namespace {

class FrontEndView : public fetest::FrontEndTest {
protected:
    void SetUp() override {
        fetest::FrontEndTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        setupFront();
        // The tests set the world frame themselves, and the panel would cover the output.
        front->calibrateRequested = false;
        front->showPanel = false;
        front->amplify = 5;
        front->flipH = true;
        front->flipV = false;
        front->clipping = true;
        front->clipZero = true;
        front->erodeHalfWin = 2;
        front->erodeThreshold = 0.2f;
        // The world origin a metre in front of the camera, the axes those of the camera.
        front->w2c = ofMatrix4x4::newTranslationMatrix(0.05f, -0.03f, -1.0f);
    }
    // One update on these frames, then the window's view.
    cv::Mat show(const cv::Mat& depth, const cv::Mat& ir) {
        feedDepth(depth);
        feedInfrared(ir);
        printed([&] { updateFront(); });
        return drawFront();
    }
    static cv::Vec3f at(const cv::Mat& view, int x, int y) { return view.at<cv::Vec3f>(y, x); }
    // The bounding box of the pixels of one pure colour (0 or 1 per channel) within a region.
    static cv::Rect colourBox(const cv::Mat& view, cv::Rect region, cv::Vec3f colour) {
        std::vector<cv::Point> found;
        for (int y = region.y; y < region.br().y; ++y)
            for (int x = region.x; x < region.br().x; ++x)
                if (cv::norm(at(view, x, y) - colour) < 0.02)
                    found.push_back({x, y});
        return found.empty() ? cv::Rect() : cv::boundingRect(found);
    }
    // Depth colours as the depth viewer computes them.
    static cv::Vec3f depthColour(double metres) {
        double h = metres / 10 * 0.67;
        cv::Vec3f rgb;
        const double k[3] = {1, 2.0 / 3, 1.0 / 3};
        for (int c = 0; c < 3; ++c) {
            double p = std::abs((h + k[c] - std::floor(h + k[c])) * 6 - 3);
            rgb[c] = float(std::clamp(p - 1, 0.0, 1.0));
        }
        return rgb;
    }
    // Two walls: the camera's left half at 1 m, its right half at 3 m.
    static cv::Mat twoWalls() {
        cv::Mat depth(424, 512, CV_16U, cv::Scalar(1000));
        depth(cv::Rect(256, 0, 256, 424)) = 3000;
        return depth;
    }

    const cv::Vec3f red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1};
};

const cv::Vec3f kBlack(0, 0, 0);

TEST_F(FrontEndView, NothingIsDrawnBeforeTheFirstInfraredAndDepthFrames) {
    front->showPanel = true;
    cv::Mat view = drawFront();
    EXPECT_EQ(cv::norm(view, cv::NORM_INF), 0);
    feedInfrared(fetest::infraredImage(9000));
    printed([&] { updateFront(); });
    EXPECT_EQ(cv::norm(drawFront(), cv::NORM_INF), 0) << "infrared alone is not enough";
    EXPECT_GL_OK();
}

TEST_F(FrontEndView, TheInfraredViewShowsTheAmplifiedImageMirroredAsTheFlipsSay) {
    cv::Mat ir = fetest::infraredImage(9000);
    for (bool flipV : {false, true}) {
        SCOPED_TRACE(flipV ? "Flip H and V" : "Flip H");
        front->flipV = flipV;
        cv::Mat view = show(twoWalls(), ir);
        cv::Mat shown = fetest::mirrored(ir, true, flipV);
        int compared = 0, wrong = 0;
        for (int y = 0; y < 424; ++y)
            for (int x = 0; x < 512; ++x) {
                cv::Vec3f v = at(view, x, y);
                if (v[1] != 0 || v[2] != 0 || v[0] == 1)
                    continue; // an overlay, an axis or the text
                ++compared;
                float expected = std::min(1.f, shown.at<uint16_t>(y, x) / 65535.f * 5);
                wrong += std::abs(v[0] - expected) > 1.5 / 255;
            }
        EXPECT_GT(compared, 512 * 424 * 9 / 10);
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(FrontEndView, TheDepthViewsAreMirroredAndTheClipViewIsNotMirroredAgain) {
    // The box keeps the 1 m wall only.
    front->minXyz = ofVec3f(-5, -5, -0.5f);
    front->maxXyz = ofVec3f(5, 5, 0.5f);
    cv::Mat view = show(twoWalls(), cv::Mat::zeros(424, 512, CV_16U));
    // Flip H: the camera's right half (3 m) shows on the left.
    EXPECT_LT(cv::norm(at(view, 64, 530) - depthColour(3)), 0.02);
    EXPECT_LT(cv::norm(at(view, 192, 530) - depthColour(1)), 0.02);
    // The clip view: the 1 m wall, on the right in display orientation as well.
    EXPECT_LT(cv::norm(at(view, 256 + 64, 530)), 0.02);
    EXPECT_LT(cv::norm(at(view, 256 + 192, 530) - depthColour(1)), 0.02);
    // Below the depth views nothing.
    EXPECT_EQ(cv::norm(at(view, 100, 700)), 0);
}

TEST_F(FrontEndView, TheLabelsSitBesideTheirPointsInBothLists) {
    cv::Mat view = show(twoWalls(), cv::Mat::zeros(424, 512, CV_16U));
    ASSERT_EQ(front->controlPoints.src.size(), 4u);
    struct Label {
        const char* text;
        ofVec2f anchor;  // the label's place: its point plus the offset
        cv::Rect region; // around it, clear of the point's lines and circle
        cv::Vec3f colour;
    };
    // Source points 0 and 1 of the default corners, (106.09, 62.09) and (405.91, 62.09), and
    // destination point 0 of the 384 x 480 output, (56.24, 104.24), shown 512 to the right
    // with the offset of source point 0.
    const Label labels[] = {{"0", {111.08f, 74.58f}, {108, 64, 16, 13}, red},
                            {"1", {393.92f, 74.58f}, {388, 64, 14, 13}, red},
                            {"0", {512 + 61.23f, 116.73f}, {570, 106, 16, 13}, green}};
    for (const Label& label : labels) {
        SCOPED_TRACE(label.text);
        // Where the glyphs' pixels lie from the anchor.
        std::vector<ofVec2f> corners = ofBitmapStringTriangles(label.text);
        ASSERT_FALSE(corners.empty());
        float left = corners[0].x, bottom = corners[0].y;
        for (const ofVec2f& c : corners)
            left = std::min(left, c.x), bottom = std::max(bottom, c.y);
        cv::Rect box = colourBox(view, label.region, label.colour);
        EXPECT_NEAR(box.x, label.anchor.x + left, 1);
        EXPECT_NEAR(box.br().y, label.anchor.y + bottom, 1);
        EXPECT_GE(box.height, 6);
    }
}

TEST_F(FrontEndView, TheAxesStartAtTheProjectionOfTheCalibratedOrigin) {
    cv::Mat view = show(twoWalls(), cv::Mat::zeros(424, 512, CV_16U));
    // The origin (0.05, -0.03, -1) seen through 60 degrees over 424 rows.
    const double f = 212 / std::tan(M_PI / 6);
    const double ox = 256 + 0.05 * f, oy = 212 + 0.03 * f;
    // Each axis is a line from the origin; near it the later axes cover the earlier ones, so
    // the origin shows as the row of the x axis and the column of the y axis.
    cv::Rect x = colourBox(view, {int(ox) - 20, int(oy) - 6, 80, 13}, red);
    cv::Rect y = colourBox(view, {int(ox) - 6, int(oy) - 60, 13, 80}, green);
    cv::Rect z = colourBox(view, {int(ox) - 6, int(oy) - 6, 13, 13}, blue);
    EXPECT_NEAR(x.y + x.height / 2.0, oy, 1);
    EXPECT_NEAR(y.x + y.width / 2.0, ox, 1);
    EXPECT_NEAR(x.x, ox, 4);
    EXPECT_NEAR(x.br().x, ox + 0.1 * f, 2); // 10 cm at 1 m
    EXPECT_NEAR(y.br().y, oy, 4);
    EXPECT_NEAR(y.y, oy - 0.1 * f, 2);
    EXPECT_GT(z.area(), 0) << "the third axis points at the camera from the origin";
}

TEST_F(FrontEndView, ALargeOutputIsCutByTheWindowsEdge) {
    front->outputWidth = 960;
    front->outputHeight = 960;
    show(twoWalls(), fetest::infraredImage(9000));
    // A mask over most of the output, so that it shows the infrared image.
    front->controlPoints.src = {{20, 20}, {490, 20}, {490, 400}, {20, 400}};
    front->controlPoints.dst = {{10, 10}, {950, 10}, {950, 950}, {10, 950}};
    front->homography = fetest::homographyFor(front->controlPoints.src, front->controlPoints.dst);
    front->numOfCorners = 4;
    front->clipping = false;
    cv::Mat view = show(twoWalls(), fetest::infraredImage(9000));
    cv::Mat output = filtertest::readRgb(front->outputFbo.getTexture());
    ASSERT_EQ(output.size(), cv::Size(960, 960));
    int compared = 0, wrong = 0;
    for (int y = 0; y < 848; ++y)
        for (int x = 512; x < 1024; ++x) {
            cv::Vec3f v = at(view, x, y);
            if (v[0] != v[1] || v[1] != v[2])
                continue; // a destination overlay
            ++compared;
            wrong += cv::norm(v - output.at<cv::Vec3f>(y, x - 512)) > 1.5 / 255;
        }
    EXPECT_GT(compared, 512 * 848 * 9 / 10);
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(cv::countNonZero(output.reshape(1) > 0.1), 10000) << "the output is not blank";
}

TEST_F(FrontEndView, TheFrameRateShowsWithOneDecimal) {
    for (auto [rate, text] : {std::pair<float, const char*>{30.f, "FPS: 30.0"},
                              {29.96f, "FPS: 30.0"},
                              {59.94f, "FPS: 59.9"},
                              {0.f, "FPS: 0.0"},
                              {1234.56f, "FPS: 1234.6"}})
        EXPECT_EQ(frameRateText(rate), text);

    frontWindow.events().setMeasuredFrameRate(29.97f);
    cv::Mat view = show(twoWalls(), cv::Mat::zeros(424, 512, CV_16U));
    // "FPS: 30.0", nine cells of 8 pixels from x = 10, on the baseline y = 15.
    cv::Mat lit, any;
    cv::cvtColor(view, lit, cv::COLOR_RGB2GRAY);
    any = lit > 0.5;
    EXPECT_GT(cv::countNonZero(any(cv::Rect(10, 6, 72, 11))), 40);
    EXPECT_EQ(cv::countNonZero(any(cv::Rect(82, 6, 20, 11))), 0);
    EXPECT_EQ(cv::countNonZero(any(cv::Rect(0, 0, 120, 5))), 0);
}

TEST_F(FrontEndView, ThePanelIsDrawnLastWhileShown) {
    front->showPanel = true;
    cv::Mat ir = cv::Mat::zeros(424, 512, CV_16U);
    cv::Mat shown = show(twoWalls(), ir);
    pressKey(OF_KEY_F1);
    cv::Mat hidden = drawFront();
    cv::Rect panel(522, 10, 150, 60);
    EXPECT_GT(cv::norm(shown(panel), hidden(panel), cv::NORM_INF), 0.1);
    cv::Rect elsewhere(0, 424, 512, 212);
    EXPECT_EQ(cv::norm(shown(elsewhere), hidden(elsewhere), cv::NORM_INF), 0);
}

} // namespace
