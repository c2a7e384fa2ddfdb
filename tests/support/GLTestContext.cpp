/*
 * Opens one hidden OpenGL 4.3 core GLFW window per process, catching GLFW's error text only while
 * the display and window are being opened. The context is made on first use and cached, including
 * a failed attempt. GLTest makes it current before each test and checks that the GL error queue is
 * empty after it, so errors are charged to the test that raised them.
 */
#include "GLTestContext.h"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace test {

namespace {

// See initTestDisplay(): about 5 s in all.
constexpr int kDisplayAttempts = 50;
// 50 attempts with a 100 ms pause between them gives the 5 s retry window.
constexpr auto kDisplayRetryPause = std::chrono::milliseconds(100);

// A function-local static, so the text exists before the callback first writes to it.
std::string& lastError() {
    static std::string text;
    return text;
}

void keepGLFWError(int code, const char* description) {
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "GLFW error 0x%x: ", code);
    // GLFW may pass a null description; only the error code is kept then.
    lastError() = prefix + std::string(description ? description : "");
}

// Only while the tests open their display and window: the toolkit's windows report GLFW
// errors their own way.
class ScopedErrorCapture {
public:
    // Keeps whatever callback was set before and puts it back on destruction, so captures can
    // nest.
    ScopedErrorCapture() : previous(glfwSetErrorCallback(keepGLFWError)) {}
    ~ScopedErrorCapture() { glfwSetErrorCallback(previous); }
    ScopedErrorCapture(const ScopedErrorCapture&) = delete;
    ScopedErrorCapture& operator=(const ScopedErrorCapture&) = delete;

private:
    GLFWerrorfun previous;
};

GLFWwindow* openHiddenWindow() {
    if (!initTestDisplay())
        return nullptr;
    ScopedErrorCapture capture;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    // Null on failure; the reason is then in lastGLFWError().
    return glfwCreateWindow(64, 64, "test", nullptr, nullptr);
}

} // namespace

bool displayNamed() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

std::string lastGLFWError() { return lastError(); }

bool initTestDisplay() {
    ScopedErrorCapture capture;
    for (int attempt = 1;; ++attempt) {
        if (glfwInit())
            return true;
        // Without a named display, retrying cannot help, so the first failure ends the loop.
        if (!displayNamed() || attempt == kDisplayAttempts)
            return false;
        std::this_thread::sleep_for(kDisplayRetryPause);
    }
}

GLTestContext* GLTestContext::get() {
    // The lambda runs only once, so a null result is cached and never retried.
    static GLTestContext* context = [] () -> GLTestContext* {
        GLFWwindow* window = openHiddenWindow();
        if (!window)
            return nullptr;
        glfwMakeContextCurrent(window);
        auto* c = new GLTestContext;
        c->handle = window;
        // Closing the context at exit would race the static destructors of GL objects; the
        // process ends right after, so the window is left to the system.
        return c;
    }();
    return context;
}

std::string GLTestContext::renderer() const {
    const GLubyte* r = glGetString(GL_RENDERER);
    return r ? reinterpret_cast<const char*>(r) : "";
}

std::string drainGLErrors() {
    std::string errors;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%04x ", e);
        errors += text;
    }
    return errors;
}

void GLTest::SetUp() {
    GLTestContext* context = GLTestContext::get();
    // Failing is checked before skipping, so a named display without a context fails rather than
    // skips.
    if (!context && displayNamed())
        FAIL() << "no OpenGL 4.3 core context on display " << std::getenv("DISPLAY") << ": " << lastGLFWError();
    if (!context)
        GTEST_SKIP() << "no display: the GL tests run under xvfb-run";
    glfwMakeContextCurrent(context->window());
    // Clears errors left from earlier code, so TearDown sees only this test's errors.
    drainGLErrors();
}

void GLTest::TearDown() {
    if (GLTestContext::get()) {
        EXPECT_EQ(drainGLErrors(), "") << "GL errors left behind by the test";
    }
}

} // namespace test
