// qvBlob's debug graphics: the graphics half of the blob record.
#include <algorithm>
#include <string>

#include "ofGraphics.h"
#include "ofUtils.h"
#include "qvBlob.h"

namespace {

constexpr float degreesPerRadian = 57.29577951308232f;

std::string fixed1(float v) { return ofToString(v, 1); }

} // namespace

void qvBlob::draw(float x, float y, float textureWidth, float textureHeight, float width, float height) {
    ofNoFill();
    ofPushMatrix();
    ofTranslate(x, y, 0);
    ofScale(width / textureWidth, height / textureHeight, 1);

    // The rectangle and its cross turn by angle about the rectangle's centre.
    ofPushMatrix();
    ofTranslate(box.x, box.y, 0);
    ofRotateDeg(angle * degreesPerRadian, 0, 0, 1);
    ofTranslate(-box.x, -box.y, 0);
    ofSetHexColor(0x0000FF);
    ofDrawRectangle(box.x - box.width * 0.5f, box.y - box.height * 0.5f, box.width, box.height);
    ofSetHexColor(0x0099FF);
    drawCross();
    ofPopMatrix();

    // A record made by hand may claim more points than it holds.
    size_t n = std::min(pts.size(), size_t(std::max(nPts, 0)));
    ofSetHexColor(0xFF0099);
    ofBeginShape();
    for (size_t i = 0; i < n; ++i)
        ofVertex(pts[i].x, pts[i].y);
    ofEndShape(true);
    ofPopMatrix();

    ofSetHexColor(0xFF0000);
    float px = centroid.x * width / textureWidth + x;
    float py = centroid.y * height / textureHeight + y;
    ofDrawBitmapString(" sid: " + std::to_string(id) + " cid: " + std::to_string(cid), px + 10, py - 7);
    ofDrawBitmapString("(" + fixed1(centroid.x) + ", " + fixed1(centroid.y) + ", " + fixed1(centroid.z) + ")", px + 10,
                       py + 7);
}

void qvBlob::drawCross() {
    ofDrawLine(box.x - box.width, box.y, box.x + box.width, box.y);
    ofDrawLine(box.x, box.y - box.height, box.x, box.y + box.height);
}
