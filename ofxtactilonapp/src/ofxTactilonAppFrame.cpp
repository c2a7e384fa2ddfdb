// The front end's set-up, its update, its keys and its shader programs.
#include "ofxTactilonAppFrame.h"
#include "ofxTactilonAppPasses.h"

#include <algorithm>
#include <cstdio>

#include "OutputSize.h"
#include "ShaderLoader.h"
#include "ofAppBaseWindow.h"
#include "ofConstants.h"
#include "ofGraphics.h"
#include "ofUtils.h"
#include "ofxTactilonApp.h"

namespace {

// The shaders live in shaders/ beside this file; the embedded table holds them under the keys
// of that folder, so the programs build also where the source tree is gone.
const char* const kOwnSourcePath = __FILE__;

constexpr int kFrameRate = 30;
// A calibration waits until no control point has been selected for longer than this.
constexpr uint64_t kCalibrationDelayMillis = 1000;

} // namespace

void ofxTactilonApp::setup() {
    ofDisableArbTex();
    ofSetFrameRate(kFrameRate);
    setupParams();
    // The box listeners are in place, so an inverted box in the file is put in order as it is read.
    panel.setup(params, "kinect2.xml", 522, 10);
    panel.loadFromFile("kinect2.xml");
    load_shader();
    _load_ctrl_pts();
    // Without stored points the first update with camera images lays out the default ones.
    if (controlPoints.src.empty())
        numOfCorners = 4;
    ofAddListener(panel.loadPressedE, this, &ofxTactilonApp::onPanelLoad, OF_EVENT_ORDER_AFTER_APP);
    ofAddListener(panel.savePressedE, this, &ofxTactilonApp::onPanelSave, OF_EVENT_ORDER_AFTER_APP);
    allocateFrameBuffer(erodeFbo, kCameraWidth, kCameraHeight);
    allocateFrameBuffer(clipFbo, kCameraWidth, kCameraHeight);
    kinectReader.open();
    if (!autoCalibrateParam)
        loadW2c();
}

void ofxTactilonApp::update() {
    kinectReader.update();
    // Nothing happens before the first infrared frame: the tracking application keeps its
    // other inputs until then.
    if (!kinectReader.irTexture.isAllocated())
        return;

    int width = outputSize(outputWidth, outputWidth.getMin(), outputWidth.getMax());
    int height = outputSize(outputHeight, outputHeight.getMin(), outputHeight.getMax());
    outputWidth = width;
    outputHeight = height;

    if (int(controlPoints.src.size()) != numOfCorners) {
        std::printf("num of corners = %d\n", numOfCorners.get());
        controlPoints.layoutCircle(numOfCorners, width, height);
        homographyDirty = true;
    }

    if (!outputFbo.isAllocated() || int(outputFbo.getWidth()) != width ||
        int(outputFbo.getHeight()) != height) {
        allocateFrameBuffer(outputFbo, width, height);
        allocateFrameBuffer(amplifyFbo, width, height);
        allocateFrameBuffer(maskFbo, width, height);
        // A buffer the graphics card refused (the log says why) is never handed on; the next
        // update tries again.
        if (!outputFbo.isAllocated() || !amplifyFbo.isAllocated() || !maskFbo.isAllocated())
            return;
        if (tracker)
            tracker->sharedInputTexture = &outputFbo.getTexture();
        homographyDirty = true;
    }

    if (homographyDirty && !controlPoints.src.empty()) {
        homographyDirty = false;
        computeHomography();
    }

    uint64_t now = ofGetElapsedTimeMillis();
    if (selectedSrc != -1 || selectedDst != -1)
        lastSelectTime = now;
    if (calibrateRequested && now - lastSelectTime > kCalibrationDelayMillis &&
        kinectReader.depthPixels.isAllocated()) {
        calibrateRequested = false;
        autoCalibrate(kinectReader.depthPixels);
    }

    renderPasses(*this);

    if (spoutForCal)
        sendCalibrationView(*this, width, height);
    else
        calSender.reset();
}

void ofxTactilonApp::exit() {
    // The output buffer would go on living (main holds this application), but nothing would
    // draw into it again: a tracking application reading it would track one frozen frame.
    if (tracker && outputFbo.isAllocated() && tracker->sharedInputTexture == &outputFbo.getTexture())
        tracker->sharedInputTexture = nullptr;
}

void ofxTactilonApp::keyPressed(int key) {
    if (key == OF_KEY_F1)
        showPanel = !showPanel;
    else if (key == OF_KEY_F5)
        load_shader();
}

void ofxTactilonApp::load_shader() {
    std::printf("load_shader\n");
    std::fflush(stdout);
    std::string source = shaderSourcePath.empty() ? std::string(kOwnSourcePath) : shaderSourcePath;
    // A program that fails to build is reported in the log and used anyway: it draws nothing.
    loadShaderProgram(amplifyShader, source, "shaders/pass.vert", "shaders/amplify.frag", "");
    loadShaderProgram(depthViewerShader, source, "shaders/pass.vert", "shaders/depth_viewer.frag", "");
    loadShaderProgram(depthClipperShader, source, "shaders/pass.vert", "shaders/depth_clipper.frag", "");
    loadShaderProgram(erodeShader, source, "shaders/pass.vert", "shaders/erode.frag", "");
    loadShaderProgram(maskShader, source, "shaders/pass.vert", "shaders/mask.frag", "");
}
