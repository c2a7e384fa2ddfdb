#include "TexturePixels.h"

#include <epoxy/gl.h>

#include "SharedFrame.h"
#include "ofGLStateGuard.h"

namespace spout {

namespace {

GLenum glFormatOf(uint32_t format) { return format == kFormatRGBA8 ? GL_RGBA : GL_BGRA; }

// Binds the texture for one transfer of tightly packed rows from or to memory, and puts back
// the caller's state when it ends.
class ScopedTransfer {
public:
    ScopedTransfer(GLenum target, GLuint texture, bool pack)
        : target(target), texture(target, texture),
          buffer(pack ? GL_PIXEL_PACK_BUFFER : GL_PIXEL_UNPACK_BUFFER, 0),
          alignment(pack ? GL_PACK_ALIGNMENT : GL_UNPACK_ALIGNMENT, 4),
          rowLength(pack ? GL_PACK_ROW_LENGTH : GL_UNPACK_ROW_LENGTH, 0) {}

    // Whether level 0 of the bound texture is exactly width x height of a colour format that
    // converts to and from normalised bytes (not integer, depth or stencil, which GL refuses).
    bool fits(uint32_t width, uint32_t height) const {
        GLint w = 0, h = 0, red = GL_NONE;
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &h);
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_RED_TYPE, &red);
        bool colour = red == GL_UNSIGNED_NORMALIZED || red == GL_SIGNED_NORMALIZED || red == GL_FLOAT;
        return colour && w == GLint(width) && h == GLint(height);
    }

private:
    GLenum target;
    // Undone from the last to the first.
    ofScopedTextureBinding texture;
    ofScopedPixelBufferBinding buffer;
    ofScopedPixelStore alignment, rowLength;
};

bool usable(GLuint texture, GLenum target, uint32_t width, uint32_t height) {
    return texture != 0 && (target == GL_TEXTURE_2D || target == GL_TEXTURE_RECTANGLE) && width > 0 &&
           height > 0 && glIsTexture(texture);
}

} // namespace

bool readTexturePixels(unsigned int texture, unsigned int target, uint32_t width, uint32_t height,
                       uint32_t format, std::vector<uint8_t>& pixels) {
    if (!usable(texture, target, width, height) || !isSupportedFormat(format))
        return false;
    ScopedTransfer transfer(target, texture, true);
    if (!transfer.fits(width, height))
        return false;
    pixels.resize(size_t(width) * height * 4);
    glGetTexImage(target, 0, glFormatOf(format), GL_UNSIGNED_BYTE, pixels.data());
    return true;
}

bool writeTexturePixels(unsigned int texture, unsigned int target, uint32_t width, uint32_t height,
                        uint32_t format, const uint8_t* pixels) {
    if (!pixels || !usable(texture, target, width, height) || !isSupportedFormat(format))
        return false;
    ScopedTransfer transfer(target, texture, false);
    if (!transfer.fits(width, height))
        return false;
    glTexSubImage2D(target, 0, 0, 0, GLsizei(width), GLsizei(height), glFormatOf(format), GL_UNSIGNED_BYTE,
                    pixels);
    return true;
}

uint32_t maxTextureSide() {
    // Without a current context GL answers nothing: no version string.
    if (!glGetString(GL_VERSION))
        return 0;
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    return side > 0 ? uint32_t(side) : 0;
}

} // namespace spout
