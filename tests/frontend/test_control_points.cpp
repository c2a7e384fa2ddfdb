#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include <opencv2/calib3d.hpp>

#include "Calibration.h"
#include "ControlPoints.h"
#include "FrontEndRecordTest.h"

using frontendtest::FrontEndRecordTest;

namespace {

void expectNear(const ofVec2f& actual, const ofVec2f& expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

// OpenCV's own estimate for the two lists, for column vectors.
cv::Mat estimate(const std::vector<ofVec2f>& from, const std::vector<ofVec2f>& to) {
    std::vector<cv::Point2f> a, b;
    for (const ofVec2f& p : from)
        a.emplace_back(p.x, p.y);
    for (const ofVec2f& p : to)
        b.emplace_back(p.x, p.y);
    return cv::findHomography(a, b, 0, 3.0);
}

const std::vector<ofVec2f> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};

} // namespace

// [SECTION] Picking, dragging, releasing

TEST_F(FrontEndRecordTest, APressInReachOfASourceAndADestinationPointSelectsTheSource) {
    app->controlPoints.src = {{511, 100}, {0, 0}, {0, 423}, {300, 300}};
    app->controlPoints.dst = {{18, 100}, {200, 0}, {200, 200}, {0, 200}};
    app->mousePressed(530, 100, 0);
    EXPECT_EQ(app->selectedSrc, 0);
    EXPECT_EQ(app->selectedDst, -1);
    EXPECT_EQ(app->lastMouse, ofVec2f(530, 100));
    app->mouseReleased(530, 100, 0);

    app->mousePressed(512 + 200, 205, 0);
    EXPECT_EQ(app->selectedSrc, -1);
    EXPECT_EQ(app->selectedDst, 2) << "the output view lies 512 pixels to the right";
}

TEST_F(FrontEndRecordTest, ADraggedSourcePointFollowsTheMotionAndHoldsAtTheEdge) {
    app->controlPoints.src = {{505, 100}, {0, 0}, {0, 423}, {300, 300}};
    app->controlPoints.dst = square;
    app->mousePressed(505, 100, 0);
    ASSERT_EQ(app->selectedSrc, 0);
    app->mouseDragged(525, 90, 0);
    EXPECT_EQ(app->controlPoints.src[0], ofVec2f(511, 90));
    EXPECT_TRUE(app->homographyDirty);
    app->mouseDragged(515, 90, 0);
    EXPECT_EQ(app->controlPoints.src[0], ofVec2f(501, 90)) << "moving back moves it back at once";
    app->mouseDragged(515, -1000, 0);
    EXPECT_EQ(app->controlPoints.src[0], ofVec2f(501, 0));
    app->homographyDirty = false;
    app->mouseDragged(515, -1000, 0);
    EXPECT_TRUE(app->homographyDirty) << "every drag with a selection, moved or not";
}

TEST_F(FrontEndRecordTest, ADraggedDestinationPointIsClampedToTheOutputSize) {
    app->controlPoints.src = square;
    app->controlPoints.dst = {{370, 470}, {0, 0}, {0, 10}, {10, 10}};
    app->outputWidth = 384;
    app->outputHeight = 480;
    app->mousePressed(512 + 370, 470, 0);
    ASSERT_EQ(app->selectedDst, 0);
    app->mouseDragged(512 + 400, 500, 0);
    EXPECT_EQ(app->controlPoints.dst[0], ofVec2f(383, 479));
    app->mouseReleased(512 + 390, 490, 0);
    EXPECT_EQ(app->controlPoints.dst[0], ofVec2f(373, 469)) << "the release applies the last motion";
    EXPECT_EQ(app->selectedDst, -1);
}

TEST_F(FrontEndRecordTest, DraggingWithoutASelectionOnlyFollowsTheMouse) {
    app->controlPoints.src = square;
    app->controlPoints.dst = square;
    app->mousePressed(300, 300, 0);
    EXPECT_EQ(app->selectedSrc, -1);
    EXPECT_EQ(app->selectedDst, -1);
    app->mouseDragged(310, 320, 0);
    EXPECT_EQ(app->lastMouse, ofVec2f(310, 320));
    EXPECT_FALSE(app->homographyDirty);
    EXPECT_EQ(app->controlPoints.src, square);
    EXPECT_EQ(app->controlPoints.dst, square);
}

TEST_F(FrontEndRecordTest, EveryReleaseRequestsACalibrationWhileAutoCalibrateIsOn) {
    std::string out = printed([&] { app->mouseReleased(700, 800, 2); });
    EXPECT_EQ(out, "Calibrate\n");
    EXPECT_TRUE(app->calibrateRequested);
    EXPECT_FALSE(app->calibrate.get()) << "the button springs back";

    app->calibrateRequested = false;
    app->autoCalibrateParam = false;
    out = printed([&] { app->mouseReleased(700, 800, 0); });
    EXPECT_EQ(out, "");
    EXPECT_FALSE(app->calibrateRequested);
}

// [SECTION] The homography

TEST_F(FrontEndRecordTest, TheHomographyMapsEverySourcePointOntoItsDestination) {
    app->controlPoints.layoutCircle(4, 384, 480);
    app->computeHomography();
    for (size_t i = 0; i < 4; ++i)
        expectNear(projectPoint(app->homography, app->controlPoints.src[i]), app->controlPoints.dst[i], 1e-3f,
                   "default corners");
    // The same order in both lists: a positive determinant and OpenCV's estimate unchanged,
    // laid out for row vectors.
    cv::Mat h = estimate(app->controlPoints.src, app->controlPoints.dst);
    ASSERT_GT(cv::determinant(h), 0);
    const ofMatrix4x4& m = app->homography;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(m(c == 2 ? 3 : c, r == 2 ? 3 : r), float(h.at<double>(r, c))) << r << ", " << c;
    EXPECT_EQ(m(0, 2), 0.0f);
    EXPECT_EQ(m(2, 2), 1.0f);
    EXPECT_EQ(m(3, 2), 0.0f);
    EXPECT_EQ(m(2, 3), 0.0f);
}

// The graphics pipeline draws only where w > 0. A mirrored assignment (destination points in
// the opposite rotational order) has a negative determinant and, as OpenCV gives it, w > 0;
// a polygon beyond the line that the estimate sends to infinity, seen from the image's
// origin, has a positive determinant and w < 0 as OpenCV gives it (OpenCV's h22 is 1, the w
// of the origin).
TEST_F(FrontEndRecordTest, TheStoredSignGivesEverySourcePointAPositiveW) {
    ControlPoints five;
    five.layoutCircle(5, 384, 480);
    const std::vector<ofVec2f>& d = five.dst;
    // Source points through (x, y) -> (x, y) / (1 - x / 100): w from -0.5 to -1.5 over them.
    const std::vector<ofVec2f> beyondSrc = {{150, 100}, {250, 100}, {250, 300}, {150, 300}};
    std::vector<ofVec2f> beyondDst;
    for (const ofVec2f& p : beyondSrc)
        beyondDst.push_back(p / (1 - p.x / 100));
    struct Case {
        const char* label;
        std::vector<ofVec2f> src, dst;
        bool negated; // what the stored matrix is of OpenCV's estimate
    } cases[] = {
        {"default five", five.src, d, false},
        {"mirrored five", five.src, {d[0], d[4], d[3], d[2], d[1]}, false},
        {"mirrored square", square, {{100, 0}, {0, 0}, {0, 100}, {100, 100}}, false},
        {"beyond the vanishing line", beyondSrc, beyondDst, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        cv::Mat h = estimate(c.src, c.dst);
        ASSERT_FALSE(h.empty());
        app->controlPoints.src = c.src;
        app->controlPoints.dst = c.dst;
        app->computeHomography();
        const float sign = c.negated ? -1.f : 1.f;
        EXPECT_EQ(app->homography(0, 0), sign * float(h.at<double>(0, 0)));
        EXPECT_EQ(app->homography(3, 3), sign * float(h.at<double>(2, 2)));
        EXPECT_EQ(app->homography(1, 3), sign * float(h.at<double>(2, 1)));
        for (size_t i = 0; i < c.src.size(); ++i) {
            // (x, y, 0, 1) times the matrix: w is its fourth element.
            const ofVec4f v = ofVec4f(c.src[i].x, c.src[i].y, 0, 1) * app->homography;
            EXPECT_GT(v.w, 0) << "point " << i;
            expectNear(projectPoint(app->homography, c.src[i]), c.dst[i], 0.05f, "the point mapping");
        }
    }
}

TEST_F(FrontEndRecordTest, WithoutAnEstimateThePreviousHomographyIsKeptWithOneWarning) {
    app->controlPoints.layoutCircle(4, 384, 480);
    app->computeHomography();
    const ofMatrix4x4 previous = app->homography;
    const ofVec2f inf(std::numeric_limits<float>::infinity(), 0);
    const std::vector<std::vector<ofVec2f>> hopeless = {
        {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, // on one line: OpenCV gives an empty matrix
        {{5, 5}, {5, 5}, {5, 5}, {5, 5}}, // one point four times: likewise
        {{0, 0}, {10, 0}, {10, 10}, inf}, // not finite: an estimate of NaNs
    };
    for (const std::vector<ofVec2f>& src : hopeless) {
        test::LogCapture log;
        app->controlPoints.src = src;
        app->computeHomography();
        EXPECT_EQ(app->homography, previous);
        EXPECT_EQ(log.count(OF_LOG_WARNING, "ofxTactilonApp"), 1u);
        EXPECT_EQ(log.entries().size(), 1u);
    }
}

TEST_F(FrontEndRecordTest, ADegenerateButFiniteEstimateIsStoredAsComputed) {
    app->controlPoints.src = square;
    app->controlPoints.dst = {{0, 0}, {0, 0}, {10, 10}, {10, 10}};
    cv::Mat h = estimate(app->controlPoints.src, app->controlPoints.dst);
    ASSERT_FALSE(h.empty());
    ASSERT_EQ(cv::determinant(h), 0);
    test::LogCapture log;
    app->computeHomography();
    EXPECT_TRUE(log.entries().empty());
    EXPECT_EQ(app->homography(1, 0), float(h.at<double>(0, 1)));
    EXPECT_EQ(app->homography(1, 1), float(h.at<double>(1, 1)));
    EXPECT_FALSE(app->homography.isIdentity());
}

// [SECTION] Labels

TEST_F(FrontEndRecordTest, LabelsSitTwelvePixelsInwardsCentredAndFourDown) {
    app->controlPoints.layoutCircle(4, 384, 480);
    const std::vector<ofVec2f>& src = app->controlPoints.src;
    expectNear(src[0] + app->labelOffset(0), {111.08f, 74.58f}, 0.01f, "label 0");
    expectNear(src[1] + app->labelOffset(1), {393.92f, 74.58f}, 0.01f, "label 1");
    // Two digits are 15 pixels wide; a point without a distinct opposite gets no inward step.
    app->controlPoints.src.assign(11, ofVec2f(50, 50));
    EXPECT_EQ(app->labelOffset(10), ofVec2f(-7.5f, 4));
    EXPECT_EQ(app->labelOffset(3), ofVec2f(-3.5f, 4));
}
