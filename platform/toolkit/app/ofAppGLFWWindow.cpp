/*
 * Opens a GLFW window with an OpenGL 4.3 or newer core context, turns GLFW input into the
 * toolkit's key codes and mouse events, and runs one frame at a time. Every GLFW callback goes
 * through dispatch, which finds this object through the GLFW user pointer, makes it the toolkit's
 * current window with its context current, and puts the previous context back afterwards. Presses
 * are recorded by GLFW key so that their releases report the same toolkit key, and destroy
 * releases whatever is still held before the handle goes. frame runs update, clear, draw and swap
 * in that order, then sleeps as the frame limiter says.
 */
#include "ofAppGLFWWindow.h"

#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "ofGLContext.h"
#include "ofGLProgrammableRenderer.h"
#include "ofLog.h"

namespace {

// The user pointer is set in setup and cleared in destroy, so events for a destroyed window find
// nothing and are dropped.
ofAppGLFWWindow* windowOf(GLFWwindow* w) {
    return w ? static_cast<ofAppGLFWWindow*>(glfwGetWindowUserPointer(w)) : nullptr;
}

// Runs one event with the window current (toolkit and GL) and puts the GL context back.
template <class Fn> void dispatch(GLFWwindow* w, Fn fn) {
    ofAppGLFWWindow* window = windowOf(w);
    if (!window)
        return;
    // Restoring the previous context afterwards keeps an event for this window from leaving this
    // context current for whatever window was drawing.
    GLFWwindow* previous = glfwGetCurrentContext();
    ofScopedCurrentWindow current(window);
    glfwMakeContextCurrent(w);
    fn(*window);
    glfwMakeContextCurrent(previous);
}

uint64_t steadyMicros() {
    using namespace std::chrono;
    return uint64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

// Finds c in the unshifted US row and returns the character at the same place in the shifted row:
// '1' gives '!', '/' gives '?'.
char shiftedUS(char c) {
    static const char* plain = "`1234567890-=[]\\;',./";
    static const char* shifted = "~!@#$%^&*()_+{}|:\"<>?";
    const char* at = std::strchr(plain, c);
    // The c test is needed because strchr finds the terminator for 0, which would index past the
    // shifted row's meaningful characters.
    return at && c ? shifted[at - plain] : c;
}

int printableKey(int glfwKey, int scancode, int mods) {
    // The layout's character for the key where the system knows one, the US one otherwise.
    const char* name = glfwGetKeyName(glfwKey, scancode);
    // The layout's name counts only when it is one printable ASCII character; otherwise the GLFW
    // key code, whose printable values are their US characters, stands in.
    char c = name && name[0] && !name[1] && name[0] > 32 && name[0] < 127 ? name[0] : char(glfwKey);
    bool shift = mods & GLFW_MOD_SHIFT;
    if (c >= 'A' && c <= 'Z')
        c = char(c - 'A' + 'a');
    if (c >= 'a' && c <= 'z') {
        // Caps Lock flips Shift for letters only: Shift with Caps Lock gives lower case.
        bool upper = shift != bool(mods & GLFW_MOD_CAPS_LOCK);
        return upper ? c - 'a' + 'A' : c;
    }
    // Non-letters ignore Caps Lock, and Shift always follows the US layout here.
    return shift ? shiftedUS(c) : c;
}

} // namespace

// Function keys and keypad digits map by offset: F3 gives OF_KEY_F1 + 2, keypad 7 gives '7'. Named
// keys, Space among them, come from the table; the remaining printable range is translated by
// layout and modifiers.
int ofGLFWKeyToToolkitKey(int glfwKey, int scancode, int mods) {
    if (glfwKey >= GLFW_KEY_F1 && glfwKey <= GLFW_KEY_F12)
        return OF_KEY_F1 + (glfwKey - GLFW_KEY_F1);
    if (glfwKey >= GLFW_KEY_KP_0 && glfwKey <= GLFW_KEY_KP_9)
        return '0' + (glfwKey - GLFW_KEY_KP_0);
    static const std::pair<int, int> named[] = {
        {GLFW_KEY_SPACE, ' '},
        {GLFW_KEY_ESCAPE, OF_KEY_ESC},
        {GLFW_KEY_ENTER, OF_KEY_RETURN},
        {GLFW_KEY_KP_ENTER, OF_KEY_RETURN},
        {GLFW_KEY_TAB, OF_KEY_TAB},
        {GLFW_KEY_BACKSPACE, OF_KEY_BACKSPACE},
        {GLFW_KEY_DELETE, OF_KEY_DEL},
        {GLFW_KEY_LEFT, OF_KEY_LEFT},
        {GLFW_KEY_RIGHT, OF_KEY_RIGHT},
        {GLFW_KEY_UP, OF_KEY_UP},
        {GLFW_KEY_DOWN, OF_KEY_DOWN},
        {GLFW_KEY_PAGE_UP, OF_KEY_PAGE_UP},
        {GLFW_KEY_PAGE_DOWN, OF_KEY_PAGE_DOWN},
        {GLFW_KEY_HOME, OF_KEY_HOME},
        {GLFW_KEY_END, OF_KEY_END},
        {GLFW_KEY_INSERT, OF_KEY_INSERT},
        {GLFW_KEY_LEFT_SHIFT, OF_KEY_LEFT_SHIFT},
        {GLFW_KEY_RIGHT_SHIFT, OF_KEY_RIGHT_SHIFT},
        {GLFW_KEY_LEFT_CONTROL, OF_KEY_LEFT_CONTROL},
        {GLFW_KEY_RIGHT_CONTROL, OF_KEY_RIGHT_CONTROL},
        {GLFW_KEY_LEFT_ALT, OF_KEY_LEFT_ALT},
        {GLFW_KEY_RIGHT_ALT, OF_KEY_RIGHT_ALT},
        {GLFW_KEY_LEFT_SUPER, OF_KEY_LEFT_SUPER},
        {GLFW_KEY_RIGHT_SUPER, OF_KEY_RIGHT_SUPER},
        {GLFW_KEY_KP_DECIMAL, '.'},
        {GLFW_KEY_KP_DIVIDE, '/'},
        {GLFW_KEY_KP_MULTIPLY, '*'},
        {GLFW_KEY_KP_SUBTRACT, '-'},
        {GLFW_KEY_KP_ADD, '+'},
        {GLFW_KEY_KP_EQUAL, '='},
    };
    for (auto [glfw, toolkit] : named)
        if (glfw == glfwKey)
            return toolkit;
    // GLFW's printable keys carry the US character of their position.
    if (glfwKey > GLFW_KEY_SPACE && glfwKey <= GLFW_KEY_GRAVE_ACCENT)
        return printableKey(glfwKey, scancode, mods);
    // 0 means no toolkit key; onKey drops such events.
    return 0;
}

ofAppGLFWWindow::~ofAppGLFWWindow() {
    destroy();
}

bool ofAppGLFWWindow::setup(const ofGLFWWindowSettings& s) {
    // Versions are compared as major*10+minor: asking for 3.2 gives 32, below 43, so 4.3 is used;
    // 4.5 gives 45 and is kept.
    int major = s.getGLVersionMajor(), minor = s.getGLVersionMinor();
    if (major * 10 + minor < 43) {
        ofLogWarning("ofAppGLFWWindow")
            << "OpenGL " << major << "." << minor << " asked for; the renderer needs 4.3 and gets it";
        major = 4, minor = 3;
    }
    GLFWwindow* share = nullptr;
    if (s.shareContextWith) {
        // Sharing needs another GLFW window that is still open; otherwise the window opens without
        // sharing instead of failing.
        auto* other = dynamic_cast<ofAppGLFWWindow*>(s.shareContextWith.get());
        share = other ? other->getGLFWWindow() : nullptr;
        if (!share)
            ofLogWarning("ofAppGLFWWindow") << "the window to share a context with is not open; not sharing";
    }
    if (s.width <= 0 || s.height <= 0) {
        ofLogError("ofAppGLFWWindow") << "cannot open a window of " << s.width << " x " << s.height;
        return false;
    }

    // Resets hints left over from an earlier window, so only these settings apply.
    glfwDefaultWindowHints();
    const std::pair<int, int> hints[] = {
        {GLFW_CONTEXT_VERSION_MAJOR, major},
        {GLFW_CONTEXT_VERSION_MINOR, minor},
        {GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE},
        {GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE},
        {GLFW_SAMPLES, s.numSamples},
        {GLFW_DOUBLEBUFFER, s.doubleBuffering},
        {GLFW_RED_BITS, s.redBits},
        {GLFW_GREEN_BITS, s.greenBits},
        {GLFW_BLUE_BITS, s.blueBits},
        {GLFW_ALPHA_BITS, s.alphaBits},
        {GLFW_DEPTH_BITS, s.depthBits},
        {GLFW_STENCIL_BITS, s.stencilBits},
        {GLFW_STEREO, s.stereo},
        {GLFW_VISIBLE, s.visible},
        {GLFW_DECORATED, s.decorated},
        {GLFW_RESIZABLE, s.resizable},
    };
    for (auto [hint, value] : hints)
        glfwWindowHint(hint, value);

    GLFWmonitor* monitor = nullptr;
    int width = s.width, height = s.height;
    // For any mode other than windowed, the window opens on a monitor at its current video mode's
    // size; with no monitors it opens windowed at the asked size.
    if (s.windowMode != OF_WINDOW) {
        int count = 0;
        GLFWmonitor** monitors = glfwGetMonitors(&count);
        if (count > 0) {
            // A monitor index out of range falls back to the first monitor.
            monitor = monitors[s.monitor >= 0 && s.monitor < count ? s.monitor : 0];
            if (const GLFWvidmode* mode = glfwGetVideoMode(monitor))
                width = mode->width, height = mode->height;
        }
    }
    handle = glfwCreateWindow(width, height, s.title.c_str(), monitor, share);
    if (!handle) {
        ofLogError("ofAppGLFWWindow")
            << "cannot open a window with an OpenGL " << major << "." << minor << " core context";
        return false;
    }
    // Set before any callback is installed, so dispatch finds this object from the first event on.
    glfwSetWindowUserPointer(handle, this);
    glfwMakeContextCurrent(handle);
    // Runs with the new context current, as the previous line ensures.
    ofGLContextCreated(handle, share);
    ofSetCurrentWindow(this);

    glfwSetKeyCallback(handle, keyCallback);
    glfwSetMouseButtonCallback(handle, mouseButtonCallback);
    glfwSetCursorPosCallback(handle, cursorPosCallback);
    glfwSetScrollCallback(handle, scrollCallback);
    glfwSetWindowSizeCallback(handle, windowSizeCallback);

    // A position applies only to a windowed window.
    if (s.isPositionSet() && !monitor)
        glfwSetWindowPos(handle, int(s.getPosition().x), int(s.getPosition().y));
    if (s.iconified)
        glfwIconifyWindow(handle);
    title = s.title;
    // Vertical sync starts on for every window.
    setVerticalSync(true);
    // Records the size GLFW actually gave, which may differ from the asked one.
    glfwGetWindowSize(handle, &lastWidth, &lastHeight);
    return true;
}

// Asks GLFW while the window is open; after destroy it answers the size last recorded in setup, a
// resize or destroy.
std::pair<int, int> ofAppGLFWWindow::size() const {
    int w = lastWidth, h = lastHeight;
    if (handle)
        glfwGetWindowSize(handle, &w, &h);
    return {w, h};
}

int ofAppGLFWWindow::getWidth() const {
    return size().first;
}
int ofAppGLFWWindow::getHeight() const {
    return size().second;
}

void ofAppGLFWWindow::setWindowShape(int width, int height) {
    if (!handle)
        return;
    if (width <= 0 || height <= 0) {
        ofLogWarning("ofAppGLFWWindow") << "setWindowShape(): ignoring " << width << " x " << height;
        return;
    }
    glfwSetWindowSize(handle, width, height);
}

void ofAppGLFWWindow::setWindowTitle(const std::string& newTitle) {
    title = newTitle;
    if (handle)
        glfwSetWindowTitle(handle, title.c_str());
}

void ofAppGLFWWindow::setVerticalSync(bool enabled) {
    verticalSync = enabled;
    if (!handle)
        return;
    // The swap interval belongs to the context that is current when it is set.
    GLFWwindow* previous = glfwGetCurrentContext();
    glfwMakeContextCurrent(handle);
    glfwSwapInterval(enabled ? 1 : 0);
    glfwMakeContextCurrent(previous);
}

void ofAppGLFWWindow::setWindowShouldClose() {
    if (handle)
        glfwSetWindowShouldClose(handle, GLFW_TRUE);
}

bool ofAppGLFWWindow::getWindowShouldClose() const {
    // A window without a handle counts as closing.
    return !handle || glfwWindowShouldClose(handle);
}

void ofAppGLFWWindow::makeCurrent() {
    ofSetCurrentWindow(this);
    if (handle)
        glfwMakeContextCurrent(handle);
}

void ofAppGLFWWindow::frame() {
    if (!handle)
        return;
    makeCurrent();
    int w = 0, h = 0;
    // The framebuffer is measured in pixels, which can differ from the window size GLFW reports.
    glfwGetFramebufferSize(handle, &w, &h);
    ofGLProgrammableRenderer& renderer = ofGetGLRenderer();
    renderer.startRender(w, h);
    coreEvents.notifyUpdate();
    // Cleared only now, not before the update: a software renderer (Mesa's llvmpipe) works
    // through the drawing in the order it was asked for, so a clear of this four-sample window
    // put first held up the update's first wait for the card (the camera images' uploads,
    // the first pass) by the time it takes, where after the update it is done while the
    // draw's own drawing is still being asked for.
    renderer.clearBackground();
    coreEvents.notifyDraw();
    renderer.finishRender();
    // The draw may have destroyed this window; swapping would then use a freed handle.
    if (!handle)
        return; // closed from inside its own draw
    glfwSwapBuffers(handle);
    // The limiter computes how long to wait from the target frame rate and the current steady
    // time; 0 means no sleep.
    uint64_t wait = limiter.waitAfterFrame(coreEvents.getTargetFrameRate(), steadyMicros());
    if (wait > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(wait));
}

void ofAppGLFWWindow::destroy() {
    if (!handle)
        return;
    // Keeps the final size so getWidth and getHeight still answer once the handle is gone.
    glfwGetWindowSize(handle, &lastWidth, &lastHeight);
    // The releases and the GL teardown run with this window's context current.
    glfwMakeContextCurrent(handle);
    releaseHeldInput();
    ofGLContextWillBeDestroyed(handle);
    // Cleared before destruction, so any callback GLFW delivers while destroying finds no window.
    glfwSetWindowUserPointer(handle, nullptr);
    glfwDestroyWindow(handle); // no context is current afterwards
    handle = nullptr;
    // The toolkit's current window is reset only when it is this one.
    if (&ofGetCurrentWindow() == this)
        ofSetCurrentWindow(nullptr);
}

// A window closed while keys or buttons are down (Alt+F4) never hears their release, and the
// held state is shared by every window: without these releases the other window would see
// Alt or Control held for ever.
void ofAppGLFWWindow::releaseHeldInput() {
    ofScopedCurrentWindow current(this);
    // Iterates over a copy because onKey erases from pressedKeys while releasing.
    auto held = pressedKeys;
    for (const auto& [glfwKey, key] : held)
        onKey(glfwKey, 0, GLFW_RELEASE, 0);
    // Each button the shared state still holds gets a release at the last known cursor position.
    for (int button = 0; button <= GLFW_MOUSE_BUTTON_LAST; ++button)
        if (coreEvents.getMousePressed(button))
            coreEvents.notifyMouseReleased(float(mouseX), float(mouseY), button);
}

void ofAppGLFWWindow::onKey(int key, int scancode, int action, int mods) {
    int ofKey = ofGLFWKeyToToolkitKey(key, scancode, mods);
    // A key is released as what it was pressed as: Shift let go first must not leave 'H'
    // held because the release reads 'h'.
    if (action == GLFW_RELEASE) {
        // A press of Shift+h records 'H'; letting Shift go first and then h still releases 'H'. A
        // release never seen as a press uses its own translation.
        if (auto it = pressedKeys.find(key); it != pressedKeys.end()) {
            ofKey = it->second;
            pressedKeys.erase(it);
        }
    } else if (ofKey != 0) {
        pressedKeys[key] = ofKey;
    }
    if (ofKey == 0)
        return;
    // Only printable ASCII carries a codepoint; other keys carry 0.
    unsigned codepoint = ofKey >= 32 && ofKey < 127 ? unsigned(ofKey) : 0;
    if (action == GLFW_RELEASE)
        coreEvents.notifyKeyReleased(ofKey, key, scancode, codepoint);
    else
        coreEvents.notifyKeyPressed(ofKey, key, scancode, codepoint); // presses and repeats
}

void ofAppGLFWWindow::keyCallback(GLFWwindow* w, int key, int scancode, int action, int mods) {
    dispatch(w, [&](ofAppGLFWWindow& window) { window.onKey(key, scancode, action, mods); });
}

void ofAppGLFWWindow::mouseButtonCallback(GLFWwindow* w, int button, int action, int) {
    dispatch(w, [&](ofAppGLFWWindow& window) {
        // GLFW's button callback has no position, so the one from the last cursor event is used.
        float x = float(window.mouseX), y = float(window.mouseY);
        if (action == GLFW_PRESS)
            window.coreEvents.notifyMousePressed(x, y, button);
        else if (action == GLFW_RELEASE)
            window.coreEvents.notifyMouseReleased(x, y, button);
    });
}

void ofAppGLFWWindow::cursorPosCallback(GLFWwindow* w, double x, double y) {
    dispatch(w, [&](ofAppGLFWWindow& window) {
        window.mouseX = x, window.mouseY = y;
        // With a button held, reports one drag for the lowest held button and no move; with none
        // held it is a plain move.
        for (int button = 0; button <= GLFW_MOUSE_BUTTON_LAST; ++button)
            if (window.coreEvents.getMousePressed(button)) {
                window.coreEvents.notifyMouseDragged(float(x), float(y), button);
                return;
            }
        window.coreEvents.notifyMouseMoved(float(x), float(y));
    });
}

void ofAppGLFWWindow::scrollCallback(GLFWwindow* w, double dx, double dy) {
    dispatch(w, [&](ofAppGLFWWindow& window) {
        window.coreEvents.notifyMouseScrolled(float(window.mouseX), float(window.mouseY), float(dx),
                                              float(dy));
    });
}

void ofAppGLFWWindow::windowSizeCallback(GLFWwindow* w, int width, int height) {
    dispatch(w, [&](ofAppGLFWWindow& window) {
        // Keeps the fallback size current for size() after the handle is gone.
        window.lastWidth = width, window.lastHeight = height;
        window.coreEvents.notifyWindowResized(width, height);
    });
}
