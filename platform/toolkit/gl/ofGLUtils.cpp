/*
 * Describes the toolkit's texture formats from one static table that pairs each internal format
 * with its allocated size, transfer format, type, channel count, depth and stencil flags and a
 * printable name. Lookups by internal format scan that table. Conversions from a channel count
 * pick one of four formats through sizedFor, so a count outside 1 to 4 yields 0 everywhere. The
 * remaining helpers work from transfer formats and types alone.
 */
#include "ofGLUtils.h"

#include <cstdio>

namespace {

// Keeps the printable name beside the public info so that ofGetGLFormatInfo can hand out a pointer
// to just the info part of the same static entry.
struct NamedFormat {
    ofGLFormatInfo info;
    const char* name;
};

// clang-format off
const NamedFormat formats[] = {
    {{GL_R8,       GL_R8,       GL_RED,  GL_UNSIGNED_BYTE,  1, false, false}, "GL_R8"},
    {{GL_RED,      GL_R8,       GL_RED,  GL_UNSIGNED_BYTE,  1, false, false}, "GL_RED"},
    {{GL_R16,      GL_R16,      GL_RED,  GL_UNSIGNED_SHORT, 1, false, false}, "GL_R16"},
    {{GL_R16F,     GL_R16F,     GL_RED,  GL_FLOAT,          1, false, false}, "GL_R16F"},
    {{GL_R32F,     GL_R32F,     GL_RED,  GL_FLOAT,          1, false, false}, "GL_R32F"},
    {{GL_RG8,      GL_RG8,      GL_RG,   GL_UNSIGNED_BYTE,  2, false, false}, "GL_RG8"},
    {{GL_RG,       GL_RG8,      GL_RG,   GL_UNSIGNED_BYTE,  2, false, false}, "GL_RG"},
    {{GL_RG16,     GL_RG16,     GL_RG,   GL_UNSIGNED_SHORT, 2, false, false}, "GL_RG16"},
    {{GL_RG16F,    GL_RG16F,    GL_RG,   GL_FLOAT,          2, false, false}, "GL_RG16F"},
    {{GL_RG32F,    GL_RG32F,    GL_RG,   GL_FLOAT,          2, false, false}, "GL_RG32F"},
    {{GL_RGB8,     GL_RGB8,     GL_RGB,  GL_UNSIGNED_BYTE,  3, false, false}, "GL_RGB8"},
    {{GL_RGB,      GL_RGB8,     GL_RGB,  GL_UNSIGNED_BYTE,  3, false, false}, "GL_RGB"},
    {{GL_RGB16,    GL_RGB16,    GL_RGB,  GL_UNSIGNED_SHORT, 3, false, false}, "GL_RGB16"},
    {{GL_RGB16F,   GL_RGB16F,   GL_RGB,  GL_FLOAT,          3, false, false}, "GL_RGB16F"},
    {{GL_RGB32F,   GL_RGB32F,   GL_RGB,  GL_FLOAT,          3, false, false}, "GL_RGB32F"},
    {{GL_RGBA8,    GL_RGBA8,    GL_RGBA, GL_UNSIGNED_BYTE,  4, false, false}, "GL_RGBA8"},
    {{GL_RGBA,     GL_RGBA8,    GL_RGBA, GL_UNSIGNED_BYTE,  4, false, false}, "GL_RGBA"},
    {{GL_RGBA16,   GL_RGBA16,   GL_RGBA, GL_UNSIGNED_SHORT, 4, false, false}, "GL_RGBA16"},
    {{GL_RGBA16F,  GL_RGBA16F,  GL_RGBA, GL_FLOAT,          4, false, false}, "GL_RGBA16F"},
    {{GL_RGBA32F,  GL_RGBA32F,  GL_RGBA, GL_FLOAT,          4, false, false}, "GL_RGBA32F"},
    {{GL_DEPTH_COMPONENT,    GL_DEPTH_COMPONENT24,  GL_DEPTH_COMPONENT, GL_FLOAT, 1, true, false}, "GL_DEPTH_COMPONENT"},
    {{GL_DEPTH_COMPONENT16,  GL_DEPTH_COMPONENT16,  GL_DEPTH_COMPONENT, GL_FLOAT, 1, true, false}, "GL_DEPTH_COMPONENT16"},
    {{GL_DEPTH_COMPONENT24,  GL_DEPTH_COMPONENT24,  GL_DEPTH_COMPONENT, GL_FLOAT, 1, true, false}, "GL_DEPTH_COMPONENT24"},
    {{GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 1, true, false}, "GL_DEPTH_COMPONENT32F"},
    {{GL_DEPTH24_STENCIL8,   GL_DEPTH24_STENCIL8,   GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 1, true, true}, "GL_DEPTH24_STENCIL8"},
    {{GL_DEPTH32F_STENCIL8,  GL_DEPTH32F_STENCIL8,  GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, 1, true, true}, "GL_DEPTH32F_STENCIL8"},
    {{GL_STENCIL_INDEX8,     GL_STENCIL_INDEX8,     GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, 1, false, true}, "GL_STENCIL_INDEX8"},
};
// clang-format on

const NamedFormat* find(GLint internalFormat) {
    // A linear scan that returns the first match; each internal format appears once in the table,
    // and the returned pointers stay valid for the whole program because the table has static
    // storage.
    for (const NamedFormat& f : formats)
        if (f.info.internalFormat == internalFormat)
            return &f;
    return nullptr;
}

// Maps a channel count to the matching argument, e.g. 3 to three; 0 and anything above 4 give 0,
// which every caller passes on to mean none.
GLint sizedFor(size_t channels, GLint one, GLint two, GLint three, GLint four) {
    switch (channels) {
    case 1:
        return one;
    case 2:
        return two;
    case 3:
        return three;
    case 4:
        return four;
    default:
        return 0;
    }
}

} // namespace

const ofGLFormatInfo* ofGetGLFormatInfo(GLint internalFormat) {
    const NamedFormat* f = find(internalFormat);
    return f ? &f->info : nullptr;
}

// False both for depth or stencil entries and for formats missing from the table.
bool ofIsGLColorFormat(GLint internalFormat) {
    const ofGLFormatInfo* f = ofGetGLFormatInfo(internalFormat);
    return f && !f->depth && !f->stencil;
}

GLenum ofGetGLFormatFromChannels(size_t channels) {
    return GLenum(sizedFor(channels, GL_RED, GL_RG, GL_RGB, GL_RGBA));
}

// Depth, stencil and packed depth-stencil each count as one channel, matching the table's entries;
// BGR and BGRA count like RGB and RGBA.
int ofGetNumChannelsFromGLFormat(GLenum format) {
    switch (format) {
    case GL_RED:
    case GL_DEPTH_COMPONENT:
    case GL_STENCIL_INDEX:
    case GL_DEPTH_STENCIL:
        return 1;
    case GL_RG:
        return 2;
    case GL_RGB:
    case GL_BGR:
        return 3;
    case GL_RGBA:
    case GL_BGRA:
        return 4;
    default:
        return 0;
    }
}

GLint ofGetGLInternalFormat(const ofPixels& p) {
    return sizedFor(p.getNumChannels(), GL_R8, GL_RG8, GL_RGB8, GL_RGBA8);
}

GLint ofGetGLInternalFormat(const ofShortPixels& p) {
    return sizedFor(p.getNumChannels(), GL_R16, GL_RG16, GL_RGB16, GL_RGBA16);
}

GLint ofGetGLInternalFormat(const ofFloatPixels& p) {
    return sizedFor(p.getNumChannels(), GL_R32F, GL_RG32F, GL_RGB32F, GL_RGBA32F);
}

GLint ofGetGLInternalFormatFromFormatAndType(GLenum format, GLenum type) {
    size_t channels = size_t(ofGetNumChannelsFromGLFormat(format));
    // Depth and stencil formats have no sized colour format here, so they return 0 even though
    // they count one channel.
    if (format == GL_DEPTH_COMPONENT || format == GL_STENCIL_INDEX || format == GL_DEPTH_STENCIL)
        return 0;
    // E.g. GL_BGRA with GL_UNSIGNED_BYTE gives 4 channels and so GL_RGBA8; an unknown format has 0
    // channels and gives 0 for any type.
    switch (type) {
    case GL_UNSIGNED_BYTE:
        return sizedFor(channels, GL_R8, GL_RG8, GL_RGB8, GL_RGBA8);
    case GL_UNSIGNED_SHORT:
        return sizedFor(channels, GL_R16, GL_RG16, GL_RGB16, GL_RGBA16);
    case GL_FLOAT:
        return sizedFor(channels, GL_R32F, GL_RG32F, GL_RGB32F, GL_RGBA32F);
    default:
        return 0;
    }
}

// Packed types such as GL_UNSIGNED_INT_24_8 fall to the default and give 0.
int ofGetBytesPerChannel(GLenum type) {
    switch (type) {
    case GL_UNSIGNED_BYTE:
    case GL_BYTE:
        return 1;
    case GL_UNSIGNED_SHORT:
    case GL_SHORT:
    case GL_HALF_FLOAT:
        return 2;
    case GL_UNSIGNED_INT:
    case GL_INT:
    case GL_FLOAT:
        return 4;
    default:
        return 0;
    }
}

GLint ofGetGLAlignment(size_t rowBytes) {
    // Tries the largest first: 12 bytes fail 8 and give 4, 6 bytes give 2, 7 bytes give 1, and 0
    // bytes give 8.
    for (GLint a : {8, 4, 2})
        if (rowBytes % size_t(a) == 0)
            return a;
    return 1;
}

std::string ofGetGLInternalFormatName(GLint internalFormat) {
    if (const NamedFormat* f = find(internalFormat))
        return f->name;
    // Room for "0x", up to eight hex digits of a 32-bit value and the terminator; %04x pads short
    // values, so 1 becomes "0x0001".
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", unsigned(internalFormat));
    return text;
}
