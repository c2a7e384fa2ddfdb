#include "ofxTactilonApp.h"

void ofxTactilonApp::draw() {}
