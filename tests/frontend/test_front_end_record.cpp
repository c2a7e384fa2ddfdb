/*
 * Checks the front end's record before and after set-up. A bare application is checked for its
 * field defaults and empty buffers. After set-up, the parameter group is compared row by row with
 * a table of names, order, defaults, ranges and save flags. The tests also check which parameters
 * carry listeners and how editing one corner of the world box drags the other corner along, axis
 * by axis. A variant per row holds the typed value, and std::visit turns its active alternative
 * into the ofParameter type that is checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <variant>
#include <vector>

#include "FrontEndRecordTest.h"

using frontendtest::FrontEndRecordTest;

namespace {

using Value = std::variant<bool, int, float, ofVec3f>;

// One parameter as the panel should hold it; value, min and max must hold the same alternative,
// because expectParameter reads all three with the type taken from value; saved is the expected
// isSerializable flag.
struct Row {
    const char* name;
    Value value;
    Value min;
    Value max;
    bool saved;
};

// The operator's parameters in panel (and file) order.
const std::vector<Row> parameterTable = {
    {"Auto Calibrate", true, false, true, true},
    {"Calibrate", false, false, true, false},
    {"Num of Corners", 4, 4, 10, false},
    {"Spout for Cal", false, false, true, false},
    {"Flip H", true, false, true, true},
    {"Flip V", false, false, true, true},
    {"Output Width", 384, 16, 960, true},
    {"Output Height", 480, 16, 960, true},
    {"Amplify", 5.0f, 1.0f, 250.0f, true},
    {"Clipping", true, false, true, true},
    {"Clip Zero", true, false, true, true},
    {"Min XYZ", ofVec3f(-5, -5, -5), ofVec3f(-8, -8, -8), ofVec3f(8, 8, 8), true},
    {"Max XYZ", ofVec3f(5, 5, 5), ofVec3f(-8, -8, -8), ofVec3f(8, 8, 8), true},
    {"Erode Half Win", 5, 0, 20, true},
    {"Erode Threshold", 0.2f, 0.0f, 1.0f, true},
};

// The dynamic_cast gives null when the stored type differs from T, e.g. an int slider listed with
// a float value; ASSERT returns from this helper only, so the caller's loop still checks the
// remaining rows.
template <class T> void expectParameter(ofAbstractParameter& parameter, const Row& row) {
    auto* typed = dynamic_cast<ofParameter<T>*>(&parameter);
    ASSERT_NE(typed, nullptr) << row.name << " is not an ofParameter<" << typeid(T).name() << ">";
    EXPECT_EQ(typed->get(), std::get<T>(row.value)) << row.name;
    EXPECT_EQ(typed->getMin(), std::get<T>(row.min)) << row.name;
    EXPECT_EQ(typed->getMax(), std::get<T>(row.max)) << row.name;
}

} // namespace

TEST(FrontEndRecord, ANewFrontEndHoldsItsDefaultsAndNothingAllocated) {
    // Built with a null argument and never set up, so no buffer is allocated and the group is
    // still empty and unnamed.
    ofxTactilonApp app(nullptr);
    EXPECT_EQ(app.w2cFileName, "w2c.txt");
    EXPECT_EQ(app.selectedSrc, -1);
    EXPECT_EQ(app.selectedDst, -1);
    EXPECT_EQ(app.lastMouse, ofVec2f(0, 0));
    EXPECT_EQ(app.kinectReader.m_pKinectSensor, nullptr);
    EXPECT_FALSE(app.kinectReader.depthPixels.isAllocated());
    for (const ofFbo* fbo :
         {&app.outputFbo, &app.amplifyFbo, &app.maskFbo, &app.clipFbo, &app.erodeFbo, &app.calFbo})
        EXPECT_FALSE(fbo->isAllocated());
    EXPECT_EQ(app.params.getName(), "");
    EXPECT_EQ(app.params.size(), 0u) << "the parameters join the group in the set-up";
    EXPECT_TRUE(app.controlPoints.src.empty());
    EXPECT_TRUE(app.controlPoints.dst.empty());
    EXPECT_EQ(app.pickRadius, 25.0f);
    EXPECT_TRUE(app.homography.isIdentity());
    EXPECT_TRUE(app.w2c.isIdentity());
    EXPECT_EQ(app.calSender, nullptr);
    EXPECT_FALSE(app.homographyDirty);
    EXPECT_FALSE(app.calibrateRequested);
    EXPECT_EQ(app.lastSelectTime, 0u);
    EXPECT_TRUE(app.showPanel);
    // The defaults are there before the set-up names the parameters.
    EXPECT_TRUE(app.autoCalibrateParam.get());
    EXPECT_EQ(app.numOfCorners.get(), 4);
    EXPECT_EQ(app.maxXyz.get(), ofVec3f(5, 5, 5));
}

TEST_F(FrontEndRecordTest, TheParametersStandInPanelOrderWithTheirDefaultsRangesAndFileFlags) {
    // Counting first keeps the index loop below from reading past the group's end when it has
    // fewer members than the table.
    ASSERT_EQ(app->params.size(), parameterTable.size());
    for (size_t i = 0; i < parameterTable.size(); ++i) {
        const Row& row = parameterTable[i];
        ofAbstractParameter& p = app->params.get(i);
        EXPECT_EQ(p.getName(), row.name) << "position " << i;
        EXPECT_EQ(p.isSerializable(), row.saved) << row.name;
        // The lambda's argument type is the variant's active alternative, e.g. int for "Num of
        // Corners", so expectParameter<int> runs for that row.
        std::visit([&](const auto& value) { expectParameter<std::decay_t<decltype(value)>>(p, row); },
                   row.value);
    }
    // The group holds the members themselves, not copies.
    EXPECT_TRUE(app->params.get(6).isReferenceTo(app->outputWidth));
    EXPECT_TRUE(app->params.get(8).isReferenceTo(app->amplify));
}

TEST_F(FrontEndRecordTest, OnlyCalibrateAndTheBoxCornersHaveListeners) {
    EXPECT_EQ(app->calibrate.getNumListeners(), 1u);
    EXPECT_EQ(app->minXyz.getNumListeners(), 1u);
    EXPECT_EQ(app->maxXyz.getNumListeners(), 1u);
    EXPECT_EQ(app->numOfCorners.getNumListeners(), 0u);
    EXPECT_EQ(app->autoCalibrateParam.getNumListeners(), 0u);
    EXPECT_EQ(app->outputWidth.getNumListeners(), 0u);
}

TEST_F(FrontEndRecordTest, RaisingTheLowerCornerAboveTheUpperRaisesTheUpper) {
    // Only y and z of the new lower corner exceed the upper corner's 5, and x = -1 stays below it,
    // so max becomes (5, 6, 7).
    app->minXyz = ofVec3f(-1, 6, 7);
    EXPECT_EQ(app->minXyz.get(), ofVec3f(-1, 6, 7));
    EXPECT_EQ(app->maxXyz.get(), ofVec3f(5, 6, 7));
}

TEST_F(FrontEndRecordTest, LoweringTheUpperCornerBelowTheLowerLowersTheLower) {
    // y = 2 stays above min's -5, so only x and z of the lower corner follow down, giving (-6, -5,
    // -5.5).
    app->maxXyz = ofVec3f(-6, 2, -5.5f);
    EXPECT_EQ(app->maxXyz.get(), ofVec3f(-6, 2, -5.5f));
    EXPECT_EQ(app->minXyz.get(), ofVec3f(-6, -5, -5.5f));
}

TEST_F(FrontEndRecordTest, EachBoxEditNotifiesBothCornersOnceAndNoMore) {
    int minEvents = 0, maxEvents = 0;
    struct Counter {
        int* count;
        void on(ofVec3f&) { ++*count; }
    } minCounter{&minEvents}, maxCounter{&maxEvents};
    // Priority 300 places the counters after listeners registered at the application's default
    // priority, so each count sees the edit after the corners have been put in order.
    app->minXyz.addListener(&minCounter, &Counter::on, 300);
    app->maxXyz.addListener(&maxCounter, &Counter::on, 300);
    app->minXyz = ofVec3f(0, 0, 0); // in order already: the other corner is still set
    EXPECT_EQ(minEvents, 1);
    EXPECT_EQ(maxEvents, 1);
    EXPECT_EQ(app->maxXyz.get(), ofVec3f(5, 5, 5));
    // Against min (0, 0, 0), only y falls below, so min's y becomes -1; both counters still rise
    // by exactly one.
    app->maxXyz = ofVec3f(1, -1, 1);
    EXPECT_EQ(minEvents, 2);
    EXPECT_EQ(maxEvents, 2);
    EXPECT_EQ(app->minXyz.get(), ofVec3f(0, -1, 0));
}
