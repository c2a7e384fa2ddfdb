#include "ofxTactilonApp.h"

ofVec3f ofxTactilonApp::getRay(const ofShortPixels&, int, int) const { return {}; }

void ofxTactilonApp::autoCalibrate(const ofShortPixels&) {}

void ofxTactilonApp::loadW2c() {}

void ofxTactilonApp::saveW2c() {}

void ofxTactilonApp::onCalibrate(bool&) {}

bool ofxTactilonApp::onPanelLoad() { return true; }

bool ofxTactilonApp::onPanelSave() { return true; }
