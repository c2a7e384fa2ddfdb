#pragma once
// ofxCorvixApp: the tracking application, the application of the second window.
//
// Once per frame it takes an input texture (getInputTexture: the front end's output, else a
// texture-sharing receiver, else a looping test video), runs the GPU filter chain on it and,
// while "Enable TUIO 2D Blob" is on, reads the contact image back, finds the contours, tracks
// the blobs and sends one TUIO "2Dblb" frame; when the switch goes off, and at exit, the TUIO
// clients get one empty frame, so that they let go of the last touches. Then it hands every
// stage whose switch is on to its sender ("RAW", "RESULT", "BG", "FG", "HIGHPASS",
// "AMPLIFY", each under its own name).
// Its draw shows the six stages in a 3 x 2 grid right of a 250-pixel strip, the TUIO hot area
// and the blobs over "RAW", and last the parameter panel "Settings" (file "settings.xml").
//
//   auto app = std::make_shared<ofxCorvixApp>();   // a GL context must be current: the
//   ofRunApp(window, app);                         // chain loads its programs here
//
// Settings: the panel's ten top-level items are "vertical sync" (true), "fps limitation"
// (60, 1..1000), "app size" (the window's size), "Enable", "TUIO", "Contour Finder",
// "Blob Tracker", "Corvix", "Spout" and "Tester". Values are set before their listeners are
// added, so only loading "settings.xml" (at set-up) or an operator's edit applies them to the
// window. From 3000 ms to just under 6000 ms of the toolkit's clock every frame captures the
// background.
//
// Failures: without input every update prints "tex.isAllocated() == false" and skips the
// frame; draw then shows only the panels. A missing or unreadable settings file applies
// nothing. A video that cannot be opened is tried again at every input choice (the player
// logs it once); a receiver that cannot connect is retried once a second.
// Cost per frame: the chain (eleven passes by default), one read-back of the contact image,
// the contour search and tracking, one UDP bundle, one read-back per enabled stage sender.
// Main thread only, in the second window's context.
//
// The members are public, as the toolkit's applications keep them, so the front end, tools
// and tests can reach them; the front end writes only sharedInputTexture and reads only the
// chain's "BG" texture.

#include <map>
#include <memory>
#include <set>
#include <string>

#include "BlobTracker.h"
#include "ContourFinder.h"
#include "ProcessFiltersGPU.h"
#include "SpoutLib.h"
#include "ofBaseApp.h"
#include "ofParameter.h"
#include "ofParameterGroup.h"
#include "ofRectangle.h"
#include "ofTexture.h"
#include "ofVec2f.h"
#include "ofVideoPlayer.h"
#include "ofxImGuiParameter.h"
#include "qvTUIO.h"

class ofxCorvixApp : public ofBaseApp {
public:
    // The operator's switch for sending one stage: a boolean parameter named after the stage
    // that makes the stage's sender when it turns on and drops it when it turns off. The
    // platform sender itself appears at the sender's first send (SpoutLib.h).
    class SpoutComponent {
    public:
        explicit SpoutComponent(const std::string& stageName);
        ~SpoutComponent();
        SpoutComponent(const SpoutComponent&) = delete;
        SpoutComponent& operator=(const SpoutComponent&) = delete;

        std::string getName() const;
        void onEnableChanged(bool& value);

        ofParameter<bool> enable;
        std::string stageName;
        std::shared_ptr<SpoutLib::Sender> sender;
    };

    // The stage names by their key in spoutComponents.
    static constexpr int kStageCount = 6;
    static const char* const kStageNames[kStageCount];

    ofxCorvixApp();
    ~ofxCorvixApp() override;

    void setup() override;
    void update() override;
    void draw() override;
    void exit() override;
    void windowResized(int width, int height) override;
    void keyPressed(int key) override;

    // The texture to process in this frame; it may be unallocated (see ofxCorvixAppInput.cpp
    // for the order of the sources and the retry timing).
    ofTexture& getInputTexture();
    // The published stage texture that a key selects: 1 to 5 their own stage, any other "RAW".
    ofTexture& getStageTexture(int key);

    void onVerticalSyncChanged(bool& value);
    void onEnableTuio2dBlobChanged(bool& value);
    void onFpsLimitationChanged(int& value);
    void onAppSizeChanged(ofVec2f& value);

    ofParameter<ofVec2f> appSize;
    ofParameter<bool> enableDrawDebugInfo;
    ofParameter<bool> enableDrawHotArea2dBlob;
    ofParameter<bool> enableTuio2dBlob;
    ofParameter<bool> verticalSync;
    ofParameter<int> fpsLimitation;
    ProcessFiltersGPU filterChain;
    ContourFinder contourFinder;
    BlobTracker blobTracker;
    qvTUIO tuio;
    ofVideoPlayer videoPlayer;
    ofxImGuiParameter gui;
    int startTime;
    ofTexture* sharedInputTexture;
    std::map<int, std::shared_ptr<SpoutComponent>> spoutComponents;
    std::shared_ptr<SpoutLib::Receiver> spoutReceiver;
    ofParameterGroup spoutGroup;
    ofParameterGroup senderGroup;
    ofParameterGroup receiverGroup;
    ofParameterGroup testerGroup;
    ofParameter<std::string> receiverName;
    ofParameter<std::string> videoPath;

    // Seconds of the toolkit's clock at the last receive of the input choice; one value for
    // the whole process, 0 at start.
    static float lastReceiveRetry;

private:
    bool isStageName(const std::string& name) const;
    std::set<std::string> stageNames() const;
    // Whether the receiver is connected to a sender that is not one of the stages.
    bool receiverIsInput() const;
    ofTexture& testVideoTexture();
    void reportWaitingInput();
    void sendStages();
    void mirrorReceiverName();
    void drawDebugView();

    // Whether the input the application waits for has been named (once, at the first frame
    // without input).
    bool waitingInputReported = false;
    // Whether the last input choice took the front end's texture: when the front end gives it
    // up (its window closed), the change of input is said once.
    bool frontEndWasInput = false;
};

// The rectangle in which a texture is drawn into the cell (x, y, w, h): its aspect kept, the
// limiting side 3 pixels shorter than the cell's, centred. A texture without a size gets an
// empty rectangle at the cell's centre.
ofRectangle fitTextureRect(const ofTexture& texture, float x, float y, float w, float h);
