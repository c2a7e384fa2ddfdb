#pragma once
// The depth camera front end: the application of the first window.
//
// Every frame it turns the sensor's latest depth and infrared images into the tracking
// application's input image: the depth image is clipped to a box in world coordinates and
// eroded; that is warped through the control-point homography and multiplied into the control
// polygon to form a mask; the infrared image is warped through the same homography and
// amplified; the output takes the amplified infrared image inside the mask and the tracking
// application's background outside it, so those pixels cancel in its background subtraction.
// The output frame buffer's texture is handed to the tracking application whenever it is
// (re)allocated.
//
// The operator's fifteen parameters live in `params` and "kinect2.xml" (the slider panel's
// file), the control points in "corners.xml", the world-to-camera matrix in "w2c.txt", all in
// the data folder. Keys: F1 shows or hides the panel, F5 reloads the five shader programs.
// The mouse picks and drags control points; every release requests a surface calibration
// while "Auto Calibrate" is on.
//
// Work per update: two passes at 512 x 424 (one without "Clipping"), four at the output size,
// all on the graphics card. A calibration, on request only, visits every depth pixel once.

#include <cstdint>
#include <memory>
#include <string>

#include "ControlPoints.h"
#include "KinectReader.h"
#include "SpoutLib.h"
#include "ofBaseApp.h"
#include "ofFbo.h"
#include "ofMatrix4x4.h"
#include "ofParameter.h"
#include "ofParameterGroup.h"
#include "ofShader.h"
#include "ofVec2f.h"
#include "ofVec3f.h"
#include "ofxCorvixApp.h"
#include "ofxPanel.h"

class ofxTactilonApp : public ofBaseApp {
public:
    explicit ofxTactilonApp(std::shared_ptr<ofxCorvixApp> tracker);
    ~ofxTactilonApp() override;

    void setup() override;
    void update() override;
    void draw() override;
    // The window is closing: the output is no longer made, so the tracking application is
    // handed none (it then takes its other inputs).
    void exit() override;
    void keyPressed(int key) override;
    void mouseDragged(int x, int y, int button) override;
    void mousePressed(int x, int y, int button) override;
    void mouseReleased(int x, int y, int button) override;

    // [SECTION] Set-up helpers
    // Names the fifteen parameters, sets their ranges, adds them to `params` in panel order
    // and attaches the "Calibrate" and box listeners.
    void setupParams();

    // [SECTION] Shaders, drawing
    // Builds the five programs from shaders/ beside shaderSourcePath (the build-time path of a
    // source file; empty: the front end's own), each stage falling back to the embedded table.
    void load_shader();
    void drawFlipped(const ofTexture& texture, float x, float y);

    // [SECTION] Control points and homography
    void _load_ctrl_pts();
    void computeHomography();
    void drawPointOverlay(const std::vector<ofVec2f>& points, int i);
    ofVec2f labelOffset(int i) const;

    // [SECTION] Surface calibration and world-to-camera matrix
    ofVec3f getRay(const ofShortPixels& pixels, int x, int y) const;
    void autoCalibrate(const ofShortPixels& depthPixels);
    void loadW2c();
    // False when "w2c.txt" was not written (a line says why).
    bool saveW2c();

    // [SECTION] Listeners
    void onCalibrate(bool& value);
    void onMinXyzChanged(ofVec3f& value);
    void onMaxXyzChanged(ofVec3f& value);
    bool onPanelLoad();
    // True when the files it writes were all written: "corners.xml" and, with "Auto
    // Calibrate" off, "w2c.txt". Each write is tried; each that fails names its file.
    bool onPanelSave();

    // [SECTION] The record, in declaration order
    std::string w2cFileName = "w2c.txt";
    int selectedSrc = -1;
    int selectedDst = -1;
    ofVec2f lastMouse{0, 0};

    KinectReader kinectReader;

    ofFbo outputFbo;  // the output image, Output Width x Output Height
    ofFbo amplifyFbo; // the infrared image warped into output space and amplified
    ofFbo maskFbo;    // the mask in output space
    ofFbo clipFbo;    // the depth image clipped to the box, 512 x 424
    ofFbo erodeFbo;   // the eroded clip image, 512 x 424

    std::shared_ptr<ofxCorvixApp> tracker;

    ofShader amplifyShader;
    ofShader depthViewerShader;
    ofShader depthClipperShader;
    ofShader erodeShader;
    ofShader maskShader;

    ofParameterGroup params;
    ofParameter<bool> autoCalibrateParam;
    ofParameter<bool> calibrate;
    ofParameter<int> numOfCorners;
    ofParameter<bool> spoutForCal;
    ofParameter<bool> flipH;
    ofParameter<bool> flipV;
    ofParameter<float> amplify;
    ofParameter<int> outputWidth;
    ofParameter<int> outputHeight;
    ofParameter<bool> clipping;
    ofParameter<bool> clipZero;
    ofParameter<ofVec3f> minXyz;
    ofParameter<ofVec3f> maxXyz;
    ofParameter<int> erodeHalfWin;
    ofParameter<float> erodeThreshold;

    ofFbo calFbo; // the calibration view sent over texture sharing
    ofxPanel panel;
    ControlPoints controlPoints;
    float pickRadius = 25;
    ofMatrix4x4 homography; // source space to output space, row vectors
    ofMatrix4x4 w2c;        // world to camera, row vectors
    std::shared_ptr<SpoutLib::Sender> calSender;
    bool homographyDirty = false;
    bool calibrateRequested = false;
    uint64_t lastSelectTime = 0;
    bool showPanel = true;

    // Where load_shader looks for shaders/ (see there); tests point it at a folder of their own.
    std::string shaderSourcePath;
};
