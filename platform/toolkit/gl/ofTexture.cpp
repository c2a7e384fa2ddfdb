/*
 * Manages a 2-D or rectangle GL texture: allocates storage, uploads and reads back pixels, binds
 * and draws it, and sets filter, wrap and swizzle parameters. The GL object is held in a shared
 * Handle, which records the creating context and deletes the texture on release unless the id came
 * from outside. texData mirrors its id, size, target, format and parameters. GL work on an
 * existing texture first passes ready, which needs storage, a current context and the Handle's
 * share group. A process-wide flag picks the target when allocate is not told one.
 */
#include "ofTexture.h"

#include "ofGLProgrammableRenderer.h"
#include "ofGLStateGuard.h"
#include "ofGLUtils.h"
#include "ofLog.h"

namespace {

// Rectangle textures by default: until ofDisableArbTex is called, allocate without a target choice
// creates GL_TEXTURE_RECTANGLE.
bool usingArbTex = true;

bool isPlainFilter(GLint f) {
    return f == GL_NEAREST || f == GL_LINEAR;
}

bool isWrap(GLint w) {
    return w == GL_CLAMP_TO_EDGE || w == GL_CLAMP_TO_BORDER || w == GL_REPEAT || w == GL_MIRRORED_REPEAT;
}

ofTextureData describe(GLuint id, GLenum target, GLint internalFormat, int width, int height) {
    ofTextureData d;
    d.textureID = id;
    d.textureTarget = target;
    d.glInternalFormat = internalFormat;
    d.width = d.tex_w = float(width);
    d.height = d.tex_h = float(height);
    // tex_t and tex_u are the largest texture coordinates. Rectangle textures are addressed in
    // texels, so 640 x 480 gives 640 and 480; 2-D textures run to 1.
    d.tex_t = target == GL_TEXTURE_RECTANGLE ? float(width) : 1.f;
    d.tex_u = target == GL_TEXTURE_RECTANGLE ? float(height) : 1.f;
    d.bAllocated = true;
    return d;
}

} // namespace

void ofDisableArbTex() {
    usingArbTex = false;
}
void ofEnableArbTex() {
    usingArbTex = true;
}
bool ofGetUsingArbTex() {
    return usingArbTex;
}

// Held through shared_ptr, so the texture is deleted, with the owner recorded at creation, when
// the last holder releases it. External ids are left alone.
struct ofTexture::Handle {
    GLuint id = 0;
    ofGLContextId owner;
    bool external = false;
    ~Handle() {
        if (!external)
            ofGLDeleteObject(ofGLObjectKind::Texture, id, owner);
    }
};

bool ofTexture::isUsableInCurrentContext() const {
    if (!texData.bAllocated)
        return false;
    ofGLContextId current = ofGLGetCurrentContext();
    if (!current)
        return false;
    // Without a handle, any current context is accepted.
    return !handle || handle->owner.shareGroup == current.shareGroup;
}

bool ofTexture::ready(const char* operation) const {
    // The checks run in this order so the log names the first unmet condition.
    if (!texData.bAllocated) {
        ofLogWarning("ofTexture") << operation << "(): texture not allocated";
        return false;
    }
    if (!ofGLHasCurrentContext()) {
        ofLogError("ofTexture") << operation << "(): no OpenGL context is current";
        return false;
    }
    if (!isUsableInCurrentContext()) {
        ofLogError("ofTexture") << operation
                                << "(): the texture belongs to an OpenGL context that does not "
                                   "share objects with the current one";
        return false;
    }
    return true;
}

bool ofTexture::createStorage(int width, int height, GLint glInternalFormat, GLenum target) {
    const ofGLFormatInfo* format = ofGetGLFormatInfo(glInternalFormat);
    if (!format) {
        ofLogError("ofTexture") << "allocate(): unsupported internal format "
                                << ofGetGLInternalFormatName(glInternalFormat);
        return false;
    }
    // All validation comes before clear(), so a refused allocation leaves the existing texture
    // untouched.
    if (width <= 0 || height <= 0) {
        ofLogError("ofTexture") << "allocate(): invalid size " << width << " x " << height;
        return false;
    }
    if (!ofGLHasCurrentContext()) {
        ofLogError("ofTexture") << "allocate(): no OpenGL context is current";
        return false;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width > maxSize || height > maxSize) {
        ofLogError("ofTexture") << "allocate(): " << width << " x " << height
                                << " exceeds the largest texture (" << maxSize << ")";
        return false;
    }

    clear();
    auto h = std::make_shared<Handle>();
    h->owner = ofGLGetCurrentContext();
    glGenTextures(1, &h->id);
    {
        // The scoped binding restores the target's previous binding afterwards; the null data
        // pointer gives storage with undefined contents.
        ofScopedTextureBinding bind(target, h->id);
        glTexImage2D(target, 0, format->sizedFormat, width, height, 0, format->format, format->type, nullptr);
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // One level only: complete without mipmaps whatever filter is set later.
        glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, 0);
    }
    texData = describe(h->id, target, glInternalFormat, width, height);
    handle = std::move(h);
    return true;
}

void ofTexture::allocate(int width, int height, int glInternalFormat) {
    allocate(width, height, glInternalFormat, ofGetUsingArbTex());
}

void ofTexture::allocate(int width, int height, int glInternalFormat, bool useArbTex) {
    createStorage(width, height, glInternalFormat, useArbTex ? GL_TEXTURE_RECTANGLE : GL_TEXTURE_2D);
}

template <class Pixels> void ofTexture::allocatePixels(const Pixels& pixels) {
    GLint format = ofGetGLInternalFormat(pixels);
    // A format of 0 means no internal format fits this pixel type and channel count.
    if (!pixels.isAllocated() || format == 0) {
        ofLogError("ofTexture") << "allocate(): the pixels are empty or have " << pixels.getNumChannels()
                                << " channels";
        return;
    }
    allocate(int(pixels.getWidth()), int(pixels.getHeight()), format);
    // Uploads only after a successful allocation; otherwise loadData would try to allocate a
    // second time.
    if (isAllocated())
        loadData(pixels);
}

void ofTexture::allocate(const ofPixels& pixels) {
    allocatePixels(pixels);
}
void ofTexture::allocate(const ofShortPixels& pixels) {
    allocatePixels(pixels);
}
void ofTexture::allocate(const ofFloatPixels& pixels) {
    allocatePixels(pixels);
}

template <class Pixels> void ofTexture::loadPixels(const Pixels& pixels, GLenum type) {
    GLenum format = ofGetGLFormatFromChannels(pixels.getNumChannels());
    if (!pixels.isAllocated() || format == 0) {
        ofLogError("ofTexture") << "loadData(): the pixels are empty or have " << pixels.getNumChannels()
                                << " channels";
        return;
    }
    loadData(pixels.getData(), int(pixels.getWidth()), int(pixels.getHeight()), format, type);
}

void ofTexture::loadData(const ofPixels& pixels) {
    loadPixels(pixels, GL_UNSIGNED_BYTE);
}
void ofTexture::loadData(const ofShortPixels& pixels) {
    loadPixels(pixels, GL_UNSIGNED_SHORT);
}
void ofTexture::loadData(const ofFloatPixels& pixels) {
    loadPixels(pixels, GL_FLOAT);
}

void ofTexture::loadData(const void* data, int width, int height, GLenum glFormat, GLenum glType) {
    int channels = ofGetNumChannelsFromGLFormat(glFormat);
    int bytes = ofGetBytesPerChannel(glType);
    if (!data || channels == 0 || bytes == 0 || width <= 0 || height <= 0) {
        ofLogError("ofTexture") << "loadData(): no data, or an unsupported format or size";
        return;
    }
    // Storage is (re)created when missing or when the size differs, with an internal format
    // derived from the data's format and type, so the format can change here. For example, a 256 x
    // 256 texture given 512 x 512 data is reallocated.
    if (!isAllocated() || int(texData.width) != width || int(texData.height) != height) {
        GLint internal = ofGetGLInternalFormatFromFormatAndType(glFormat, glType);
        if (internal == 0) {
            ofLogError("ofTexture") << "loadData(): no texture format holds this data";
            return;
        }
        allocate(width, height, internal);
        if (!isAllocated())
            return;
    }
    if (!ready("loadData"))
        return;
    const ofGLFormatInfo* target = ofGetGLFormatInfo(texData.glInternalFormat);
    // Depth and stencil storage cannot take colour uploads.
    if (target && (target->depth || target->stencil)) {
        ofLogError("ofTexture") << "loadData(): cannot upload colour data into a depth or stencil texture";
        return;
    }
    // The row size in bytes, e.g. 3 RGB byte pixels = 3 x 3 x 1 = 9, sets the unpack alignment;
    // the scoped store restores the previous value.
    ofScopedPixelStore alignment(GL_UNPACK_ALIGNMENT,
                                 ofGetGLAlignment(size_t(width) * size_t(channels) * size_t(bytes)));
    ofScopedTextureBinding bind(texData.textureTarget, texData.textureID);
    glTexSubImage2D(texData.textureTarget, 0, 0, 0, width, height, glFormat, glType, data);
}

void ofTexture::setUseExternalTextureID(GLuint id, int width, int height, GLint glInternalFormat,
                                        GLenum target) {
    // The previous texture is released first, so invalid arguments leave this texture empty.
    clear();
    if (id == 0 || width <= 0 || height <= 0)
        return;
    auto h = std::make_shared<Handle>();
    h->id = id;
    h->owner = ofGLGetCurrentContext();
    // Marked external so the Handle does not delete an id it did not create.
    h->external = true;
    handle = std::move(h);
    texData = describe(id, target, glInternalFormat, width, height);
}

void ofTexture::clear() {
    handle.reset();
    texData = ofTextureData{};
}

void ofTexture::draw(float x, float y) const {
    draw(x, y, texData.width, texData.height);
}

void ofTexture::draw(const ofRectangle& r) const {
    draw(r.x, r.y, r.width, r.height);
}

void ofTexture::draw(float x, float y, float width, float height) const {
    if (!ready("draw"))
        return;
    ofGetGLRenderer().drawTexture(texData, x, y, width, height);
}

void ofTexture::bind(int unit) const {
    if (!ready("bind"))
        return;
    // Unit 0 is made active again afterwards, so later texture calls act on unit 0 whichever unit
    // was used here.
    glActiveTexture(GL_TEXTURE0 + GLenum(unit));
    glBindTexture(texData.textureTarget, texData.textureID);
    glActiveTexture(GL_TEXTURE0);
}

void ofTexture::unbind(int unit) const {
    // Needs only storage and a context; the share-group check is skipped.
    if (!texData.bAllocated || !ofGLHasCurrentContext())
        return;
    glActiveTexture(GL_TEXTURE0 + GLenum(unit));
    glBindTexture(texData.textureTarget, 0);
    glActiveTexture(GL_TEXTURE0);
}

bool ofTexture::setParameters(const char* operation, bool allowed, const char* refusal,
                              TextureParameter first, TextureParameter second) {
    if (!allowed) {
        ofLogWarning("ofTexture") << operation << "(): " << refusal;
        return false;
    }
    if (!ready(operation))
        return false;
    ofScopedTextureBinding bind(texData.textureTarget, texData.textureID);
    // Both parameters are set under one binding; callers copy them into texData only when this
    // returns true.
    for (const TextureParameter& p : {first, second})
        glTexParameteri(texData.textureTarget, p.name, p.value);
    return true;
}

void ofTexture::setTextureMinMagFilter(GLint minFilter, GLint magFilter) {
    // Mipmap filters are refused, which matches the single level createStorage makes.
    if (setParameters("setTextureMinMagFilter", isPlainFilter(minFilter) && isPlainFilter(magFilter),
                      "only GL_NEAREST and GL_LINEAR are supported", {GL_TEXTURE_MIN_FILTER, minFilter},
                      {GL_TEXTURE_MAG_FILTER, magFilter})) {
        texData.minFilter = minFilter;
        texData.magFilter = magFilter;
    }
}

void ofTexture::setTextureWrap(GLint wrapHorizontal, GLint wrapVertical) {
    bool rectangle = texData.textureTarget == GL_TEXTURE_RECTANGLE;
    auto allowed = [&](GLint w) {
        // Rectangle textures take only the clamping modes, so GL_REPEAT on one is refused with a
        // warning and nothing changes.
        return isWrap(w) && (!rectangle || w == GL_CLAMP_TO_EDGE || w == GL_CLAMP_TO_BORDER);
    };
    if (setParameters("setTextureWrap", allowed(wrapHorizontal) && allowed(wrapVertical),
                      "wrap mode not supported by this texture", {GL_TEXTURE_WRAP_S, wrapHorizontal},
                      {GL_TEXTURE_WRAP_T, wrapVertical})) {
        texData.wrapModeHorizontal = wrapHorizontal;
        texData.wrapModeVertical = wrapVertical;
    }
}

void ofTexture::setRGToRGBASwizzles(bool rgToRgbaSwizzles) {
    if (!ready("setRGToRGBASwizzles"))
        return;
    const ofGLFormatInfo* format = ofGetGLFormatInfo(texData.glInternalFormat);
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    // One channel then reads as opaque grey (R,R,R,1), and two as grey with alpha from green
    // (R,R,R,G). false, or any other channel count, restores the identity swizzle.
    if (rgToRgbaSwizzles && format && format->channels == 1)
        swizzle[1] = swizzle[2] = GL_RED, swizzle[3] = GL_ONE;
    else if (rgToRgbaSwizzles && format && format->channels == 2)
        swizzle[1] = swizzle[2] = GL_RED, swizzle[3] = GL_GREEN;
    ofScopedTextureBinding bind(texData.textureTarget, texData.textureID);
    glTexParameteriv(texData.textureTarget, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
}

template <class Pixels> bool ofTexture::readPixels(Pixels& pixels, GLenum type) const {
    if (!ready("readToPixels"))
        return false;
    const ofGLFormatInfo* format = ofGetGLFormatInfo(texData.glInternalFormat);
    // Stencil formats are refused; depth formats are read as GL_DEPTH_COMPONENT.
    if (!format || format->stencil) {
        ofLogError("ofTexture") << "readToPixels(): cannot read a texture of format "
                                << ofGetGLInternalFormatName(texData.glInternalFormat);
        return false;
    }
    GLenum readFormat = format->depth ? GL_DEPTH_COMPONENT : format->format;
    // pixels are sized to the whole texture with the format's channel count, and the pack
    // alignment follows their row stride.
    pixels.allocate(size_t(texData.width), size_t(texData.height), size_t(format->channels));
    ofScopedPixelStore alignment(GL_PACK_ALIGNMENT, ofGetGLAlignment(pixels.getBytesStride()));
    ofScopedTextureBinding bind(texData.textureTarget, texData.textureID);
    glGetTexImage(texData.textureTarget, 0, readFormat, type, pixels.getData());
    return true;
}

bool ofTexture::readToPixels(ofPixels& pixels) const {
    return readPixels(pixels, GL_UNSIGNED_BYTE);
}
bool ofTexture::readToPixels(ofShortPixels& pixels) const {
    return readPixels(pixels, GL_UNSIGNED_SHORT);
}
