// The registry of panels, their life, the shared Gui, the shortcuts and the message queue.

#include "ofxImGuiParameter.h"

#include <algorithm>
#include <imgui.h>

#include "WidgetMath.h"
#include "ofAppBaseWindow.h"
#include "ofxImGui.h"

ofRectangle ofxImGuiParameter::defaultRect(10, 10, 320, 640);
std::vector<ofxImGuiParameter*> ofxImGuiParameter::registry;
ofEvent<void> ofxImGuiParameter::drawEvent;
std::mutex ofxImGuiParameter::globalMutex;
ofxImGui::Gui* ofxImGuiParameter::sharedGui = nullptr;

// [SECTION] Shared Gui

void ofxImGuiParameter::setupGui() {
    std::lock_guard lock(globalMutex);
    if (!sharedGui)
        sharedGui = new ofxImGui::Gui;
    sharedGui->setup();
}

void ofxImGuiParameter::drawAll() {
    std::lock_guard lock(globalMutex);
    if (!sharedGui)
        return;
    sharedGui->begin();
    drawEvent.notify(sharedGui);
    // The size is read again after every panel: a panel's listeners may not unregister
    // panels, but reading it fresh keeps a changed registry from being read past its end.
    for (size_t i = 0; i < registry.size(); ++i)
        registry[i]->drawPanel();
    sharedGui->end();
}

void ofxImGuiParameter::exitAll() {
    std::lock_guard lock(globalMutex);
    while (!registry.empty()) {
        ofxImGuiParameter* panel = registry.back();
        panel->unregisterLocked();
        // Every registered panel leaves the registry as it unregisters; this keeps the loop
        // finite should an entry ever be stale.
        if (!registry.empty() && registry.back() == panel)
            registry.pop_back();
    }
    if (sharedGui) {
        sharedGui->exit();
        delete sharedGui;
        sharedGui = nullptr;
    }
}

// [SECTION] Life of a panel

ofxImGuiParameter::~ofxImGuiParameter() {
    unregister();
}

bool ofxImGuiParameter::setup(const std::string& newName, int style) {
    return setup(newName, defaultRect, style);
}

bool ofxImGuiParameter::setup(const std::string& newName, const ofRectangle& newRect, int style) {
    std::lock_guard global(globalMutex);
    std::lock_guard own(mutex);
    name = newName;
    if (fileName.empty())
        fileName = name + ".xml";
    rect = newRect;
    // Keep the system's cursor; there is no ImGui context before the first setupGui.
    if (ImGui::GetCurrentContext())
        ImGui::GetIO().MouseDrawCursor = false;
    if (!registered) {
        registry.push_back(this);
        keyEvent = &ofEvents().keyPressed;
        keyEvent->add(this, &ofxImGuiParameter::onKeyPressed, OF_EVENT_ORDER_AFTER_APP);
        switch (style) {
        case InputField:
            intWidget = &ofxImGuiParameter::inputInt;
            floatWidget = &ofxImGuiParameter::inputFloat;
            break;
        case Drag:
            intWidget = &ofxImGuiParameter::dragInt;
            floatWidget = &ofxImGuiParameter::dragFloat;
            break;
        default:
            intWidget = &ofxImGuiParameter::sliderInt;
            floatWidget = &ofxImGuiParameter::sliderFloat;
        }
        registered = true;
    }
    return true;
}

void ofxImGuiParameter::unregister() {
    std::lock_guard global(globalMutex);
    std::lock_guard own(mutex);
    unregisterLocked();
}

void ofxImGuiParameter::unregisterLocked() {
    if (!registered)
        return;
    if (keyEvent)
        keyEvent->remove(this, &ofxImGuiParameter::onKeyPressed, OF_EVENT_ORDER_AFTER_APP);
    keyEvent = nullptr;
    auto found = std::find(registry.begin(), registry.end(), this);
    if (found != registry.end()) {
        // The panel drawn last takes the freed place in the drawing order.
        *found = registry.back();
        registry.pop_back();
    }
    deleteItems(items);
    registered = false;
}

// [SECTION] Shortcuts

void ofxImGuiParameter::onKeyPressed(ofKeyEventArgs& args) {
    bool ownTurn = !lockShortcut && visible && windowFocused;
    bool everyPanel = ofGetKeyPressed(OF_KEY_ALT) && ofGetKeyPressed(OF_KEY_SHIFT);
    if (ownTurn || everyPanel)
        handleShortcut(args);
}

void ofxImGuiParameter::handleShortcut(ofKeyEventArgs& args) {
    if (!ofGetKeyPressed(OF_KEY_CONTROL))
        return;
    switch (args.keycode) {
    case 'H':
    case 'h':
        visible = !visible;
        break;
    case 'L':
    case 'l':
        loadWithMessage();
        break;
    case 'S':
    case 's':
        saveWithMessage();
        break;
    default:
        break;
    }
}

// [SECTION] Messages

void ofxImGuiParameter::showMessage(const std::string& title, const std::string& text) {
    if (!enableMessage)
        return;
    messageTitle = name + "::" + title;
    messageText = text;
    messageCountdown = panel::messageFrames(ofGetFrameRate());
}
