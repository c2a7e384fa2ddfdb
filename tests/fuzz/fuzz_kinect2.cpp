// "kinect2.xml": any bytes as the slider panel's file, loaded by the panel as its load icon
// does, into a group like the front end's (unnamed, so its root is "UnknownName"; bools,
// ints, floats and vectors, three members that are not saved).
//
// Promises checked, for every input:
// - loading never crashes or hangs;
// - a file that is refused changes no value and is left as it is;
// - members that are not saved are never read, whatever elements the file holds;
// - what the panel saves holds the saved members in group order under "UnknownName", loads
//   again, and saving once more writes the same bytes: a valid file round-trips.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofParameterGroup.h"
#include "ofVec3f.h"
#include "ofxPanel.h"

namespace {

struct FrontEndParameters {
    ofParameter<bool> autoCalibrate{"Auto Calibrate", true};
    ofParameter<bool> calibrate{"Calibrate", false};
    ofParameter<int> numOfCorners{"Num of Corners", 4, 4, 10};
    ofParameter<bool> spoutForCal{"Spout for Cal", false};
    ofParameter<bool> flipH{"Flip H", true};
    ofParameter<bool> flipV{"Flip V", false};
    ofParameter<int> outputWidth{"Output Width", 384, 16, 960};
    ofParameter<int> outputHeight{"Output Height", 480, 16, 960};
    ofParameter<float> amplify{"Amplify", 5, 1, 250};
    ofParameter<bool> clipping{"Clipping", true};
    ofParameter<bool> clipZero{"Clip Zero", true};
    ofParameter<ofVec3f> minXyz{"Min XYZ", ofVec3f(-5, -5, -5), ofVec3f(-8, -8, -8), ofVec3f(8, 8, 8)};
    ofParameter<ofVec3f> maxXyz{"Max XYZ", ofVec3f(5, 5, 5), ofVec3f(-8, -8, -8), ofVec3f(8, 8, 8)};
    ofParameter<int> erodeHalfWin{"Erode Half Win", 5, 0, 20};
    ofParameter<float> erodeThreshold{"Erode Threshold", 0.2f, 0, 1};
    ofParameterGroup params;

    FrontEndParameters() {
        for (ofAbstractParameter* p : unsaved())
            p->setSerializable(false);
        for (ofAbstractParameter* p : std::initializer_list<ofAbstractParameter*>{
                 &autoCalibrate, &calibrate, &numOfCorners, &spoutForCal, &flipH, &flipV, &outputWidth,
                 &outputHeight, &amplify, &clipping, &clipZero, &minXyz, &maxXyz, &erodeHalfWin, &erodeThreshold})
            params.add(*p);
    }
    std::vector<ofAbstractParameter*> unsaved() { return {&calibrate, &numOfCorners, &spoutForCal}; }
    // Every member's text form, the unsaved ones included.
    std::string values() const {
        std::ostringstream out;
        for (size_t i = 0; i < params.size(); ++i)
            out << params.get(i).getName() << '=' << params.get(i).toString() << '\n';
        return out.str();
    }
};

struct Setup {
    FrontEndParameters front;
    ofxPanel panel;
    std::string file;
    Setup() {
        ofSetLogLevel(OF_LOG_SILENT);
        ofSetDataPathRoot(fuzz::scratchFolder());
        file = ofToDataPath("kinect2.xml");
        panel.setup(front.params, "kinect2.xml");
    }
};

// Whether the saved text holds exactly the saved members' elements, in group order.
bool holdsSavedMembersInOrder(const std::string& text) {
    const char* const elements[] = {"Auto_Calibrate", "Flip_H",   "Flip_V",  "Output_Width",
                                    "Output_Height",  "Amplify",  "Clipping", "Clip_Zero",
                                    "Min_XYZ",        "Max_XYZ",  "Erode_Half_Win", "Erode_Threshold"};
    size_t at = text.find("<UnknownName>");
    if (at == std::string::npos)
        return false;
    for (const char* element : elements) {
        at = text.find("<" + std::string(element) + ">", at);
        if (at == std::string::npos)
            return false;
    }
    for (const char* unsaved : {"<Calibrate>", "<Num_of_Corners>", "<Spout_for_Cal>"})
        if (text.find(unsaved) != std::string::npos)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    FrontEndParameters& front = setup.front;
    const std::string input(reinterpret_cast<const char*>(data), size);
    fuzz::writeFile(setup.file, input);

    // Unsaved members away from their defaults, so that reading one would show.
    front.calibrate = true;
    front.numOfCorners = 7;
    front.spoutForCal = true;
    const std::string before = front.values();
    const bool loaded = setup.panel.loadFromFile("kinect2.xml");
    if (!loaded) {
        fuzz::require(front.values() == before, "a refused file changes no value");
        fuzz::require(fuzz::readFile(setup.file) == input, "a refused file is left as it is");
    }
    fuzz::require(front.calibrate && front.numOfCorners == 7 && front.spoutForCal,
                  "members that are not saved are not read");

    fuzz::require(setup.panel.saveToFile("kinect2.xml"), "the panel saves its file");
    const std::string saved = fuzz::readFile(setup.file);
    fuzz::require(holdsSavedMembersInOrder(saved), "the file holds the saved members in group order");
    fuzz::require(setup.panel.loadFromFile("kinect2.xml"), "what the panel saved loads again");
    const std::string reloaded = front.values();
    fuzz::require(setup.panel.saveToFile("kinect2.xml"), "the panel saves its file again");
    fuzz::require(fuzz::readFile(setup.file) == saved, "saving what was loaded writes the same file");
    fuzz::require(setup.panel.loadFromFile("kinect2.xml") && front.values() == reloaded,
                  "loading the same file again changes no value");
    return 0;
}
