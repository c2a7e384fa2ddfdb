#pragma once
// Immediate-mode drawing in the current window or frame buffer, through the programmable
// renderer (ofGLProgrammableRenderer.h: coordinates, programs, per-context state).
//
//   ofPushStyle();
//   ofSetColor(255, 0, 0);
//   ofNoFill();
//   ofDrawRectangle(10, 10, 100, 50);     // pixels, origin top left, y down
//   ofPopStyle();
//
// Style: colour (0 to 255 per channel, white at the frame start), fill (on), blend mode
// (alpha), circle resolution (32 segments). ofPushStyle/ofPopStyle save and restore all of
// it. Blend modes: disabled; alpha (source over destination); add; subtract (destination
// minus source); multiply (destination times source, the destination keeps its alpha);
// screen. Lines are one pixel wide. Filled polygons may be concave or cross themselves (odd
// winding). Text: the bitmap font of ofBitmapFont.h, its anchor following the transform.
//
// Without a current OpenGL context the calls do nothing.

#include <string>

#include "ofBitmapFont.h"
#include "ofColor.h"
#include "ofGLProgrammableRenderer.h"
#include "ofMatrix4x4.h"
#include "ofRectangle.h"
#include "ofTexture.h" // ofDisableArbTex, ofEnableArbTex, ofGetUsingArbTex
#include "ofUtils.h"
#include "ofVec3f.h"

// Style
void ofSetColor(int r, int g, int b, int a = 255);
void ofSetColor(int gray);
void ofSetColor(const ofColor& color);
void ofSetColor(const ofColor& color, int alpha);
void ofSetHexColor(int hex);
void ofFill();
void ofNoFill();
ofFillFlag ofGetFill();
void ofEnableAlphaBlending();
void ofDisableAlphaBlending();
void ofEnableBlendMode(ofBlendMode mode);
void ofDisableBlendMode();
void ofSetCircleResolution(int resolution);
void ofEnableDepthTest();
void ofDisableDepthTest();
void ofPushStyle();
void ofPopStyle();
const ofStyle& ofGetStyle();
void ofSetStyle(const ofStyle& style);

// Clearing: ofClear clears the current surface now; ofBackground also makes the colour the
// window's background, cleared to at the start of each of its frames.
void ofClear(float r, float g, float b, float a = 0);
void ofClear(float gray, float a = 0);
void ofClear(const ofColor& color);
void ofBackground(int r, int g, int b, int a = 255);
void ofBackground(int gray, int a = 255);
void ofBackground(const ofColor& color);
void ofBackgroundHex(int hex, int a = 255);
ofColor ofGetBackgroundColor();

// Transforms, applied to the model-view or projection matrix as the matrix mode says; each
// applies before the transform already in place (local coordinates).
void ofSetMatrixMode(ofMatrixMode mode);
void ofPushMatrix();
void ofPopMatrix();
void ofTranslate(float x, float y, float z = 0);
void ofTranslate(const ofVec3f& p);
void ofRotateDeg(float degrees, float ax = 0, float ay = 0, float az = 1);
void ofScale(float x, float y, float z = 1);
void ofMultMatrix(const ofMatrix4x4& m);
void ofLoadMatrix(const ofMatrix4x4& m);
void ofLoadIdentityMatrix();
ofMatrix4x4 ofGetCurrentMatrix(ofMatrixMode mode);

// View: the viewport in pixels from the top left of the surface (from the bottom left with
// vflip false), the screen set-up for it, and saving both with the matrices.
void ofViewport(float x, float y, float width, float height, bool vflip = true);
void ofViewport(const ofRectangle& viewport, bool vflip = true);
ofRectangle ofGetCurrentViewport();
void ofSetupScreen();
void ofPushView();
void ofPopView();

// Shapes
void ofDrawRectangle(float x, float y, float w, float h);
void ofDrawRectangle(const ofRectangle& rect);
void ofDrawLine(float x1, float y1, float x2, float y2);
void ofDrawLine(const ofVec3f& p1, const ofVec3f& p2);
void ofDrawCircle(float x, float y, float radius);
void ofDrawCircle(const ofVec3f& center, float radius);
// A line with a solid cone of radius headSize (twice as long) at the end.
void ofDrawArrow(const ofVec3f& start, const ofVec3f& end, float headSize = 0.05f);
void ofBeginShape();
void ofVertex(float x, float y, float z = 0);
void ofVertex(const ofVec3f& p);
// Filled: the polygon through the vertices (always closed). Outlined: a line through them,
// back to the first vertex when close is true.
void ofEndShape(bool close = false);

// Text at (x, y), the start of its baseline.
void ofDrawBitmapString(const std::string& text, float x, float y);
template <class T> void ofDrawBitmapString(const T& value, float x, float y) {
    ofDrawBitmapString(ofToString(value), x, y);
}
