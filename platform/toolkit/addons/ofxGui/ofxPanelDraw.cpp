// The panel's look: a black panel, a grey header bar with the name and the two icons, slider
// bars filled to the value's share of its bounds, toggles as boxes filled when on, white
// bitmap text.

#include <algorithm>

#include "ofAppBaseWindow.h"
#include "ofGraphics.h"
#include "ofVec3f.h"
#include "ofxPanel.h"

namespace {

const ofColor backgroundColor(0, 0, 0);
const ofColor headerColor(80, 80, 80);
const ofColor fillColor(128, 128, 128);
const ofColor textColor(255, 255, 255);
const float padding = 4;

// The baseline that centres the font's capitals in a row.
float baseline(const ofRectangle& r) {
    return r.y + r.height / 2 + 4;
}

float textWidth(const std::string& text) {
    return float(text.size() * OF_BITMAP_CHAR_WIDTH);
}

// The label cut to the room left of the value, so the two never overlap.
std::string fitted(const std::string& label, float room) {
    size_t chars = room > 0 ? size_t(room / OF_BITMAP_CHAR_WIDTH) : 0;
    return label.substr(0, chars);
}

// The value's share of min..max, in 0..1 (0 when the bounds are not in order).
double share(double value, double min, double max) {
    if (!(max > min))
        return 0;
    return std::clamp((value - min) / (max - min), 0.0, 1.0);
}

struct SliderState {
    double share = 0;
    std::string text;
};

SliderState sliderState(ofAbstractParameter& p, int component) {
    if (auto* i = dynamic_cast<ofParameter<int>*>(&p))
        return {share(i->get(), i->getMin(), i->getMax()), ofToString(i->get())};
    if (auto* f = dynamic_cast<ofParameter<float>*>(&p))
        return {share(f->get(), f->getMin(), f->getMax()), ofToString(f->get())};
    auto& v = p.cast<ofParameter<ofVec3f>>();
    const float value = v.get()[component];
    return {share(value, v.getMin()[component], v.getMax()[component]), ofToString(value)};
}

void drawLoadIcon(const ofRectangle& r) {
    // A folder: its tab and its body.
    ofDrawRectangle(r.x + 1, r.y + 2, 5, 2);
    ofDrawRectangle(r.x + 1, r.y + 4, r.width - 2, r.height - 6);
}

void drawSaveIcon(const ofRectangle& r) {
    // A disk: its shutter at the top and its label below.
    ofDrawRectangle(r.x + 1, r.y + 1, r.width - 2, r.height - 2);
    ofSetColor(headerColor);
    ofDrawRectangle(r.x + 4, r.y + 2, r.width - 8, 3);
    ofDrawRectangle(r.x + 3, r.y + r.height - 6, r.width - 6, 4);
    ofSetColor(textColor);
}

} // namespace

void ofxPanel::draw() {
    drawnInFrame = ofGetFrameNum();
    ofPushStyle();
    ofEnableAlphaBlending();
    ofFill();
    const std::vector<Row> rows = layout();
    ofSetColor(backgroundColor);
    ofDrawRectangle(shapeOf(rows));
    for (const Row& row : rows) {
        if (row.kind == Row::Header)
            drawHeader(row);
        else
            drawRow(row);
    }
    ofPopStyle();
}

void ofxPanel::drawHeader(const Row& row) const {
    const ofRectangle& r = row.shape;
    ofSetColor(headerColor);
    ofDrawRectangle(r);
    ofSetColor(textColor);
    const ofRectangle load = getLoadIconShape();
    ofDrawBitmapString(fitted(row.label, load.x - r.x - 2 * padding), r.x + padding, baseline(r));
    drawLoadIcon(load);
    drawSaveIcon(getSaveIconShape());
}

void ofxPanel::drawRow(const Row& row) const {
    const ofRectangle& r = row.shape;
    ofSetColor(backgroundColor);
    ofDrawRectangle(r);
    if (row.kind == Row::Title) {
        ofSetColor(textColor);
        ofDrawBitmapString(fitted(row.label, r.width - 2 * padding), r.x + padding, baseline(r));
    } else if (row.kind == Row::Toggle) {
        const ofRectangle box(r.x + 2, r.y + 2, r.height - 4, r.height - 4);
        ofSetColor(fillColor);
        ofDrawRectangle(box);
        if (!row.parameter->cast<ofParameter<bool>>().get()) {
            // Off: only the box's one-pixel edge (filled, so every pixel of it is drawn).
            ofSetColor(backgroundColor);
            ofDrawRectangle(box.x + 1, box.y + 1, box.width - 2, box.height - 2);
        }
        ofSetColor(textColor);
        const float left = box.x + box.width + padding;
        ofDrawBitmapString(fitted(row.label, r.x + r.width - padding - left), left, baseline(r));
    } else if (row.kind == Row::Slider) {
        const SliderState s = sliderState(*row.parameter, row.component);
        ofSetColor(fillColor);
        ofDrawRectangle(r.x, r.y, float(r.width * s.share), r.height);
        ofSetColor(textColor);
        const float valueX = r.x + r.width - padding - textWidth(s.text);
        ofDrawBitmapString(s.text, valueX, baseline(r));
        ofDrawBitmapString(fitted(row.label, valueX - r.x - 2 * padding), r.x + padding, baseline(r));
    }
}
