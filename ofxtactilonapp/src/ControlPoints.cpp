/*
 * Gives each control-point call a body that does nothing: loading and saving change nothing,
 * findPoint finds no point and pointInPolygon contains nothing.
 */
#include "ControlPoints.h"

void ControlPoints::load() {}

void ControlPoints::save() const {}

void ControlPoints::layoutCircle(int, int, int) {}

bool readPoints(ofxXmlSettings&, const std::string&, std::vector<ofVec2f>&) { return false; }

bool writePoints(ofxXmlSettings&, const std::string&, const std::vector<ofVec2f>&) { return false; }

int findPoint(const ofVec2f&, float, const std::vector<ofVec2f>&) { return -1; }

void movePointClamped(ofVec2f&, const ofVec2f&, float, float) {}

bool pointInPolygon(const ofVec2f&, const std::vector<ofVec2f>&) { return false; }
