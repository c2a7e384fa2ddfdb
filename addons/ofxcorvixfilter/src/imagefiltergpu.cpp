#include "imagefiltergpu.h"

#include "ShaderLoader.h"
#include "ofGraphics.h"

namespace {

// Sets one pooled parameter's uniform when it has one of the types a uniform can take.
template <class P, class Set>
bool setIf(ofAbstractParameter& parameter, Set set) {
    auto* typed = dynamic_cast<P*>(&parameter);
    if (typed)
        set(typed->get());
    return typed != nullptr;
}

} // namespace

ImageFilterGPU::ImageFilterGPU(GLint internalFormat) : internalFormat(internalFormat) {}

ImageFilterGPU::ImageFilterGPU(std::string vertName, std::string fragName, GLint internalFormat)
    : vertName(std::move(vertName)), fragName(std::move(fragName)), internalFormat(internalFormat) {
    loadShader();
}

std::string ImageFilterGPU::sourcePath() { return corvix_detail::filterHeaderFile; }

bool ImageFilterGPU::loadShader() {
    loaded = loadShaderProgram(shader, sourcePath(), vertName, fragName, "");
    return loaded;
}

void ImageFilterGPU::allocateFbo(int width, int height) {
    ofFboSettings settings;
    settings.width = width;
    settings.height = height;
    settings.internalformat = internalFormat;
    settings.useDepth = false;
    settings.useStencil = false;
    settings.depthStencilAsTexture = false;
    settings.minFilter = GL_NEAREST;
    settings.maxFilter = GL_NEAREST;
    fbo.allocate(settings);
    fbo.getTexture().setTextureMinMagFilter(GL_NEAREST, GL_NEAREST);
    output = fbo.getTexture();
}

ofTexture ImageFilterGPU::apply(ofTexture tex, ofTexture tex2) {
    bool sameSize = fbo.isAllocated() && tex.getWidth() == fbo.getWidth() && tex.getHeight() == fbo.getHeight();
    if (!sameSize)
        allocateFbo(int(tex.getWidth()), int(tex.getHeight()));

    // A pass covers every pixel with blending off, so it needs no clear first (which would cost
    // a full write of the buffer, measurably so on software renderers). A program that failed to
    // build, as its loading reported, can draw nothing: the stage then hands on black, rather
    // than the buffer's old content, and stays quiet instead of complaining every frame.
    fbo.begin();
    if (!loaded)
        drawCopy(tex);
    else if (shader.isLinked())
        drawThroughProgram(tex, tex2);
    else
        ofClear(0, 0, 0, 0);
    fbo.end();
    return output;
}

void ImageFilterGPU::drawThroughProgram(const ofTexture& tex, const ofTexture& tex2) {
    shader.begin();
    setUniforms();
    shader.setUniformTexture("tex", tex, 0);
    if (tex2.isAllocated())
        shader.setUniformTexture("tex2", tex2, 1);
    ofPushStyle();
    ofDisableAlphaBlending();
    ofFill();
    ofSetColor(255);
    ofDrawRectangle(0, 0, fbo.getWidth(), fbo.getHeight());
    ofPopStyle();
    shader.end();
}

// The copy is a format conversion and must hand the image on unchanged, so it draws in
// white without blending whatever style the caller left current.
void ImageFilterGPU::drawCopy(const ofTexture& tex) {
    ofPushStyle();
    ofDisableAlphaBlending();
    ofSetColor(255);
    tex.draw(0, 0);
    ofPopStyle();
}

void ImageFilterGPU::setUniforms() {
    for (auto& [name, parameter] : parameters) {
        const std::string& n = name;
        ofAbstractParameter& p = *parameter;
        setIf<ofParameter<float>>(p, [&](float v) { shader.setUniform1f(n, v); }) ||
            setIf<ofParameter<ofVec2f>>(p, [&](const ofVec2f& v) { shader.setUniform2f(n, v.x, v.y); }) ||
            setIf<ofParameter<ofVec3f>>(p, [&](const ofVec3f& v) { shader.setUniform3f(n, v.x, v.y, v.z); }) ||
            setIf<ofParameter<ofVec4f>>(p, [&](const ofVec4f& v) { shader.setUniform4f(n, v.x, v.y, v.z, v.w); }) ||
            setIf<ofParameter<int>>(p, [&](int v) { shader.setUniform1i(n, v); }) ||
            setIf<ofParameter<bool>>(p, [&](bool v) { shader.setUniform1i(n, v ? 1 : 0); });
    }
}
