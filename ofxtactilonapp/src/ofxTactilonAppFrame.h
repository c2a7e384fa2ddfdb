#pragma once
// The front end's work per frame, shared by its update and its view: frame-buffer allocation,
// the passes that turn the camera images into the output image, the calibration view that is
// sent to other programs, and the frame-rate text of the view.

#include <string>

#include "ofFbo.h"

class ofxTactilonApp;

// The camera images' size: the clip and erosion buffers always have it.
constexpr int kCameraWidth = 512;
constexpr int kCameraHeight = 424;

// Every frame buffer of the front end: one GL_RGB8 colour buffer, nothing else.
void allocateFrameBuffer(ofFbo& fbo, int width, int height);

// The texture into (x, y, w, h), mirrored within that rectangle as the flips say.
void drawMirrored(const ofTexture& texture, float x, float y, float w, float h, bool flipH, bool flipV);

// The five passes in order: depth clip and erosion (or the white erosion buffer without
// "Clipping"), the mask in two parts, the amplification, the output.
void renderPasses(ofxTactilonApp& app);

// Draws the output image with the destination points' overlay into calFbo (allocated at the
// output size on first use) and sends it as "ofxTactilonApp".
void sendCalibrationView(ofxTactilonApp& app, int width, int height);

// "FPS: " and the rate with one decimal digit.
std::string frameRateText(float rate);
