// The front end's window (1024 x 848):
//
//   (0, 0)     512 x 424  the amplified infrared image, mirrored as the camera images are,
//                         with the world axes and the source points (red)
//   (512, 0)   W x H      the output image at its own size, cut by the window's edge, with the
//                         destination points (green)
//   (0, 424)   256 x 212  the depth image in false colours, mirrored
//   (256, 424) 256 x 212  the same times the eroded clip image (already in display orientation)
//   (10, 15)              "FPS: " and the frame rate; the slider panel from (522, 10)
//
// Before the camera's first frames nothing is drawn, not even the panel.
#include <algorithm>
#include <cstdio>

#include "ofAppBaseWindow.h"
#include "ofGraphics.h"
#include "ofxTactilonApp.h"
#include "ofxTactilonAppFrame.h"
#include "ofxTactilonAppPasses.h"

namespace {

// The calibration's camera model: 60 degrees over the image rows, from 0.1 m to 10 m.
constexpr float kFieldOfViewDegrees = 60.f;
constexpr float kNearPlane = 0.1f;
constexpr float kFarPlane = 10.f;
constexpr float kAxisLength = 0.1f; // metres
constexpr float kArrowHeadSize = 0.005f;

void drawInfraredView(ofxTactilonApp& app) {
    const ofTexture& ir = app.kinectReader.irTexture;
    app.amplifyShader.begin();
    app.amplifyShader.setUniform1f("scale", app.amplify);
    app.amplifyShader.setUniformTexture("tex", ir, 0);
    ofDisableBlendMode();
    app.drawFlipped(ir, 0, 0);
    app.amplifyShader.end();
    ofDisableBlendMode();
    ofDisableDepthTest();
}

void drawDepthViews(ofxTactilonApp& app) {
    const ofTexture& depth = app.kinectReader.depthTexture;
    float a = depth.getWidth() / 2, b = depth.getHeight() / 2;
    float y = kCameraHeight;
    app.depthViewerShader.begin();
    app.depthViewerShader.setUniformTexture("tex", depth, 0);
    ofDisableBlendMode();
    drawMirrored(depth, 0, y, a, b, app.flipH, app.flipV);
    drawMirrored(depth, a, y, a, b, app.flipH, app.flipV);
    app.depthViewerShader.end();

    // Inside the box the depth colours show, elsewhere black.
    ofEnableBlendMode(OF_BLENDMODE_MULTIPLY);
    app.erodeFbo.getTexture().draw(a, y, a, b);
    ofDisableBlendMode();
}

// The calibrated world frame's axes over the infrared view, 10 cm each: x red, y green, z blue.
void drawWorldAxes(ofxTactilonApp& app) {
    ofViewport(0, 0, kCameraWidth, kCameraHeight);
    ofSetMatrixMode(OF_MATRIX_PROJECTION);
    ofPushMatrix();
    ofLoadMatrix(ofMatrix4x4::newPerspectiveMatrix(kFieldOfViewDegrees, float(kCameraWidth) / kCameraHeight,
                                                   kNearPlane, kFarPlane));
    // Camera y points up, the view's y down.
    ofScale(1, -1, 1);
    ofSetMatrixMode(OF_MATRIX_MODELVIEW);
    ofPushMatrix();
    ofLoadMatrix(app.w2c);
    const ofVec3f origin(0, 0, 0);
    ofSetColor(255, 0, 0);
    ofDrawArrow(origin, ofVec3f(kAxisLength, 0, 0), kArrowHeadSize);
    ofSetColor(0, 255, 0);
    ofDrawArrow(origin, ofVec3f(0, kAxisLength, 0), kArrowHeadSize);
    ofSetColor(0, 0, 255);
    ofDrawArrow(origin, ofVec3f(0, 0, kAxisLength), kArrowHeadSize);
    ofSetColor(255);
    ofPopMatrix();
    ofSetMatrixMode(OF_MATRIX_PROJECTION);
    ofPopMatrix();
    ofSetMatrixMode(OF_MATRIX_MODELVIEW);
    ofViewport(0, 0, float(ofGetWidth()), float(ofGetHeight()));
}

void drawControlPoints(ofxTactilonApp& app) {
    ofNoFill();
    const ControlPoints& points = app.controlPoints;
    for (size_t i = 0; i < points.src.size(); ++i) {
        ofSetColor(255, 0, 0);
        app.drawPointOverlay(points.src, int(i));
        // The lists have one length; a shorter destination list only loses its overlays.
        if (i >= points.dst.size())
            continue;
        ofPushMatrix();
        ofTranslate(float(kCameraWidth), 0, 0);
        ofSetColor(0, 255, 0);
        app.drawPointOverlay(points.dst, int(i));
        ofPopMatrix();
    }
}

} // namespace

std::string frameRateText(float rate) {
    char text[64];
    std::snprintf(text, sizeof text, "FPS: %.1f", double(rate));
    return text;
}

void ofxTactilonApp::draw() {
    if (!kinectReader.irTexture.isAllocated() || !kinectReader.depthTexture.isAllocated())
        return;

    ofPushStyle();
    ofSetColor(255);
    drawInfraredView(*this);
    if (outputFbo.isAllocated())
        outputFbo.getTexture().draw(float(kCameraWidth), 0);
    drawDepthViews(*this);
    drawWorldAxes(*this);
    drawControlPoints(*this);
    ofDrawBitmapString(frameRateText(ofGetFrameRate()), 10, 15);
    ofPopStyle();

    if (showPanel)
        panel.draw();
}
