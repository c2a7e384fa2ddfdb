// The tracking application's life: construction, set-up, the window listeners, keys, exit.
// The frame's work is in ofxCorvixAppFrame.cpp, the input choice in ofxCorvixAppInput.cpp.
#include "ofxCorvixApp.h"

#include <cmath>
#include <limits>
#include <optional>

#include "ofAppBaseWindow.h"
#include "ofLog.h"

const char* const ofxCorvixApp::kStageNames[kStageCount] = {"RAW", "RESULT",   "BG",
                                                            "FG",  "HIGHPASS", "AMPLIFY"};

namespace {

// Every reaction to a parameter runs after the application's own handling of an event.
constexpr int kListenerPriority = OF_EVENT_ORDER_AFTER_APP;

// A window side from a stored float, truncated toward zero. A file may hold anything, and a
// float outside int's range (or not a number) has no int.
std::optional<int> windowSide(float value) {
    if (!std::isfinite(value) || std::fabs(value) >= float(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(value);
}

} // namespace

ofxCorvixApp::ofxCorvixApp() : startTime(3000), sharedInputTexture(nullptr) {}

ofxCorvixApp::~ofxCorvixApp() = default;

void ofxCorvixApp::setup() {
    // From here on every texture has normalised coordinates, as the chain's shaders sample.
    ofDisableArbTex();
    ofxImGuiParameter::setupGui();
    gui.setup("Settings", ofxImGuiParameter::Drag);

    // Each value is set before its listener is added: only the settings file or the operator
    // applies it to the window.
    verticalSync.set("vertical sync", true);
    verticalSync.addListener(this, &ofxCorvixApp::onVerticalSyncChanged, kListenerPriority);
    gui.add(verticalSync);

    fpsLimitation.set("fps limitation", 60);
    fpsLimitation.setMin(1);
    fpsLimitation.setMax(1000);
    fpsLimitation.addListener(this, &ofxCorvixApp::onFpsLimitationChanged, kListenerPriority);
    gui.add(fpsLimitation);

    appSize.set("app size", ofVec2f(float(ofGetWidth()), float(ofGetHeight())));
    appSize.addListener(this, &ofxCorvixApp::onAppSizeChanged, kListenerPriority);
    gui.add(appSize);

    // Only the panel keeps this group alive; its three flags are members.
    ofParameterGroup enable;
    enable.setName("Enable");
    enable.add(enableTuio2dBlob.set("Enable TUIO 2D Blob", true));
    enableTuio2dBlob.addListener(this, &ofxCorvixApp::onEnableTuio2dBlobChanged, kListenerPriority);
    enable.add(enableDrawDebugInfo.set("Enable Draw Debug Info", true));
    enable.add(enableDrawHotArea2dBlob.set("Enable Draw HotArea 2D Blob", false));
    gui.add(enable);

    gui.add(tuio.getParameters());
    gui.add(contourFinder.getParameters());
    gui.add(blobTracker.getParameters());
    gui.add(filterChain.guiGroup);

    for (int key = 0; key < kStageCount; ++key) {
        auto component = std::make_shared<SpoutComponent>(kStageNames[key]);
        spoutComponents[key] = component;
        senderGroup.add(component->enable);
    }
    spoutGroup.setName("Spout");
    receiverGroup.setName("Receiver");
    receiverName.set("name", "");
    receiverGroup.add(receiverName);
    senderGroup.setName("Sender");
    spoutGroup.add(receiverGroup);
    spoutGroup.add(senderGroup);

    testerGroup.setName("Tester");
    videoPath.set("video path", "");
    testerGroup.add(videoPath);

    gui.add(spoutGroup);
    gui.add(testerGroup);

    // Loading goes through the setters, so the listeners above act for the first time here.
    gui.fileName = "settings.xml";
    gui.loadSettings("");
    // Last, so the TUIO sender opens the address and port just loaded.
    tuio.setup();
}

void ofxCorvixApp::exit() {
    // The TUIO clients let go of the touches of the last frame.
    tuio.stopSending();
    ofxImGuiParameter::exitAll();
}

void ofxCorvixApp::windowResized(int width, int height) {
    appSize = ofVec2f(float(width), float(height));
}

void ofxCorvixApp::keyPressed(int key) {
    if (key == ' ' && spoutReceiver)
        spoutReceiver->platformReceiver.SelectSenderPanel(nullptr);
}

void ofxCorvixApp::onVerticalSyncChanged(bool& value) {
    ofSetVerticalSync(value);
}

// Switched off, the TUIO clients let go of the touches of the last frame sent.
void ofxCorvixApp::onEnableTuio2dBlobChanged(bool& value) {
    if (!value)
        tuio.stopSending();
}

// Not clamped: the limiter treats 0 and less as no limit.
void ofxCorvixApp::onFpsLimitationChanged(int& value) {
    ofSetFrameRate(value);
}

void ofxCorvixApp::onAppSizeChanged(ofVec2f& value) {
    std::optional<int> width = windowSide(value.x), height = windowSide(value.y);
    if (!width || !height) {
        ofLogWarning("ofxCorvixApp") << "app size " << value.x << " x " << value.y
                                     << " is no window size; the window keeps its own";
        return;
    }
    ofSetWindowShape(*width, *height);
}
