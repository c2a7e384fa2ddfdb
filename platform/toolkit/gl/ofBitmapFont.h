#pragma once
// The toolkit's bitmap font: printable ASCII in cells 8 pixels wide, lines 13 pixels apart.
//
// The anchor (x, y) is the start of the first line's baseline: capitals stand on the row just
// above y and are 7 pixels tall, descenders reach 2 pixels below it. "\n" starts a new line,
// "\t" advances to the next multiple of four cells; other bytes outside printable ASCII
// take a cell and draw nothing. The glyph shapes come from stb_easy_font. CPU only.

#include <string>
#include <vector>

#include "ofVec2f.h"

constexpr int OF_BITMAP_CHAR_WIDTH = 8;
constexpr int OF_BITMAP_LINE_HEIGHT = 13;

// Triangles (consecutive triples of pixel offsets from the anchor, y downwards) that cover
// the glyphs' pixels exactly.
std::vector<ofVec2f> ofBitmapStringTriangles(const std::string& text);
