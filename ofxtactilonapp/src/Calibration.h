#pragma once
// Geometry of the surface calibration (points through the toolkit's row-vector matrices, the
// mid-points of a polygon's edges) and the text form of "w2c.txt".
//
// "w2c.txt" holds the toolkit's text form of a 4 x 4 matrix: four rows, each element the float
// as a stream writes it by default ("%g") right-aligned in 8 characters, ", " between the
// elements of a row and a line break between rows (none after the last):
//
//          1,        0,        0,        0
//          0,        1,        0,        0
//          ...
//
// Reading takes the first number, then skips exactly two characters before each further
// number of a row and exactly one (the line break) before the first of the next row, each
// number skipping leading white space. Text in any other layout is misread or stops reading.

#include <string>
#include <vector>

#include "ofMatrix4x4.h"
#include "ofVec2f.h"

// (x, y, 0, 1) times the matrix, divided by w where w is not 0.
ofVec2f projectPoint(const ofMatrix4x4& matrix, const ofVec2f& point);
// The mid-point of edge k = int(n * t) mod n, from vertex k to vertex k + 1 (mod n); (0, 0) for
// an empty polygon.
ofVec2f edgeMidPoint(float t, const std::vector<ofVec2f>& polygon);

// The largest "w2c.txt" that is read: the matrix's text takes about 150 bytes.
constexpr size_t w2cMaxFileBytes = size_t(64) << 10;
// The matrix in the text form of "w2c.txt".
std::string matrixText(const ofMatrix4x4& matrix);
// Reads the text form into elements row by row, as far as it goes: returns how many finite
// numbers were read in a row before the first one that could not be read or is not finite
// (16 for a whole matrix). Elements after that keep their values.
int readMatrixText(const std::string& text, ofMatrix4x4& matrix);

// The largest element, in metres, of a world-to-camera matrix or of its inverse that the
// front end takes: a kilometre. A real calibration holds unit axes and an origin within the
// sensor's reach of 8 m; the clip pass needs the inverse.
constexpr double maxW2cElement = 1000;

// Why a world-to-camera matrix is of no use, as words that follow "a matrix" ("that cannot be
// inverted", ...), or nullptr for one within range whose inverse is within range too. Checked
// also as "w2c.txt" would hold it (six digits), so that a matrix taken saves and loads back.
const char* w2cFault(const ofMatrix4x4& matrix);
