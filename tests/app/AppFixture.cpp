/*
 * Sets up each application test and runs the application in it. SetUp readies the window, data
 * folder and shared state. writeSettings and startApp then build the application from a settings
 * file, and update and updateUntil drive its frames on the manual clock. TearDown undoes SetUp in
 * reverse order, exiting the application first.
 */
#include "AppFixture.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <imgui.h>

#include "SegmentForge.h"
#include "TestVideoPattern.h"
#include "ofFileUtils.h"

namespace apptest {

void AppTest::SetUp() {
    test::GLTest::SetUp();
    // A skipped or failed GL set-up leaves the window, data path and names unset, so nothing below
    // may run.
    if (IsSkipped() || HasFatalFailure())
        return;
    window.setWindowShape(1024, 768);
    current = std::make_unique<ofScopedCurrentWindow>(&window);
    ofSetDataPathRoot(data.path());
    // As the application's set-up does: textures made before it have normalised coordinates too.
    ofDisableArbTex();
    quietName = test::uniqueSenderName("quiet");
    // One value for the process: every test starts from a fresh process's state.
    ofxCorvixApp::lastReceiveRetry = 0;
}

void AppTest::TearDown() {
    if (app) {
        app->exit();
        app.reset();
    }
    current.reset();
    test::GLTest::TearDown();
}

void AppTest::writeSettings(const Settings& s) {
    // An empty receiver name falls back to the per-test unique name, so the receiver never finds a
    // sender unless a test names one.
    std::string name = s.receiverName.empty() ? quietName : s.receiverName;
    data.write("settings.xml",
               "<ofxImGuiParameter>\n"
               "    <TUIO IsOpen=\"false\"><Port>" +
                   std::to_string(tuioPeer.port()) +
                   "</Port></TUIO>\n"
                   "    <Spout IsOpen=\"false\">\n"
                   "        <Receiver IsOpen=\"false\"><name>" +
                   name + "</name></Receiver>\n" + "        <Sender IsOpen=\"false\">" + s.sender +
                   "</Sender>\n"
                   "    </Spout>\n"
                   "    <Tester IsOpen=\"false\"><video_path>" +
                   s.videoPath + "</video_path></Tester>\n" + s.topLevel + "</ofxImGuiParameter>\n");
}

void AppTest::startApp() {
    app = std::make_shared<ofxCorvixApp>();
    app->setup();
    // ImGui's own record of its windows stays out of the working folder.
    ImGui::GetIO().IniFilename = nullptr;
}

void AppTest::update() {
    app->update();
    window.events().notifyDraw();
}

std::string AppTest::printed(const std::function<void()>& call) {
    ::testing::internal::CaptureStdout();
    call();
    return ::testing::internal::GetCapturedStdout();
}

bool AppTest::updateUntil(const std::function<bool()>& condition, std::string* out) {
    if (out) {
        // The nested call has no `out`, so standard output is captured once around the whole loop,
        // not per update.
        bool held = false;
        *out = printed([&] { held = updateUntil(condition); });
        return held;
    }
    constexpr auto kPatience = std::chrono::seconds(20);
    // Patience is measured in real time; the manual clock is advanced separately and never bounds
    // the loop.
    for (auto until = std::chrono::steady_clock::now() + kPatience;
         std::chrono::steady_clock::now() < until;) {
        clock.advanceMillis(1001);
        update();
        if (condition())
            return true;
        // A short real pause between updates gives work outside this thread time to progress.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool AppTest::receiving() const {
    // False when the application has no receiver at all, not only when its texture is unallocated.
    return app->spoutReceiver && app->spoutReceiver->texture.isAllocated();
}

std::string AppTest::makeTestVideo(const std::string& name, int frames) {
    std::string path = data.file(name);
    // A failed write only marks the test failed; the path is returned all the same.
    EXPECT_TRUE(testvideo::writeVideo(path, frames));
    return path;
}

cv::Mat greyImage(int width, int height, int level) {
    // cv::Mat takes rows first, so height precedes width here.
    return cv::Mat(height, width, CV_8UC3, cv::Scalar::all(level));
}

} // namespace apptest
