// The operator's switch for sending one stage of the tracking application.
#include "ofxCorvixApp.h"

namespace {

constexpr int kListenerPriority = OF_EVENT_ORDER_AFTER_APP;

} // namespace

ofxCorvixApp::SpoutComponent::SpoutComponent(const std::string& name) : stageName(name) {
    // Set before the listener is added: construction never makes a sender; the first true
    // comes from the settings file or the operator.
    enable.set(name, false);
    enable.addListener(this, &SpoutComponent::onEnableChanged, kListenerPriority);
}

// The panel keeps a reference to the switch and may outlive this component.
ofxCorvixApp::SpoutComponent::~SpoutComponent() {
    enable.removeListener(this, &SpoutComponent::onEnableChanged, kListenerPriority);
}

std::string ofxCorvixApp::SpoutComponent::getName() const {
    return stageName;
}

void ofxCorvixApp::SpoutComponent::onEnableChanged(bool& value) {
    if (value && !sender)
        sender = SpoutLib::Sender::create(stageName);
    else if (!value && sender)
        sender.reset();
}
