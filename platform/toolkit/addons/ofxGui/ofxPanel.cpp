#include "ofxPanel.h"

#include <algorithm>
#include <cmath>

#include "ofAppBaseWindow.h"
#include "ofFileUtils.h"
#include "ofVec3f.h"
#include "ofXml.h"
#include "ofxPanelFile.h"

namespace {

const char* const componentLabels[] = {"x", "y", "z"};

// Half-open, so that a point on the line between two rows belongs to one of them only.
bool contains(const ofRectangle& r, float px, float py) {
    return px >= r.x && px < r.x + r.width && py >= r.y && py < r.y + r.height;
}

// The value at a fraction of min..max, worked out in double so that no span overflows;
// bounds that are not in order give the minimum.
double valueAt(double fraction, double min, double max) {
    if (!(max > min))
        return min;
    return std::clamp(min + fraction * (max - min), min, max);
}

template <class T> T sliderValue(double fraction, T min, T max) {
    double v = valueAt(fraction, double(min), double(max));
    if constexpr (std::is_integral_v<T>)
        v = std::round(v);
    return T(v);
}

} // namespace

ofxPanel::~ofxPanel() {
    listenTo(nullptr);
}

ofxPanel* ofxPanel::setup(const ofParameterGroup& group, const std::string& file, float px, float py) {
    parameters = group;
    filename = file;
    x = px;
    y = py;
    dragged.reset();
    drawnInFrame.reset();
    listenTo(&ofEvents());
    return this;
}

void ofxPanel::setPosition(float px, float py) {
    x = px;
    y = py;
}

// [SECTION] Mouse

// Before the application, and never stopping an event: the application hears every press,
// drag and release, over the panel too.
void ofxPanel::listenTo(ofCoreEvents* e) {
    if (events) {
        events->mousePressed.remove(this, &ofxPanel::onMousePressed, OF_EVENT_ORDER_BEFORE_APP);
        events->mouseDragged.remove(this, &ofxPanel::onMouseDragged, OF_EVENT_ORDER_BEFORE_APP);
        events->mouseReleased.remove(this, &ofxPanel::onMouseReleased, OF_EVENT_ORDER_BEFORE_APP);
        events->exit.remove(this, &ofxPanel::onExit, OF_EVENT_ORDER_BEFORE_APP);
    }
    events = e;
    if (events) {
        events->mousePressed.add(this, &ofxPanel::onMousePressed, OF_EVENT_ORDER_BEFORE_APP);
        events->mouseDragged.add(this, &ofxPanel::onMouseDragged, OF_EVENT_ORDER_BEFORE_APP);
        events->mouseReleased.add(this, &ofxPanel::onMouseReleased, OF_EVENT_ORDER_BEFORE_APP);
        // The window's events go with the window: stop listening when it closes.
        events->exit.add(this, &ofxPanel::onExit, OF_EVENT_ORDER_BEFORE_APP);
    }
}

void ofxPanel::onExit(ofEventArgs&) {
    listenTo(nullptr);
    dragged.reset();
}

// The frame number counts up after each draw, so the frame just shown is the one before.
bool ofxPanel::drawnInLastFrame() const {
    return drawnInFrame && *drawnInFrame + 1 >= ofGetFrameNum();
}

void ofxPanel::onMousePressed(ofMouseEventArgs& args) {
    dragged.reset();
    if (!drawnInLastFrame())
        return;
    for (const Row& row : layout()) {
        if (!contains(row.shape, args.x, args.y))
            continue;
        if (row.kind == Row::Header) {
            pressHeader(args.x, args.y);
        } else if (row.kind == Row::Toggle) {
            auto& flag = row.parameter->cast<ofParameter<bool>>();
            flag.set(!flag.get());
        } else if (row.kind == Row::Slider) {
            dragged = row;
            slide(row, args.x);
        }
        return;
    }
}

void ofxPanel::onMouseDragged(ofMouseEventArgs& args) {
    if (dragged)
        slide(*dragged, args.x);
}

void ofxPanel::onMouseReleased(ofMouseEventArgs& args) {
    if (!dragged)
        return;
    // Cleared first: a listener of the value may set the panel up again.
    Row row = *dragged;
    dragged.reset();
    slide(row, args.x);
}

// The icons do their file's work first, so that the event's listeners see its result.
void ofxPanel::pressHeader(float px, float py) {
    if (contains(getLoadIconShape(), px, py)) {
        loadFromFile(filename);
        loadPressedE.notify(this);
    } else if (contains(getSaveIconShape(), px, py)) {
        saveToFile(filename);
        savePressedE.notify(this);
    }
}

void ofxPanel::slide(const Row& row, float px) {
    // In 0..1 whatever the pointer reports (a position that is not a number gives 0).
    const double along = (double(px) - row.shape.x) / row.shape.width;
    const double fraction = along > 0 ? std::min(along, 1.0) : 0.0;
    ofAbstractParameter& p = *row.parameter;
    if (auto* i = dynamic_cast<ofParameter<int>*>(&p)) {
        i->set(sliderValue(fraction, i->getMin(), i->getMax()));
    } else if (auto* f = dynamic_cast<ofParameter<float>*>(&p)) {
        f->set(sliderValue(fraction, f->getMin(), f->getMax()));
    } else if (auto* v = dynamic_cast<ofParameter<ofVec3f>*>(&p)) {
        ofVec3f value = v->get();
        const int c = row.component;
        value[c] = sliderValue(fraction, v->getMin()[c], v->getMax()[c]);
        v->set(value);
    }
}

// [SECTION] Layout

std::vector<ofxPanel::Row> ofxPanel::layout() const {
    std::vector<Row> rows;
    rows.push_back({Row::Header, nullptr, -1, parameters.getName(), {x, y, width, rowHeight}});
    float top = y + rowHeight + spacing;
    addRows(parameters, rows, top);
    return rows;
}

void ofxPanel::addRows(const ofParameterGroup& group, std::vector<Row>& rows, float& top) const {
    auto add = [&](Row::Kind kind, const std::shared_ptr<ofAbstractParameter>& p, int component,
                   const std::string& label) {
        rows.push_back({kind, p, component, label, {x, top, width, rowHeight}});
        top += rowHeight + spacing;
    };
    for (const auto& member : group) {
        ofAbstractParameter* p = member.get();
        if (auto* inner = dynamic_cast<ofParameterGroup*>(p)) {
            add(Row::Title, member, -1, inner->getName());
            addRows(*inner, rows, top);
        } else if (dynamic_cast<ofParameter<bool>*>(p)) {
            add(Row::Toggle, member, -1, p->getName());
        } else if (dynamic_cast<ofParameter<int>*>(p) || dynamic_cast<ofParameter<float>*>(p)) {
            add(Row::Slider, member, -1, p->getName());
        } else if (dynamic_cast<ofParameter<ofVec3f>*>(p)) {
            add(Row::Title, member, -1, p->getName());
            for (int c = 0; c < 3; ++c)
                add(Row::Slider, member, c, componentLabels[c]);
        }
    }
}

ofRectangle ofxPanel::getShape() const {
    return shapeOf(layout());
}

ofRectangle ofxPanel::shapeOf(const std::vector<Row>& rows) const {
    const ofRectangle last = rows.back().shape;
    return {x, y, width, last.y + last.height - y};
}

ofRectangle ofxPanel::getHeaderShape() const {
    return {x, y, width, rowHeight};
}

ofRectangle ofxPanel::getLoadIconShape() const {
    const float size = rowHeight - 4;
    return {x + width - 2 * (size + 2), y + 2, size, size};
}

ofRectangle ofxPanel::getSaveIconShape() const {
    const float size = rowHeight - 4;
    return {x + width - (size + 2), y + 2, size, size};
}

ofRectangle ofxPanel::getControlShape(const std::string& name, int component) const {
    for (const Row& row : layout())
        if (row.parameter && row.parameter->getName() == name && row.component == component)
            return row.shape;
    return {};
}

// [SECTION] File

bool ofxPanel::loadFromFile(const std::string& file) {
    const std::string path = ofToDataPath(file);
    ofXml xml;
    if (!xml.load(path))
        return false;
    return ofxPanelFile::fromDocument(xml, parameters, path);
}

// The file is replaced as a whole (a temporary file renamed over it), so a write that fails
// leaves the old one as it was.
bool ofxPanel::saveToFile(const std::string& file) {
    const std::string path = ofToDataPath(file);
    std::string text;
    if (!ofxPanelFile::toText(parameters, text))
        return false;
    return of::priv::writeFileOrLogError("ofxPanel", path, text);
}
