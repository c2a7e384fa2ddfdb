/*
 * Exercises the GL context registry with a second hidden GLFW window. It covers context ids and
 * share groups, frame-buffer names kept per context, deferred deletion, and dropping the objects
 * of a destroyed context. SecondContext creates its window, reports it to the registry while it is
 * current, and then makes the fixture's first context current again. destroy reports the end of
 * the context before the window goes. Tests move between contexts with makeCurrent and backToFirst
 * and should finish in the first context, which TearDown restores in any case.
 */
#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "GLImage.h"
#include "GLTestContext.h"
#include "TestSupport.h"
#include "ofGLContext.h"
#include "ofGraphics.h"

namespace {

// A second hidden window, reported to the registry like the window layer does.
class SecondContext {
public:
    explicit SecondContext(bool share) {
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        GLFWwindow* first = test::GLTestContext::get()->window();
        // Passing the first window makes the two contexts share objects such as textures; if
        // creation fails, window stays null and each test asserts on it.
        window = glfwCreateWindow(16, 16, "second", nullptr, share ? first : nullptr);
        if (window) {
            glfwMakeContextCurrent(window);
            // The registry learns of the context while it is current, together with the context it
            // shares with, or null.
            ofGLContextCreated(window, share ? first : nullptr);
            glfwMakeContextCurrent(first);
        }
    }
    ~SecondContext() { destroy(); }
    void makeCurrent() const { glfwMakeContextCurrent(window); }
    // Calling destroy a second time does nothing because window is nulled, so the destructor is
    // harmless after an explicit destroy.
    void destroy() {
        if (!window)
            return;
        glfwMakeContextCurrent(window);
        // This is reported while the dying context is still current and alive.
        ofGLContextWillBeDestroyed(window);
        glfwDestroyWindow(window);
        window = nullptr;
        glfwMakeContextCurrent(test::GLTestContext::get()->window());
    }
    GLFWwindow* window = nullptr;
};

// Clearing to transparent and switching blending off leave the buffer holding exactly the
// texture's texels stretched over it.
void drawInto(ofFbo& fbo, const ofTexture& tex) {
    fbo.begin();
    ofClear(0, 0, 0, 0);
    ofDisableBlendMode();
    tex.draw(0, 0, fbo.getWidth(), fbo.getHeight());
    fbo.end();
}

class ContextTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        // When the base SetUp skipped or failed, no GL call is made here.
        if (IsSkipped() || HasFatalFailure())
            return;
        ofSetStyle(ofStyle{});
        // This makes `white` a plain 2-D texture; TearDown switches rectangle textures back on.
        ofDisableArbTex();
        ofPixels pixels(1, 1, 4);
        pixels.set(255);
        white.allocate(pixels);
    }
    void TearDown() override {
        // A failed test may leave another context current, so TearDown restores the first one if
        // the fixture still has it.
        if (test::GLTestContext::get())
            glfwMakeContextCurrent(test::GLTestContext::get()->window());
        ofEnableArbTex();
        test::GLTest::TearDown();
    }
    void backToFirst() { glfwMakeContextCurrent(test::GLTestContext::get()->window()); }
    // Draws the white texture into the buffer in the current context and checks it there.
    void expectDrawable(ofFbo& fbo) {
        drawInto(fbo, white);
        EXPECT_TRUE(test::matches(test::readBack(fbo), 0, [](int, int) { return 255; }));
    }
    ofTexture white;
};

} // namespace

TEST_F(ContextTest, CurrentContextIsKnown) {
    ofGLContextId first = ofGLGetCurrentContext();
    // The id converts to true when a context is current.
    EXPECT_TRUE(first);
    EXPECT_EQ(ofGLGetCurrentContext().context, first.context) << "the same id every time";
    glfwMakeContextCurrent(nullptr);
    EXPECT_FALSE(ofGLGetCurrentContext());
    EXPECT_FALSE(ofGLHasCurrentContext());
    backToFirst();
}

TEST_F(ContextTest, SharingContextSamplesTexturesAndKeepsFrameBuffersOfItsOwn) {
    SecondContext second(true);
    ASSERT_TRUE(second.window);
    ofPixels grey(2, 2, 4);
    grey.set(90);
    ofTexture tex;
    tex.allocate(grey);
    ofFbo fbo;
    fbo.allocate(test::nearestSettings(4, 4, GL_RGBA8));
    // This is the frame buffer's name in the first context.
    GLuint firstId = fbo.getId();

    second.makeCurrent();
    EXPECT_TRUE(tex.isUsableInCurrentContext());
    // The lambda briefly switches to the first context to read its share group and then switches
    // back; both contexts must report the same group.
    EXPECT_EQ(ofGLGetCurrentContext().shareGroup, [&] {
        backToFirst();
        auto g = ofGLGetCurrentContext().shareGroup;
        second.makeCurrent();
        return g;
    }());
    drawInto(fbo, tex); // its own frame-buffer object and vertex array in this context
    EXPECT_GL_OK();
    // Asked while the second context is current, the buffer gives that context's name, which may
    // differ from firstId.
    GLuint secondId = fbo.getId();
    EXPECT_TRUE(glIsFramebuffer(secondId));

    backToFirst();
    EXPECT_EQ(fbo.getId(), firstId);
    // The colour attachment is the shared texture, so the grey drawn in the second context is
    // expected to show up in the first.
    EXPECT_TRUE(test::matches(test::readBack(fbo), 0, [](int, int) { return 90; }));
    EXPECT_GL_OK();
}

TEST_F(ContextTest, FrameBuffersOfAContextAreDeletedThereOnly) {
    SecondContext second(true);
    ASSERT_TRUE(second.window);
    ofFbo kept;
    kept.allocate(test::nearestSettings(2, 2, GL_RGBA8));
    GLuint secondId = 0;
    {
        ofFbo dropped;
        dropped.allocate(test::nearestSettings(2, 2, GL_RGBA8));
        second.makeCurrent();
        // This records the name that `dropped` has in the second context.
        secondId = dropped.getId();
        backToFirst();
    } // the second context's frame buffer cannot be deleted from here: it waits
    second.makeCurrent();
    // The name still exists until ofGLFlushDeletions runs in its own context.
    EXPECT_TRUE(glIsFramebuffer(secondId));
    ofGLFlushDeletions();
    EXPECT_FALSE(glIsFramebuffer(secondId));
    backToFirst();
    expectDrawable(kept);
    EXPECT_GL_OK();
}

TEST_F(ContextTest, ObjectsOfAClosedContextAreDroppedWithoutGLCalls) {
    ofFbo kept;
    kept.allocate(test::nearestSettings(2, 2, GL_RGBA8));
    GLuint keptId = kept.getId();
    {
        SecondContext second(true);
        ASSERT_TRUE(second.window);
        ofFbo other;
        other.allocate(test::nearestSettings(2, 2, GL_RGBA8));
        second.makeCurrent();
        // Drawing makes `other` create objects that belong to the second context.
        drawInto(other, white); // frame buffer and renderer state in the second context
        // The window is gone before `other` is destroyed at the closing brace.
        second.destroy();
        // Deleting `other` now must not delete its second-context name in this context, where
        // the same number may name `kept`'s frame buffer.
    }
    EXPECT_TRUE(glIsFramebuffer(keptId));
    expectDrawable(kept);
    EXPECT_GL_OK();
}

TEST_F(ContextTest, ContextOfAnotherShareGroupCannotUseTheTexture) {
    SecondContext unrelated(false);
    ASSERT_TRUE(unrelated.window);
    unrelated.makeCurrent();
    // Of the three calls below, exactly two are expected to log an ofTexture error.
    test::LogCapture log;
    EXPECT_FALSE(white.isUsableInCurrentContext());
    ofPixels p;
    EXPECT_FALSE(white.readToPixels(p));
    white.bind();
    EXPECT_EQ(log.count(OF_LOG_ERROR, "ofTexture"), 2u);
    EXPECT_GL_OK();
    backToFirst();
}
