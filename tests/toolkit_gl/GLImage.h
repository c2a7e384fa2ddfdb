#pragma once
// Small helpers for the GL suites: frame buffers cleared to a known value and pixel checks
// against an expectation computed on the CPU.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "ofFbo.h"
#include "ofGLUtils.h"
#include "ofGraphics.h"
#include "ofPixels.h"

namespace test {

inline ofFboSettings nearestSettings(int w, int h, GLint format) {
    ofFboSettings s;
    s.width = w;
    s.height = h;
    s.internalformat = format;
    s.textureTarget = GL_TEXTURE_2D;
    s.minFilter = GL_NEAREST;
    s.maxFilter = GL_NEAREST;
    return s;
}

inline ofPixels readBack(const ofFbo& fbo) {
    ofPixels p;
    EXPECT_TRUE(fbo.readToPixels(p));
    return p;
}

// Counts the pixels whose channel differs from the expectation by more than `tolerance`,
// and describes the first few.
inline ::testing::AssertionResult matches(const ofPixels& p, size_t channel,
                                          const std::function<int(int x, int y)>& expected,
                                          int tolerance = 0) {
    std::ostringstream wrong;
    int count = 0;
    for (size_t y = 0; y < p.getHeight(); ++y)
        for (size_t x = 0; x < p.getWidth(); ++x) {
            int want = expected(int(x), int(y));
            int got = p.at(x, y, channel);
            if (std::abs(want - got) > tolerance && ++count <= 5)
                wrong << " (" << x << ", " << y << "): " << got << " not " << want << ";";
        }
    if (count == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " pixels differ:" << wrong.str();
}

} // namespace test
