/*
 * Forwards the free drawing functions of ofGraphics.h to the program's single
 * ofGLProgrammableRenderer, so style, matrices, view and shapes all act on whatever window or
 * frame buffer that renderer is drawing into. The overloads only reshape their arguments before
 * the call: grey becomes three equal channels, vectors become coordinates and int channels go
 * through ofClampedColor. Only the ofBackground overloads make two renderer calls, storing the
 * background and then clearing.
 */
#include "ofGraphics.h"

namespace {
// Every function below reaches the renderer through this one lookup, made again on each call.
ofGLProgrammableRenderer& renderer() {
    return ofGetGLRenderer();
}
} // namespace

// Goes through ofClampedColor so that int arguments become an ofColor; the alpha defaults to 255
// in the declaration.
void ofSetColor(int r, int g, int b, int a) {
    renderer().setColor(ofClampedColor(r, g, b, a));
}
// Grey becomes equal red, green and blue at full alpha, through the default alpha of 255.
void ofSetColor(int gray) {
    ofSetColor(gray, gray, gray);
}
void ofSetColor(const ofColor& color) {
    renderer().setColor(color);
}
// Keeps the colour's red, green and blue and replaces only its alpha.
void ofSetColor(const ofColor& color, int alpha) {
    ofSetColor(color.r, color.g, color.b, alpha);
}
void ofSetHexColor(int hex) {
    ofSetColor(ofColor::fromHex(hex));
}
void ofFill() {
    renderer().setFillMode(OF_FILLED);
}
void ofNoFill() {
    renderer().setFillMode(OF_OUTLINE);
}
ofFillFlag ofGetFill() {
    return renderer().getStyle().bFill;
}
void ofEnableAlphaBlending() {
    renderer().setBlendMode(OF_BLENDMODE_ALPHA);
}
void ofDisableAlphaBlending() {
    renderer().setBlendMode(OF_BLENDMODE_DISABLED);
}
void ofEnableBlendMode(ofBlendMode mode) {
    renderer().setBlendMode(mode);
}
void ofDisableBlendMode() {
    renderer().setBlendMode(OF_BLENDMODE_DISABLED);
}
void ofSetCircleResolution(int resolution) {
    renderer().setCircleResolution(resolution);
}
void ofEnableDepthTest() {
    renderer().setDepthTest(true);
}
void ofDisableDepthTest() {
    renderer().setDepthTest(false);
}
void ofPushStyle() {
    renderer().pushStyle();
}
void ofPopStyle() {
    renderer().popStyle();
}
const ofStyle& ofGetStyle() {
    return renderer().getStyle();
}
void ofSetStyle(const ofStyle& style) {
    renderer().setStyle(style);
}

void ofClear(float r, float g, float b, float a) {
    renderer().clear(r, g, b, a);
}
// Grey fills the three colour channels; a stays on the 0 to 255 scale that the renderer's clear
// uses.
void ofClear(float gray, float a) {
    renderer().clear(gray, gray, gray, a);
}
void ofClear(const ofColor& c) {
    // The colour's 0 to 255 channels go through unchanged as floats, the scale that clear expects.
    renderer().clear(c.r, c.g, c.b, c.a);
}
void ofBackground(int r, int g, int b, int a) {
    ofBackground(ofClampedColor(r, g, b, a));
}
void ofBackground(int gray, int a) {
    ofBackground(gray, gray, gray, a);
}
// Stores the background before clearing, so the colour serves both this clear and the clear at
// each later frame start of the current context.
void ofBackground(const ofColor& color) {
    renderer().setBackgroundColor(color);
    ofClear(color);
}
void ofBackgroundHex(int hex, int a) {
    // Only red, green and blue come from the hex value; the alpha is always the a argument.
    const ofColor c = ofColor::fromHex(hex);
    ofBackground(c.r, c.g, c.b, a);
}
ofColor ofGetBackgroundColor() {
    return renderer().getBackgroundColor();
}

void ofSetMatrixMode(ofMatrixMode mode) {
    renderer().matrixMode(mode);
}
void ofPushMatrix() {
    renderer().pushMatrix();
}
void ofPopMatrix() {
    renderer().popMatrix();
}
void ofTranslate(float x, float y, float z) {
    renderer().translate(x, y, z);
}
void ofTranslate(const ofVec3f& p) {
    renderer().translate(p.x, p.y, p.z);
}
void ofRotateDeg(float degrees, float ax, float ay, float az) {
    renderer().rotateDeg(degrees, ax, ay, az);
}
void ofScale(float x, float y, float z) {
    renderer().scale(x, y, z);
}
void ofMultMatrix(const ofMatrix4x4& m) {
    renderer().multMatrix(m);
}
void ofLoadMatrix(const ofMatrix4x4& m) {
    renderer().loadMatrix(m);
}
void ofLoadIdentityMatrix() {
    renderer().loadIdentityMatrix();
}
// Returns a copy, so later transforms do not change the matrix the caller holds.
ofMatrix4x4 ofGetCurrentMatrix(ofMatrixMode mode) {
    return renderer().getCurrentMatrix(mode);
}

void ofViewport(float x, float y, float width, float height, bool vflip) {
    renderer().viewport(x, y, width, height, vflip);
}
void ofViewport(const ofRectangle& v, bool vflip) {
    ofViewport(v.x, v.y, v.width, v.height, vflip);
}
ofRectangle ofGetCurrentViewport() {
    return renderer().getCurrentViewport();
}
void ofSetupScreen() {
    renderer().setupScreen();
}
void ofPushView() {
    renderer().pushView();
}
void ofPopView() {
    renderer().popView();
}

void ofDrawRectangle(float x, float y, float w, float h) {
    renderer().drawRectangle(x, y, w, h);
}
void ofDrawRectangle(const ofRectangle& r) {
    renderer().drawRectangle(r.x, r.y, r.width, r.height);
}
// The two-point overload draws at z = 0.
void ofDrawLine(float x1, float y1, float x2, float y2) {
    renderer().drawLine(x1, y1, 0, x2, y2, 0);
}
void ofDrawLine(const ofVec3f& a, const ofVec3f& b) {
    renderer().drawLine(a.x, a.y, a.z, b.x, b.y, b.z);
}
void ofDrawCircle(float x, float y, float radius) {
    renderer().drawCircle(x, y, radius);
}
// The centre's z is not passed on, since drawCircle takes only x and y.
void ofDrawCircle(const ofVec3f& c, float radius) {
    renderer().drawCircle(c.x, c.y, radius);
}
void ofDrawArrow(const ofVec3f& start, const ofVec3f& end, float headSize) {
    renderer().drawArrow(start, end, headSize);
}
void ofBeginShape() {
    renderer().beginShape();
}
void ofVertex(float x, float y, float z) {
    renderer().vertex(ofVec3f(x, y, z));
}
void ofVertex(const ofVec3f& p) {
    renderer().vertex(p);
}
void ofEndShape(bool close) {
    renderer().endShape(close);
}

void ofDrawBitmapString(const std::string& text, float x, float y) {
    renderer().drawBitmapString(text, x, y);
}
