/*
 * Checks the bitmap font's geometry as a flat list of triangle vertices from
 * ofBitmapStringTriangles, with no GL drawing at all. One test checks the bounds of single glyphs
 * against the anchor. Another checks the fixed advance of cells, new lines and tabs by comparing
 * the last glyph of a longer text with "H" drawn alone and then shifted. A third checks that
 * empty, blank or unprintable text yields no vertices.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ofBitmapFont.h"

namespace {

// The box starts inverted, so the first point sets all four sides; on an empty list it stays
// inverted.
struct Box {
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
};

Box bounds(const std::vector<ofVec2f>& t) {
    Box b;
    for (const ofVec2f& p : t) {
        b.minX = std::min(b.minX, p.x), b.maxX = std::max(b.maxX, p.x);
        b.minY = std::min(b.minY, p.y), b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

// The vector is taken by value, so the caller's copy is left unchanged.
std::vector<ofVec2f> shifted(std::vector<ofVec2f> t, float dx, float dy) {
    for (ofVec2f& p : t)
        p += ofVec2f(dx, dy);
    return t;
}

} // namespace

TEST(BitmapFont, CapitalsStandOnTheBaselineInsideTheirCell) {
    auto h = ofBitmapStringTriangles("H");
    ASSERT_FALSE(h.empty());
    // Every three vertices make one triangle.
    EXPECT_EQ(h.size() % 3, 0u);
    Box b = bounds(h);
    EXPECT_GE(b.minX, 0);
    EXPECT_LE(b.maxX, OF_BITMAP_CHAR_WIDTH);
    EXPECT_EQ(b.maxY, 0) << "the glyph ends on the row above the anchor";
    // With y growing downward, the capital spans y -7 to 0 relative to the anchor.
    EXPECT_EQ(b.minY, -7);
    Box g = bounds(ofBitmapStringTriangles("g"));
    EXPECT_GT(g.maxY, 0) << "descenders reach below the baseline";
}

TEST(BitmapFont, CellsAndLinesHaveFixedSizes) {
    auto h = ofBitmapStringTriangles("H");
    auto cases = std::vector<std::pair<std::string, ofVec2f>>{
        {"iH", {8, 0}},                       // a narrow glyph still takes a whole cell
        {" H", {8, 0}},   {"\x01H", {8, 0}},  // unprintable: a cell, nothing drawn
        {"\nH", {0, 13}}, {"ab\nH", {0, 13}}, // a new line starts at the left again
        {"\tH", {32, 0}}, {"abcde\tH", {64, 0}},
    };
    for (auto& [text, offset] : cases) {
        auto t = ofBitmapStringTriangles(text);
        ASSERT_GE(t.size(), h.size()) << text;
        // "H" comes last in each text, so its triangles are the final h.size() vertices. For
        // "abcde\tH", five cells reach x 40 and the tab moves on to the next stop at 64.
        std::vector<ofVec2f> last(t.end() - long(h.size()), t.end());
        EXPECT_EQ(last, shifted(h, offset.x, offset.y)) << "text \"" << text << "\"";
    }
}

TEST(BitmapFont, UnprintableAndEmptyTextDrawNothing) {
    EXPECT_TRUE(ofBitmapStringTriangles("").empty());
    EXPECT_TRUE(ofBitmapStringTriangles(" \t\n").empty());
    // These are DEL, two high bytes and escape.
    EXPECT_TRUE(ofBitmapStringTriangles("\x7f\x80\xff\x1b").empty());
}
