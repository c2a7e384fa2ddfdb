/*
 * Drives GLFW key, mouse and scroll input into toolkit windows by calling ofAppGLFWWindow's static
 * callbacks directly with a window handle, as GLFW would. The tests check what applications,
 * listeners and ofGetKeyPressed/ofGetMousePressed see. They also check how the GLFW codes and
 * modifiers map to toolkit keys, and that the callbacks installed when a window is created can be
 * chained by a library installed later.
 */
#include "WindowFixture.h"

using test::RecordingApp;
using test::WindowTest;

namespace {

// Records each key event and, at the moment it is handled, which window is current and whether
// shift counts as held.
struct KeyListener {
    std::vector<ofKeyEventArgs> seen;
    ofAppBaseWindow* window = nullptr;
    bool shiftHeld = false;
    void onKey(ofKeyEventArgs& a) {
        seen.push_back(a);
        window = &ofGetCurrentWindow();
        shiftHeld = ofGetKeyPressed(OF_KEY_SHIFT);
    }
};

// Flattens each mouse and resize event into "name x,y button"; -1 marks an event with no button.
struct MouseApp : ofBaseApp {
    std::vector<std::string> events;
    void mousePressed(int x, int y, int b) override { add("pressed", x, y, b); }
    void mouseDragged(int x, int y, int b) override { add("dragged", x, y, b); }
    void mouseReleased(int x, int y, int b) override { add("released", x, y, b); }
    void mouseMoved(int x, int y) override { add("moved", x, y, -1); }
    // Only the vertical scroll is kept, truncated to an int.
    void mouseScrolled(int x, int y, float, float sy) override { add("scrolled", x, y, int(sy)); }
    void windowResized(int w, int h) override { add("resized", w, h, -1); }
    void add(const char* what, int x, int y, int b) {
        events.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                         std::to_string(b));
    }
};

} // namespace

TEST_F(WindowTest, KeysReachTheApplicationAndListenersAddedInSetup) {
    auto other = open();
    auto w = open();
    ASSERT_TRUE(w && other);
    auto app = std::make_shared<RecordingApp>();
    KeyListener listener;
    // The listener is added during set-up, with the window current, and ordered after the
    // application.
    app->onSetup = [&] {
        ofAddListener(ofEvents().keyPressed, &listener, &KeyListener::onKey, OF_EVENT_ORDER_AFTER_APP);
    };
    ofRunApp(w, app);
    // With the other window current, the listener's recorded window shows whether handling
    // switched to the event's own window.
    other->makeCurrent(); // GLFW calls back whatever window is current

    GLFWwindow* h = w->getGLFWWindow();
    ofAppGLFWWindow::keyCallback(h, GLFW_KEY_A, 38, GLFW_PRESS, 0);
    ofAppGLFWWindow::keyCallback(h, GLFW_KEY_A, 38, GLFW_RELEASE, 0);
    // Shift is pressed with GLFW_MOD_SHIFT already set, so the S press that follows is reported as
    // 'S'.
    ofAppGLFWWindow::keyCallback(h, GLFW_KEY_LEFT_SHIFT, 50, GLFW_PRESS, GLFW_MOD_SHIFT);
    ofAppGLFWWindow::keyCallback(h, GLFW_KEY_S, 39, GLFW_PRESS, GLFW_MOD_SHIFT);
    ofAppGLFWWindow::keyCallback(h, GLFW_KEY_S, 39, GLFW_RELEASE, GLFW_MOD_SHIFT);
    ofAppGLFWWindow::keyCallback(h, GLFW_KEY_LEFT_SHIFT, 50, GLFW_RELEASE, 0);
    ofAppGLFWWindow::keyCallback(h, GLFW_KEY_F5, 71, GLFW_PRESS, 0);

    // Only presses are listed, so the shift and S releases land in releasedKeys and F5 appears
    // last.
    EXPECT_EQ(app->keys, (std::vector<int>{'a', OF_KEY_LEFT_SHIFT, 'S', 261}));
    EXPECT_EQ(app->releasedKeys, (std::vector<int>{'a', 'S', OF_KEY_LEFT_SHIFT}));
    ASSERT_EQ(listener.seen.size(), 4u);
    EXPECT_EQ(listener.seen[0].key, 'a');
    // keycode holds the GLFW key, so for 'a' it is GLFW_KEY_A and not the character.
    EXPECT_EQ(listener.seen[0].keycode, GLFW_KEY_A) << "the physical key, upper case";
    EXPECT_EQ(listener.seen[0].scancode, 38);
    EXPECT_EQ(listener.seen[0].codepoint, unsigned('a'));
    EXPECT_EQ(listener.seen[2].key, 'S');
    EXPECT_EQ(listener.seen[2].keycode, 'S');
    EXPECT_EQ(listener.seen[3].keycode, GLFW_KEY_F5);
    EXPECT_EQ(listener.seen[3].codepoint, 0u);
    EXPECT_TRUE(listener.shiftHeld == false) << "shift was released before F5";
    EXPECT_EQ(listener.window, w.get()) << "the event's window is current while it is handled";
    EXPECT_FALSE(ofGetKeyPressed(OF_KEY_SHIFT));
    // Releases F5 so the test ends with no key held.
    ofAppGLFWWindow::keyCallback(h, GLFW_KEY_F5, 71, GLFW_RELEASE, 0);
}

TEST_F(WindowTest, ModifierStateIsKnownWhileAKeyIsHandled) {
    auto w = open();
    ASSERT_TRUE(w);
    KeyListener listener;
    // Listens on this window's own events instead of ofEvents().
    ofAddListener(w->events().keyPressed, &listener, &KeyListener::onKey);
    GLFWwindow* h = w->getGLFWWindow();
    ofAppGLFWWindow::keyCallback(h, GLFW_KEY_RIGHT_SHIFT, 62, GLFW_PRESS, GLFW_MOD_SHIFT);
    ofAppGLFWWindow::keyCallback(h, GLFW_KEY_LEFT_CONTROL, 37, GLFW_PRESS, GLFW_MOD_SHIFT | GLFW_MOD_CONTROL);
    ofAppGLFWWindow::keyCallback(h, GLFW_KEY_H, 43, GLFW_PRESS, GLFW_MOD_SHIFT | GLFW_MOD_CONTROL);
    EXPECT_TRUE(listener.shiftHeld);
    EXPECT_TRUE(ofGetKeyPressed(OF_KEY_CONTROL));
    EXPECT_TRUE(ofGetKeyPressed(OF_KEY_RIGHT_SHIFT));
    EXPECT_EQ(listener.seen.back().keycode, 'H');
    // The releases carry no modifiers and scancode 0, and together they must clear every held key.
    for (int key : {GLFW_KEY_H, GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_SHIFT})
        ofAppGLFWWindow::keyCallback(h, key, 0, GLFW_RELEASE, 0);
    // With no argument, ofGetKeyPressed asks whether any key at all is held.
    EXPECT_FALSE(ofGetKeyPressed());
    ofRemoveListener(w->events().keyPressed, &listener, &KeyListener::onKey);
}

TEST_F(WindowTest, ClosingAWindowReleasesWhatItHeld) {
    auto closing = open(), staying = open();
    ASSERT_TRUE(closing && staying);
    auto app = std::make_shared<RecordingApp>();
    ofRunApp(staying, app);
    GLFWwindow* h = closing->getGLFWWindow();
    // Alt+F4: the window manager takes F4 and closes the window before Alt comes up.
    ofAppGLFWWindow::keyCallback(h, GLFW_KEY_LEFT_ALT, 64, GLFW_PRESS, GLFW_MOD_ALT);
    ofAppGLFWWindow::keyCallback(h, GLFW_KEY_LEFT_CONTROL, 37, GLFW_PRESS, GLFW_MOD_ALT | GLFW_MOD_CONTROL);
    // The closing window is also left holding the left mouse button.
    ofAppGLFWWindow::mouseButtonCallback(h, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    ASSERT_TRUE(ofGetKeyPressed(OF_KEY_ALT));
    closing->setWindowShouldClose();
    // The step returns true because the staying window is still open.
    ASSERT_TRUE(ofMainLoopStep());
    ASSERT_TRUE(closing->isClosed());
    for (int key : {OF_KEY_ALT, OF_KEY_LEFT_ALT, OF_KEY_CONTROL, OF_KEY_LEFT_CONTROL})
        EXPECT_FALSE(ofGetKeyPressed(key)) << "key " << key;
    EXPECT_FALSE(ofGetKeyPressed());
    EXPECT_FALSE(ofGetMousePressed());
    // The other window's keys still count.
    ofAppGLFWWindow::keyCallback(staying->getGLFWWindow(), GLFW_KEY_RIGHT_ALT, 108, GLFW_PRESS, GLFW_MOD_ALT);
    EXPECT_TRUE(ofGetKeyPressed(OF_KEY_ALT));
    ofAppGLFWWindow::keyCallback(staying->getGLFWWindow(), GLFW_KEY_RIGHT_ALT, 108, GLFW_RELEASE, 0);
    EXPECT_FALSE(ofGetKeyPressed());
}

TEST_F(WindowTest, KeysTranslateToTheToolkitsCodes) {
    ASSERT_TRUE(open());
    struct Case {
        int glfwKey, mods, key;
    };
    // Caps lock alone gives 'A', but with shift the case flips back to 'a'; keys with no toolkit
    // code map to 0.
    const Case cases[] = {
        {GLFW_KEY_A, 0, 'a'},
        {GLFW_KEY_A, GLFW_MOD_SHIFT, 'A'},
        {GLFW_KEY_A, GLFW_MOD_CAPS_LOCK, 'A'},
        {GLFW_KEY_A, GLFW_MOD_CAPS_LOCK | GLFW_MOD_SHIFT, 'a'},
        {GLFW_KEY_1, 0, '1'},
        {GLFW_KEY_1, GLFW_MOD_SHIFT, '!'},
        {GLFW_KEY_SPACE, 0, ' '},
        {GLFW_KEY_ESCAPE, 0, OF_KEY_ESC},
        {GLFW_KEY_ENTER, 0, OF_KEY_RETURN},
        {GLFW_KEY_F1, 0, 257},
        {GLFW_KEY_F12, 0, OF_KEY_F12},
        {GLFW_KEY_LEFT, 0, OF_KEY_LEFT},
        {GLFW_KEY_KP_7, 0, '7'},
        {GLFW_KEY_LEFT_ALT, 0, OF_KEY_LEFT_ALT},
        {GLFW_KEY_RIGHT_CONTROL, 0, OF_KEY_RIGHT_CONTROL},
        {GLFW_KEY_PRINT_SCREEN, 0, 0},
        {GLFW_KEY_UNKNOWN, 0, 0},
    };
    // glfwGetKeyScancode is called only for non-negative keys, since GLFW_KEY_UNKNOWN is -1.
    for (const Case& c : cases)
        EXPECT_EQ(ofGLFWKeyToToolkitKey(c.glfwKey, c.glfwKey < 0 ? 0 : glfwGetKeyScancode(c.glfwKey), c.mods),
                  c.key)
            << "GLFW key " << c.glfwKey << ", mods " << c.mods;
}

TEST_F(WindowTest, MouseEventsCarryPositionAndButton) {
    auto w = open();
    ASSERT_TRUE(w);
    auto app = std::make_shared<MouseApp>();
    ofRunApp(w, app);
    GLFWwindow* h = w->getGLFWWindow();
    ofAppGLFWWindow::cursorPosCallback(h, 3, 4);
    // The press is reported at the last cursor position, 3,4, and the right button arrives as
    // button 1.
    ofAppGLFWWindow::mouseButtonCallback(h, GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS, 0);
    // Moving with the button held is reported as a drag.
    ofAppGLFWWindow::cursorPosCallback(h, 5, 6);
    ofAppGLFWWindow::mouseButtonCallback(h, GLFW_MOUSE_BUTTON_RIGHT, GLFW_RELEASE, 0);
    // Scrolling takes the last cursor position, 5,6.
    ofAppGLFWWindow::scrollCallback(h, 0, -2);
    ofAppGLFWWindow::windowSizeCallback(h, 50, 40);
    EXPECT_EQ(app->events,
              (std::vector<std::string>{"moved 3,4 -1", "pressed 3,4 1", "dragged 5,6 1", "released 5,6 1",
                                        "scrolled 5,6 -2", "resized 50,40 -1"}));
    EXPECT_FALSE(ofGetMousePressed());
}

namespace {
// The callback that chainingKeyCallback replaced, so it can pass each key on.
GLFWkeyfun chainedKey = nullptr;
int chainedCalls = 0;
// What a library that installs its callbacks later does (Dear ImGui's GLFW backend).
void chainingKeyCallback(GLFWwindow* w, int key, int scancode, int action, int mods) {
    ++chainedCalls;
    if (chainedKey)
        chainedKey(w, key, scancode, action, mods);
}
} // namespace

TEST_F(WindowTest, CallbacksInstalledAtCreationLetLaterLibrariesChainToThem) {
    auto w = open();
    ASSERT_TRUE(w);
    auto app = std::make_shared<RecordingApp>();
    ofRunApp(w, app);
    GLFWwindow* h = w->getGLFWWindow();
    // glfwSetKeyCallback returns the callback it replaces, so this proves the toolkit's own
    // callback was installed when the window was created.
    chainedKey = glfwSetKeyCallback(h, chainingKeyCallback);
    EXPECT_EQ(chainedKey, &ofAppGLFWWindow::keyCallback);
    // Reinstalling the toolkit's callback returns the same function, so the mouse button and
    // scroll callbacks were also set at creation.
    EXPECT_EQ(glfwSetMouseButtonCallback(h, ofAppGLFWWindow::mouseButtonCallback),
              &ofAppGLFWWindow::mouseButtonCallback);
    EXPECT_EQ(glfwSetScrollCallback(h, ofAppGLFWWindow::scrollCallback), &ofAppGLFWWindow::scrollCallback);
    // GLFW now calls the library, which passes the key on: both see it.
    GLFWkeyfun installed = glfwSetKeyCallback(h, chainingKeyCallback);
    ASSERT_EQ(installed, &chainingKeyCallback);
    installed(h, GLFW_KEY_SPACE, 65, GLFW_PRESS, 0);
    installed(h, GLFW_KEY_SPACE, 65, GLFW_RELEASE, 0);
    // One call for the press and one for the release.
    EXPECT_EQ(chainedCalls, 2);
    // The release goes to releasedKeys, so only the press shows here.
    EXPECT_EQ(app->keys, (std::vector<int>{' '}));
    // Puts the toolkit's callback back for the window.
    glfwSetKeyCallback(h, ofAppGLFWWindow::keyCallback);
}
