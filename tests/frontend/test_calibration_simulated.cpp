#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Calibration.h"
#include "CameraModel.h"
#include "FrontEndRecordTest.h"
#include "SimulatedSensor.h"
#include "ofFileUtils.h"

using frontendtest::FrontEndRecordTest;

namespace {

double degreesBetween(const ofVec3f& a, const ofVec3f& b) {
    const double ax = a.x, ay = a.y, az = a.z, bx = b.x, by = b.y, bz = b.z;
    const double cross = std::hypot(ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx);
    return std::atan2(cross, std::fabs(ax * bx + ay * by + az * bz)) * 180 / M_PI;
}

// The simulated table in the front end's frame with "Flip H" on: x negated.
struct MirroredTable {
    explicit MirroredTable(const kinect::TablePlane& table)
        : normal(-table.normal.x, table.normal.y, table.normal.z),
          onTable(-table.origin.x, table.origin.y, table.origin.z) {}
    double height(const ofVec3f& p) const { return (p - onTable).dot(normal); } // metres

    ofVec3f normal, onTable;
};

// The world frame of a calibration with the app's points: its Z along the table's normal,
// towards the camera, and its origin where the mean of the first four destination points
// lands on the table.
void expectTheTablesFrame(const ofMatrix4x4& m, const ofxTactilonApp& app, const MirroredTable& table,
                          const std::string& what) {
    const ofVec3f z(m(2, 0), m(2, 1), m(2, 2));
    EXPECT_LT(degreesBetween(z, table.normal), 0.2) << what;
    EXPECT_GT(z.dot(table.normal), 0) << what << ": the world's Z points towards the camera";
    const std::vector<ofVec2f>& dst = app.controlPoints.dst;
    const ofVec2f q = projectPoint(app.homography.getInverse(), (dst[0] + dst[1] + dst[2] + dst[3]) * 0.25f);
    const ofVec3f r = kinect::pixelRay(float(int(q.x)), float(int(q.y)));
    const ofVec3f expected = r * (table.onTable.dot(table.normal) / r.dot(table.normal));
    const ofVec3f origin(m(3, 0), m(3, 1), m(3, 2));
    EXPECT_LT(origin.distance(expected), 0.002) << what;
    EXPECT_LT(std::fabs(table.height(origin)), 0.001) << what;
}

} // namespace

// The simulated sensor's empty table (its first frames: noise, holes and all) through the
// whole calibration, with the default four corners and "Flip H" on as the front end starts.
TEST_F(FrontEndRecordTest, TheSimulatedTableIsFoundWithinAMillimetreAndAFifthOfADegree) {
    kinect::SimulatedSensor sensor;
    ofShortPixels depth;
    depth.allocate(kinect::kWidth, kinect::kHeight, 1);
    std::vector<uint16_t> infrared(kinect::kPixels);
    app->controlPoints.layoutCircle(4, 384, 480);
    app->computeHomography();
    ASSERT_TRUE(app->flipH.get());
    const MirroredTable table(sensor.scene().table());

    for (int64_t frame : {0, 45, 200}) {
        sensor.render(frame, depth.getData(), infrared.data());
        std::string out = printed([&] { app->autoCalibrate(depth); });
        float a = 0, b = 0, c = 0;
        ASSERT_EQ(std::sscanf(out.c_str(), "z= %f*x + %f*y + %f", &a, &b, &c), 3) << out;

        EXPECT_LT(degreesBetween(ofVec3f(a, b, -1), table.normal), 0.2) << "frame " << frame;
        // The fitted plane at the corners of the sampled square and at its centre.
        for (const ofVec2f& q :
             {ofVec2f(106, 62), ofVec2f(405, 62), ofVec2f(405, 361), ofVec2f(106, 361), ofVec2f(256, 212)}) {
            const ofVec3f r = kinect::pixelRay(q.x, q.y);
            const ofVec3f p = r * (c / (r.z - a * r.x - b * r.y));
            EXPECT_LT(std::fabs(table.height(p)), 0.001) << "frame " << frame << " at " << q.x << ", " << q.y;
        }
        expectTheTablesFrame(app->w2c, *app, table, "frame " + std::to_string(frame));
    }
}

// The demo ships its calibration ("Auto Calibrate" is off there): a matrix made on the empty
// table, for the default points that the demo lays out (it has no "corners.xml") on its
// 384 x 480 output, with "Flip H" on.
TEST_F(FrontEndRecordTest, TheDemosMatrixFileHoldsTheSimulatedTable) {
    ofMatrix4x4 stored;
    const std::string file = std::string(TACTILON_SOURCE_DIR) + "/demo/w2c.txt";
    ASSERT_EQ(readMatrixText(ofBufferFromFile(file, w2cMaxFileBytes).getText(), stored), 16) << file;
    app->controlPoints.layoutCircle(4, 384, 480);
    app->computeHomography();
    kinect::SimulatedSensor sensor;
    expectTheTablesFrame(stored, *app, MirroredTable(sensor.scene().table()), file);
}
