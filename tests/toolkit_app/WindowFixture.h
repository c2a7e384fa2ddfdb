/*
 * Hidden GLFW windows and a recording application for the window and loop suites. WindowTest
 * checks once whether any window can open: it fails when displayNamed() holds but no window opens,
 * and skips otherwise. Tests open windows with open(), drive them with ofMainLoopStep(), and
 * TearDown() closes them all.
 */
#pragma once
// Hidden windows for the window and loop suites; every window is closed after each test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GLTestContext.h"
#include "ofAppRunner.h"

namespace test {

// Defaults to 32 by 24, and the window is created invisible.
inline ofGLFWWindowSettings hiddenWindow(int w = 32, int h = 24) {
    ofGLFWWindowSettings s;
    s.setSize(w, h);
    s.visible = false;
    return s;
}

// An application that records what the loop does to it.
struct RecordingApp : ofBaseApp {
    std::vector<std::string> calls;
    std::vector<uint64_t> updateFrames;
    // Filled inside setup() with the current window, GLFW context and width, so a test can tell
    // which window set-up ran with.
    ofAppBaseWindow* setupWindow = nullptr;
    const void* setupContext = nullptr;
    int setupWidth = 0;
    std::vector<int> keys, releasedKeys;
    std::function<void()> onSetup, onUpdate, onDraw;

    void setup() override {
        calls.push_back("setup");
        setupWindow = &ofGetCurrentWindow();
        setupContext = glfwGetCurrentContext();
        setupWidth = ofGetWidth();
        if (onSetup)
            onSetup();
    }
    void update() override {
        calls.push_back("update");
        updateFrames.push_back(ofGetFrameNum());
        if (onUpdate)
            onUpdate();
    }
    void draw() override {
        calls.push_back("draw");
        if (onDraw)
            onDraw();
    }
    void exit() override { calls.push_back("exit"); }
    void keyPressed(int key) override { keys.push_back(key); }
    void keyReleased(int key) override { releasedKeys.push_back(key); }
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!probe() && displayNamed())
            FAIL() << "no window can be opened on display " << std::getenv("DISPLAY") << ": "
                   << lastGLFWError();
        if (!probe())
            GTEST_SKIP() << "no display: the window tests run under xvfb-run";
    }
    static bool probe() {
        // A function-local static, so the probe runs once per process and every later test reuses
        // its answer.
        static bool ok = [] {
            // The toolkit's own set-up of GLFW then finds it ready.
            if (!initTestDisplay())
                return false;
            auto w = ofCreateWindow(hiddenWindow());
            if (w)
                w->setWindowShouldClose();
            // Stepping until the loop reports no window left closes the probe window before any
            // test begins.
            while (ofMainLoopStep()) {
            }
            return w != nullptr;
        }();
        return ok;
    }
    void TearDown() override {
        // Closes every window the test left open, so the next test starts with none.
        ofExit();
        while (ofMainLoopStep()) {
        }
    }
    std::shared_ptr<ofAppGLFWWindow> open(const ofGLFWWindowSettings& s = hiddenWindow()) {
        auto w = std::dynamic_pointer_cast<ofAppGLFWWindow>(ofCreateWindow(s));
        // A failed creation is recorded, but the null pointer is still returned, so callers ASSERT
        // on it before use.
        EXPECT_TRUE(w);
        return w;
    }
};

} // namespace test
