#include "GLTestContext.h"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstdlib>

namespace test {

GLTestContext* GLTestContext::get() {
    static GLTestContext* context = [] () -> GLTestContext* {
        if (!glfwInit())
            return nullptr;
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        GLFWwindow* window = glfwCreateWindow(64, 64, "test", nullptr, nullptr);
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
    if (!context)
        GTEST_SKIP() << "no OpenGL 4.3 core context (run under xvfb-run)";
    glfwMakeContextCurrent(context->window());
    drainGLErrors();
}

void GLTest::TearDown() {
    if (GLTestContext::get()) {
        EXPECT_EQ(drainGLErrors(), "") << "GL errors left behind by the test";
    }
}

} // namespace test
