#pragma once
// Drawing the panels into the current GL framebuffer and reading the result back.

#include <epoxy/gl.h>

#include <array>

#include "ofxImGuiParameter.h"

namespace test {

// Frames of all panels, each on a black background.
inline void drawPanelsOnBlack(int count = 1) {
    for (int i = 0; i < count; ++i) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ofxImGuiParameter::drawAll();
    }
}

// The colour x pixels from the left and y pixels from the top of a framebuffer of that height.
inline std::array<int, 3> readPixel(float x, float y, int height) {
    unsigned char rgba[4] = {};
    glReadPixels(int(x), height - 1 - int(y), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

} // namespace test
