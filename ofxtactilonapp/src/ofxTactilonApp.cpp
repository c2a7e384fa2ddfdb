#include "ofxTactilonApp.h"

#include <utility>

ofxTactilonApp::ofxTactilonApp(std::shared_ptr<ofxCorvixApp> trackingApp) : tracker(std::move(trackingApp)) {}

ofxTactilonApp::~ofxTactilonApp() = default;

void ofxTactilonApp::setupParams() {}

void ofxTactilonApp::onMinXyzChanged(ofVec3f&) {}

void ofxTactilonApp::onMaxXyzChanged(ofVec3f&) {}
