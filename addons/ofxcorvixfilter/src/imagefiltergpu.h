#pragma once
// One stage of the GPU filter chain.
//
// ImageFilter<T> is the interface of a stage over a texture type: apply(tex, tex2) renders
// the stage and returns its output, which shares the stage's one frame-buffer texture, so
// every texture a stage ever returned shows its latest image. ImageFilterGPU is the GLSL
// implementation on the toolkit's ofTexture, ofFbo and ofShader: a shader stage draws one
// rectangle of the input's size through its program (vertex and fragment shader beside this
// header, loaded at construction); a copy stage (no program) redraws its input unchanged into
// a frame buffer of its own format (GL_R8, GL_R16 or GL_R32F), which converts between them.
//
// The frame buffer (nearest filtering, clamped to the edge, no depth or stencil) is made at
// the first apply and remade only when the input's size changes. Every apply uploads all
// pooled uniforms by type (float, ofVec2f/3f/4f, int, bool as 0/1; other types are skipped)
// and binds tex to unit 0 and, when allocated, tex2 to unit 1. A program that failed to
// compile or link still counts as loaded (the toolkit's link result); the failure shows in
// the log under "ofShader" when it is loaded, and such a stage hands on a black image. GL
// context needed for construction and apply.

#include <string>

#include "ParameterPool.h"
#include "ofFbo.h"
#include "ofShader.h"
#include "ofTexture.h"

namespace corvix_detail {
// The build-time path of this header (absolute under CMake): the chain's shader names are
// relative to its folder.
constexpr const char* filterHeaderFile = __FILE__;
} // namespace corvix_detail

template <class T>
class ImageFilter : public ParameterPool {
public:
    virtual ~ImageFilter() = default;
    virtual T apply(T tex, T tex2) = 0;

    // Unallocated until the first apply; then it shares the stage's output texture.
    T output;
};

class ImageFilterGPU : public ImageFilter<ofTexture> {
public:
    // A copy stage: no program.
    explicit ImageFilterGPU(GLint internalFormat);
    // A shader stage; loads its program at once.
    ImageFilterGPU(std::string vertName, std::string fragName, GLint internalFormat);
    ~ImageFilterGPU() override = default;

    // (Re)builds the program from vertName and fragName beside this header; the result (the
    // toolkit's link result) becomes loaded.
    bool loadShader();
    ofTexture apply(ofTexture tex, ofTexture tex2) override;
    void allocateFbo(int width, int height);

    // The build-time path of this header, which the shader names are relative to.
    static std::string sourcePath();

    ofShader shader;
    ofFbo fbo;
    bool loaded = false;
    std::string vertName;
    std::string fragName;
    GLint internalFormat;

private:
    void setUniforms();
    void drawThroughProgram(const ofTexture& tex, const ofTexture& tex2);
    void drawCopy(const ofTexture& tex);
};
