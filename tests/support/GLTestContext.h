#pragma once
// One hidden OpenGL 4.3 core window per test program, made current for the whole run.
// GL tests run under xvfb-run (Mesa's software renderer gives 4.5 core).
//
//   class MyGLTest : public test::GLTest {};   // skips when no display can be opened
//   TEST_F(MyGLTest, ...) { ... EXPECT_GL_OK(); }

#include <gtest/gtest.h>

#include <string>

struct GLFWwindow;

namespace test {

class GLTestContext {
public:
    // Opens the window on first use; null when no 4.3 core context can be made.
    static GLTestContext* get();
    GLFWwindow* window() const { return handle; }
    std::string renderer() const;

private:
    GLFWwindow* handle = nullptr;
};

// Every GL error raised since the last call, as text ("" when there was none).
std::string drainGLErrors();

class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace test

#define EXPECT_GL_OK() EXPECT_EQ(test::drainGLErrors(), "")
