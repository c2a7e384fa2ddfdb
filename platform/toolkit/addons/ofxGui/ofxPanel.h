#pragma once
// The toolkit's slider panel: a panel at a window position that shows an ofParameterGroup,
// a toggle per bool, a slider per int and float, three sliders per ofVec3f, edited with the
// mouse. Its header carries the group's name and a load and a save icon: load reads the
// panel's file into the parameters (through their setters) and then raises loadPressedE; save
// writes the file and then raises savePressedE.

#include <string>

#include "ofEvent.h"
#include "ofParameterGroup.h"

class ofxPanel {
public:
    ofxPanel() = default;
    ~ofxPanel();
    ofxPanel(const ofxPanel&) = delete;
    ofxPanel& operator=(const ofxPanel&) = delete;

    // Shows the group at (x, y) of the current window and listens to that window's mouse.
    ofxPanel* setup(const ofParameterGroup& parameters, const std::string& filename = "settings.xml",
                    float x = 10, float y = 10);
    void draw();

    // The file lies in the data folder; the load and save icons use the name given to setup.
    void loadFromFile(const std::string& filename);
    void saveToFile(const std::string& filename);

    ofEvent<void> loadPressedE;
    ofEvent<void> savePressedE;

private:
    ofParameterGroup parameters;
    std::string filename;
    float x = 10;
    float y = 10;
};
