/*
 * Checks that the shared GL test context is a core profile of version 4.3 or later.
 */
#include <epoxy/gl.h>

#include "GLTestContext.h"

class GLContextTest : public test::GLTest {};

TEST_F(GLContextTest, IsCoreProfileOfAtLeast43) {
    GLint major = 0, minor = 0, mask = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    // A 4.3 context gives 4*10+3 = 43.
    EXPECT_GE(major * 10 + minor, 43) << test::GLTestContext::get()->renderer();
    EXPECT_TRUE(mask & GL_CONTEXT_CORE_PROFILE_BIT);
    EXPECT_GL_OK();
}
