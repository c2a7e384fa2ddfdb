#pragma once
// The GL texture formats the toolkit handles, and how pixels map onto them.
//
// Colour formats of one to four channels at 8 and 16 bits (normalised), 16- and 32-bit float,
// the unsized forms (GL_RED, GL_RG, GL_RGB, GL_RGBA stand for their 8-bit sizes), and the
// depth and stencil formats of frame buffers. Anything else is refused by the callers with a
// message, never handed to the GL.

#include <epoxy/gl.h>

#include <string>

#include "ofPixels.h"

struct ofGLFormatInfo {
    GLint internalFormat; // as asked for (GL_RGBA, GL_R16, ...)
    GLint sizedFormat;    // what is allocated (GL_RGBA8 for GL_RGBA)
    GLenum format;        // pixel transfer format (GL_RED, GL_RGB, GL_DEPTH_COMPONENT, ...)
    GLenum type;          // natural transfer type of one channel
    int channels;
    bool depth;
    bool stencil;
};

// The entry of an internal format, or null when the toolkit does not handle it.
const ofGLFormatInfo* ofGetGLFormatInfo(GLint internalFormat);
bool ofIsGLColorFormat(GLint internalFormat);

// GL_RED, GL_RG, GL_RGB or GL_RGBA for 1 to 4 channels (0 otherwise), and back.
GLenum ofGetGLFormatFromChannels(size_t channels);
int ofGetNumChannelsFromGLFormat(GLenum format);

// The internal format that holds pixels of this type and channel count: GL_R8 ... GL_RGBA8
// for bytes, GL_R16 ... GL_RGBA16 for 16-bit values, GL_R32F ... for floats; 0 when the
// channel count is not 1 to 4.
GLint ofGetGLInternalFormat(const ofPixels& pixels);
GLint ofGetGLInternalFormat(const ofShortPixels& pixels);
GLint ofGetGLInternalFormat(const ofFloatPixels& pixels);
// The same for raw data of a transfer format and type (GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT,
// GL_FLOAT); 0 when there is none.
GLint ofGetGLInternalFormatFromFormatAndType(GLenum format, GLenum type);

// Bytes of one channel of a transfer type (1, 2 or 4; 0 for an unknown type).
int ofGetBytesPerChannel(GLenum type);
// The largest of 8, 4, 2, 1 that divides a row of that many bytes: the pack and unpack
// alignment that lets rows lie without padding.
GLint ofGetGLAlignment(size_t rowBytes);

// "GL_RGBA8", "GL_R16", ... or the number in hexadecimal.
std::string ofGetGLInternalFormatName(GLint internalFormat);
