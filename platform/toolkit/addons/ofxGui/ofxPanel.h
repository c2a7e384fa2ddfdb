#pragma once
// The toolkit's slider panel: a panel at a window position that shows an ofParameterGroup,
// a toggle per bool, a slider per int and float, three sliders per ofVec3f (under a row with
// its name), a titled row before the members of a nested group; members of other types are
// not shown. Its header carries the group's name and a load and a save icon: load reads the
// panel's file into the parameters (through their setters) and then raises loadPressedE; save
// writes the file and then raises savePressedE. The file's layout is in ofxPanelFile.h.
//
// Mouse: a press on a toggle flips it; a press on a slider sets the value under the pointer
// (the bar's left edge is the minimum, its right edge the maximum, ints rounded, clamped to
// the bounds), and drags and the release keep setting it until the button comes up. Every
// set goes through the parameter's setter. Only a panel drawn in its window's last frame takes
// presses: a hidden panel lets the operator work on what lies beneath it. The panel hears the
// mouse events of the window that is current at setup before that window's application does,
// and passes every event on: the application sees presses, drags and releases over the panel
// too.
//
// Layout: rows of `rowHeight` pixels, `spacing` apart, `width` wide, starting with the header
// at the panel's position; the rectangle getters give where each part lies.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ofEvent.h"
#include "ofEvents.h"
#include "ofParameterGroup.h"
#include "ofRectangle.h"
#include "ofVec2f.h"

class ofxPanel {
public:
    static constexpr float width = 200;
    static constexpr float rowHeight = 18;
    static constexpr float spacing = 1;

    ofxPanel() = default;
    ~ofxPanel();
    ofxPanel(const ofxPanel&) = delete;
    ofxPanel& operator=(const ofxPanel&) = delete;

    // Shows the group at (x, y) of the current window and listens to that window's mouse.
    ofxPanel* setup(const ofParameterGroup& parameters, const std::string& filename = "settings.xml",
                    float x = 10, float y = 10);
    void draw();

    // The file lies in the data folder; the load and save icons use the name given to setup.
    // Loading leaves every value as it is when the file is missing or not the group's, and
    // logs why; saving replaces the file as a whole or not at all. Both say whether they did.
    bool loadFromFile(const std::string& filename);
    bool saveToFile(const std::string& filename);

    ofEvent<void> loadPressedE;
    ofEvent<void> savePressedE;

    const std::string& getFilename() const { return filename; }
    ofVec2f getPosition() const { return {x, y}; }
    void setPosition(float px, float py);
    // The whole panel, its header and the header's two icons.
    ofRectangle getShape() const;
    ofRectangle getHeaderShape() const;
    ofRectangle getLoadIconShape() const;
    ofRectangle getSaveIconShape() const;
    // The row of the first member of that name (for a vector, component 0 to 2 names one of
    // its sliders and -1 the row with its name); an empty rectangle when there is none.
    ofRectangle getControlShape(const std::string& name, int component = -1) const;

private:
    // One row of the panel as it is laid out and drawn.
    struct Row {
        enum Kind { Header, Title, Toggle, Slider };
        Kind kind = Header;
        std::shared_ptr<ofAbstractParameter> parameter; // none for the header
        int component = -1;                             // the vector component of a slider
        std::string label;
        ofRectangle shape;
    };

    std::vector<Row> layout() const;
    void addRows(const ofParameterGroup& group, std::vector<Row>& rows, float& top) const;
    // The rectangle that the laid-out rows cover.
    ofRectangle shapeOf(const std::vector<Row>& rows) const;

    bool drawnInLastFrame() const;
    void onMousePressed(ofMouseEventArgs& args);
    void onMouseDragged(ofMouseEventArgs& args);
    void onMouseReleased(ofMouseEventArgs& args);
    void onExit(ofEventArgs&);
    void listenTo(ofCoreEvents* events);
    void pressHeader(float px, float py);
    void slide(const Row& row, float px);

    void drawHeader(const Row& row) const;
    void drawRow(const Row& row) const;

    ofParameterGroup parameters;
    std::string filename;
    float x = 10;
    float y = 10;
    ofCoreEvents* events = nullptr;
    std::optional<Row> dragged;           // the slider a press caught, until the release
    std::optional<uint64_t> drawnInFrame; // the window's frame number at the last draw
};
