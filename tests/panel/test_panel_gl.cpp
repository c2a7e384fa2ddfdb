/*
 * Runs panels against a real GL context and GLFW window and checks what reaches the screen and the
 * input chain. The PanelInWindow fixture sets up the shared Gui on the test context's window, with
 * the data folder pointed at a temporary directory and ImGui's ini file turned off. The tests draw
 * frames and read framebuffer pixels back to compare with ImGui style colours. They also check
 * focus and position written back from ImGui, typed text reaching an ofParameter and its
 * listeners, and the window's own GLFW key callback staying chained while ImGui is installed and
 * being restored at shutdown.
 */
#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>

#include "GLTestContext.h"
#include "PanelGLSupport.h"
#include "PanelTestSupport.h"
#include "ofxImGui.h"

namespace {

using test::Counter;
using test::TestPanel;

// Counts calls of windowLayerKeyCallback; the chaining test sets it to zero just before its own
// press, so only that press is counted.
int windowLayerKeys = 0;
void windowLayerKeyCallback(GLFWwindow*, int, int, int, int) {
    ++windowLayerKeys;
}

// The Gui set up on the hidden test window, as an application's set-up would do it.
class PanelInWindow : public test::GLTest {
protected:
    // When GLTest has skipped the test there is no usable context, so the early return keeps
    // setupGui away from a missing window.
    void SetUp() override {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        window = test::GLTestContext::get()->window();
        // Framebuffer size rather than window size, because pixels are read from the framebuffer;
        // height is later handed to readPixel with each y.
        glfwGetFramebufferSize(window, &width, &height);
        // Any settings file a panel writes lands in the temporary directory, not in a real data
        // folder.
        ofSetDataPathRoot(dir.path());
        ofxImGuiParameter::setupGui();
        // A null IniFilename stops ImGui from loading or saving window positions, so one test's
        // layout cannot carry into the next.
        ImGui::GetIO().IniFilename = nullptr;
    }
    void TearDown() override {
        // Shut the Gui down before the GL context goes away in GLTest::TearDown.
        ofxImGuiParameter::exitAll();
        GLTest::TearDown();
    }
    void frame(int count = 1) { test::drawPanelsOnBlack(count); }
    std::array<int, 3> pixel(float x, float y) { return test::readPixel(x, y, height); }
    // Blends a style colour of alpha w over a grey level `over`: each channel is v*w + over*(1-w),
    // scaled to 0..255 and rounded; e.g. v = 0.5, w = 0.8, over = 0 gives 0.4 * 255 = 102.
    static std::array<int, 3> expected(ImGuiCol colour, float over = 0) {
        ImVec4 c = ImGui::GetStyle().Colors[colour];
        auto channel = [&](float v) { return int(std::lround((v * c.w + over * (1 - c.w)) * 255)); };
        return {channel(c.x), channel(c.y), channel(c.z)};
    }
    // ImGui's KeysDown is written directly and held for one whole frame, then released in the
    // next, so ImGui sees both a press and a release.
    void pressKey(int key) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeysDown[key] = true;
        frame();
        io.KeysDown[key] = false;
        frame();
    }

    GLFWwindow* window = nullptr;
    int width = 0, height = 0;
    test::TempDir dir;
};

// A tolerance of 2 per channel absorbs rounding in blending and in the readback.
void expectNear(const std::array<int, 3>& actual, const std::array<int, 3>& wanted, const char* what) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], wanted[i], 2) << what << " channel " << i;
}

} // namespace

TEST_F(PanelInWindow, TheGuiBindsToTheCurrentWindow) {
    ASSERT_NE(ofxImGuiParameter::sharedGui, nullptr);
    EXPECT_EQ(ofxImGuiParameter::sharedGui->getWindow(), window);
}

// Style 2 and a panel covering the whole framebuffer, so the sampled points fall inside it.
TEST_F(PanelInWindow, ThePanelIsRenderedIntoTheWindow) {
    TestPanel p;
    p.setup("Panel", ofRectangle(0, 0, float(width), float(height)), 2);
    frame();
    EXPECT_GL_OK();
    // The focused window's title bar across the top, its background below the menu bar.
    expectNear(pixel(width / 2, 4), expected(ImGuiCol_TitleBgActive), "title bar");
    expectNear(pixel(width / 2, height - 4), expected(ImGuiCol_WindowBg), "window background");
    // Hiding must remove the panel from the next frame, leaving black where the title bar was.
    p.visible = false;
    frame();
    expectNear(pixel(width / 2, 4), {0, 0, 0}, "hidden");
}

// B is set up after A and overlaps it at 20,20; after two frames B holds focus.
TEST_F(PanelInWindow, DrawingWritesTheRectangleAndFocusBack) {
    TestPanel a, b;
    a.setup("A", ofRectangle(0, 0, 40, 40), 2);
    b.setup("B", ofRectangle(20, 20, 40, 40), 2);
    frame(2);
    EXPECT_EQ(a.getRect(), ofRectangle(0, 0, 40, 40));
    EXPECT_FALSE(a.isWindowFocused());
    EXPECT_TRUE(b.isWindowFocused());
    // Focus and position are changed through ImGui by window name, then one frame lets the panel
    // read them back into its own state and rectangle.
    ImGui::SetWindowFocus("A");
    ImGui::SetWindowPos("A", ImVec2(5, 6));
    frame();
    EXPECT_TRUE(a.isWindowFocused());
    EXPECT_FALSE(b.isWindowFocused());
    EXPECT_EQ(a.getRect(), ofRectangle(5, 6, 40, 40));
    EXPECT_GL_OK();
}

// Style 0 gives input fields, so the value is typed rather than dragged; gain is limited to 0..1.
TEST_F(PanelInWindow, TypingIntoAFieldSetsTheParameterAndFiresItsListeners) {
    TestPanel p;
    ofParameter<float> gain("gain", 0.5f, 0, 1);
    Counter<float> fired;
    gain.addListener(&fired, &Counter<float>::on);
    p.setup("Panel", ofRectangle(0, 0, float(width), float(height)), 0);
    p.add(gain);
    frame(2);
    // Tab moves keyboard focus into the first field with its text selected, so the typed
    // characters replace it.
    pressKey(GLFW_KEY_TAB); // into the first field, its text selected
    frame();
    ImGui::GetIO().AddInputCharactersUTF8("0.25");
    frame();
    EXPECT_FLOAT_EQ(gain.get(), 0.25f);
    EXPECT_GE(fired.calls, 1);
    // Four backspaces clear "0.25" before a new value is typed.
    for (int i = 0; i < 4; ++i)
        pressKey(GLFW_KEY_BACKSPACE);
    ImGui::GetIO().AddInputCharactersUTF8("7");
    frame();
    // Typing a value beyond the parameter's maximum leaves the maximum, 1.0, in the parameter.
    EXPECT_FLOAT_EQ(gain.get(), 1.0f) << "7 is beyond the upper bound";
}

// The Gui is torn down and set up again so that windowLayerKeyCallback is already installed when
// ImGui attaches to the window.
TEST_F(PanelInWindow, TheWindowsOwnInputHandlersStillHearTheirEvents) {
    ofxImGuiParameter::exitAll();
    glfwSetKeyCallback(window, windowLayerKeyCallback);
    ofxImGuiParameter::setupGui();
    ImGui::GetIO().IniFilename = nullptr;
    // glfwSetKeyCallback returns the callback it replaces, so passing null reads out what the
    // set-up installed.
    GLFWkeyfun installed = glfwSetKeyCallback(window, nullptr);
    ASSERT_NE(installed, nullptr);
    ASSERT_NE(installed, &windowLayerKeyCallback) << "ImGui stands in front";
    windowLayerKeys = 0;
    // Calling the installed callback directly stands for GLFW delivering a key: the window's
    // callback must be reached during the call, ImGui only when its next frame runs.
    installed(window, GLFW_KEY_A, 0, GLFW_PRESS, 0);
    EXPECT_EQ(windowLayerKeys, 1) << "at once";
    frame();
    EXPECT_TRUE(ImGui::GetIO().KeysDown[GLFW_KEY_A]) << "ImGui at its next frame";
    // ImGui's callback is put back first so that exitAll finds its own callback installed and can
    // restore the previous one.
    glfwSetKeyCallback(window, installed);
    ofxImGuiParameter::exitAll();
    EXPECT_EQ(glfwSetKeyCallback(window, nullptr), &windowLayerKeyCallback) << "shutting down puts it back";
    // TearDown calls exitAll, which expects a Gui that is set up.
    ofxImGuiParameter::setupGui(); // for the fixture's own shutdown
    ImGui::GetIO().IniFilename = nullptr;
}
