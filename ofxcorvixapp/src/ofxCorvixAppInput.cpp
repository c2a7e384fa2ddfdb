// The tracking application's choice of input, made again at every call (twice per frame:
// at the start of the update and of the draw).
//
// Precedence: the front end's output texture whenever its pointer is set (the receiver is
// then given up and the test video closed); once the front end has cleared it (its window was
// closed), the other two as before its first output, which is said once (and the TUIO clients
// get an empty frame); else the receiver's texture while it receives
// from a sender that is not one of this application's own stage senders (an empty "name"
// connects to the first sender of another program not named like a stage); else the test
// video. A receiver that is not receiving is given one receive (connect or receive) when more
// than a second has passed since the last one; a connection made that way shows from the
// following call on. The video is loaded when none is, closed when "video path" names another
// file (the new one loads at the next call), and advanced otherwise.
#include "ofxCorvixApp.h"

#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofUtils.h"

float ofxCorvixApp::lastReceiveRetry = 0;

namespace {

// Longer than this since the last receive, a receiver that is not receiving tries again.
constexpr float kRetrySeconds = 1.0f;

} // namespace

ofTexture& ofxCorvixApp::getInputTexture() {
    if (sharedInputTexture) {
        frontEndWasInput = true;
        spoutReceiver.reset();
        if (videoPlayer.isLoaded())
            videoPlayer.close();
        return *sharedInputTexture;
    }
    if (frontEndWasInput) {
        frontEndWasInput = false;
        ofLogNotice("ofxCorvixApp") << "the front end gives no output any more (its window is closed): the "
                                       "input is a texture sender or the test video again";
        // Without another input no frame follows, and the TUIO clients would hold the front
        // end's last touches for ever.
        tuio.stopSending();
    }

    if (!spoutReceiver) {
        spoutReceiver = SpoutLib::Receiver::create(receiverName.get(), GL_RGBA8);
        // An empty name takes the first sender that can be input: one named like a stage,
        // another tactilon's say, would be refused below for the rest of the run.
        spoutReceiver->platformReceiver.SetNamesNotChosen(stageNames());
    }

    if (receiverIsInput()) {
        // Returned also when this receive fails: the receiver has just cleared the texture, so
        // the caller sees one frame without input before the video takes over.
        spoutReceiver->receive(false);
        lastReceiveRetry = ofGetElapsedTimef();
        return spoutReceiver->texture;
    }

    if (ofGetElapsedTimef() - lastReceiveRetry > kRetrySeconds) {
        spoutReceiver->receive(false);
        lastReceiveRetry = ofGetElapsedTimef();
    }
    return testVideoTexture();
}

bool ofxCorvixApp::isStageName(const std::string& name) const {
    return stageNames().count(name) > 0;
}

std::set<std::string> ofxCorvixApp::stageNames() const {
    std::set<std::string> names;
    for (const auto& entry : spoutComponents)
        names.insert(entry.second->getName());
    return names;
}

// The name the receiver holds (the platform may have rewritten it), not the parameter: a
// receiver reading one of this application's own senders would feed the chain its output.
bool ofxCorvixApp::receiverIsInput() const {
    return spoutReceiver && !isStageName(spoutReceiver->getName()) && spoutReceiver->texture.isAllocated();
}

ofTexture& ofxCorvixApp::testVideoTexture() {
    const std::string& path = videoPath.get();
    if (!videoPlayer.isLoaded()) {
        // A file that cannot be opened stays unloaded and is tried again at the next call.
        if (videoPlayer.load(path)) {
            videoPlayer.setLoopState(OF_LOOP_NORMAL);
            videoPlayer.play();
        }
    } else if (videoPlayer.getMoviePath() != path) {
        videoPlayer.stop();
        videoPlayer.close();
    } else {
        videoPlayer.update();
    }
    return videoPlayer.getTexture();
}

// The per-frame line says only that there is no input; a newcomer also needs to know which
// sender and which file the application is looking for, so that is said once, at a frame that
// is still waiting. A frame lost to a sender that has just gone, while the video is loaded,
// waits for nothing: the video is the input from the next call on; nor does the frame in which
// the receiver has just connected: its sender is the input from the next call on.
void ofxCorvixApp::reportWaitingInput() {
    if (waitingInputReported || videoPlayer.isLoaded() || receiverIsInput())
        return;
    waitingInputReported = true;
    // The receiver's own name: it was made once, and is what it keeps trying.
    const std::string name = spoutReceiver ? spoutReceiver->getName() : receiverName.get();
    std::string sender;
    if (name.empty())
        sender = "the first texture sender of another program";
    else if (isStageName(name))
        sender = "no texture sender (\"" + ofPrintableText(name) +
                 "\" is one of this program's own stages, never its input)";
    else
        sender = "the texture sender \"" + ofPrintableText(name) + "\"";
    const std::string& path = videoPath.get();
    const std::string video =
        path.empty() ? "a video (\"Tester\" -> \"video path\" is empty)"
                     : "the video \"" + ofPrintableText(ofToDataPath(path, true)) + "\" to become playable";
    ofLogNotice("ofxCorvixApp") << "no input yet: waiting for " << sender << ", or for " << video;
}
