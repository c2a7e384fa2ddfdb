/*
 * Checks ofFbo against the live GL context that the test::GLTest fixture provides. It covers
 * nested begin/end pairs, how allocation settings reach the colour texture, reallocation and
 * clear, multisampled drawing, depth and stencil attachments, and the refusal of bad settings.
 * Each test draws through the ofGraphics calls, reads the buffer back with test::readBack, and
 * compares one channel per pixel with test::matches against a function of (x, y). Each test ends
 * with EXPECT_GL_OK, so a GL error raised anywhere along the way fails it.
 */
#include "GLImage.h"
#include "GLTestContext.h"
#include "TestSupport.h"
#include "ofFbo.h"
#include "ofGraphics.h"

namespace {

// An empty fixture: the GL context setup and teardown come from test::GLTest.
class FboTest : public test::GLTest {};

// Binds the texture's object to its own target and queries one value. The internal format is a
// per-level value, so it is read from level 0 with glGetTexLevelParameteriv; filters and wraps are
// object parameters read with glGetTexParameteriv. Binding 0 afterwards does not restore whatever
// was bound to that target before, and v stays 0 if the query writes nothing.
GLint textureParameter(const ofTexture& t, GLenum which) {
    const ofTextureData& d = t.getTextureData();
    GLint v = 0;
    glBindTexture(d.textureTarget, d.textureID);
    if (which == GL_TEXTURE_INTERNAL_FORMAT)
        glGetTexLevelParameteriv(d.textureTarget, 0, which, &v);
    else
        glGetTexParameteriv(d.textureTarget, which, &v);
    glBindTexture(d.textureTarget, 0);
    return v;
}

// Draws a solid gray rectangle between the buffer's begin and end; on the single-channel GL_R8
// buffers used here, the gray shows in channel 0, which the tests compare.
void fill(ofFbo& fbo, float x, float y, float w, float h, int gray) {
    fbo.begin();
    ofSetColor(gray);
    ofDrawRectangle(x, y, w, h);
    fbo.end();
}

} // namespace

// Inside outer, sets colour, fill, blend mode, viewport and both matrices, then snapshots them.
// Inside inner it changes all of them, and inner.end() must bring back every snapshot, including
// the GL viewport and blend enable and not just the renderer's record.
TEST_F(FboTest, BeginAndEndRestoreStyleViewAndTarget) {
    ofFbo outer, inner;
    outer.allocate(test::nearestSettings(16, 16, GL_R8));
    inner.allocate(test::nearestSettings(8, 8, GL_R8));

    outer.begin();
    ofSetColor(10, 20, 30, 40);
    ofNoFill();
    ofEnableBlendMode(OF_BLENDMODE_MULTIPLY);
    ofViewport(2, 2, 12, 12);
    ofTranslate(3, 4);
    ofSetMatrixMode(OF_MATRIX_PROJECTION);
    ofScale(2, 2);
    ofSetMatrixMode(OF_MATRIX_MODELVIEW);
    const ofStyle style = ofGetStyle();
    const ofRectangle viewport = ofGetCurrentViewport();
    const ofMatrix4x4 modelView = ofGetCurrentMatrix(OF_MATRIX_MODELVIEW);
    const ofMatrix4x4 projection = ofGetCurrentMatrix(OF_MATRIX_PROJECTION);

    inner.begin();
    // Inside inner the viewport is the inner buffer's own 8 x 8 and the modelview starts at
    // identity, whatever outer had set.
    EXPECT_EQ(ofGetCurrentViewport(), ofRectangle(0, 0, 8, 8));
    EXPECT_TRUE(ofGetCurrentMatrix(OF_MATRIX_MODELVIEW).isIdentity());
    ofSetColor(255);
    ofFill();
    ofDisableBlendMode();
    ofTranslate(1, 1);
    ofViewport(0, 0, 4, 4);
    inner.end();

    EXPECT_EQ(ofGetStyle().color, style.color);
    EXPECT_EQ(ofGetStyle().bFill, style.bFill);
    EXPECT_EQ(ofGetStyle().blendingMode, style.blendingMode);
    EXPECT_EQ(ofGetCurrentViewport(), viewport);
    EXPECT_EQ(ofGetCurrentMatrix(OF_MATRIX_MODELVIEW), modelView);
    EXPECT_EQ(ofGetCurrentMatrix(OF_MATRIX_PROJECTION), projection);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    // vp[2] is the width: 12 from ofViewport(2, 2, 12, 12), not the 4 set inside inner or inner's
    // size of 8.
    EXPECT_EQ(vp[2], 12) << "the GL viewport is back too";
    GLboolean blending = glIsEnabled(GL_BLEND);
    EXPECT_TRUE(blending) << "the blend mode is applied again";
    outer.end();
    EXPECT_GL_OK();
}

// The top half of outer is drawn before inner begins and the bottom half after inner ends. If
// ending inner did not rebind outer, the second rectangle would land in inner and outer's bottom
// rows would stay 0.
TEST_F(FboTest, NestedBuffersDrawIntoTheRightTarget) {
    ofFbo outer, inner;
    outer.allocate(test::nearestSettings(8, 8, GL_R8));
    inner.allocate(test::nearestSettings(8, 8, GL_R8));
    outer.begin();
    ofSetColor(100);
    ofDrawRectangle(0, 0, 8, 4);
    fill(inner, 0, 0, 4, 8, 200);
    ofDrawRectangle(0, 4, 8, 4); // after the inner end: into the outer buffer again
    outer.end();
    EXPECT_TRUE(test::matches(test::readBack(outer), 0, [](int, int) { return 100; }));
    // Inner holds only its own 4-wide column of 200; a 100 in its right half would mean outer's
    // second rectangle went there.
    EXPECT_TRUE(test::matches(test::readBack(inner), 0, [](int x, int) { return x < 4 ? 200 : 0; }));
    EXPECT_GL_OK();
}

TEST_F(FboTest, SettingsReachTheTexture) {
    struct Case {
        GLint format;
        GLint filter;
        GLenum target;
    };
    // Each case overrides format, both filters and the target on top of test::nearestSettings,
    // then queries the GL texture object itself rather than the settings struct.
    for (Case c : {Case{GL_R8, GL_NEAREST, GL_TEXTURE_2D}, Case{GL_R16, GL_NEAREST, GL_TEXTURE_2D},
                   Case{GL_R32F, GL_NEAREST, GL_TEXTURE_2D}, Case{GL_RGB8, GL_LINEAR, GL_TEXTURE_2D},
                   Case{GL_RGBA8, GL_LINEAR, GL_TEXTURE_RECTANGLE}}) {
        ofFboSettings s = test::nearestSettings(10, 6, c.format);
        s.minFilter = s.maxFilter = c.filter;
        s.textureTarget = c.target;
        ofFbo fbo;
        fbo.allocate(s);
        ASSERT_TRUE(fbo.isAllocated()) << ofGetGLInternalFormatName(c.format);
        const ofTexture& t = fbo.getTexture();
        EXPECT_EQ(t.getTextureData().textureTarget, c.target);
        EXPECT_EQ(textureParameter(t, GL_TEXTURE_INTERNAL_FORMAT), c.format);
        EXPECT_EQ(textureParameter(t, GL_TEXTURE_MIN_FILTER), c.filter);
        EXPECT_EQ(textureParameter(t, GL_TEXTURE_MAG_FILTER), c.filter);
        // No case sets a wrap mode, so clamp-to-edge is what allocation itself gives every case.
        EXPECT_EQ(textureParameter(t, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
        EXPECT_EQ(textureParameter(t, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
        EXPECT_EQ(fbo.getWidth(), 10.f);
        EXPECT_EQ(fbo.getHeight(), 6.f);
        // Channel 0 must be 0 everywhere, so a freshly allocated buffer counts as cleared.
        EXPECT_TRUE(test::matches(test::readBack(fbo), 0, [](int, int) { return 0; }))
            << "a new buffer is clear";
    }
    // With no target given, ofFboSettings follows the global ARB switch: GL_TEXTURE_2D while it is
    // off and GL_TEXTURE_RECTANGLE while it is on; the test ends with it enabled.
    ofDisableArbTex();
    EXPECT_EQ(ofFboSettings().textureTarget, GLenum(GL_TEXTURE_2D));
    ofEnableArbTex();
    EXPECT_EQ(ofFboSettings().textureTarget, GLenum(GL_TEXTURE_RECTANGLE));
    EXPECT_GL_OK();
}

// The ofTexture copy keeps the first texture readable after allocate() replaces it: it still reads
// back 8 x 8 of 90. fbo.clear() then releases only the buffer's current texture.
TEST_F(FboTest, ReallocationMakesANewTextureAndOldCopiesKeepTheirs) {
    ofFbo fbo;
    fbo.allocate(test::nearestSettings(8, 8, GL_R8));
    fill(fbo, 0, 0, 8, 8, 90);
    ofTexture before = fbo.getTexture();
    fbo.allocate(test::nearestSettings(4, 2, GL_R8));
    // Reallocating to 4 x 2 must give a new texture ID rather than resize the old object in place.
    EXPECT_NE(fbo.getTexture().getTextureData().textureID, before.getTextureData().textureID);
    EXPECT_EQ(fbo.getWidth(), 4.f);
    ofPixels old;
    ASSERT_TRUE(before.readToPixels(old));
    EXPECT_EQ(old.getWidth(), 8u);
    EXPECT_TRUE(test::matches(old, 0, [](int, int) { return 90; }));
    fbo.clear();
    EXPECT_FALSE(fbo.isAllocated());
    EXPECT_FALSE(fbo.getTexture().isAllocated());
    EXPECT_TRUE(before.isAllocated());
    EXPECT_GL_OK();
}

// With numSamples 4 and a depth buffer, the rectangle from x 2 to 6 must read back as 255 in
// columns 2 to 5 and 0 elsewhere once end() has run.
TEST_F(FboTest, MultisampledBufferResolvesIntoItsTexture) {
    ofFboSettings s = test::nearestSettings(8, 8, GL_RGBA8);
    s.numSamples = 4;
    s.useDepth = true;
    ofFbo fbo;
    fbo.allocate(s);
    ASSERT_TRUE(fbo.isAllocated());
    fill(fbo, 2, 0, 4, 8, 255);
    EXPECT_TRUE(test::matches(test::readBack(fbo), 0, [](int x, int) { return x >= 2 && x < 6 ? 255 : 0; }));
    EXPECT_GL_OK();
}

TEST_F(FboTest, DepthAndStencilAttachments) {
    // Four depth, stencil and as-texture mixes; a depth texture exists exactly when
    // depthStencilAsTexture is set, and every mix must still take a full-size draw of 255.
    for (auto [depth, stencil, asTexture] : {std::tuple{true, false, true}, std::tuple{true, true, false},
                                             std::tuple{false, true, false}, std::tuple{true, true, true}}) {
        ofFboSettings s = test::nearestSettings(8, 8, GL_RGBA8);
        s.useDepth = depth;
        s.useStencil = stencil;
        s.depthStencilAsTexture = asTexture;
        ofFbo fbo;
        fbo.allocate(s);
        ASSERT_TRUE(fbo.isAllocated()) << depth << stencil << asTexture;
        EXPECT_EQ(fbo.getDepthTexture().isAllocated(), asTexture);
        fill(fbo, 0, 0, 8, 8, 255);
        EXPECT_TRUE(test::matches(test::readBack(fbo), 0, [](int, int) { return 255; }))
            << depth << stencil << asTexture;
    }
    EXPECT_GL_OK();
}

// Three invalid allocations (zero width, a depth format as the colour format, a 3D target) must
// each log one ofFbo error and leave the buffer unallocated. Using it afterwards logs a single
// warning and readToPixels refuses it.
TEST_F(FboTest, BadSettingsAreReportedAndLeaveItUnallocated) {
    test::LogCapture log;
    ofFbo fbo;
    fbo.allocate(0, 4);
    EXPECT_FALSE(fbo.isAllocated());
    ofFboSettings s = test::nearestSettings(4, 4, GL_DEPTH_COMPONENT24); // not a colour format
    fbo.allocate(s);
    EXPECT_FALSE(fbo.isAllocated());
    s = test::nearestSettings(4, 4, GL_R8);
    s.textureTarget = GL_TEXTURE_3D;
    fbo.allocate(s);
    EXPECT_FALSE(fbo.isAllocated());
    EXPECT_EQ(log.count(OF_LOG_ERROR, "ofFbo"), 3u);
    fbo.begin(); // only a warning
    ofDrawRectangle(0, 0, 4, 4);
    fbo.end();
    EXPECT_EQ(log.count(OF_LOG_WARNING, "ofFbo"), 1u);
    // end() on the unallocated buffer must not leave the renderer believing it is still drawing
    // into a framebuffer.
    EXPECT_FALSE(ofGetGLRenderer().isDrawingIntoFramebuffer());
    ofPixels p;
    EXPECT_FALSE(fbo.readToPixels(p));
    EXPECT_GL_OK();
}
