#include "ofBitmapFont.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_easy_font.h>
#pragma GCC diagnostic pop

namespace {

constexpr int capitalHeight = 7;
constexpr int glyphOffsetX = 1; // centres the 5- to 6-pixel glyphs in their cell

void addGlyph(char c, float x, float y, std::vector<ofVec2f>& out) {
    // One character at a time: stb_easy_font would index its tables out of range for bytes
    // outside 32..126, and the cells must be of equal width.
    char text[2] = {c, 0};
    static char buffer[4096]; // 64 bytes per quad; the busiest glyph has fewer than 20 quads
    int quads = stb_easy_font_print(x, y, text, nullptr, buffer, sizeof buffer);
    for (int q = 0; q < quads; ++q) {
        ofVec2f v[4];
        for (int i = 0; i < 4; ++i) {
            const float* p = reinterpret_cast<const float*>(buffer + (q * 4 + i) * 16);
            v[i] = {p[0], p[1]};
        }
        out.insert(out.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
    }
}

} // namespace

std::vector<ofVec2f> ofBitmapStringTriangles(const std::string& text) {
    std::vector<ofVec2f> triangles;
    int column = 0;
    int line = 0;
    for (char c : text) {
        if (c == '\n') {
            column = 0;
            ++line;
            continue;
        }
        if (c == '\t') {
            column = (column / 4 + 1) * 4;
            continue;
        }
        auto byte = static_cast<unsigned char>(c);
        if (byte > 32 && byte < 127)
            addGlyph(c, float(column * OF_BITMAP_CHAR_WIDTH + glyphOffsetX),
                     float(line * OF_BITMAP_LINE_HEIGHT - capitalHeight), triangles);
        ++column;
    }
    return triangles;
}
