// The demo's configuration (demo/) on the simulated table. With "Auto Calibrate" on, every
// mouse release would calibrate the surface a second later, also with hands over the table,
// and tilt the box under the fingertips. The demo therefore starts from its stored matrix:
// releases leave it as it is, and "Calibrate" still makes a new one on demand.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Calibration.h"
#include "FrontEndFixture.h"
#include "SimulatedSensor.h"
#include "ofFileUtils.h"
#include "ofXml.h"

namespace {

class DemoCalibration : public fetest::FrontEndTest {
protected:
    void SetUp() override {
        fetest::FrontEndTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The front end's files; the tracking application keeps the fixture's settings.
        data.write("kinect2.xml", ofBufferFromFile(demoFile("kinect2.xml"), ofXml::maxFileBytes).getText());
        data.write("w2c.txt", ofBufferFromFile(demoFile("w2c.txt"), w2cMaxFileBytes).getText());
        ASSERT_EQ(readMatrixText(data.read("w2c.txt"), stored), 16);
    }
    static std::string demoFile(const char* name) { return std::string(TACTILON_SOURCE_DIR) + "/demo/" + name; }

    // The simulated sensor's frame at that second of its scene, as the reader delivers it.
    void feedScene(double seconds) {
        cv::Mat depth(kinect::kHeight, kinect::kWidth, CV_16U), ir(kinect::kHeight, kinect::kWidth, CV_16U);
        sensor.render(int64_t(seconds * kinect::kFps), depth.ptr<uint16_t>(), ir.ptr<uint16_t>());
        feedDepth(depth);
        feedInfrared(ir);
    }
    // Two updates more than a second apart, so that a pending calibration runs; what they printed.
    std::string updatesOverASecond() {
        return printed([&] {
            updateFront();
            clock.advanceMillis(1500);
            updateFront();
        });
    }

    kinect::SimulatedSensor sensor;
    ofMatrix4x4 stored;
};

TEST_F(DemoCalibration, StartsFromItsMatrixFileAndKeepsItThroughReleasesWithHandsOnTheTable) {
    std::string out = printed([&] { setupFront(); });
    EXPECT_FALSE(front->autoCalibrateParam);
    EXPECT_NE(out.find("Load w2c from file...\n"), std::string::npos) << out;
    EXPECT_EQ(matrixText(front->w2c), matrixText(stored));
    feedScene(4); // the empty table
    out = updatesOverASecond();
    EXPECT_EQ(out.find("z= "), std::string::npos) << "no calibration at start:\n" << out;

    feedScene(30); // two hands, fingertips on the table
    // On the slider panel's header, on the infrared view, on nothing.
    for (const ofVec2f& at : {ofVec2f(600, 19), ofVec2f(300, 300), ofVec2f(900, 700)}) {
        front->mousePressed(int(at.x), int(at.y), 0);
        front->mouseReleased(int(at.x), int(at.y), 0);
    }
    out = updatesOverASecond();
    EXPECT_EQ(out.find("z= "), std::string::npos) << out;
    EXPECT_EQ(matrixText(front->w2c), matrixText(stored));
}

TEST_F(DemoCalibration, CalibrateStillCalibratesOnDemand) {
    printed([&] { setupFront(); });
    feedScene(4);
    updatesOverASecond();
    front->calibrate = true; // the panel's toggle
    std::string out = updatesOverASecond();
    EXPECT_NE(out.find("z= "), std::string::npos) << out;
    EXPECT_FALSE(front->calibrate);
    // The same empty table under other noise: the frame moves by less than a millimetre.
    const ofVec3f origin(front->w2c(3, 0), front->w2c(3, 1), front->w2c(3, 2));
    EXPECT_LT(origin.distance(ofVec3f(stored(3, 0), stored(3, 1), stored(3, 2))), 0.001);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_NEAR(front->w2c(row, column), stored(row, column), 0.005) << row << ", " << column;
}

} // namespace
