/*
 * Checks ofTessellatePolygon on a concave L shape, self-crossing outlines and degenerate input. It
 * judges the output only as a flat list of triangles, three vertices each: their total area and
 * whether given points fall inside any of them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ofTessellator.h"

namespace {

// Half the absolute 2D cross product; z is ignored, so every vertex is taken as lying in the xy
// plane.
double triangleArea(const ofVec3f& a, const ofVec3f& b, const ofVec3f& c) {
    return std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
}

double totalArea(const std::vector<ofVec3f>& t) {
    double sum = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        sum += triangleArea(t[i], t[i + 1], t[i + 2]);
    return sum;
}

// A point lies in a triangle when the three sub-triangles it forms add up to the whole area.
// Zero-area triangles are skipped, so a collinear one cannot claim the points on its line.
bool covered(const std::vector<ofVec3f>& t, float x, float y) {
    ofVec3f p(x, y);
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        double whole = triangleArea(t[i], t[i + 1], t[i + 2]);
        double parts = triangleArea(p, t[i + 1], t[i + 2]) + triangleArea(t[i], p, t[i + 2]) +
                       triangleArea(t[i], t[i + 1], p);
        if (whole > 0 && std::fabs(parts - whole) < 1e-6)
            return true;
    }
    return false;
}

} // namespace

TEST(Tessellator, ConcavePolygonFillsItsAreaOnly) {
    // An L: a 4 x 1 bar and a 1 x 3 bar, area 7; the notch at (2, 2) is outside.
    std::vector<ofVec3f> l = {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}};
    auto t = ofTessellatePolygon(l);
    ASSERT_EQ(t.size() % 3, 0u);
    EXPECT_NEAR(totalArea(t), 7.0, 1e-4);
    EXPECT_FALSE(covered(t, 2.5f, 2.5f));
    EXPECT_TRUE(covered(t, 0.5f, 3.5f));
    EXPECT_TRUE(covered(t, 3.5f, 0.5f));
}

TEST(Tessellator, SelfCrossingOutlineFillsByOddWinding) {
    // A bow tie: two triangles meeting at (1, 1), each of area 1.
    std::vector<ofVec3f> bowtie = {{0, 0}, {2, 2}, {2, 0}, {0, 2}};
    auto t = ofTessellatePolygon(bowtie);
    EXPECT_NEAR(totalArea(t), 2.0, 1e-4);
    EXPECT_TRUE(covered(t, 1.8f, 1.0f));
    EXPECT_FALSE(covered(t, 1.0f, 1.8f));

    // A pentagram: the centre is wound twice, so odd winding leaves it empty.
    std::vector<ofVec3f> star;
    for (int i = 0; i < 5; ++i) {
        // Stepping by 4π/5 visits every second corner of a regular pentagon, starting at the top
        // (0, 10), which traces the star outline.
        double a = M_PI / 2 + i * 4 * M_PI / 5;
        star.emplace_back(float(10 * std::cos(a)), float(10 * std::sin(a)));
    }
    auto s = ofTessellatePolygon(star);
    EXPECT_FALSE(covered(s, 0, 0));
    EXPECT_TRUE(covered(s, 0, 8.5f)); // inside the top point
}

TEST(Tessellator, DegenerateInputGivesNoTriangles) {
    // Empty or two-point input and a NaN or an infinite coordinate must all give an empty list;
    // three collinear points may give triangles, but only of zero total area.
    EXPECT_TRUE(ofTessellatePolygon({}).empty());
    EXPECT_TRUE(ofTessellatePolygon({{0, 0}, {1, 1}}).empty());
    float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(ofTessellatePolygon({{0, 0}, {1, 0}, {nan, 1}}).empty());
    float inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(ofTessellatePolygon({{0, 0}, {inf, 0}, {0, 1}}).empty());
    EXPECT_NEAR(totalArea(ofTessellatePolygon({{0, 0}, {1, 0}, {2, 0}})), 0.0, 1e-9); // collinear
}
