#pragma once
// Turns a polygon outline into triangles, for filled shapes.
//
// Odd winding: a point is inside when a ray from it crosses the outline an odd number of
// times, so concave polygons fill correctly and self-crossing ones fill like the even-odd rule
// of a vector drawing program. Runs on the CPU (GLU's tessellator), no GL context needed;
// O(n log n) in the number of points. Fewer than three points, or a coordinate that is not a
// finite number, give no triangles.

#include <vector>

#include "ofVec3f.h"

// Triangles as consecutive triples of points; intersections of crossing edges become new
// points. z is carried along (the outline is expected to lie in a plane of constant z).
std::vector<ofVec3f> ofTessellatePolygon(const std::vector<ofVec3f>& outline);
