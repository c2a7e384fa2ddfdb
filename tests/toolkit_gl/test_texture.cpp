/*
 * Checks ofTexture against the state GL itself reports: 8- and 16-bit pixels that upload and read
 * back unchanged, the internal format and target each allocation produces, handles that share one
 * texture object, and how bad input or a missing context is handled. The fixture's TearDown
 * switches rectangle textures back on, so a test that turns them off does not pass that mode to
 * the next test. glInternalFormatOf asks GL for the stored format, pattern fills images with a
 * reproducible ramp, and samePixels compares two images byte for byte.
 */
#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <type_traits>

#include "GLImage.h"
#include "GLTestContext.h"
#include "TestSupport.h"
#include "ofTexture.h"

namespace {

class TextureTest : public test::GLTest {
protected:
    void TearDown() override {
        ofEnableArbTex();
        test::GLTest::TearDown();
    }
};

// GL reports the format it actually stored for level 0, which can differ from the one requested;
// an unsized GL_RGBA is stored as GL_RGBA8. The texture is bound only for the query, and the
// texture that was bound to the same target before is bound again, so the caller's binding stays
// as it was.
GLint glInternalFormatOf(const ofTexture& t) {
    const ofTextureData& d = t.getTextureData();
    GLint bound = 0, format = 0;
    // Any target other than a rectangle is queried through the 2D binding.
    GLenum query =
        d.textureTarget == GL_TEXTURE_RECTANGLE ? GL_TEXTURE_BINDING_RECTANGLE : GL_TEXTURE_BINDING_2D;
    glGetIntegerv(query, &bound);
    glBindTexture(d.textureTarget, d.textureID);
    glGetTexLevelParameteriv(d.textureTarget, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glBindTexture(d.textureTarget, GLuint(bound));
    return format;
}

// Each value is (x*31 + y*17 + c*5 + 3)*scale, converted to the element type, so neighbouring
// pixels and channels differ. For 8 bits at x=1, y=0, c=2 this gives 31+10+3 = 44. A 16-bit value
// wraps modulo 65536: x=4, y=2, c=3 gives 176*1031 = 181456, which is stored as 50384.
template <class Pixels> Pixels pattern(size_t w, size_t h, size_t channels, unsigned scale) {
    Pixels p(w, h, channels);
    using T = std::remove_reference_t<decltype(p[0])>;
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x)
            for (size_t c = 0; c < channels; ++c)
                p.at(x, y, c) = T((x * 31 + y * 17 + c * 5 + 3) * scale);
    return p;
}

// Width, height and channels are compared first, so std::equal only runs once both buffers have
// the same size.
template <class Pixels> bool samePixels(const Pixels& a, const Pixels& b) {
    return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight() &&
           a.getNumChannels() == b.getNumChannels() &&
           std::equal(a.getData(), a.getData() + a.size(), b.getData());
}

} // namespace

TEST_F(TextureTest, PixelsUploadAndReadBackUnchanged) {
    // Odd widths: rows of 7, 21 or 28 bytes need an alignment below 4.
    struct Case {
        size_t channels;
        bool arb;
        GLint sized;
    };
    // Each case pairs a channel count and a rectangle mode with the sized format GL should report.
    for (Case c :
         {Case{1, false, GL_R8}, Case{3, false, GL_RGB8}, Case{4, true, GL_RGBA8}, Case{1, true, GL_R8}}) {
        // The mode must be set before allocate, because it is applied when the texture is
        // allocated.
        c.arb ? ofEnableArbTex() : ofDisableArbTex();
        ofPixels in = pattern<ofPixels>(7, 5, c.channels, 1), out;
        ofTexture t;
        t.allocate(in);
        ASSERT_TRUE(t.isAllocated());
        EXPECT_EQ(glInternalFormatOf(t), c.sized);
        EXPECT_EQ(t.getTextureData().textureTarget, GLenum(c.arb ? GL_TEXTURE_RECTANGLE : GL_TEXTURE_2D));
        ASSERT_TRUE(t.readToPixels(out));
        EXPECT_TRUE(samePixels(in, out)) << c.channels << " channels";
    }
    for (size_t channels : {1, 4}) {
        // A scale of 1031 pushes values into the upper byte, so a 16-bit path that kept only 8
        // bits would fail the comparison.
        ofShortPixels in = pattern<ofShortPixels>(5, 3, channels, 1031), out;
        ofTexture t;
        t.loadData(in); // allocates on first use
        EXPECT_EQ(glInternalFormatOf(t), channels == 1 ? GL_R16 : GL_RGBA16);
        ASSERT_TRUE(t.readToPixels(out));
        EXPECT_TRUE(samePixels(in, out)) << "16-bit, " << channels << " channels";
    }
    EXPECT_GL_OK();
}

TEST_F(TextureTest, AllocationDescribesTheTexture) {
    struct Case {
        GLint asked, sized;
    };
    for (Case c : {Case{GL_R8, GL_R8}, Case{GL_R16, GL_R16}, Case{GL_R32F, GL_R32F}, Case{GL_RGB8, GL_RGB8},
                   Case{GL_RGBA8, GL_RGBA8}, Case{GL_RGBA, GL_RGBA8}}) {
        for (bool arb : {true, false}) {
            ofTexture t;
            // The last argument picks the target for this call, whatever the global mode is.
            t.allocate(12, 9, c.asked, arb);
            const ofTextureData& d = t.getTextureData();
            ASSERT_TRUE(t.isAllocated());
            // The texture data keeps the format as it was asked, while GL reports the sized format
            // it chose.
            EXPECT_EQ(d.glInternalFormat, c.asked);
            EXPECT_EQ(glInternalFormatOf(t), c.sized) << ofGetGLInternalFormatName(c.asked);
            EXPECT_EQ(t.getWidth(), 12.f);
            EXPECT_EQ(t.getHeight(), 9.f);
            // Rectangle textures are addressed in pixels, so their largest coordinates are the
            // size (12 by 9). 2D textures use normalised coordinates that end at 1.
            EXPECT_EQ(d.tex_t, arb ? 12.f : 1.f);
            EXPECT_EQ(d.tex_u, arb ? 9.f : 1.f);
        }
    }
    // Without the flag, allocate falls back to the global mode.
    ofDisableArbTex();
    ofTexture t;
    t.allocate(4, 4, GL_R8);
    EXPECT_EQ(t.getTextureData().textureTarget, GLenum(GL_TEXTURE_2D))
        << "the mode applies to later textures";
    EXPECT_GL_OK();
}

TEST_F(TextureTest, EightBitPixelsLoadIntoSixteenBitTexture) {
    ofTexture t;
    t.allocate(3, 2, GL_R16, false);
    ofPixels in = pattern<ofPixels>(3, 2, 1, 1);
    t.loadData(in);
    ofShortPixels out;
    ASSERT_TRUE(t.readToPixels(out));
    for (size_t i = 0; i < in.size(); ++i)
        EXPECT_EQ(out[i], in[i] * 257) << i; // normalised: 255 becomes 65535
    EXPECT_GL_OK();
}

TEST_F(TextureTest, CopiesShareOneTextureAndSeeItsNewContent) {
    ofFbo fbo;
    // The three handles counted below are the frame buffer's own texture, copy and assigned.
    fbo.allocate(test::nearestSettings(4, 4, GL_R8));
    ofTexture copy = fbo.getTexture();
    ofTexture assigned;
    assigned.allocate(2, 2, GL_R8, false);
    GLuint own = assigned.getTextureData().textureID;
    assigned = copy; // lets go of its own texture, the only reference to it
    // The texture was deleted as soon as its last handle let go, because a context is current
    // here.
    EXPECT_FALSE(glIsTexture(own));
    EXPECT_EQ(copy.getTextureData().textureID, fbo.getTexture().getTextureData().textureID);
    EXPECT_EQ(assigned.getTextureData().textureID, copy.getTextureData().textureID);
    EXPECT_EQ(copy.getReferenceCount(), 3);

    // The drawing happens after the copies were made. Seeing it through assigned shows that the
    // handles share one live texture, not a snapshot.
    fbo.begin();
    ofClear(0, 0, 0, 0);
    ofSetColor(255);
    ofDrawRectangle(0, 0, 2, 4);
    fbo.end();
    ofPixels p;
    ASSERT_TRUE(assigned.readToPixels(p));
    EXPECT_TRUE(test::matches(p, 0, [](int x, int) { return x < 2 ? 255 : 0; }));
    EXPECT_GL_OK();
}

TEST_F(TextureTest, ClearLetsGoOfThisHandleOnly) {
    ofTexture a;
    a.allocate(4, 4, GL_RGBA8, false);
    ofTexture b = a;
    GLuint id = a.getTextureData().textureID;
    a.clear();
    EXPECT_FALSE(a.isAllocated());
    EXPECT_TRUE(b.isAllocated());
    EXPECT_TRUE(glIsTexture(id));
    ofPixels p;
    EXPECT_TRUE(b.readToPixels(p));
    b.clear();
    EXPECT_FALSE(glIsTexture(id)) << "the last handle deletes the texture";
    EXPECT_GL_OK();
}

TEST_F(TextureTest, NoGLCallWithoutAContext) {
    GLFWwindow* window = test::GLTestContext::get()->window();
    GLuint id = 0;
    {
        ofTexture t;
        t.allocate(4, 4, GL_R8, false);
        id = t.getTextureData().textureID;
        // This detaches the context from the thread, so every ofTexture call below runs with no GL
        // context.
        glfwMakeContextCurrent(nullptr);
        test::LogCapture log;
        ofTexture late;
        late.allocate(4, 4, GL_R8);
        EXPECT_FALSE(late.isAllocated());
        // Only the failed allocate reports an error. The read, draw, bind and unbind calls on t
        // must quietly do nothing.
        EXPECT_EQ(log.count(OF_LOG_ERROR, "ofTexture"), 1u);
        ofPixels p;
        EXPECT_FALSE(t.readToPixels(p));
        t.draw(0, 0);
        t.bind();
        t.unbind();
    } // released here without a context: the deletion has to wait
    glfwMakeContextCurrent(window);
    // The texture still exists after the context is back, because its deletion was queued.
    // ofGLFlushDeletions carries it out.
    EXPECT_TRUE(glIsTexture(id));
    ofGLFlushDeletions();
    EXPECT_FALSE(glIsTexture(id));
    EXPECT_GL_OK();
}

TEST_F(TextureTest, BadInputIsReportedAndChangesNothing) {
    test::LogCapture log;
    ofTexture t;
    // Each of these calls is rejected: a zero width, a negative height, a format outside the core
    // profile and an oversized width.
    t.allocate(0, 5, GL_R8);
    t.allocate(5, -1, GL_R8);
    t.allocate(5, 5, 0x1909); // GL_LUMINANCE, not a core format
    t.allocate(1 << 20, 4, GL_R8);
    EXPECT_FALSE(t.isAllocated());
    t.loadData(nullptr, 4, 4, GL_RED, GL_UNSIGNED_BYTE);
    t.loadData(ofPixels());
    // No GL format has five channels.
    t.loadData(ofPixels(2, 2, 5));
    EXPECT_FALSE(t.isAllocated());
    ofPixels p;
    EXPECT_FALSE(t.readToPixels(p));
    EXPECT_GE(log.count(OF_LOG_ERROR, "ofTexture"), 7u);

    ofEnableArbTex();
    // With rectangle textures on, this allocates a rectangle target, which restricts both wrapping
    // and filtering.
    t.allocate(4, 4, GL_R8);
    t.setTextureWrap(GL_REPEAT, GL_REPEAT); // rectangle textures only clamp
    // Mipmap filters do not apply to a rectangle texture, so the minifying filter falls back to
    // GL_LINEAR.
    t.setTextureMinMagFilter(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
    EXPECT_EQ(t.getTextureData().wrapModeHorizontal, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(t.getTextureData().minFilter, GL_LINEAR);
    // Each ignored setting logs its own warning.
    EXPECT_GE(log.count(OF_LOG_WARNING, "ofTexture"), 2u);
    EXPECT_GL_OK();
}
