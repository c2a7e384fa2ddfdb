#pragma once
// An OpenGL texture, shared by reference count.
//
// Copying or assigning an ofTexture does not copy pixels: both handles then name the same GL
// texture, and what is drawn into it (say, by the frame buffer that owns it) shows through
// every copy. The assigned-to handle first lets go of its own texture. The GL texture is
// deleted when the last handle goes (clear(), destruction, reallocation), through the
// context registry, so a texture outliving its windows makes no GL call (ofGLContext.h).
//
// Target: GL_TEXTURE_RECTANGLE (coordinates in pixels) while the toolkit's rectangle mode is
// on, which is the default; GL_TEXTURE_2D (coordinates 0 to 1) once ofDisableArbTex() has been
// called. Formats: see ofGLUtils.h (GL_R8, GL_R16, GL_R32F, GL_RGB8, GL_RGBA8, ...). New
// textures filter linearly and clamp to the edge.
//
// Rows: row 0 of the pixels is row 0 of the texture and is drawn at the top. Drawing uses the
// renderer's current colour as a tint (white draws the texture as it is).
//
// Failures (no current context, a size of 0, an unknown format, empty pixels, a texture of
// another context) are logged under "ofTexture" and leave the texture as it was.

#include <epoxy/gl.h>

#include <memory>

#include "ofGLContext.h"
#include "ofPixels.h"
#include "ofRectangle.h"
#include "ofTextureData.h"

// The toolkit's rectangle-texture mode: on by default; textures and frame buffers allocated
// while it is off are GL_TEXTURE_2D.
void ofDisableArbTex();
void ofEnableArbTex();
bool ofGetUsingArbTex();

class ofTexture {
public:
    // Empty storage of that size and internal format, in the target the rectangle mode gives
    // (or the one asked for).
    void allocate(int width, int height, int glInternalFormat);
    void allocate(int width, int height, int glInternalFormat, bool useArbTex);
    // Storage of the pixels' size in GL_R8 ... GL_RGBA8 (GL_R16 ... for 16-bit values, GL_R32F
    // ... for floats), holding the pixels.
    void allocate(const ofPixels& pixels);
    void allocate(const ofShortPixels& pixels);
    void allocate(const ofFloatPixels& pixels);

    // Uploads pixels; (re)allocates first when the texture is empty or of another size. Into
    // an allocated texture of another format the GL converts (8-bit pixels into GL_R16, ...).
    void loadData(const ofPixels& pixels);
    void loadData(const ofShortPixels& pixels);
    void loadData(const ofFloatPixels& pixels);
    void loadData(const void* data, int width, int height, GLenum glFormat, GLenum glType);

    // Names a GL texture that someone else owns and deletes (of the current context's share
    // group); it is never deleted through this handle or its copies.
    void setUseExternalTextureID(GLuint id, int width, int height, GLint glInternalFormat = GL_RGBA8,
                                 GLenum target = GL_TEXTURE_2D);

    bool isAllocated() const { return texData.bAllocated; }
    float getWidth() const { return texData.width; }
    float getHeight() const { return texData.height; }
    ofTextureData& getTextureData() { return texData; }
    const ofTextureData& getTextureData() const { return texData; }
    // Lets go of this handle's reference; other copies keep the GL texture.
    void clear();

    // Draws at its own size, or at a size; a negative width or height mirrors the image
    // within the same rectangle.
    void draw(float x, float y) const;
    void draw(float x, float y, float width, float height) const;
    void draw(const ofRectangle& rect) const;

    void bind(int textureUnit = 0) const;
    void unbind(int textureUnit = 0) const;

    // GL_NEAREST or GL_LINEAR (the mipmap filters need mipmaps, which these textures lack).
    void setTextureMinMagFilter(GLint minFilter, GLint magFilter);
    // GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER, GL_REPEAT, GL_MIRRORED_REPEAT (rectangle textures
    // only clamp).
    void setTextureWrap(GLint wrapHorizontal, GLint wrapVertical);
    // On: a one-channel texture reads as grey (red in red, green and blue, alpha 1) and a
    // two-channel one as grey with its second channel as alpha. Off: channels as stored. It
    // is a setting of the GL texture, so it holds for every copy.
    void setRGToRGBASwizzles(bool rgToRgbaSwizzles);

    // Reads level 0 back, row 0 first, as 8- or 16-bit values with the texture's channel
    // count; the pixels are (re)allocated to fit. False (and the pixels unchanged) on failure.
    bool readToPixels(ofPixels& pixels) const;
    bool readToPixels(ofShortPixels& pixels) const;

    // How many handles share this GL texture (0 when not allocated).
    long getReferenceCount() const { return handle ? handle.use_count() : 0; }
    // Whether the texture can be used in the current context (its share group is current).
    bool isUsableInCurrentContext() const;

private:
    struct Handle;
    bool createStorage(int width, int height, GLint glInternalFormat, GLenum target);
    template <class Pixels> void allocatePixels(const Pixels& pixels);
    template <class Pixels> void loadPixels(const Pixels& pixels, GLenum type);
    template <class Pixels> bool readPixels(Pixels& pixels, GLenum type) const;
    bool ready(const char* operation) const;
    struct TextureParameter {
        GLenum name;
        GLint value;
    };
    // Sets both parameters of the GL texture when the values are allowed (else warns with the
    // refusal) and the texture can be used here; false when nothing was set.
    bool setParameters(const char* operation, bool allowed, const char* refusal, TextureParameter first,
                       TextureParameter second);

    std::shared_ptr<Handle> handle;
    ofTextureData texData;
};
