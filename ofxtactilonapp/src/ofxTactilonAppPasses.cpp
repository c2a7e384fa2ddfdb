// The front end's passes: from the camera's depth and infrared textures to the output image
// that the tracking application takes as its input, and the calibration view sent to other
// programs. Each pass draws between its frame buffer's begin and end, which save and restore
// the style and the view, so whatever a pass sets ends with it.
#include "ofxTactilonAppPasses.h"

#include <algorithm>
#include <string>

#include "ofGraphics.h"
#include "ofxTactilonApp.h"

namespace {

// The calibration view's sender is named after the front end's class.
const char* const kCalibrationSenderName = "ofxTactilonApp";
constexpr unsigned int kDxgiB8G8R8A8 = 87;

void renderDepthClip(ofxTactilonApp& app) {
    const ofTexture& depth = app.kinectReader.depthTexture;
    app.clipFbo.begin();
    if (!depth.isAllocated()) {
        // Infrared can arrive before the first depth frame: until then every pixel is one
        // without depth, black while "Clip Zero" is on and white while it is off.
        float level = app.clipZero ? 0.f : 255.f;
        ofClear(level, level, level, 255);
    } else {
        ofShader& shader = app.depthClipperShader;
        shader.begin();
        shader.setUniformTexture("tex", depth, 0);
        shader.setUniformMatrix4f("c2w", app.w2c.getInverse());
        shader.setUniform3f("min_xyz", app.minXyz.get());
        shader.setUniform3f("max_xyz", app.maxXyz.get());
        shader.setUniform1i("flip_h", app.flipH ? 1 : 0);
        shader.setUniform1i("flip_v", app.flipV ? 1 : 0);
        shader.setUniform1i("clip_zero", app.clipZero ? 1 : 0);
        app.drawFlipped(depth, 0, 0);
        shader.end();
    }
    app.clipFbo.end();
}

void renderErosion(ofxTactilonApp& app) {
    ofShader& shader = app.erodeShader;
    app.erodeFbo.begin();
    shader.begin();
    // A radius from outside the slider's range (a hand-edited file, a script) is held to it.
    const ofParameter<int>& halfWin = app.erodeHalfWin;
    shader.setUniform1i("half_win", std::clamp(halfWin.get(), halfWin.getMin(), halfWin.getMax()));
    shader.setUniform1f("threshold", app.erodeThreshold);
    shader.setUniformTexture("tex", app.clipFbo.getTexture(), 0);
    app.clipFbo.getTexture().draw(0, 0);
    shader.end();
    app.erodeFbo.end();
}

// Without clipping the whole camera image passes.
void renderUnclipped(ofxTactilonApp& app) {
    app.erodeFbo.begin();
    ofSetColor(255);
    ofFill();
    ofDrawRectangle(0, 0, app.erodeFbo.getWidth(), app.erodeFbo.getHeight());
    app.erodeFbo.end();
}

// The control polygon, then the eroded clip image warped into output space multiplied in;
// outside the warped camera image the polygon stays as it is.
void renderMask(ofxTactilonApp& app) {
    app.maskFbo.begin();
    ofClear(0, 0, 0, 0);
    ofSetColor(255);
    ofFill();
    ofBeginShape();
    for (const ofVec2f& p : app.controlPoints.dst)
        ofVertex(p.x, p.y);
    ofEndShape(true);
    app.maskFbo.end();

    app.maskFbo.begin();
    ofSetColor(255);
    ofMultMatrix(app.homography);
    ofEnableBlendMode(OF_BLENDMODE_MULTIPLY);
    app.erodeFbo.getTexture().draw(0, 0);
    app.maskFbo.end();
}

void renderAmplification(ofxTactilonApp& app) {
    const ofTexture& ir = app.kinectReader.irTexture;
    ofShader& shader = app.amplifyShader;
    app.amplifyFbo.begin();
    ofClear(0, 0, 0, 0);
    ofMultMatrix(app.homography);
    ofDisableBlendMode();
    shader.begin();
    shader.setUniformTexture("tex", ir, 0);
    shader.setUniform1f("scale", app.amplify);
    app.drawFlipped(ir, 0, 0);
    shader.end();
    app.amplifyFbo.end();
}

// The tracking application's background on unit 1; until its chain has captured one, nothing,
// which samples as black.
void bindBackground(ofxTactilonApp& app, ofShader& shader) {
    if (app.tracker && app.tracker->filterChain.bgTexture.isAllocated()) {
        shader.setUniformTexture("bg_tex", app.tracker->filterChain.bgTexture, 1);
        return;
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    shader.setUniform1i("bg_tex", 1);
}

void renderOutput(ofxTactilonApp& app) {
    ofShader& shader = app.maskShader;
    app.outputFbo.begin();
    ofClear(0, 0, 0, 0);
    shader.begin();
    shader.setUniformTexture("fg_tex", app.amplifyFbo.getTexture(), 0);
    bindBackground(app, shader);
    shader.setUniformTexture("mask_tex", app.maskFbo.getTexture(), 2);
    app.amplifyFbo.getTexture().draw(0, 0);
    shader.end();
    app.outputFbo.end();
}

} // namespace

void allocateFrameBuffer(ofFbo& fbo, int width, int height) {
    ofFboSettings settings;
    settings.width = width;
    settings.height = height;
    settings.numColorbuffers = 1;
    settings.useDepth = false;
    settings.useStencil = false;
    settings.internalformat = GL_RGB8;
    fbo.allocate(settings);
}

void drawMirrored(const ofTexture& texture, float x, float y, float w, float h, bool flipH, bool flipV) {
    // A negative size mirrors the image within the same rectangle.
    if (flipH) {
        x += w;
        w = -w;
    }
    if (flipV) {
        y += h;
        h = -h;
    }
    texture.draw(x, y, w, h);
}

void ofxTactilonApp::drawFlipped(const ofTexture& texture, float x, float y) {
    drawMirrored(texture, x, y, texture.getWidth(), texture.getHeight(), flipH, flipV);
}

void renderPasses(ofxTactilonApp& app) {
    if (app.clipping) {
        renderDepthClip(app);
        renderErosion(app);
    } else {
        renderUnclipped(app);
    }
    renderMask(app);
    renderAmplification(app);
    renderOutput(app);
}

void sendCalibrationView(ofxTactilonApp& app, int width, int height) {
    if (!app.calSender)
        app.calSender = SpoutLib::Sender::create(kCalibrationSenderName);
    // Made once: a later change of the output size leaves it as it is.
    if (!app.calFbo.isAllocated())
        allocateFrameBuffer(app.calFbo, width, height);

    const std::vector<ofVec2f>& dst = app.controlPoints.dst;
    app.calFbo.begin();
    ofSetColor(255);
    app.outputFbo.draw(0, 0);
    size_t n = std::min(app.controlPoints.src.size(), dst.size());
    for (size_t i = 0; i < n; ++i) {
        ofSetColor(0, 255, 0);
        app.drawPointOverlay(dst, int(i));
    }
    app.calFbo.end();
    app.calSender->send(app.calFbo.getTexture(), false, kDxgiB8G8R8A8);
}
