/*
 * Exercises the control-point helpers through their results alone: the circle layout of matching
 * source and destination points, picking a point within a radius, the even-odd inside test and the
 * clamped move. The expected numbers fit a source circle of centre (256, 212) and radius 212, and
 * a destination circle of centre (192, 240) and radius 192 for a 384 x 480 layout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ControlPoints.h"

namespace {

void expectNear(const ofVec2f& actual, const ofVec2f& expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

} // namespace

// [SECTION] Layout

TEST(ControlPointLayout, FourCornersAreTheSquaresInscribedInBothCircles) {
    ControlPoints points;
    points.layoutCircle(4, 384, 480);
    // Each corner is 212 / sqrt(2) = 149.907 from the source centre along both axes, so 256 -
    // 149.907 = 106.093 and 212 - 149.907 = 62.093.
    const std::vector<ofVec2f> src = {
        {106.093f, 62.093f}, {405.907f, 62.093f}, {405.907f, 361.907f}, {106.093f, 361.907f}};
    // For the destination, 192 / sqrt(2) = 135.764, so 192 - 135.764 = 56.236 and 240 - 135.764 =
    // 104.236.
    const std::vector<ofVec2f> dst = {
        {56.236f, 104.236f}, {327.765f, 104.236f}, {327.764f, 375.765f}, {56.236f, 375.764f}};
    ASSERT_EQ(points.src.size(), 4u);
    ASSERT_EQ(points.dst.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        expectNear(points.src[i], src[i], 0.0005f, "source");
        expectNear(points.dst[i], dst[i], 0.0005f, "destination");
    }
}

TEST(ControlPointLayout, OddCountsStartAtTheTopAndEvenOnesHalfAStepBefore) {
    ControlPoints points;
    points.layoutCircle(5, 384, 480);
    ASSERT_EQ(points.src.size(), 5u);
    // With an odd count the first point sits straight above the centre, at 212 - 212 = 0 for the
    // source.
    expectNear(points.src[0], {256, 0}, 1e-4f, "five: first source point");
    expectNear(points.dst[0], {192, 240 - 192}, 1e-4f, "five: first destination point");

    points.layoutCircle(6, 384, 480);
    ASSERT_EQ(points.dst.size(), 6u);
    // Six points are 60 degrees apart and start 30 degrees before the top, so the third lands at
    // +90 degrees, one radius right of the centre: 192 + 192 = 384.
    expectNear(points.dst[2], {384, 240}, 1e-4f, "six: the third point on the right border");
    // Edge 0 is the top edge: the top of the circle lies midway between the first two points.
    expectNear((points.src[0] + points.src[1]) * 0.5f, {256, 212 - 212 * std::cos(float(M_PI) / 6)}, 1e-3f,
               "six: top edge");
}

TEST(ControlPointLayout, ANewLayoutReplacesEveryEarlierPoint) {
    ControlPoints points;
    // Seven stale points, more than the new layout makes, show that no leftover survives the
    // relayout.
    points.src = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}};
    points.dst = points.src;
    points.layoutCircle(4, 384, 480);
    ControlPoints fresh;
    fresh.layoutCircle(4, 384, 480);
    EXPECT_EQ(points.src, fresh.src);
    EXPECT_EQ(points.dst, fresh.dst);
}

// [SECTION] Picking

TEST(ControlPointPicking, TheFirstPointInReachWinsNotTheNearest) {
    const std::vector<ofVec2f> points = {{120, 100}, {105, 100}};
    // The point at 120 is 20 away and inside 25, so it wins although the one at 105 is nearer.
    EXPECT_EQ(findPoint({100, 100}, 25, points), 0) << "20 pixels away, but first";
    EXPECT_EQ(findPoint({100, 100}, 10, points), 1);
}

TEST(ControlPointPicking, APointExactlyAtTheRadiusIsOutOfReach) {
    EXPECT_EQ(findPoint({100, 100}, 25, {{125, 100}}), -1);
    // The offset (15, 20) is a 3-4-5 triangle, exactly 25 away, and the reach is strict.
    EXPECT_EQ(findPoint({100, 100}, 25, {{115, 120}}), -1) << "15, 20: 25 pixels";
    EXPECT_EQ(findPoint({100, 100}, 25, {{124.99f, 100}}), 0);
    EXPECT_EQ(findPoint({100, 100}, 25, {}), -1);
}

// [SECTION] The polygon test and the clamped move

TEST(PointInPolygon, FollowsTheEvenOddRule) {
    // The vertex (5, 5) cuts a notch down from the top edge, between x = 0 and x = 10.
    const std::vector<ofVec2f> notch = {{0, 0}, {10, 0}, {10, 10}, {5, 5}, {0, 10}};
    struct Case {
        ofVec2f p;
        bool inside;
    };
    for (const Case& c : std::vector<Case>{{{5, 2}, true},
                                           {{5, 8}, false}, // in the notch
                                           {{2, 6}, true},
                                           {{-1, 5}, false},
                                           {{11, 5}, false},
                                           {{5, -0.5f}, false}})
        EXPECT_EQ(pointInPolygon(c.p, notch), c.inside) << c.p.x << ", " << c.p.y;
    EXPECT_FALSE(pointInPolygon({0, 0}, {}));
    // A polygon that crosses itself: both lobes of the bow tie are inside, above and below not.
    const std::vector<ofVec2f> bowTie = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    EXPECT_TRUE(pointInPolygon({2, 5}, bowTie));
    EXPECT_TRUE(pointInPolygon({8, 5}, bowTie));
    // The point (5, 2) lies below the crossing at (5, 5), between the two lobes.
    EXPECT_FALSE(pointInPolygon({5, 2}, bowTie));
}

TEST(MovePointClamped, AddsThenClampsEachCoordinate) {
    ofVec2f p(5, 5);
    // (5, 5) + (-10, 3) = (-5, 8), and x is clamped up to 0.
    movePointClamped(p, {-10, 3}, 20, 20);
    EXPECT_EQ(p, ofVec2f(0, 8));
    // (0, 8) + (30, 30) = (30, 38), clamped to the width 20 and the height 15.
    movePointClamped(p, {30, 30}, 20, 15);
    EXPECT_EQ(p, ofVec2f(20, 15));
}
