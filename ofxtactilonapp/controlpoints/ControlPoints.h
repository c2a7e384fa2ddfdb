#pragma once
// The control points that tie the camera's view to the output image: n pairs (4 or more) of a
// source point on the displayed 512 x 424 depth image (mirrored as "Flip H"/"Flip V" say) and a
// destination point on the output image. Each list, in order and closed, is a polygon. They
// persist in "corners.xml" in the data folder:
//
//   <CORNERS>
//       <SRC> <PT><X>106.093383789</X><Y>62.093383789</Y></PT> ... </SRC>
//       <DST> ... </DST>
//   </CORNERS>
//
// Coordinates are written from the float widened to double with nine decimals, so they read
// back as the same floats; a missing X or Y, or text that is no number, reads as 0.
//
// The homography needs two lists of equal count with at least four points each; "Num of
// Corners" lays out 4 to 10, and a file may hold up to a thousand, more than any table needs,
// which every per-frame step handles in time linear in the count. A file whose lists differ in
// count or hold one to three or more than a thousand points is refused like a missing one (one
// warning naming the file and the counts), before any point is read. Two empty lists are taken.
//
// Nothing here needs GL: the touch-quality tool links this too and lays out the default
// points with the front end's own code.

#include <string>
#include <vector>

#include "ofVec2f.h"

class ofxXmlSettings;

struct ControlPoints {
    static constexpr const char* fileName = "corners.xml";
    // The fewest points the homography takes, the most a list may hold, and the top of the
    // range of "Num of Corners".
    static constexpr size_t minCount = 4;
    static constexpr size_t maxCount = 1000;
    static constexpr size_t maxLayoutCount = 10;

    std::vector<ofVec2f> src; // displayed depth image, x 0..511, y 0..423
    std::vector<ofVec2f> dst; // output image, x 0..W-1, y 0..H-1

    // Replaces both lists from "corners.xml" when it holds both, or neither.
    void load();
    // Writes both lists to "corners.xml", whole or not at all; false, with a logged line that
    // names the file and the reason, when it was not written.
    bool save() const;
    // The default layout: n points on a circle in each space, clockwise from the top.
    void layoutCircle(int n, int width, int height);
};

bool readPoints(ofxXmlSettings& xml, const std::string& listName, std::vector<ofVec2f>& points);
bool writePoints(ofxXmlSettings& xml, const std::string& listName, const std::vector<ofVec2f>& points);

// The first index, in list order, of a point strictly closer than radius to p; -1 if none.
int findPoint(const ofVec2f& p, float radius, const std::vector<ofVec2f>& points);
// Adds delta, then clamps x to 0..maxX and y to 0..maxY.
void movePointClamped(ofVec2f& point, const ofVec2f& delta, float maxX, float maxY);
// The even-odd rule; an empty polygon contains nothing.
bool pointInPolygon(const ofVec2f& p, const std::vector<ofVec2f>& polygon);
