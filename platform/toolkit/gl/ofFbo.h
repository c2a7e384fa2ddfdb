#pragma once
// An off-screen frame buffer with colour textures, and optionally depth and stencil.
//
//   ofFbo fbo;
//   fbo.allocate(64, 48, GL_R8);
//   fbo.begin();            // saves style and view, draws into the buffer with its own screen
//   ofClear(0, 0, 0, 0);
//   ofDrawRectangle(...);
//   fbo.end();              // restores style, view and the previous target
//   ofTexture result = fbo.getTexture(); // shares the colour texture, no pixels copied
//
// Defaults: one colour buffer of GL_RGBA, no depth or stencil, linear filtering, clamped to
// the edge, no multisampling, and the texture target that the rectangle mode gives
// (GL_TEXTURE_2D after ofDisableArbTex()). A fresh buffer is cleared to 0.
//
// The GL frame-buffer object is made per context (frame buffers are not shared between
// contexts) the first time the buffer is begun there; its textures and render buffers belong
// to the share group and can be sampled by every context of it. With samples, drawing goes
// into multisampled render buffers that end() resolves into the textures.
//
// Failures (no context, a size of 0, an unknown format, an incomplete frame buffer) are logged
// under "ofFbo" and leave the buffer unallocated; begin() of an unallocated buffer only logs.

#include <epoxy/gl.h>

#include <map>
#include <vector>

#include "ofGLContext.h"
#include "ofPixels.h"
#include "ofTexture.h"

struct ofFboSettings {
    int width = 0;
    int height = 0;
    int numColorbuffers = 1;
    // One internal format per colour buffer; empty: `internalformat` for all of them.
    std::vector<GLint> colorFormats;
    bool useDepth = false;
    bool useStencil = false;
    bool depthStencilAsTexture = false;
    GLenum textureTarget = ofGetUsingArbTex() ? GL_TEXTURE_RECTANGLE : GL_TEXTURE_2D;
    GLint internalformat = GL_RGBA;
    GLint depthStencilInternalFormat = GL_DEPTH_COMPONENT24;
    int wrapModeHorizontal = GL_CLAMP_TO_EDGE;
    int wrapModeVertical = GL_CLAMP_TO_EDGE;
    int minFilter = GL_LINEAR;
    int maxFilter = GL_LINEAR; // the magnification filter
    int numSamples = 0;
};

class ofFbo {
public:
    ofFbo() = default;
    ~ofFbo();
    ofFbo(const ofFbo&) = delete;
    ofFbo& operator=(const ofFbo&) = delete;

    // Releases what the buffer held (copies of its textures keep theirs) and allocates anew.
    void allocate(const ofFboSettings& settings);
    void allocate(int width, int height, int internalformat = GL_RGBA, int numSamples = 0);
    bool isAllocated() const { return allocated; }
    void clear();

    // Draws into the buffer until end(). With setupScreen the matrices are the buffer's screen
    // (origin top left, y down, one unit per pixel); without, the caller's stay.
    void begin(bool setupScreen = true);
    void end();

    ofTexture& getTexture() { return getTexture(0); }
    const ofTexture& getTexture() const { return getTexture(0); }
    ofTexture& getTexture(int attachment);
    const ofTexture& getTexture(int attachment) const;
    // Allocated only with depthStencilAsTexture.
    ofTexture& getDepthTexture() { return depthTexture; }
    int getNumTextures() const { return int(colorTextures.size()); }

    float getWidth() const { return allocated ? float(settings.width) : 0.f; }
    float getHeight() const { return allocated ? float(settings.height) : 0.f; }
    const ofFboSettings& getSettings() const { return settings; }

    bool readToPixels(ofPixels& pixels, int attachment = 0) const;
    bool readToPixels(ofShortPixels& pixels, int attachment = 0) const;

    void draw(float x, float y) const;
    void draw(float x, float y, float width, float height) const;

    // The frame-buffer object of the current context (made on first use); 0 on failure.
    GLuint getId();

private:
    bool createTextures();
    bool createRenderbuffers();
    GLuint makeFramebuffer(bool multisampled);
    GLuint framebufferFor(std::map<ofGLContextSerial, GLuint>& perContext, bool multisampled);
    void resolve();
    bool multisampled() const { return settings.numSamples > 0; }
    GLenum depthAttachment() const;
    GLint depthFormat() const;

    ofFboSettings settings;
    bool allocated = false;
    bool begun = false;
    std::vector<ofTexture> colorTextures;
    ofTexture depthTexture;
    ofTexture noTexture;
    ofGLContextId owner;
    std::vector<GLuint> colorRenderbuffers; // multisampled colour storage
    GLuint depthRenderbuffer = 0;
    std::map<ofGLContextSerial, GLuint> framebuffers;        // where drawing goes
    std::map<ofGLContextSerial, GLuint> resolveFramebuffers; // with samples: the textures
};
