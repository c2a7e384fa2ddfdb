#pragma once
// The front end's passes and their frame buffers: the update allocates the buffers and runs
// the passes, the view draws the camera images mirrored as the passes do.

#include "ofFbo.h"

class ofxTactilonApp;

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
