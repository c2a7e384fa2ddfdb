#pragma once
// One hidden OpenGL 4.3 core window per test program, made current for the whole run.
// GL tests run under xvfb-run (Mesa's software renderer gives 4.5 core). Without a display
// (DISPLAY unset) they are skipped; with one, a context that cannot be made fails them, so a
// broken GL set-up never passes as a run of skipped tests. A fixture that overrides SetUp
// returns when IsSkipped() or HasFatalFailure() after calling GLTest::SetUp.
//
//   class MyGLTest : public test::GLTest {};
//   TEST_F(MyGLTest, ...) { ... EXPECT_GL_OK(); }

#include <gtest/gtest.h>

#include <string>

struct GLFWwindow;

namespace test {

class GLTestContext {
public:
    // Opens the window on first use (through initTestDisplay); null when no 4.3 core context
    // can be made.
    static GLTestContext* get();
    GLFWwindow* window() const { return handle; }
    std::string renderer() const;

private:
    GLFWwindow* handle = nullptr;
};

// Initialises GLFW for the tests' windows; safe to call again. While a display is named, one
// that refuses the connection is tried again for about 5 s: Xvfb now and then resets a
// connection that arrives while it is still closing others, and ctest -j starts and ends GL
// test programs all the time.
bool initTestDisplay();
// Whether DISPLAY names a display (the GL tests then fail, rather than skip, without a context).
bool displayNamed();
// What GLFW last reported while the tests' display or window was opened.
std::string lastGLFWError();

// Every GL error raised since the last call, as text ("" when there was none).
std::string drainGLErrors();

class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace test

#define EXPECT_GL_OK() EXPECT_EQ(test::drainGLErrors(), "")
