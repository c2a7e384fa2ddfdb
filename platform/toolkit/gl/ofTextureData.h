#pragma once
// What names a texture and how it is laid out: its GL name and target, format and sizes, and
// the texture coordinates of its far corner. ofTexture holds one; drawing needs no more of a
// texture than this.

#include <epoxy/gl.h>

struct ofTextureData {
    GLuint textureID = 0;
    GLenum textureTarget = GL_TEXTURE_RECTANGLE;
    GLint glInternalFormat = GL_RGBA8;
    float width = 0; // pixels
    float height = 0;
    float tex_w = 0; // allocated size in pixels
    float tex_h = 0;
    float tex_t = 0; // texture coordinates of the far corner: 1 for 2-D, the size for rectangle
    float tex_u = 0;
    bool bAllocated = false;
    GLint minFilter = GL_LINEAR;
    GLint magFilter = GL_LINEAR;
    GLint wrapModeHorizontal = GL_CLAMP_TO_EDGE;
    GLint wrapModeVertical = GL_CLAMP_TO_EDGE;
};
