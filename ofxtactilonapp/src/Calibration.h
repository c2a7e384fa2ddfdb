#pragma once
// Geometry of the surface calibration: points through the toolkit's row-vector matrices and
// the mid-points of a polygon's edges.

#include <vector>

#include "ofMatrix4x4.h"
#include "ofVec2f.h"

// (x, y, 0, 1) times the matrix, divided by w where w is not 0.
ofVec2f projectPoint(const ofMatrix4x4& matrix, const ofVec2f& point);
// The mid-point of edge k = int(n * t) mod n, from vertex k to vertex k + 1 (mod n).
ofVec2f edgeMidPoint(float t, const std::vector<ofVec2f>& polygon);
