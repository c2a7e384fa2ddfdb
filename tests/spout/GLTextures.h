#pragma once
// Raw GL textures for the texture-sharing tests, made and read back without the layer.

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace test {

struct Texture {
    GLuint id = 0;
    GLenum target = GL_TEXTURE_2D;
    Texture(GLsizei w, GLsizei h, const std::vector<uint8_t>* rgba = nullptr, GLenum target = GL_TEXTURE_2D)
        : target(target) {
        GLint previous = 0;
        glGetIntegerv(target == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_RECTANGLE, &previous);
        glGenTextures(1, &id);
        glBindTexture(target, id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(target, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba ? rgba->data() : nullptr);
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glBindTexture(target, GLuint(previous));
    }
    ~Texture() { glDeleteTextures(1, &id); }
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Level 0 as R, G, B, A bytes, row 0 first.
    std::vector<uint8_t> rgba() const {
        GLint previous = 0, w = 0, h = 0;
        glGetIntegerv(target == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_RECTANGLE, &previous);
        glBindTexture(target, id);
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &h);
        std::vector<uint8_t> out(size_t(w) * size_t(h) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glGetTexImage(target, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        glBindTexture(target, GLuint(previous));
        return out;
    }
};

// w x h pixels of distinct R, G, B, A values.
inline std::vector<uint8_t> distinctRGBA(int w, int h, int seed = 0) {
    std::vector<uint8_t> v(size_t(w) * h * 4);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = uint8_t(seed + i * 13 + i / 4);
    return v;
}

// The rows of a w x h RGBA image in reverse order.
inline std::vector<uint8_t> flipRows(const std::vector<uint8_t>& rgba, int w, int h) {
    std::vector<uint8_t> out(rgba.size());
    const size_t stride = size_t(w) * 4;
    for (int y = 0; y < h; ++y)
        std::copy_n(rgba.begin() + (h - 1 - y) * stride, stride, out.begin() + y * stride);
    return out;
}

} // namespace test
