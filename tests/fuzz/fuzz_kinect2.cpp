// "kinect2.xml": any bytes as the slider panel's file, loaded into the front end's
// parameters by the panel as its load icon does.
//
// Promises checked, for every input:
// - loading never crashes or hangs;
// - a file that is refused changes no value and is left as it is;
// - members that are not saved ("Calibrate", "Num of Corners", "Spout for Cal") are never
//   read, whatever elements the file holds;
// - "Min XYZ" stays at most "Max XYZ" in every component;
// - what the panel saves holds the saved members in group order under "UnknownName", loads
//   again, and saving once more writes the same bytes: a valid file round-trips.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "FrontEnd.h"
#include "FuzzSupport.h"

namespace {

struct Setup {
    fuzz::FrontEnd front;
    ofxTactilonApp& app = front.app;
    std::string file = ofToDataPath("kinect2.xml");
    Setup() { app.panel.setup(app.params, "kinect2.xml"); }
    // Every member's text form, the unsaved ones included.
    std::string values() const {
        std::ostringstream out;
        for (size_t i = 0; i < app.params.size(); ++i)
            out << app.params.get(i).getName() << '=' << app.params.get(i).toString() << '\n';
        return out.str();
    }
    bool boxInOrder() const {
        const ofVec3f &low = app.minXyz.get(), &high = app.maxXyz.get();
        return low.x <= high.x && low.y <= high.y && low.z <= high.z;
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

// Beyond this an input is not fed (see fuzz::fedInput): the front end's file is a few hundred
// bytes, and 64 KB of elements take a tenth of a second of processor time in the sanitized
// build.
constexpr size_t kMaxFedBytes = 64 * 1024;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::limitInputLength(argc, argv, kMaxFedBytes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    ofxTactilonApp& front = setup.app;
    const std::string input = fuzz::fedInput(data, size, kMaxFedBytes);
    fuzz::writeFile(setup.file, input);

    // Unsaved members away from their defaults, so that reading one would show. "Calibrate"
    // is a button that its listener sets back at once, so it is watched through that.
    front.calibrateRequested = false;
    front.numOfCorners = 7;
    front.spoutForCal = true;
    const std::string before = setup.values();
    const bool loaded = front.panel.loadFromFile("kinect2.xml");
    if (!loaded) {
        fuzz::require(setup.values() == before, "a refused file changes no value");
        fuzz::require(fuzz::readFile(setup.file) == input, "a refused file is left as it is");
    }
    fuzz::require(!front.calibrateRequested && front.numOfCorners == 7 && front.spoutForCal,
                  "members that are not saved are not read");
    fuzz::require(setup.boxInOrder(), "Min XYZ stays at most Max XYZ");

    fuzz::require(front.panel.saveToFile("kinect2.xml"), "the panel saves its file");
    const std::string saved = fuzz::readFile(setup.file);
    fuzz::require(holdsSavedMembersInOrder(saved), "the file holds the saved members in group order");
    fuzz::require(front.panel.loadFromFile("kinect2.xml"), "what the panel saved loads again");
    const std::string reloaded = setup.values();
    fuzz::require(front.panel.saveToFile("kinect2.xml"), "the panel saves its file again");
    fuzz::require(fuzz::readFile(setup.file) == saved, "saving what was loaded writes the same file");
    fuzz::require(front.panel.loadFromFile("kinect2.xml") && setup.values() == reloaded,
                  "loading the same file again changes no value");
    return 0;
}
