/*
 * allocate validates the settings and creates the colour textures. With samples or a depth/stencil
 * request it also creates render buffers, then clears the new buffer once through begin and end.
 * Frame-buffer objects are made lazily for each context by framebufferFor and cached in two maps.
 * framebuffers holds the drawing targets, and resolveFramebuffers is used only with samples and
 * has the textures attached. begin binds the current context's drawing target through the
 * renderer; end unbinds it and, with samples, blits into the textures. clear releases every object
 * through ofGLDeleteObject.
 */
#include "ofFbo.h"

#include <algorithm>

#include "ofGLProgrammableRenderer.h"
#include "ofGLUtils.h"
#include "ofLog.h"

namespace {

GLint getInt(GLenum what) {
    GLint v = 0;
    glGetIntegerv(what, &v);
    return v;
}

// Restores the read and draw frame buffers after a set-up or a resolve.
class ScopedFramebuffers {
public:
    // Records both bindings on construction and rebinds them in the destructor, so every return
    // path of the enclosing scope restores them, failures included.
    ScopedFramebuffers()
        : read(GLuint(getInt(GL_READ_FRAMEBUFFER_BINDING))),
          draw(GLuint(getInt(GL_DRAW_FRAMEBUFFER_BINDING))) {}
    ~ScopedFramebuffers() {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
    }
    // Not copyable, so the restore runs exactly once.
    ScopedFramebuffers(const ScopedFramebuffers&) = delete;
    ScopedFramebuffers& operator=(const ScopedFramebuffers&) = delete;

private:
    GLuint read, draw;
};

const char* statusName(GLenum status) {
    switch (status) {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
        return "incomplete attachment";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
        return "no attachment";
    case GL_FRAMEBUFFER_UNSUPPORTED:
        return "format combination unsupported";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE:
        return "inconsistent samples";
    default:
        // Unrecognised statuses all read "incomplete"; the caller logs the hex code beside the
        // name.
        return "incomplete";
    }
}

} // namespace

ofFbo::~ofFbo() {
    // clear also ends a begin that is still open before deleting the GL objects.
    clear();
}

void ofFbo::allocate(int width, int height, int internalformat, int numSamples) {
    ofFboSettings s;
    s.width = width;
    s.height = height;
    s.internalformat = internalformat;
    s.numSamples = numSamples;
    allocate(s);
}

void ofFbo::allocate(const ofFboSettings& requested) {
    // Releases the previous allocation first, so a failure below leaves nothing of it behind.
    clear();
    if (!ofGLHasCurrentContext()) {
        ofLogError("ofFbo") << "allocate(): no OpenGL context is current";
        return;
    }
    settings = requested;
    // Example: numColorbuffers 2 with GL_RGBA gives {GL_RGBA, GL_RGBA}; a negative count gives
    // none.
    if (settings.colorFormats.empty())
        settings.colorFormats.assign(size_t(std::max(0, settings.numColorbuffers)), settings.internalformat);
    // When colorFormats is given, its size overrides numColorbuffers.
    settings.numColorbuffers = int(settings.colorFormats.size());

    bool ok = true;
    if (settings.width <= 0 || settings.height <= 0) {
        ofLogError("ofFbo") << "allocate(): invalid size " << settings.width << " x " << settings.height;
        ok = false;
    } else if (settings.textureTarget != GL_TEXTURE_2D && settings.textureTarget != GL_TEXTURE_RECTANGLE) {
        ofLogError("ofFbo") << "allocate(): the texture target must be GL_TEXTURE_2D or GL_TEXTURE_RECTANGLE";
        ok = false;
    } else if (settings.numColorbuffers > getInt(GL_MAX_COLOR_ATTACHMENTS)) {
        ofLogError("ofFbo") << "allocate(): " << settings.numColorbuffers
                            << " colour buffers are more than the GL has";
        ok = false;
    }
    // Since ok is tested on each pass, only the first error of all these checks is logged.
    for (GLint format : settings.colorFormats)
        if (ok && !ofIsGLColorFormat(format)) {
            ofLogError("ofFbo") << "allocate(): unsupported colour format "
                                << ofGetGLInternalFormatName(format);
            ok = false;
        }
    // Samples are clamped even when validation has already failed. For example, 16 requested
    // against a maximum of 8 becomes 8, and a negative value becomes 0.
    int maxSamples = getInt(GL_MAX_SAMPLES);
    if (settings.numSamples > maxSamples) {
        ofLogNotice("ofFbo") << "allocate(): " << settings.numSamples << " samples reduced to " << maxSamples;
        settings.numSamples = maxSamples;
    }
    settings.numSamples = std::max(0, settings.numSamples);
    if (!settings.useDepth)
        settings.depthStencilAsTexture = false; // stencil textures need a newer GL than 4.3

    owner = ofGLGetCurrentContext();
    // Short-circuits in order: render buffers are made only after the textures succeed. getId then
    // builds this context's frame buffers, so an incomplete buffer also fails the allocation.
    allocated = ok && createTextures() && createRenderbuffers() && getId() != 0;
    if (!allocated) {
        clear();
        return;
    }
    // Clears to transparent black. With samples, end() also resolves that clear into the textures.
    begin();
    ofGetGLRenderer().clear(0, 0, 0, 0);
    end();
}

bool ofFbo::createTextures() {
    // On failure, textures already pushed stay in place until allocate's clear releases them.
    bool rectangle = settings.textureTarget == GL_TEXTURE_RECTANGLE;
    for (GLint format : settings.colorFormats) {
        ofTexture t;
        t.allocate(settings.width, settings.height, format, rectangle);
        if (!t.isAllocated())
            return false;
        t.setTextureMinMagFilter(settings.minFilter, settings.maxFilter);
        t.setTextureWrap(settings.wrapModeHorizontal, settings.wrapModeVertical);
        colorTextures.push_back(t);
    }
    // A depth texture is made only when depth or stencil is requested and depthStencilAsTexture is
    // still set; allocate turns that flag off without useDepth.
    if (depthAttachment() && settings.depthStencilAsTexture) {
        depthTexture.allocate(settings.width, settings.height, depthFormat(), rectangle);
        if (!depthTexture.isAllocated())
            return false;
    }
    return true;
}

// A result of 0 means no depth or stencil, and callers use it as false.
GLenum ofFbo::depthAttachment() const {
    if (settings.useDepth && settings.useStencil)
        return GL_DEPTH_STENCIL_ATTACHMENT;
    if (settings.useDepth)
        return GL_DEPTH_ATTACHMENT;
    if (settings.useStencil)
        return GL_STENCIL_ATTACHMENT;
    return 0;
}

GLint ofFbo::depthFormat() const {
    // Null when the requested format is unknown.
    const ofGLFormatInfo* asked = ofGetGLFormatInfo(settings.depthStencilInternalFormat);
    if (settings.useDepth && settings.useStencil)
        return asked && asked->depth && asked->stencil ? asked->internalFormat : GL_DEPTH24_STENCIL8;
    if (settings.useDepth)
        return asked && asked->depth && !asked->stencil ? asked->internalFormat : GL_DEPTH_COMPONENT24;
    // Stencil without depth ignores the requested format.
    return GL_STENCIL_INDEX8;
}

bool ofFbo::createRenderbuffers() {
    auto storage = [&](GLint format) {
        GLuint rb = 0;
        glGenRenderbuffers(1, &rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb);
        // Formats that have no info entry are passed through unchanged.
        GLint sized = ofGetGLFormatInfo(format) ? ofGetGLFormatInfo(format)->sizedFormat : format;
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, settings.numSamples, GLenum(sized), settings.width,
                                         settings.height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        return rb;
    };
    // Without samples, colour is drawn straight into the textures and no colour render buffers
    // exist.
    if (multisampled())
        for (GLint format : settings.colorFormats)
            colorRenderbuffers.push_back(storage(format));
    // Depth and stencil need storage where drawing happens: always with samples, and without
    // them unless a depth texture takes their place.
    if (depthAttachment() && (multisampled() || !settings.depthStencilAsTexture))
        depthRenderbuffer = storage(depthFormat());
    // Storage failures do not surface here; they appear later as an incomplete frame buffer in
    // makeFramebuffer.
    return true;
}

GLuint ofFbo::makeFramebuffer(bool withRenderbuffers) {
    // Bindings changed below are restored on return, failures included.
    ScopedFramebuffers keep;
    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    // Attachment i pairs with colorTextures[i] or colorRenderbuffers[i]; both lists follow
    // colorFormats.
    for (size_t i = 0; i < colorTextures.size(); ++i) {
        GLenum attachment = GL_COLOR_ATTACHMENT0 + GLenum(i);
        if (withRenderbuffers)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, colorRenderbuffers[i]);
        else
            glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, settings.textureTarget,
                                   colorTextures[i].getTextureData().textureID, 0);
    }
    if (GLenum depth = depthAttachment()) {
        // The depth texture goes into the single-sample buffer. The render buffer goes into the
        // multisampled drawing buffer, or serves when there is no depth texture.
        if (settings.depthStencilAsTexture && !withRenderbuffers)
            glFramebufferTexture2D(GL_FRAMEBUFFER, depth, settings.textureTarget,
                                   depthTexture.getTextureData().textureID, 0);
        else if (withRenderbuffers || !multisampled())
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, depth, GL_RENDERBUFFER, depthRenderbuffer);
        // else: the resolve target of a multisampled buffer needs no depth of its own
    }
    // An incomplete buffer is deleted and 0 is returned, so nothing gets cached.
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        ofLogError("ofFbo") << "frame buffer " << statusName(status) << " (0x" << std::hex << status << ")";
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fb);
        return 0;
    }
    return fb;
}

GLuint ofFbo::framebufferFor(std::map<ofGLContextSerial, GLuint>& perContext, bool withRenderbuffers) {
    ofGLContextId current = ofGLGetCurrentContext();
    // With no current context, 0 is returned.
    if (!current)
        return 0;
    auto it = perContext.find(current.context);
    if (it != perContext.end())
        return it->second;
    GLuint fb = makeFramebuffer(withRenderbuffers);
    // Failures are not stored, so the next call tries to create the buffer again.
    if (fb)
        perContext[current.context] = fb;
    return fb;
}

GLuint ofFbo::getId() {
    // When allocated, texture 0 must be usable in this context; otherwise no frame buffer is made
    // here.
    if (!ofGLHasCurrentContext() || (allocated && !getTexture().isUsableInCurrentContext()))
        return 0;
    // With samples, the resolve target is made first, and its failure returns 0 before the drawing
    // buffer exists.
    if (multisampled() && !framebufferFor(resolveFramebuffers, false))
        return 0;
    // With samples, the drawing buffer gets the multisampled render buffers.
    return framebufferFor(framebuffers, multisampled());
}

void ofFbo::clear() {
    // end() runs first so the renderer leaves the buffer before it is deleted.
    if (begun)
        end();
    for (auto* perContext : {&framebuffers, &resolveFramebuffers}) {
        // Each buffer is deleted with the context that made it, paired with the owner's share
        // group.
        for (auto& [context, fb] : *perContext)
            ofGLDeleteObject(ofGLObjectKind::Framebuffer, fb, ofGLContextId{context, owner.shareGroup});
        perContext->clear();
    }
    for (GLuint rb : colorRenderbuffers)
        ofGLDeleteObject(ofGLObjectKind::Renderbuffer, rb, owner);
    colorRenderbuffers.clear();
    ofGLDeleteObject(ofGLObjectKind::Renderbuffer, depthRenderbuffer, owner);
    depthRenderbuffer = 0;
    colorTextures.clear();
    depthTexture.clear();
    allocated = false;
}

void ofFbo::begin(bool setupScreen) {
    if (!allocated) {
        ofLogWarning("ofFbo") << "begin(): frame buffer not allocated";
        return;
    }
    GLuint fb = getId();
    if (!fb) {
        ofLogError("ofFbo") << "begin(): the frame buffer cannot be used in the current OpenGL context";
        return;
    }
    ofGetGLRenderer().beginFramebuffer(fb, settings.width, settings.height, int(colorTextures.size()),
                                       setupScreen);
    // Set only after a successful bind, so end() after a failed begin() does nothing.
    begun = true;
}

void ofFbo::end() {
    if (!begun)
        return;
    // Cleared first, so a second end() returns early.
    begun = false;
    ofGetGLRenderer().endFramebuffer();
    if (multisampled())
        resolve();
}

void ofFbo::resolve() {
    GLuint from = framebufferFor(framebuffers, true);
    GLuint to = framebufferFor(resolveFramebuffers, false);
    // Both targets normally come from the cache that getId filled.
    if (!from || !to)
        return;
    ScopedFramebuffers keep;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    const GLint w = settings.width, h = settings.height;
    for (size_t i = 0; i < colorTextures.size(); ++i) {
        // One blit per attachment, selecting the matching read and draw buffer each time.
        glReadBuffer(GL_COLOR_ATTACHMENT0 + GLenum(i));
        glDrawBuffer(GL_COLOR_ATTACHMENT0 + GLenum(i));
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // Depth is resolved only into a depth texture and only with useDepth; stencil is never
    // resolved.
    if (depthTexture.isAllocated() && settings.useDepth)
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
}

ofTexture& ofFbo::getTexture(int attachment) {
    // An index out of range returns noTexture, which stays unallocated, instead of failing.
    if (attachment < 0 || size_t(attachment) >= colorTextures.size())
        return noTexture;
    return colorTextures[size_t(attachment)];
}

const ofTexture& ofFbo::getTexture(int attachment) const {
    // Reuses the non-const lookup, which changes nothing.
    return const_cast<ofFbo*>(this)->getTexture(attachment);
}

bool ofFbo::readToPixels(ofPixels& pixels, int attachment) const {
    return getTexture(attachment).readToPixels(pixels);
}

bool ofFbo::readToPixels(ofShortPixels& pixels, int attachment) const {
    return getTexture(attachment).readToPixels(pixels);
}

void ofFbo::draw(float x, float y) const {
    // Sizes are 0 when the buffer is unallocated.
    draw(x, y, getWidth(), getHeight());
}

void ofFbo::draw(float x, float y, float width, float height) const {
    // Only colour attachment 0 is drawn.
    getTexture().draw(x, y, width, height);
}
