#pragma once
// A window of the toolkit on GLFW, with an OpenGL 4.3 core context (libepoxy loads the GL).
//
// The window owns its events (ofCoreEvents): keys, mouse, resizing and the frame events that
// its application listens to. Its GLFW callbacks are installed when it is created, so a
// library that installs its own later (Dear ImGui's GLFW backend) chains to them and both see
// the input. While a callback runs, the window is the toolkit's current window and its context
// is current, so ofEvents(), ofGetWidth() and GL calls refer to it.
//
// Keys: the event's key is the toolkit's code (the character for printable keys, shifted as
// the Shift and Caps Lock keys say; OF_KEY_ codes for the others), keycode the GLFW key (the
// physical key, upper-case letters for letter keys), scancode the system's; codepoint is the
// character for printable keys and 0 otherwise. Keys without a toolkit code are not passed on.
//
// Frames: frame() makes the window current, starts the renderer, fires update, clears the
// window to its background, fires draw, swaps the buffers and waits for the window's
// frame-rate limit (ofSetFrameRate while the window is current; 0 for none).
//
// Failures: setup() returns false (and logs under "ofAppGLFWWindow") when the window or its
// context cannot be made. After destroy() every operation is a no-op and the size stays the
// last known one.

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <map>
#include <string>
#include <utility>

#include "ofAppBaseWindow.h"
#include "ofFrameRateLimiter.h"
#include "ofWindowSettings.h"

class ofAppGLFWWindow : public ofAppBaseWindow {
public:
    ofAppGLFWWindow() = default;
    ~ofAppGLFWWindow() override;
    ofAppGLFWWindow(const ofAppGLFWWindow&) = delete;
    ofAppGLFWWindow& operator=(const ofAppGLFWWindow&) = delete;

    // Creates the window and its context (sharing the objects of settings.shareContextWith when
    // given) and makes it current. GLFW must be initialised.
    bool setup(const ofGLFWWindowSettings& settings);

    GLFWwindow* getGLFWWindow() const { return handle; }

    int getWidth() const override;
    int getHeight() const override;
    void setWindowShape(int width, int height) override;
    void setWindowTitle(const std::string& title) override;
    void setVerticalSync(bool enabled) override;
    ofCoreEvents& events() override { return coreEvents; }
    void setWindowShouldClose() override;

    const std::string& getWindowTitle() const { return title; }
    bool getVerticalSync() const { return verticalSync; }
    bool getWindowShouldClose() const;
    bool isClosed() const { return handle == nullptr; }

    // The toolkit's current window, and its GL context current.
    void makeCurrent();
    // One iteration of the window's loop: update, draw, swap, frame-rate wait.
    void frame();
    // Releases the keys and mouse buttons the window still holds (their release events, as
    // GLFW sends when a window loses the focus), then the context's per-context objects (with
    // the context current), and destroys the window. Fires no other event: the main loop runs
    // the exit first.
    void destroy();

    // The handlers behind the GLFW callbacks. Tests call them to feed input the way GLFW would.
    static void keyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void mouseButtonCallback(GLFWwindow* window, int button, int action, int mods);
    static void cursorPosCallback(GLFWwindow* window, double x, double y);
    static void scrollCallback(GLFWwindow* window, double dx, double dy);
    static void windowSizeCallback(GLFWwindow* window, int width, int height);

private:
    void onKey(int key, int scancode, int action, int mods);
    void releaseHeldInput();
    std::pair<int, int> size() const; // the last known size once destroyed

    GLFWwindow* handle = nullptr;
    ofCoreEvents coreEvents;
    ofFrameRateLimiter limiter;
    std::string title;
    bool verticalSync = true;
    int lastWidth = 0, lastHeight = 0;
    double mouseX = 0, mouseY = 0;
    std::map<int, int> pressedKeys; // GLFW key -> the toolkit key it was pressed as
};

// The toolkit's key for a GLFW key with these modifiers (GLFW_MOD_ bits); 0 when the key has
// none.
int ofGLFWKeyToToolkitKey(int glfwKey, int scancode, int mods);
