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
// back as the same floats; a missing X or Y reads as 0.
//
// The homography needs two lists of equal count with at least four points each; "Num of
// Corners" lays out 4 to 10, and a file may hold up to a thousand, more than any table needs,
// which every per-frame step handles in time linear in the count. A file whose lists differ in
// count or hold one to three or more than a thousand points is refused like a missing one (one
// warning naming the file and the counts), before any point is read. Two empty lists are taken.
// A file with an X or Y whose text holds no number (or one beyond a float's range) is refused
// so too, with one warning naming the point and its text.
//
// Nothing here needs GL: the touch-quality tool links this too and lays out the default
// points with the front end's own code.

#include <cstddef>
#include <optional>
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

// Reads the first list of that name under the current element; false when there is none, or
// when a coordinate is refused (readCoordinate), with its reason in `problem`.
bool readPoints(ofxXmlSettings& xml, const std::string& listName, std::vector<ofVec2f>& points,
                std::string& problem);
bool writePoints(ofxXmlSettings& xml, const std::string& listName, const std::vector<ofVec2f>& points);

// A coordinate of "corners.xml" from the text of its X or Y element; no text (the element is
// missing) gives 0. Text that holds no number, or a number beyond a float's range, gives none
// and says so in `problem` ("the X of point 3 in SRC holds "junk", not a number", for `axis`
// "X" of index 2, points counted from 1): the whole file is then refused. The touch-quality
// tool reads the file by this rule too.
std::optional<float> readCoordinate(const std::optional<std::string>& text, const std::string& listName,
                                    size_t index, const char* axis, std::string& problem);

// The first index, in list order, of a point strictly closer than radius to p; -1 if none.
int findPoint(const ofVec2f& p, float radius, const std::vector<ofVec2f>& points);
// Adds delta, then clamps x to 0..maxX and y to 0..maxY.
void movePointClamped(ofVec2f& point, const ofVec2f& delta, float maxX, float maxY);
// The even-odd rule; an empty polygon contains nothing.
bool pointInPolygon(const ofVec2f& p, const std::vector<ofVec2f>& polygon);
