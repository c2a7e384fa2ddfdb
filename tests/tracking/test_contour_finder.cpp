/*
 * Checks ContourFinder against OpenCV's own contour search on drawn 8-bit images. A blob is kept
 * only when its contour area lies strictly between the squares of the minimum and maximum sizes.
 * Its points, order and measures must match what findContours with simple chain compression gives.
 * Hole mode must list inner contours too, and images of the wrong type must give no blobs and an
 * error. A seeded random test compares the finder with a whole-image search over many shapes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <utility>

#include <opencv2/imgproc.hpp>

#include "ContourFinder.h"
#include "TestSupport.h"

namespace {

// cv::Mat takes rows first, so height comes before width.
cv::Mat blank(int width = 120, int height = 100) { return cv::Mat::zeros(height, width, CV_8UC1); }

void fill(cv::Mat& image, int x, int y, int w, int h) {
    // cv::FILLED paints the whole w x h rectangle from (x, y) white.
    cv::rectangle(image, cv::Rect(x, y, w, h), cv::Scalar(255), cv::FILLED);
}

// Contour areas run through pixel centres: a filled n x n square encloses (n - 1)^2.
struct AreaCase {
    const char* name;
    std::function<void(cv::Mat&)> draw;
    double area;
    bool kept; // with the default window, 25 < area < 2500
};

// Each case sits just at or just past one end of the window, so the strict comparisons decide it.
const AreaCase areaCases[] = {
    {"6 x 6 square", [](cv::Mat& m) { fill(m, 10, 10, 6, 6); }, 25, false},
    {"6 x 6 square with a pixel beside a corner",
     [](cv::Mat& m) {
         fill(m, 10, 10, 6, 6);
         m.at<uchar>(10, 16) = 255; // right of the top-right corner: a half-pixel triangle more
     },
     25.5, true},
    {"51 x 51 square without two corners",
     [](cv::Mat& m) {
         // 51 x 51 pixels enclose 50 x 50 = 2500 before the corners are cut.
         fill(m, 10, 10, 51, 51);
         m.at<uchar>(10, 10) = 0; // each cut corner takes half a pixel
         m.at<uchar>(10, 60) = 0;
     },
     2499, true},
    {"51 x 51 square", [](cv::Mat& m) { fill(m, 10, 10, 51, 51); }, 2500, false},
};

} // namespace

TEST(ContourFinder, ParametersAsThePanelShowsThem) {
    ContourFinder finder;
    ofParameterGroup& group = finder.getParameters();
    EXPECT_EQ(group.getName(), "Contour Finder");
    ASSERT_EQ(group.size(), 3u);
    EXPECT_EQ(group[0].getName(), "Min Size");
    EXPECT_EQ(group[1].getName(), "Max Size");
    EXPECT_EQ(group[2].getName(), "Hole");
    auto& minSize = group.get<int>("Min Size");
    auto& maxSize = group.get<int>("Max Size");
    EXPECT_EQ(minSize.get(), 5);
    EXPECT_EQ(maxSize.get(), 50);
    EXPECT_EQ(minSize.getMin(), 0);
    EXPECT_EQ(minSize.getMax(), 300);
    EXPECT_EQ(maxSize.getMin(), 0);
    EXPECT_EQ(maxSize.getMax(), 300);
    EXPECT_FALSE(group.get<bool>("Hole").get());
    // Building a finder leaves the global readback pixels unallocated.
    EXPECT_FALSE(contourReadbackPixels.isAllocated());
}

TEST(ContourFinder, AreaWindowIsStrictOnBothEnds) {
    for (const AreaCase& c : areaCases) {
        SCOPED_TRACE(c.name);
        // A fresh image and finder for each case, so no case sees another's blobs.
        cv::Mat image = blank();
        c.draw(image);
        ContourFinder finder;
        int count = finder.extractBlobs(image);
        // The return value is the number of blobs stored.
        EXPECT_EQ(count, int(finder.blobs.size()));
        ASSERT_EQ(finder.blobs.size(), c.kept ? 1u : 0u);
        if (c.kept) {
            EXPECT_FLOAT_EQ(finder.blobs[0].area, float(c.area));
        }
    }
}

TEST(ContourFinder, ZeroMinimumStillDropsZeroAreaAndAnEmptyWindowKeepsNothing) {
    cv::Mat image = blank();
    image.at<uchar>(5, 5) = 255; // area 0
    fill(image, 20, 20, 2, 2);   // area 1
    fill(image, 40, 40, 12, 12); // area 121
    ContourFinder finder;
    finder.minSize = 0;
    // A minimum of 0 keeps areas 1 and 121 but not 0, since the lower bound is strict; the default
    // maximum of 50 allows up to 2500.
    ASSERT_EQ(finder.extractBlobs(image), 2);
    for (const qvBlob& blob : finder.blobs)
        EXPECT_GT(blob.area, 0.f);

    finder.minSize = 10;
    // Both at 10 give 100 < area < 100, which nothing meets.
    finder.maxSize = 10;
    EXPECT_EQ(finder.extractBlobs(image), 0);
    // A maximum below the minimum keeps nothing either.
    finder.maxSize = 3;
    EXPECT_EQ(finder.extractBlobs(image), 0);
}

TEST(ContourFinder, HoleModeSearchesInnerContoursAsBlobsOfTheirOwn) {
    cv::Mat image = blank();
    fill(image, 20, 20, 40, 40);
    cv::rectangle(image, cv::Rect(30, 30, 20, 20), cv::Scalar(0), cv::FILLED);
    ContourFinder finder;
    // Without hole mode only the outer contour counts: 40 x 40 pixels enclose 39 x 39.
    EXPECT_EQ(finder.extractBlobs(image), 1);
    EXPECT_FLOAT_EQ(finder.blobs[0].area, 39.f * 39.f);

    finder.findHoles = true;
    ASSERT_EQ(finder.extractBlobs(image), 2);
    std::multiset<float> areas;
    for (const qvBlob& blob : finder.blobs) {
        // Inner contours become ordinary blobs; none is flagged as a hole.
        EXPECT_FALSE(blob.hole);
        areas.insert(blob.area);
    }
    EXPECT_EQ(*areas.rbegin(), 39.f * 39.f);
    EXPECT_GT(*areas.begin(), 19.f * 19.f) << "the inner contour runs around the hole";
    EXPECT_LT(*areas.begin(), 22.f * 22.f);
}

TEST(ContourFinder, MeasuresAnUprightRectangle) {
    // The clock reads 5000 while the blob is made, which becomes its time stamp.
    test::ManualClock clock(5000);
    cv::Mat image = blank();
    fill(image, 10, 20, 21, 11); // pixel centres 10..30 x 20..30
    ContourFinder finder;
    ASSERT_EQ(finder.extractBlobs(image), 1);
    const qvBlob& blob = finder.blobs[0];
    EXPECT_EQ(blob.id, -1);
    EXPECT_EQ(blob.color, 0xFFFFFF);
    EXPECT_EQ(blob.timeStamp, 5000.f);
    // The bounding rectangle counts pixels, 21 x 11, while area and lengths run between pixel
    // centres.
    EXPECT_EQ(blob.boundingRect, ofRectangle(10, 20, 21, 11));
    EXPECT_FLOAT_EQ(blob.area, 200.f);
    // The perimeter is 2 x (20 + 10).
    EXPECT_FLOAT_EQ(blob.length, 60.f);
    EXPECT_FLOAT_EQ(blob.centroid.x, 20.f);
    EXPECT_FLOAT_EQ(blob.centroid.y, 25.f);
    EXPECT_EQ(blob.centroid.z, 0.f);
    EXPECT_FLOAT_EQ(blob.box.x, 20.f) << "the box position is its centre";
    EXPECT_FLOAT_EQ(blob.box.y, 25.f);
    // An upright rectangle is either 20 x 10 unturned or 10 x 20 turned by a quarter.
    if (std::fabs(blob.angle) < 1e-6f) {
        EXPECT_FLOAT_EQ(blob.box.width, 20.f);
        EXPECT_FLOAT_EQ(blob.box.height, 10.f);
    } else {
        EXPECT_NEAR(std::fabs(blob.angle), M_PI / 2, 1e-6);
        EXPECT_FLOAT_EQ(blob.box.width, 10.f);
        EXPECT_FLOAT_EQ(blob.box.height, 20.f);
    }
    // Simple chain compression leaves only the four corners.
    ASSERT_EQ(blob.nPts, 4);
    std::set<std::pair<float, float>> corners;
    for (const ofVec3f& p : blob.pts) {
        corners.insert({p.x, p.y});
        EXPECT_EQ(p.z, 0.f);
    }
    EXPECT_EQ(corners, (std::set<std::pair<float, float>>{{10, 20}, {30, 20}, {30, 30}, {10, 30}}));
}

TEST(ContourFinder, KeepsAtMost1024PointsOfALongContour) {
    // A comb: a bar with 500 one-pixel teeth, a few points per tooth.
    cv::Mat image = blank(1030, 20);
    // The bar alone encloses well over 2500, which is why maxSize is raised below.
    fill(image, 10, 10, 1001, 5);
    for (int i = 0; i <= 500; ++i)
        fill(image, 10 + 2 * i, 2, 1, 8);
    std::vector<std::vector<cv::Point>> contours;
    // The test's own search gives the reference point list; it runs on a clone, so the image given
    // to the finder is untouched.
    cv::findContours(image.clone(), contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    ASSERT_EQ(contours.size(), 1u);
    ASSERT_GT(contours[0].size(), 1500u);

    ContourFinder finder;
    // 300 squared allows areas up to 90000.
    finder.maxSize = 300;
    ASSERT_EQ(finder.extractBlobs(image), 1);
    const qvBlob& blob = finder.blobs[0];
    // Only the first 1024 points are kept, in OpenCV's order.
    EXPECT_EQ(blob.nPts, 1024);
    ASSERT_EQ(blob.pts.size(), 1024u);
    for (size_t i = 0; i < blob.pts.size(); ++i)
        ASSERT_EQ(blob.pts[i], ofVec3f(float(contours[0][i].x), float(contours[0][i].y), 0)) << "point " << i;
}

TEST(ContourFinder, KeepsAllPointsOfAShortContour) {
    cv::Mat image = blank();
    for (int row = 0; row <= 8; ++row) // a right triangle: three corners after compression
        fill(image, 30, 40 + row, row + 1, 1);
    ContourFinder finder;
    ASSERT_EQ(finder.extractBlobs(image), 1);
    const qvBlob& blob = finder.blobs[0];
    EXPECT_EQ(blob.nPts, 3);
    std::set<std::pair<float, float>> corners;
    for (const ofVec3f& p : blob.pts)
        corners.insert({p.x, p.y});
    EXPECT_EQ(corners, (std::set<std::pair<float, float>>{{30, 40}, {38, 48}, {30, 48}}));
    // Half of 8 x 8 between pixel centres.
    EXPECT_FLOAT_EQ(blob.area, 32.f);
}

TEST(ContourFinder, EachSearchReplacesTheBlobsAndLeavesTheImageAlone) {
    cv::Mat image = blank();
    fill(image, 10, 10, 10, 10);
    fill(image, 50, 50, 10, 10);
    cv::Mat before = image.clone();
    ContourFinder finder;
    EXPECT_EQ(finder.extractBlobs(image), 2);
    // Compares every pixel with the copy taken before the search.
    EXPECT_EQ(cv::countNonZero(image != before), 0);
    cv::Mat empty = blank();
    // A search of an empty image must clear the two blobs found before.
    EXPECT_EQ(finder.extractBlobs(empty), 0);
    EXPECT_TRUE(finder.blobs.empty());
}

TEST(ContourFinder, ImagesOfTheWrongKindGiveNoBlobsAndAnError) {
    test::LogCapture log;
    ContourFinder finder;
    cv::Mat colour(40, 40, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::Mat floats(40, 40, CV_32FC1, cv::Scalar(1));
    cv::Mat nothing;
    // Three-channel and float images each log one error.
    EXPECT_EQ(finder.extractBlobs(colour), 0);
    EXPECT_EQ(finder.extractBlobs(floats), 0);
    EXPECT_EQ(log.count(OF_LOG_ERROR, "ContourFinder"), 2u);
    EXPECT_EQ(finder.extractBlobs(nothing), 0);
    EXPECT_EQ(log.count(OF_LOG_ERROR, "ContourFinder"), 2u) << "an empty image is simply empty";
}

// The search over bands of the foreground must find what a search of the whole image finds,
// in the same order, blobs at the image's edges and shapes far apart or close together
// included.
TEST(ContourFinder, FindsWhatASearchOfTheWholeImageFinds) {
    // A fixed seed, so every run draws the same shapes.
    cv::RNG rng(12345);
    for (int round = 0; round < 40; ++round) {
        cv::Mat image = blank(160, 320);
        int shapes = rng.uniform(1, 12);
        for (int i = 0; i < shapes; ++i) {
            // Centres may lie up to 5 pixels outside the 160 x 320 image, so some shapes are cut
            // by its edges.
            cv::Point centre(rng.uniform(-5, 165), rng.uniform(-5, 325));
            cv::Size axes(rng.uniform(2, 25), rng.uniform(2, 25));
            cv::ellipse(image, centre, axes, rng.uniform(0, 180), 0, 360, cv::Scalar(255), cv::FILLED);
            if (rng.uniform(0, 3) == 0) // now and then a hole
                cv::circle(image, centre, std::min(axes.width, axes.height) / 2, cv::Scalar(0), cv::FILLED);
        }
        for (bool holes : {false, true}) {
            SCOPED_TRACE("round " + std::to_string(round) + (holes ? " with holes" : ""));
            std::vector<std::vector<cv::Point>> contours;
            // The reference lists every contour in hole mode and only outer ones otherwise.
            cv::findContours(image.clone(), contours, holes ? cv::RETR_LIST : cv::RETR_EXTERNAL,
                             cv::CHAIN_APPROX_SIMPLE);
            std::vector<std::vector<cv::Point>> expected;
            for (const auto& contour : contours) {
                double area = cv::contourArea(contour);
                // The same window as the finder's defaults, 5 and 50 squared.
                if (area > 25 && area < 2500)
                    expected.push_back(contour);
            }
            ContourFinder finder;
            finder.findHoles = holes;
            ASSERT_EQ(finder.extractBlobs(image), int(expected.size()));
            for (size_t i = 0; i < expected.size(); ++i) {
                const qvBlob& blob = finder.blobs[i];
                // Each blob must match its reference contour in order, in point count and in every
                // point.
                ASSERT_EQ(blob.nPts, int(expected[i].size()));
                for (size_t p = 0; p < expected[i].size(); ++p)
                    ASSERT_EQ(blob.pts[p], ofVec3f(float(expected[i][p].x), float(expected[i][p].y), 0));
            }
        }
    }
}

TEST(ContourFinder, KeepsOpenCVsOrderAcrossDistantRows) {
    // Squares in rows 31 and 32 empty rows apart, left and right, top to bottom.
    cv::Mat image = blank(100, 200);
    int y = 0;
    std::vector<float> tops;
    for (int gap : {31, 32, 40, 1}) {
        fill(image, 10 + int(tops.size()) * 20, y, 10, 10);
        tops.push_back(float(y));
        // The tops come out as 0, 41, 83 and 133, and the fifth square, back at x 10, starts at
        // 144, one empty row below the fourth.
        y += 10 + gap;
    }
    fill(image, 10, y, 10, 10);
    tops.push_back(float(y));
    ContourFinder finder;
    ASSERT_EQ(finder.extractBlobs(image), 5);
    for (size_t i = 0; i < 5; ++i) // OpenCV lists the last found first
        EXPECT_EQ(finder.blobs[i].boundingRect.y, tops[4 - i]);
}
