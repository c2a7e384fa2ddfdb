/*
 * Tests the front end's table calibration: the camera rays, projectPoint, the edges edgeMidPoint
 * picks, and autoCalibrate, which fits a plane to depth readings inside the control polygon and
 * sets w2c. Depth frames come from an independent camera model (cameraRay, TruePlane), so the
 * expected plane is known exactly. The fitted plane is read back from the first printed line, then
 * the tests check w2c's rows, the printed mid-points, which readings are skipped, mirroring, and
 * that degenerate inputs keep the previous matrix with a single warning. CalibrationTest lays out
 * four control points on a 384 x 480 output and computes the homography before each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Calibration.h"
#include "FrontEndRecordTest.h"

using frontendtest::FrontEndRecordTest;

namespace {

constexpr int depthWidth = 512;
constexpr int depthHeight = 424;

// The camera's rays, worked out here independently: 60 degrees over the rows, looking along -z.
struct Ray {
    double x, y, z;
};
// f = 212 / tan 30° ≈ 367.195 pixels, so half the rows span 30°. The centre is (255.5, 211.5), y
// is negated so that up is positive, and z is fixed at -1, so the ray is not unit length.
Ray cameraRay(double x, double y) {
    const double f = (depthHeight / 2.0) / std::tan(M_PI / 6);
    return {(x - (depthWidth - 1) / 2.0) / f, -(y - (depthHeight - 1) / 2.0) / f, -1};
}

// Fills a 512 x 424 single-channel image with raw(x, y).
ofShortPixels depthImage(const std::function<int(int x, int y)>& raw) {
    ofShortPixels pixels;
    pixels.allocate(depthWidth, depthHeight, 1);
    for (int y = 0; y < depthHeight; ++y)
        for (int x = 0; x < depthWidth; ++x)
            pixels.at(size_t(x), size_t(y)) = static_cast<unsigned short>(raw(x, y));
    return pixels;
}

// A plane n . p = n . p0 in the camera's own (unmirrored) frame, n of unit length.
struct TruePlane {
    double nx, ny, nz;
    double px, py, pz;
    // The t at which t·r lies on the plane. Because r.z = -1, t is the depth along the axis in
    // metres. The normal need not be unit length here.
    double along(const Ray& r) const {
        return (nx * px + ny * py + nz * pz) / (nx * r.x + ny * r.y + nz * r.z);
    }
    // The raw depth in millimetres that the sensor reports for a pixel.
    int raw(int x, int y) const { return int(std::lround(along(cameraRay(x, y)) * 1000)); }
    // The same plane with x negated, as the front end sees it with "Flip H" on.
    TruePlane mirroredX() const { return {-nx, ny, nz, -px, py, pz}; }
};

// The tests read rows 0 to 2 of w2c as the world's X, Y and Z axes in camera coordinates, and row
// 3 as its origin.
ofVec3f row(const ofMatrix4x4& m, int r) {
    return {m(r, 0), m(r, 1), m(r, 2)};
}

double degreesBetween(const ofVec3f& a, double bx, double by, double bz) {
    const double dot = a.x * bx + a.y * by + a.z * bz;
    const double la = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
    const double lb = std::sqrt(bx * bx + by * by + bz * bz);
    // The fabs makes this the angle between lines (0 to 90°), so the sign of a normal does not
    // matter; min guards acos against rounding above 1.
    return std::acos(std::min(1.0, std::fabs(dot) / (la * lb))) * 180 / M_PI;
}

// A trailing newline adds no empty last entry.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

class CalibrationTest : public FrontEndRecordTest {
protected:
    void SetUp() override {
        FrontEndRecordTest::SetUp();
        app->controlPoints.layoutCircle(4, 384, 480);
        // The tests map destination points back into depth pixels through this homography's
        // inverse.
        app->computeHomography();
    }
    // The calibration's plane z = a x + b y + c, read back from its first console line.
    struct Fit {
        double a = 0, b = 0, c = 0;
        bool printed = false;
    };
    // `printed` is true if anything at all was written; if the first line does not match the
    // format, a, b and c stay 0.
    Fit calibrate(const ofShortPixels& pixels) {
        std::string out = printed([&] { app->autoCalibrate(pixels); });
        Fit fit;
        fit.printed = !out.empty();
        std::sscanf(out.c_str(), "z= %lf*x + %lf*y + %lf", &fit.a, &fit.b, &fit.c);
        return fit;
    }
};

} // namespace

// [SECTION] Geometry

TEST(CalibrationGeometry, RaysSpanSixtyDegreesOverTheRowsAndLookAlongMinusZ) {
    ofxTactilonApp app(nullptr);
    ofShortPixels pixels;
    pixels.allocate(depthWidth, depthHeight, 1);
    // 212 / tan 30°, the focal length in pixels.
    const float f = 367.19516f;
    const ofVec3f corner = app.getRay(pixels, 0, 0);
    EXPECT_NEAR(corner.x, -255.5f / f, 1e-6f);
    EXPECT_NEAR(corner.y, 211.5f / f, 1e-6f) << "y upwards";
    EXPECT_EQ(corner.z, -1.0f);
    const ofVec3f bottom = app.getRay(pixels, 511, 423);
    EXPECT_NEAR(bottom.x, 255.5f / f, 1e-6f);
    EXPECT_NEAR(bottom.y, -211.5f / f, 1e-6f);
    // The top edge of the first row, half a pixel above its centre, is 30 degrees off the axis.
    EXPECT_NEAR(corner.y + 0.5f / f, std::tan(float(M_PI) / 6), 1e-6f);
}

TEST(CalibrationGeometry, ProjectPointDividesByWUnlessItIsZero) {
    ofMatrix4x4 m;
    // In this layout x' = 2·1 + m(3,0) = 3, y' = 3·2 + m(3,1) = 7 and w = m(0,3)·1 + m(3,3) = 2,
    // giving (1.5, 3.5); with m(3,3) = -1, w becomes 0 and the point comes back undivided.
    m(0, 0) = 2, m(1, 1) = 3, m(3, 0) = 1, m(3, 1) = 1, m(0, 3) = 1, m(3, 3) = 1;
    const ofVec2f p = projectPoint(m, {1, 2});
    EXPECT_FLOAT_EQ(p.x, 3.0f / 2);
    EXPECT_FLOAT_EQ(p.y, 7.0f / 2);
    m(3, 3) = -1;
    EXPECT_EQ(projectPoint(m, {1, 2}), ofVec2f(3, 7)) << "w = 0";
}

TEST(CalibrationGeometry, EdgeMidPointsFollowTheEdgeTable) {
    struct Edges {
        int n, left, right, upper, lower;
    };
    // Edge k runs from point k to point k + 1, wrapping. The expected indices equal floor(along ×
    // n): for n = 7, 0.75 × 7 = 5.25 gives the left edge 5 and 0.5 × 7 = 3.5 gives the lower edge
    // 3.
    const std::vector<Edges> table = {{4, 3, 1, 0, 2}, {5, 3, 1, 0, 2}, {6, 4, 1, 0, 3}, {7, 5, 1, 0, 3},
                                      {8, 6, 2, 0, 4}, {9, 6, 2, 0, 4}, {10, 7, 2, 0, 5}};
    for (const Edges& e : table) {
        std::vector<ofVec2f> polygon;
        // The points (10i, i²) are all distinct, so every edge has its own mid-point.
        for (int i = 0; i < e.n; ++i)
            polygon.emplace_back(float(10 * i), float(i * i));
        auto mid = [&](int k) { return (polygon[size_t(k)] + polygon[size_t((k + 1) % e.n)]) * 0.5f; };
        EXPECT_EQ(edgeMidPoint(0.75f, polygon), mid(e.left)) << e.n;
        EXPECT_EQ(edgeMidPoint(0.25f, polygon), mid(e.right)) << e.n;
        EXPECT_EQ(edgeMidPoint(0.0f, polygon), mid(e.upper)) << e.n;
        EXPECT_EQ(edgeMidPoint(0.5f, polygon), mid(e.lower)) << e.n;
    }
    EXPECT_EQ(edgeMidPoint(0.5f, {}), ofVec2f(0, 0));
}

// [SECTION] The calibration

TEST_F(CalibrationTest, AFlatWallAtOneMetreGivesTheCameraAxes) {
    const ofShortPixels wall = depthImage([](int, int) { return 1000; });
    for (bool flip : {false, true}) {
        app->flipH = flip;
        // The identity is restored before each flip so both passes start from the same matrix.
        app->w2c.makeIdentityMatrix();
        const Fit fit = calibrate(wall);
        ASSERT_TRUE(fit.printed);
        // The fit runs in single precision over some 90000 samples.
        EXPECT_NEAR(fit.a, 0, 1e-4) << flip;
        EXPECT_NEAR(fit.b, 0, 1e-4) << flip;
        EXPECT_NEAR(fit.c, -1, 1e-4) << flip;
        const ofMatrix4x4& m = app->w2c;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(m(r, c), r == c ? 1 : 0, 1e-4)
                    << "flip " << flip << ", row " << r << ", column " << c;
        // The origin lies 1 m out along -z, on the wall.
        EXPECT_NEAR(m(3, 2), -1, 1e-4);
        EXPECT_LT(std::hypot(m(3, 0), m(3, 1)), 0.01f) << "the origin lies close to the image centre";
        EXPECT_EQ(m(3, 3), 1.0f);
    }
}

TEST_F(CalibrationTest, ATiltedPlaneIsRecoveredWithItsOrigin) {
    // Tilted 25 degrees about x and 10 about y, 1.3 m away on the axis.
    const double ax = 25 * M_PI / 180, ay = 10 * M_PI / 180;
    // The normal (sin ay cos ax, sin ax, cos ay cos ax) has unit length, because its squares sum
    // to cos²ax + sin²ax = 1. The plane passes through the axis at z = -1.3.
    const TruePlane plane{std::sin(ay) * std::cos(ax), std::sin(ax), std::cos(ay) * std::cos(ax), 0, 0, -1.3};
    const ofShortPixels depth = depthImage([&](int x, int y) { return plane.raw(x, y); });
    for (bool flip : {false, true}) {
        app->flipH = flip;
        const TruePlane seen = flip ? plane.mirroredX() : plane;
        const Fit fit = calibrate(depth);
        ASSERT_TRUE(fit.printed);
        // The fitted plane against the true one: direction and offset.
        const ofVec3f fitNormal(float(fit.a), float(fit.b), -1);
        EXPECT_LT(degreesBetween(fitNormal, seen.nx, seen.ny, seen.nz), 0.2) << flip;
        // The true plane's z at x = y = 0, which c should match.
        const double zOnPlane = seen.pz - (seen.nx * (0 - seen.px) + seen.ny * (0 - seen.py)) / seen.nz;
        EXPECT_LT(std::fabs(fit.c - zOnPlane), 0.001) << flip;

        const ofMatrix4x4& m = app->w2c;
        const ofVec3f x = row(m, 0), y = row(m, 1), z = row(m, 2);
        EXPECT_LT(degreesBetween(z, seen.nx, seen.ny, seen.nz), 0.2) << "Z is the surface normal";
        EXPECT_GT(z.dot(ofVec3f(float(seen.nx), float(seen.ny), float(seen.nz))), 0) << "towards the camera";
        EXPECT_NEAR(x.length(), 1, 1e-5);
        EXPECT_NEAR(y.length(), 1, 1e-5);
        EXPECT_NEAR(x.dot(y), 0, 1e-5);
        EXPECT_NEAR(x.dot(z), 0, 1e-5);
        EXPECT_GT(x.x, 0.9f) << "X runs to the right of the display";
        EXPECT_GT(y.y, 0.8f) << "Y runs up the display";

        // Where the mean of the first four destination points lands on the true plane.
        const std::vector<ofVec2f>& dst = app->controlPoints.dst;
        const ofVec2f q =
            projectPoint(app->homography.getInverse(), (dst[0] + dst[1] + dst[2] + dst[3]) * 0.25f);
        // q is truncated to a whole pixel, and that pixel's ray meets the plane at the expected
        // origin.
        const Ray r = cameraRay(int(q.x), int(q.y));
        const double t = seen.along(r);
        const ofVec3f origin = row(m, 3);
        EXPECT_LT(std::sqrt(std::pow(origin.x - t * r.x, 2) + std::pow(origin.y - t * r.y, 2) +
                            std::pow(origin.z - t * r.z, 2)),
                  0.002)
            << flip;
    }
}

TEST_F(CalibrationTest, ReadingsUpToEightMetresAreUsedAndNoneBeyond) {
    // Beyond 8 m and holes are skipped: a wall at 1 m with them strewn over it fits exactly.
    Fit fit =
        calibrate(depthImage([](int x, int y) { return (x + y) % 3 == 0 ? 1000 : (x % 2 ? 8001 : 0); }));
    ASSERT_TRUE(fit.printed);
    EXPECT_NEAR(fit.c, -1, 1e-4);
    // Exactly 8000 mm is accepted and gives c = -8.
    fit = calibrate(depthImage([](int, int) { return 8000; }));
    ASSERT_TRUE(fit.printed);
    EXPECT_NEAR(fit.c, -8, 1e-3);
}

TEST_F(CalibrationTest, WithoutReadingsInsideThePolygonNothingChanges) {
    ofMatrix4x4 before;
    before(3, 2) = -2;
    // A hole, just beyond 8 m, and far beyond.
    for (int raw : {0, 8001, 60000}) {
        app->w2c = before;
        const Fit fit = calibrate(depthImage([&](int, int) { return raw; }));
        EXPECT_FALSE(fit.printed) << raw;
        EXPECT_EQ(app->w2c, before) << raw;
    }
    // With no control points there is no polygon, so nothing is sampled.
    app->controlPoints.src.clear();
    app->controlPoints.dst.clear();
    EXPECT_FALSE(calibrate(depthImage([](int, int) { return 1000; })).printed) << "no control points";
    EXPECT_EQ(app->w2c, before);
}

TEST_F(CalibrationTest, AMirroredDisplaySamplesTheOtherHalfOfTheCamera) {
    // The camera's left half is 1 m away, its right half 2 m; the polygon covers the left half
    // of the display.
    const ofShortPixels depth = depthImage([](int x, int) { return x < 256 ? 1000 : 2000; });
    // The source polygon spans columns 10 to 240, all in the camera's 1 m left half.
    app->controlPoints.src = {{10, 10}, {240, 10}, {240, 410}, {10, 410}};
    app->controlPoints.dst = {{0, 0}, {383, 0}, {383, 479}, {0, 479}};
    app->computeHomography();
    app->flipH = false;
    EXPECT_NEAR(calibrate(depth).c, -1, 1e-4);
    app->flipH = true;
    // Mirrored left to right, the display's left half shows the camera's right half at 2 m.
    EXPECT_NEAR(calibrate(depth).c, -2, 1e-4);
    app->flipH = false;
    app->flipV = true;
    EXPECT_NEAR(calibrate(depth).c, -1, 1e-4) << "a vertical mirror keeps the left half";
}

TEST_F(CalibrationTest, TheCalibrationReportsPlaneMidPointsAndMatrix) {
    const std::vector<std::string> out =
        lines(printed([&] { app->autoCalibrate(depthImage([](int, int) { return 1000; })); }));
    // One plane line, four mid-point lines, "w2c" and four matrix rows.
    ASSERT_EQ(out.size(), 10u);
    EXPECT_TRUE(std::regex_match(
        out[0], std::regex(R"(z= -?0\.0000[0-9]{2}\*x \+ -?0\.0000[0-9]{2}\*y \+ -[01]\.[09]{4}[0-9]{2})")))
        << out[0];
    // Each label directly followed by x, y and z as a stream writes floats (six digits), at
    // the wall's points seen at the mapped mid-points of the output polygon's edges.
    const char* labels[] = {"right_mid_point", "left_mid_point", "up_mid_point", "down_mid_point"};
    const float along[] = {0.25f, 0.75f, 0.0f, 0.5f};
    for (int i = 0; i < 4; ++i) {
        const std::string& line = out[size_t(i + 1)];
        ASSERT_EQ(line.rfind(labels[i], 0), 0u) << line;
        std::istringstream in(line.substr(std::string(labels[i]).size()));
        float x = 0, y = 0, z = 0;
        char comma1 = 0, comma2 = 0;
        in >> x >> comma1 >> y >> comma2 >> z;
        ASSERT_TRUE(in && comma1 == ',' && comma2 == ',') << line;
        // Printing the parsed values again with default float formatting must reproduce the line
        // exactly.
        std::ostringstream again;
        again << labels[i] << x << ", " << y << ", " << z;
        EXPECT_EQ(again.str(), line);
        // The wall lies at depth 1, so each printed point is the ray itself (t = 1) at the depth
        // pixel under the mapped edge mid-point.
        const ofVec2f q =
            projectPoint(app->homography.getInverse(), edgeMidPoint(along[i], app->controlPoints.dst));
        const Ray r = cameraRay(int(q.x), int(q.y));
        EXPECT_NEAR(x, r.x, 1e-4) << line;
        EXPECT_NEAR(y, r.y, 1e-4) << line;
        EXPECT_NEAR(z, r.z, 1e-4) << line;
    }
    EXPECT_EQ(out[5], "w2c");
    const std::vector<std::string> matrix = lines(matrixText(app->w2c));
    ASSERT_EQ(matrix.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(out[6 + i], matrix[i]);
}

TEST_F(CalibrationTest, ACalibrationThatCannotBeRightKeepsThePreviousMatrixWithOneWarning) {
    // A wall at 1 m, and a surface so steep that the ray of column 20 runs along it.
    const ofShortPixels wall = depthImage([](int, int) { return 1000; });
    // With r = cameraRay(20, 0), n·r = (-1/r.x)·r.x + (-1)(-1) = 0, so every ray of column 20 is
    // parallel to this plane through (0, 0, -1). Columns below 100 are holes.
    const TruePlane steep{-1 / cameraRay(20, 0).x, 0, -1, 0, 0, -1};
    const ofShortPixels steepSurface =
        depthImage([&](int x, int y) { return x < 100 ? 0 : steep.raw(x, y); });
    const std::vector<ofVec2f> square = app->controlPoints.src;
    struct Case {
        const char* what;
        const ofShortPixels& depth;
        std::vector<ofVec2f> src, dst;
        // With the identity homography, the left edge at x = 20 has its mid-point at (20, 212), on
        // column 20.
        bool homographyFromPoints; // else the identity: output points are depth pixels
        const char* why;
    };
    const Case cases[] = {
        {"a ray parallel to the fitted plane",
         steepSurface,
         {{150, 50}, {500, 50}, {500, 400}, {150, 400}},
         {{20, 112}, {400, 112}, {400, 312}, {20, 312}},
         false,
         "left mid-point runs along the fitted surface"},
        {"equal left and right mid-points",
         wall,
         square,
         {{0, 0}, {100, 0}, {0, 100}, {100, 100}},
         true,
         "left and right mid-points"},
        {"equal upper and lower mid-points",
         wall,
         square,
         {{0, 0}, {100, 100}, {100, 0}, {0, 100}},
         true,
         "upper and lower mid-points"},
        {"destination points on one line",
         wall,
         square,
         {{0, 240}, {100, 240}, {200, 240}, {383, 240}},
         true,
         "on one line"},
        {"destination points on a slanted line",
         wall,
         square,
         {{0, 0}, {80, 100}, {200, 250}, {320, 400}},
         true,
         "on one line"},
        {"equal destination points",
         wall,
         square,
         {{50, 50}, {50, 50}, {50, 50}, {50, 50}},
         true,
         "less than a pixel apart"},
    };
    ofMatrix4x4 before;
    // Differs from the identity, so keeping it can be told apart from resetting.
    before(3, 2) = -2;
    app->flipH = false;
    for (const Case& c : cases) {
        app->w2c = before;
        app->controlPoints.src = c.src;
        app->controlPoints.dst = c.dst;
        // Reset so that no case inherits the previous case's homography.
        app->homography.makeIdentityMatrix();
        if (c.homographyFromPoints)
            app->computeHomography();
        test::LogCapture log;
        const std::string out = printed([&] { app->autoCalibrate(c.depth); });
        EXPECT_EQ(app->w2c, before) << c.what;
        EXPECT_EQ(out.find("w2c\n"), std::string::npos) << c.what << ": no matrix is reported as found";
        // Exactly one warning per case, from the "ofxTactilonApp" channel.
        ASSERT_EQ(log.count(OF_LOG_WARNING, "ofxTactilonApp"), 1u) << c.what;
        const std::string& line = log.entries()[0].message;
        EXPECT_NE(line.find(c.why), std::string::npos) << c.what << ": " << line;
        EXPECT_NE(line.find("the previous world-to-camera matrix is kept"), std::string::npos) << line;
    }
}

TEST_F(FrontEndRecordTest, TheCalibrateButtonRequestsOneCalibrationAndSpringsBack) {
    // Each set prints "Calibrate" and the button springs back to false, so the second set is a
    // fresh press.
    std::string out = printed([&] {
        app->calibrate = true;
        app->calibrate = true;
    });
    EXPECT_EQ(out, "Calibrate\nCalibrate\n");
    EXPECT_FALSE(app->calibrate.get());
    // Both presses leave a single pending request flag.
    EXPECT_TRUE(app->calibrateRequested) << "requests merge into one";
}
