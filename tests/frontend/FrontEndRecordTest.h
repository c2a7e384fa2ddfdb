#pragma once
// A front end without a window, a tracking application or a camera: its record with the
// parameters named (the set-up's parameter step), a temporary data folder for its files, and
// capture of what it prints. Enough for everything that needs no graphics card: parameters and
// listeners, control points and their file, the homography, the calibration, "w2c.txt".

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "ofFileUtils.h"
#include "ofxTactilonApp.h"

namespace frontendtest {

class FrontEndRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousRoot = ofGetDataPathRoot();
        ofSetDataPathRoot(data.path());
        app = std::make_unique<ofxTactilonApp>(nullptr);
        app->setupParams();
    }
    void TearDown() override {
        app.reset();
        ofSetDataPathRoot(previousRoot);
    }

    // Everything the call printed on standard output.
    static std::string printed(const std::function<void()>& call) {
        ::testing::internal::CaptureStdout();
        call();
        return ::testing::internal::GetCapturedStdout();
    }

    test::TempDir data;
    std::string previousRoot;
    std::unique_ptr<ofxTactilonApp> app;
};

} // namespace frontendtest
