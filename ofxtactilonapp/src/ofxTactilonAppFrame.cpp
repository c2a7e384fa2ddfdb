#include "ofxTactilonApp.h"

void ofxTactilonApp::setup() {}

void ofxTactilonApp::update() {}

void ofxTactilonApp::keyPressed(int) {}

void ofxTactilonApp::load_shader() {}

void ofxTactilonApp::drawFlipped(const ofTexture&, float, float) {}
