#include "ofxPanel.h"

ofxPanel::~ofxPanel() = default;

ofxPanel* ofxPanel::setup(const ofParameterGroup& group, const std::string& file, float px, float py) {
    parameters = group;
    filename = file;
    x = px;
    y = py;
    return this;
}

void ofxPanel::draw() {}

void ofxPanel::loadFromFile(const std::string&) {}

void ofxPanel::saveToFile(const std::string&) {}
