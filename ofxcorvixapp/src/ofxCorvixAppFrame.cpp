// One frame of the tracking application: the update (chain, contours, tracking, TUIO, stage
// senders) and the draw (the stage grid, the hot area, the blobs, the panels).
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "ofAppBaseWindow.h"
#include "ofGraphics.h"
#include "ofUtils.h"
#include "ofxCorvixApp.h"

namespace {

// The free strip left of the grid, for the panel.
constexpr float kPanelStripWidth = 250;
// The DXGI format every stage is sent in (DXGI_FORMAT_B8G8R8A8_UNORM).
constexpr unsigned kStageFormat = 87;
// The forced background capture lasts this long from startTime, in milliseconds.
constexpr float kForcedCaptureMs = 3000;

} // namespace

// [SECTION] Update

void ofxCorvixApp::update() {
    ofSetWindowTitle("FPS: " + ofToString(ofGetFrameRate(), 1));

    // A copy of the handle: it shares the GL texture, whichever source it came from.
    ofTexture input = getInputTexture();
    if (!input.isAllocated()) {
        std::printf("tex.isAllocated() == false\n");
        reportWaitingInput();
        return;
    }
    tuio.setSize(input.getWidth(), input.getHeight());

    // In unsigned 64-bit arithmetic an elapsed time under startTime wraps to a huge value, so
    // only the frames from startTime on, for kForcedCaptureMs, capture the background.
    float sinceStart = float(ofGetElapsedTimeMillis() - uint64_t(startTime));
    if (sinceStart < kForcedCaptureMs)
        filterChain.subtractBg = true;
    // The previous frame's finding: the chain learns the background slower while touched.
    filterChain.blobsPresent = !contourFinder.blobs.empty();
    filterChain.process(input);
    // A capture request, the operator's or the one above, applies to exactly one run.
    filterChain.subtractBg = false;

    if (enableTuio2dBlob) {
        contourFinder.findContours(filterChain.resultTexture);
        blobTracker.track(&contourFinder);
        tuio.send2Dblb(blobTracker.getBlobMap());
    }
    sendStages();
    mirrorReceiverName();
}

ofTexture& ofxCorvixApp::getStageTexture(int key) {
    switch (key) {
    case 1:
        return filterChain.resultTexture;
    case 2:
        return filterChain.bgTexture;
    case 3:
        return filterChain.fgTexture;
    case 4:
        return filterChain.highpassTexture;
    case 5:
        return filterChain.amplifyTexture;
    default:
        return filterChain.rawTexture;
    }
}

void ofxCorvixApp::sendStages() {
    for (auto& [key, component] : spoutComponents)
        if (component->sender)
            component->sender->send(getStageTexture(key), false, kStageFormat);
}

// After creation "name" follows the name the receiver reports; without a receiver (the front
// end supplies the input) it is empty.
void ofxCorvixApp::mirrorReceiverName() {
    if (!spoutReceiver) {
        receiverName = std::string();
        return;
    }
    std::string name = spoutReceiver->getName();
    if (name != receiverName.get())
        receiverName = name;
}

// [SECTION] Draw

void ofxCorvixApp::draw() {
    // Chosen again, with all its effects: the draw shows what is there now.
    const ofTexture& input = getInputTexture();
    if (input.isAllocated() && enableDrawDebugInfo)
        drawDebugView();
    ofxImGuiParameter::drawAll();
}

void ofxCorvixApp::drawDebugView() {
    ofTexture* stages[kStageCount] = {&filterChain.rawTexture,      &filterChain.resultTexture,
                                      &filterChain.bgTexture,       &filterChain.fgTexture,
                                      &filterChain.highpassTexture, &filterChain.amplifyTexture};
    ofPushStyle();
    ofDisableAlphaBlending();
    ofSetColor(255, 255, 255, 255);
    ofFill();

    float colW = std::max(float(ofGetWidth()) - kPanelStripWidth, 0.0f) / 3;
    float rowH = float(ofGetHeight()) * 0.5f;
    ofRectangle rect0;
    for (int i = 0; i < kStageCount; ++i) {
        float x = kPanelStripWidth + float(i % 3) * colW, y = float(i / 3) * rowH;
        ofRectangle rect = fitTextureRect(*stages[i], x, y, colW, rowH);
        if (i == 0)
            rect0 = rect;
        // Before the chain's first run (the input came only with this draw) there is nothing
        // to show yet.
        if (!stages[i]->isAllocated())
            continue;
        stages[i]->setRGToRGBASwizzles(true);
        stages[i]->draw(rect);
        stages[i]->setRGToRGBASwizzles(false);
    }

    if (enableDrawHotArea2dBlob) {
        ofPushStyle();
        ofEnableAlphaBlending();
        ofSetColor(255, 0, 0, 31);
        const ofRectangle& area = tuio.hotArea2dBlb.get();
        ofDrawRectangle(rect0.x + area.x * rect0.width, rect0.y + area.y * rect0.height,
                        area.width * rect0.width, area.height * rect0.height);
        ofPopStyle();
    }

    if (enableTuio2dBlob) {
        const ofTexture& raw = filterChain.rawTexture;
        for (qvBlob& blob : blobTracker.getBlobs())
            blob.draw(rect0.x, rect0.y, raw.getWidth(), raw.getHeight(), rect0.width, rect0.height);
    }
    ofPopStyle();
}

ofRectangle fitTextureRect(const ofTexture& texture, float x, float y, float w, float h) {
    float tw = texture.getWidth(), th = texture.getHeight();
    if (!(tw > 0 && th > 0))
        return ofRectangle(x + w * 0.5f, y + h * 0.5f, 0, 0);
    float a = tw / th;
    float fittedW, fittedH;
    if (a > w / h) {
        fittedW = w - 3;
        fittedH = fittedW / a;
    } else {
        fittedH = h - 3;
        fittedW = a * fittedH;
    }
    return ofRectangle(x + (w - fittedW) * 0.5f, y + (h - fittedH) * 0.5f, fittedW, fittedH);
}
