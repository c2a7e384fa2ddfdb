#pragma once
// One blob of the tracking pipeline: a contour with its measures, identity, motion and timing.
// The contour finder makes one per kept contour, the tracker copies, identifies and smooths
// them, the TUIO sender sends the tracked ones and the debug view draws them.
//
// A plain value type: copying copies every field and the points, moving moves the points.
// Units: positions and sizes in pixels of the image the contour was found in (x to the right,
// y downwards); angle in radians; speed in pixels per millisecond; age, sitting time and
// down time in seconds of the elapsed-time clock; timeStamp in its milliseconds.
//
// draw() and drawCross() need the renderer and live in a translation unit of the graphics
// library, so this record and everything built on it compile and test without GL.

#include <cstdint>
#include <vector>

#include "ofRectangle.h"
#include "ofVec2f.h"
#include "ofVec3f.h"

class qvBlob {
public:
    // Every number 0, white, no points, stamped with the elapsed milliseconds now.
    qvBlob();

    std::vector<ofVec3f> pts; // contour points in contour order, z = 0; at most 1024
    int32_t nPts = 0;         // number of points in pts
    int32_t id = 0;           // tracking identifier, 200 and up; -1 = not tracked yet
    int32_t cid = 0;          // second identifier, carried and shown, never assigned
    float area = 0;           // enclosed area, square pixels
    float length = 0;         // perimeter of the closed contour
    float angle = 0;          // angle of the minimum-area rectangle, radians
    float speed = 0;          // |displacement| per millisecond of the last tracking step
    float age = 0;            // seconds since the identifier was given
    float sitting = 0;        // seconds since the identifier while never fast; -1 = disarmed
    float downTime = 0;       // elapsed seconds when the identifier was given
    float timeStamp = 0;      // elapsed milliseconds when the record was first made
    ofRectangle boundingRect; // axis-aligned bounds: top-left corner, width, height
    ofRectangle box;          // minimum-area rectangle: (x, y) is its CENTRE, turned by angle
    ofVec3f centroid;         // z = 0; smoothed by the tracker
    ofVec2f displacement;     // change of the smoothed centroid since the previous step
    bool hole = false;        // carried, never set: no contour is classed as a hole
    int32_t color = 0xFFFFFF; // 0xRRGGBB; random once tracked

    // Debug graphics: maps the pixel space of a textureWidth x textureHeight texture onto the
    // screen rectangle (x, y, width, height) and draws the rotated rectangle with its cross,
    // the contour and a label. Defined with the renderer.
    void draw(float x, float y, float textureWidth, float textureHeight, float width, float height);
    // The cross through the rotated rectangle's centre; called by draw() in its turned frame.
    void drawCross();
};
