#include <algorithm>
#include <csignal>

#include "TestSupport.h"
#include "WindowFixture.h"
#include "ofFbo.h"
#include "ofGLContext.h"
#include "ofGraphics.h"
#include "ofTexture.h"

using test::RecordingApp;
using test::WindowTest;

namespace {

// Hidden window settings for a window that shares the context of `first`.
ofGLFWWindowSettings sharingWith(const std::shared_ptr<ofAppGLFWWindow>& first) {
    ofGLFWWindowSettings s = test::hiddenWindow();
    s.shareContextWith = first;
    return s;
}

// Four RGBA pixels, each byte different.
ofPixels rampPixels() {
    ofPixels pixels(2, 2, 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(40 + i * 10);
    return pixels;
}

// Whether the texture, drawn by the current context into a frame buffer of its own, shows
// exactly the expected pixels.
::testing::AssertionResult drawsAs(const ofTexture& texture, const ofPixels& expected) {
    ofFbo fbo;
    fbo.allocate(2, 2, GL_RGBA8);
    fbo.begin();
    ofDisableBlendMode();
    texture.draw(0, 0);
    fbo.end();
    ofPixels seen;
    if (!fbo.readToPixels(seen))
        return ::testing::AssertionFailure() << "the frame buffer cannot be read back";
    if (!std::equal(expected.getData(), expected.getData() + expected.size(), seen.getData()))
        return ::testing::AssertionFailure() << "other pixels drawn";
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(WindowTest, RunAppRunsSetupAtOnceWithTheWindowCurrent) {
    auto first = open(test::hiddenWindow(40, 30));
    auto second = open(test::hiddenWindow(20, 10));
    ASSERT_TRUE(first && second);
    auto app = std::make_shared<RecordingApp>();
    ofRunApp(first, app); // the second window was created last, yet set-up sees the first
    EXPECT_EQ(app->calls, (std::vector<std::string>{"setup"}));
    EXPECT_EQ(app->setupWindow, first.get());
    EXPECT_EQ(app->setupContext, first->getGLFWWindow());
    EXPECT_EQ(app->setupWidth, 40);
}

TEST_F(WindowTest, LoopUpdatesThenDrawsEachWindowAndCountsItsFrames) {
    auto a = open(), b = open();
    ASSERT_TRUE(a && b);
    auto appA = std::make_shared<RecordingApp>(), appB = std::make_shared<RecordingApp>();
    ofRunApp(a, appA);
    ofRunApp(b, appB);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ofMainLoopStep());
    EXPECT_EQ(appA->calls,
              (std::vector<std::string>{"setup", "update", "draw", "update", "draw", "update", "draw"}));
    EXPECT_EQ(appA->updateFrames, (std::vector<uint64_t>{0, 1, 2})) << "ofGetFrameNum() is the window's own";
    EXPECT_EQ(a->events().getFrameNum(), 3u);

    // Closing one window runs its application's exit and leaves the other running.
    a->setWindowShouldClose();
    ASSERT_TRUE(ofMainLoopStep());
    EXPECT_EQ(appA->calls.back(), "exit");
    EXPECT_TRUE(a->isClosed());
    EXPECT_EQ(ofGetWindows().size(), 1u);
    ASSERT_TRUE(ofMainLoopStep());
    EXPECT_EQ(b->events().getFrameNum(), 5u);
    EXPECT_EQ(a->events().getFrameNum(), 3u);
    size_t callsAfterExit = appA->calls.size();
    a->events().notifyUpdate(); // the closed window's application no longer listens
    EXPECT_EQ(appA->calls.size(), callsAfterExit);
    EXPECT_EQ(std::count(appA->calls.begin(), appA->calls.end(), "exit"), 1);

    b->setWindowShouldClose();
    EXPECT_FALSE(ofMainLoopStep()) << "the loop ends with the last window";
    EXPECT_EQ(appB->calls.back(), "exit");
}

TEST_F(WindowTest, SecondWindowSharesTheFirstOnesTextures) {
    auto first = open();
    auto second = open(sharingWith(first));
    ASSERT_TRUE(first && second);
    ofDisableArbTex();
    first->makeCurrent();
    const ofPixels pixels = rampPixels();
    ofTexture made;
    made.allocate(pixels);

    second->makeCurrent();
    EXPECT_TRUE(drawsAs(made, pixels));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ofEnableArbTex();
}

TEST_F(WindowTest, DrawingStartsAtTheTopLeftOfTheWindow) {
    auto w = open(test::hiddenWindow(16, 8));
    ASSERT_TRUE(w);
    auto app = std::make_shared<RecordingApp>();
    unsigned char top[4] = {}, bottom[4] = {};
    app->onDraw = [&] {
        EXPECT_EQ(ofGetBackgroundColor(), ofGLProgrammableRenderer::defaultBackground);
        ofDisableBlendMode();
        ofSetColor(255, 0, 0);
        ofDrawRectangle(0, 0, 16, 1);
        // GL counts rows from the bottom: the window's top row is row 7.
        glReadPixels(0, 7, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, top);
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bottom);
    };
    ofRunApp(w, app);
    ofMainLoopStep();
    EXPECT_EQ(top[0], 255);
    EXPECT_EQ(top[1], 0);
    EXPECT_EQ(bottom[0], ofGLProgrammableRenderer::defaultBackground.r) << "cleared to the background";
}

TEST_F(WindowTest, TitleShapeSyncAndFrameRateBelongToTheWindow) {
    auto a = open(), b = open();
    ASSERT_TRUE(a && b);
    auto app = std::make_shared<RecordingApp>();
    app->onSetup = [] {
        ofSetWindowTitle("FPS: 60.0");
        ofSetWindowShape(64, 48);
        ofSetVerticalSync(false);
        ofSetFrameRate(30);
    };
    ofRunApp(a, app);
    EXPECT_EQ(a->getWindowTitle(), "FPS: 60.0");
    EXPECT_EQ(a->getWidth(), 64);
    EXPECT_EQ(a->getHeight(), 48);
    EXPECT_FALSE(a->getVerticalSync());
    EXPECT_TRUE(b->getVerticalSync());
    EXPECT_EQ(a->events().getTargetFrameRate(), 30.f);
    EXPECT_NE(b->events().getTargetFrameRate(), 30.f);
    a->setWindowShape(0, 10); // refused
    EXPECT_EQ(a->getWidth(), 64);
}

// Closing the window whose context made a texture leaves the texture, and the image in a
// frame buffer's texture, to the window that shares the context: the tracking window keeps
// sampling the last image the front end's window gave it.
TEST_F(WindowTest, ClosingTheFirstOfTwoSharingWindowsLeavesItsTexturesToTheSecond) {
    auto first = open();
    auto second = open(sharingWith(first));
    ASSERT_TRUE(first && second);
    auto appFirst = std::make_shared<RecordingApp>(), appSecond = std::make_shared<RecordingApp>();
    ofDisableArbTex();
    const ofPixels uploaded = rampPixels();
    ofPixels cleared(2, 2, 4);
    for (size_t i = 0; i < cleared.size(); ++i)
        cleared[i] = uint8_t(i % 4 == 3 ? 255 : 10 + 90 * (i % 4));
    ofTexture made, rendered;
    appFirst->onSetup = [&] {
        made.allocate(uploaded);
        ofFbo fbo; // its frame buffer goes with the first context, its texture does not
        fbo.allocate(2, 2, GL_RGBA8);
        fbo.begin();
        ofClear(10, 100, 190, 255);
        fbo.end();
        rendered = fbo.getTexture();
    };
    ofRunApp(first, appFirst);
    ofRunApp(second, appSecond);
    ASSERT_TRUE(ofMainLoopStep());

    first->setWindowShouldClose();
    ASSERT_TRUE(ofMainLoopStep());
    ASSERT_TRUE(first->isClosed());
    EXPECT_EQ(appFirst->calls.back(), "exit");
    uint64_t framesBefore = second->events().getFrameNum();
    ASSERT_TRUE(ofMainLoopStep());
    EXPECT_EQ(second->events().getFrameNum(), framesBefore + 1) << "the second window runs on";

    second->makeCurrent();
    EXPECT_TRUE(drawsAs(made, uploaded)) << "uploaded texture";
    EXPECT_TRUE(drawsAs(rendered, cleared)) << "frame buffer texture";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ofEnableArbTex();
}

// Ctrl-C in the terminal and a SIGTERM alike close every window through its application's
// exit, so the program ends the way closing its windows ends it.
class SignalTest : public WindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(SignalTest, SignalClosesEveryWindowThroughItsExit) {
    auto a = open(), b = open();
    ASSERT_TRUE(a && b);
    auto appA = std::make_shared<RecordingApp>(), appB = std::make_shared<RecordingApp>();
    ofRunApp(a, appA);
    ofRunApp(b, appB);
    ASSERT_TRUE(ofMainLoopStep());
    std::raise(GetParam()); // handled: the test goes on
    EXPECT_FALSE(ofMainLoopStep());
    EXPECT_EQ(appA->calls.back(), "exit");
    EXPECT_EQ(appB->calls.back(), "exit");
    EXPECT_EQ(std::count(appA->calls.begin(), appA->calls.end(), "exit"), 1);
    struct sigaction now {};
    sigaction(GetParam(), nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << "the handler goes with the last window";
}

INSTANTIATE_TEST_SUITE_P(InterruptAndTerminate, SignalTest, ::testing::Values(SIGINT, SIGTERM));

TEST_F(WindowTest, TexturesOutlivingEveryWindowMakeNoGLCall) {
    ofTexture survivor;
    ofFbo fbo;
    ofGLContextId owner;
    {
        auto w = open();
        ASSERT_TRUE(w);
        owner = ofGLGetCurrentContext();
        survivor.allocate(4, 4, GL_RGBA8);
        fbo.allocate(4, 4, GL_R8);
        w->setWindowShouldClose();
        EXPECT_FALSE(ofMainLoopStep());
    }
    EXPECT_EQ(glfwGetCurrentContext(), nullptr);
    EXPECT_FALSE(ofGLIsContextAlive(owner.context)) << "the closed window reported its context gone";
    EXPECT_FALSE(ofGLIsShareGroupAlive(owner.shareGroup));
    survivor.clear(); // without a context a GL call would abort the process
    fbo.clear();
    ofPixels p;
    EXPECT_FALSE(survivor.readToPixels(p));
}

TEST_F(WindowTest, BadRequestsAreReported) {
    test::LogCapture log;
    EXPECT_EQ(ofCreateWindow(test::hiddenWindow(0, 10)), nullptr);
    ofRunApp(nullptr, std::make_shared<RecordingApp>());
    EXPECT_GE(log.count(OF_LOG_ERROR, "ofAppGLFWWindow"), 1u);
    EXPECT_GE(log.count(OF_LOG_ERROR, "ofAppRunner"), 1u);
    ofGLFWWindowSettings old = test::hiddenWindow();
    old.setGLVersion(2, 1); // raised to what the renderer needs
    auto w = open(old);
    ASSERT_TRUE(w);
    EXPECT_GE(epoxy_gl_version(), 43);
    EXPECT_GE(log.count(OF_LOG_WARNING, "ofAppGLFWWindow"), 1u);
}

TEST_F(WindowTest, TheWindowIsClearedAfterItsUpdateBeforeItsDraw) {
    auto w = open(test::hiddenWindow(16, 8));
    ASSERT_TRUE(w);
    auto app = std::make_shared<RecordingApp>();
    // What an update leaves in the window itself is gone by the draw; its frame buffers keep
    // what it drew into them.
    ofFbo drawnInUpdate;
    unsigned char window[4] = {}, buffer[4] = {};
    app->onUpdate = [&] {
        drawnInUpdate.allocate(4, 4, GL_RGBA8);
        ofDisableBlendMode();
        ofSetColor(0, 255, 0);
        ofDrawRectangle(0, 0, 16, 8);
        drawnInUpdate.begin();
        ofDrawRectangle(0, 0, 4, 4);
        drawnInUpdate.end();
    };
    app->onDraw = [&] {
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, window);
        ofPixels pixels;
        if (drawnInUpdate.readToPixels(pixels))
            std::copy(pixels.getData(), pixels.getData() + 4, buffer);
    };
    ofRunApp(w, app);
    ofMainLoopStep();
    const ofColor background = ofGLProgrammableRenderer::defaultBackground;
    EXPECT_EQ(window[0], background.r);
    EXPECT_EQ(window[1], background.g) << "the update's green is cleared away";
    EXPECT_EQ(buffer[1], 255) << "the frame buffer keeps it";
}
