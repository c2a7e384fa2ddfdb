// The scoped GL state: each guard sets its value for a scope and puts back the one in place
// before, and the texture transfers leave the caller's pixel-store values as they were.
#include <epoxy/gl.h>

#include <vector>

#include "GLTestContext.h"
#include "ofGLStateGuard.h"
#include "ofTexture.h"

namespace {

class GLStateGuardTest : public test::GLTest {
protected:
    void TearDown() override {
        for (GLenum alignment : {GL_PACK_ALIGNMENT, GL_UNPACK_ALIGNMENT})
            glPixelStorei(alignment, 4);
        for (GLenum rowLength : {GL_PACK_ROW_LENGTH, GL_UNPACK_ROW_LENGTH})
            glPixelStorei(rowLength, 0);
        test::GLTest::TearDown();
    }
};

GLint integer(GLenum query) {
    GLint value = -1;
    glGetIntegerv(query, &value);
    return value;
}

// With `before` in place (as glGetIntegerv(query) reads it), a guard of that state gives
// `inside` for its scope, and `before` comes back after it.
template <class State> void expectGuarded(GLenum name, GLenum query, GLint before, GLint inside) {
    ASSERT_EQ(integer(query), before);
    {
        ofScopedGLState<State> guard(name, inside);
        EXPECT_EQ(integer(query), inside);
    }
    EXPECT_EQ(integer(query), before);
}

} // namespace

TEST_F(GLStateGuardTest, APixelStoreValueHoldsForTheScopeAndTheEarlierOneComesBack) {
    const struct {
        GLenum parameter;
        GLint before, inside;
    } cases[] = {{GL_PACK_ALIGNMENT, 2, 8},
                 {GL_UNPACK_ALIGNMENT, 8, 1},
                 {GL_PACK_ALIGNMENT, 1, 1},
                 {GL_PACK_ROW_LENGTH, 7, 0},
                 {GL_UNPACK_ROW_LENGTH, 0, 33}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "parameter 0x" << std::hex << c.parameter << std::dec << ", "
                                        << c.before << " then " << c.inside);
        glPixelStorei(c.parameter, c.before);
        expectGuarded<ofPixelStoreState>(c.parameter, c.parameter, c.before, c.inside);
    }
    EXPECT_GL_OK();
}

TEST_F(GLStateGuardTest, NestedGuardsAreUndoneInReverseOrder) {
    glPixelStorei(GL_PACK_ALIGNMENT, 2);
    {
        ofScopedPixelStore outer(GL_PACK_ALIGNMENT, 8);
        expectGuarded<ofPixelStoreState>(GL_PACK_ALIGNMENT, GL_PACK_ALIGNMENT, 8, 1);
    }
    EXPECT_EQ(integer(GL_PACK_ALIGNMENT), 2);
    EXPECT_GL_OK();
}

TEST_F(GLStateGuardTest, ABindingHoldsForTheScopeAndTheEarlierOneComesBack) {
    GLuint textures[4], buffers[2];
    glGenTextures(4, textures);
    glGenBuffers(2, buffers);
    {
        SCOPED_TRACE("GL_TEXTURE_2D");
        glBindTexture(GL_TEXTURE_2D, textures[0]);
        expectGuarded<ofTextureBindingState>(GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D, textures[0], textures[1]);
    }
    {
        SCOPED_TRACE("GL_TEXTURE_RECTANGLE");
        glBindTexture(GL_TEXTURE_RECTANGLE, textures[2]);
        expectGuarded<ofTextureBindingState>(GL_TEXTURE_RECTANGLE, GL_TEXTURE_BINDING_RECTANGLE, textures[2],
                                             textures[3]);
    }
    {
        SCOPED_TRACE("GL_PIXEL_PACK_BUFFER");
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers[0]);
        expectGuarded<ofPixelBufferBindingState>(GL_PIXEL_PACK_BUFFER, GL_PIXEL_PACK_BUFFER_BINDING,
                                                 buffers[0], 0);
    }
    {
        SCOPED_TRACE("GL_PIXEL_UNPACK_BUFFER");
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffers[1]);
        expectGuarded<ofPixelBufferBindingState>(GL_PIXEL_UNPACK_BUFFER, GL_PIXEL_UNPACK_BUFFER_BINDING,
                                                 buffers[1], 0);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glDeleteTextures(4, textures);
    glDeleteBuffers(2, buffers);
    EXPECT_GL_OK();
}

// Rows of 3 x 1 bytes want an alignment of 1, rows of 3 x 4 one of 4 and rows of 4 x 4 one of 8:
// each transfer sets its own, and the caller's values, none of them the GL default of 4, are
// in place again after it, read-backs and uploads alike.
TEST_F(GLStateGuardTest, TextureTransfersLeaveTheCallersAlignmentsAsTheyFoundThem) {
    const struct {
        size_t width, channels;
        GLint pack, unpack;
    } cases[] = {{3, 1, 2, 8}, {3, 4, 1, 2}, {4, 4, 2, 1}, {5, 3, 8, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " pixels of " << c.channels << " bytes, pack " << c.pack
                                        << ", unpack " << c.unpack);
        ofPixels pixels(c.width, 2, c.channels);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels.getData()[i] = static_cast<unsigned char>(i * 37 + 1);
        glPixelStorei(GL_PACK_ALIGNMENT, c.pack);
        glPixelStorei(GL_UNPACK_ALIGNMENT, c.unpack);

        ofTexture texture;
        texture.allocate(pixels);
        EXPECT_EQ(integer(GL_PACK_ALIGNMENT), c.pack) << "after the upload";
        EXPECT_EQ(integer(GL_UNPACK_ALIGNMENT), c.unpack) << "after the upload";
        ofPixels back;
        ASSERT_TRUE(texture.readToPixels(back));
        EXPECT_EQ(integer(GL_PACK_ALIGNMENT), c.pack) << "after the read-back";
        EXPECT_EQ(integer(GL_UNPACK_ALIGNMENT), c.unpack) << "after the read-back";
        EXPECT_EQ(std::vector<unsigned char>(back.getData(), back.getData() + back.size()),
                  std::vector<unsigned char>(pixels.getData(), pixels.getData() + pixels.size()))
            << "the rows lie as the transfer's own alignment says, whatever the caller's";
    }
    EXPECT_GL_OK();
}
