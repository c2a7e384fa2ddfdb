#include "ofxTactilonApp.h"

void ofxTactilonApp::_load_ctrl_pts() {}

void ofxTactilonApp::computeHomography() {}

void ofxTactilonApp::mousePressed(int, int, int) {}

void ofxTactilonApp::mouseDragged(int, int, int) {}

void ofxTactilonApp::mouseReleased(int, int, int) {}

void ofxTactilonApp::drawPointOverlay(const std::vector<ofVec2f>&, int) {}

ofVec2f ofxTactilonApp::labelOffset(int) const { return {}; }
