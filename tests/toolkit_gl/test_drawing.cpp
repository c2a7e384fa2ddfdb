/*
 * Draws into small, nearest-filtered frame buffers through the global drawing API and compares
 * every pixel with an expectation computed on the CPU. The checks cover rectangles, transforms,
 * viewports, textures with mirroring, tint and swizzles, concave polygons, outlines, circles,
 * blend modes, styles, bitmap text, arrows, a flipped perspective and the batching of many
 * vertices. DrawingTest resets the style before each test. target reallocates the one shared fbo
 * and returns it, so begin can be chained, and each test calls fbo.end before reading back. Most
 * expectations use the pixel-centre rule: a pixel counts as covered when (x + 0.5, y + 0.5) lies
 * strictly inside the shape.
 */
#include <cmath>

#include "GLImage.h"
#include "GLTestContext.h"
#include "ofBitmapFont.h"
#include "ofFbo.h"
#include "ofGraphics.h"

namespace {

class DrawingTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        // A fresh default style keeps the colour, fill and blending left by an earlier test from
        // leaking in.
        ofSetStyle(ofStyle{});
    }
    void TearDown() override {
        // Tests that switch rectangle textures off get them back on here.
        ofEnableArbTex();
        test::GLTest::TearDown();
    }
    // A cleared buffer of that size and format; drawing happens between begin and end.
    ofFbo& target(int w, int h, GLint format = GL_R8) {
        // Each call reallocates the same member, so a buffer from an earlier case is replaced.
        fbo.allocate(test::nearestSettings(w, h, format));
        return fbo;
    }
    ofFbo fbo;
};

// A pixel is drawn when its centre lies inside the shape.
bool insideRect(int x, int y, float rx, float ry, float rw, float rh) {
    float cx = x + 0.5f, cy = y + 0.5f;
    // Taking min and max handles negative sizes: {10, 1, -3, 2} spans x 7 to 10, which lights
    // columns 7, 8 and 9. The strict inequalities leave a centre lying on an edge unlit.
    return cx > std::min(rx, rx + rw) && cx < std::max(rx, rx + rw) && cy > std::min(ry, ry + rh) &&
           cy < std::max(ry, ry + rh);
}

// Even-odd ray casting at the pixel centre.
bool insidePolygon(int x, int y, const std::vector<ofVec3f>& poly) {
    float px = x + 0.5f, py = y + 0.5f;
    bool inside = false;
    // j trails i, so each pass looks at the edge from poly[j] to poly[i], starting with the edge
    // from the last point to the first.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const ofVec3f &a = poly[i], &b = poly[j];
        // The first condition only admits edges that cross the horizontal line through the centre,
        // so b.y - a.y is never zero in the division.
        if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

ofPixels checker(size_t w, size_t h) {
    ofPixels p(w, h, 4);
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            // Red runs 10, 50, 90, 130 across the columns and green runs 20, 80 down the rows, so
            // a misplaced texel changes a value.
            p.at(x, y, 0) = uint8_t(40 * x + 10);
            p.at(x, y, 1) = uint8_t(60 * y + 20);
            p.at(x, y, 2) = 7;
            p.at(x, y, 3) = 255;
        }
    return p;
}

} // namespace

TEST_F(DrawingTest, RectanglesLandOnPixelPositionsFromTheTopLeft) {
    // The cases include a negative width, a negative height, and a rectangle partly off the buffer
    // whose visible part is columns 0 to 2 and rows 0 and 1.
    const ofRectangle cases[] = {{2, 3, 4, 5}, {0, 0, 1, 1}, {10, 1, -3, 2}, {5, 9, 6, -4}, {-2, -2, 5, 4}};
    for (const ofRectangle& r : cases) {
        target(12, 10).begin();
        ofSetColor(255);
        ofDrawRectangle(r);
        fbo.end();
        EXPECT_TRUE(test::matches(test::readBack(fbo), 0, [&](int x, int y) {
            return insideRect(x, y, r.x, r.y, r.width, r.height) ? 255 : 0;
        })) << r;
    }
    EXPECT_GL_OK();
}

TEST_F(DrawingTest, TransformsApplyInLocalCoordinates) {
    target(16, 16).begin();
    ofSetColor(255);
    ofPushMatrix();
    ofTranslate(8, 8);
    ofRotateDeg(90); // on screen, with y down: clockwise
    ofDrawRectangle(0, 0, 4, 2);
    ofPopMatrix();
    ofPushMatrix();
    ofTranslate(1, 1);
    ofScale(2, 3);
    ofDrawRectangle(0, 0, 1, 1);
    ofPopMatrix();
    fbo.end();
    EXPECT_TRUE(test::matches(test::readBack(fbo), 0, [](int x, int y) {
        // Rotating (u, v) by 90 degrees gives (-v, u): the 4 x 2 rectangle covers x 6..7, y 8..11.
        bool rotated = x >= 6 && x < 8 && y >= 8 && y < 12;
        // Scaling by (2, 3) after the translation turns the unit square into x 1 to 3 and y 1 to
        // 4.
        bool scaled = x >= 1 && x < 3 && y >= 1 && y < 4;
        return rotated || scaled ? 255 : 0;
    }));
    EXPECT_GL_OK();
}

TEST_F(DrawingTest, ViewportCountsFromTheTopLeftOfTheBuffer) {
    target(16, 16).begin();
    ofViewport(4, 2, 8, 8);
    // This maps screen coordinates onto the new viewport's own pixels.
    ofSetupScreen();
    EXPECT_EQ(ofGetCurrentViewport(), ofRectangle(4, 2, 8, 8));
    ofSetColor(255);
    ofDrawRectangle(0, 0, 8, 1); // the viewport's own top row: buffer row 2
    ofSetColor(100);
    // This rectangle starts at viewport (2, 4), which is buffer (6, 6), and is cut at the
    // viewport's right and bottom edges, x 12 and y 10.
    ofDrawRectangle(2, 4, 100, 100); // clipped at the viewport's edges
    fbo.end();
    EXPECT_TRUE(test::matches(test::readBack(fbo), 0, [](int x, int y) {
        if (x < 4 || x >= 12 || y < 2 || y >= 10)
            return 0;
        // The white row 2 lies above y 6, so the grey rectangle never overwrites it.
        return y == 2 ? 255 : x >= 6 && y >= 6 ? 100 : 0;
    }));
    EXPECT_GL_OK();
}

TEST_F(DrawingTest, TextureDrawsAtASizeAndMirrorsWithNegativeSizes) {
    // A 4 x 2 image scaled by 2 into (2, 1); each case gives the source texel for an offset
    // (u, v) inside the drawn rectangle.
    struct Case {
        const char* name;
        float x, y, w, h;
        bool mirrorX, mirrorY;
        bool arb;
    };
    const Case cases[] = {
        {"plain", 2, 1, 8, 4, false, false, false},
        {"mirrored left to right", 10, 1, -8, 4, true, false, false},
        {"mirrored top to bottom", 2, 5, 8, -4, false, true, false},
        {"both", 10, 5, -8, -4, true, true, false},
        {"rectangle texture", 2, 1, 8, 4, false, false, true},
        {"rectangle texture mirrored", 10, 5, -8, -4, true, true, true},
    };
    const ofPixels src = checker(4, 2);
    for (const Case& c : cases) {
        // The texture kind is chosen before allocate; TearDown switches rectangle textures back
        // on.
        c.arb ? ofEnableArbTex() : ofDisableArbTex();
        ofTexture tex;
        tex.allocate(src);
        // Nearest filtering makes each texel an exact 2 x 2 block of pixels.
        tex.setTextureMinMagFilter(GL_NEAREST, GL_NEAREST);
        target(12, 6, GL_RGBA8).begin();
        ofSetColor(255);
        tex.draw(c.x, c.y, c.w, c.h);
        fbo.end();
        ofPixels out = test::readBack(fbo);
        // Only red and green vary in the checker, so these two channels are enough to identify
        // every texel.
        for (size_t channel : {0u, 1u})
            EXPECT_TRUE(test::matches(out, channel,
                                      [&](int x, int y) {
                                          if (x < 2 || x >= 10 || y < 1 || y >= 5)
                                              return 0;
                                          // Pixel (7, 4) gives u 2 and v 1; mirrored left to right
                                          // it reads u 1 instead.
                                          int u = (x - 2) / 2, v = (y - 1) / 2;
                                          if (c.mirrorX)
                                              u = 3 - u;
                                          if (c.mirrorY)
                                              v = 1 - v;
                                          return int(src.at(size_t(u), size_t(v), channel));
                                      }))
                << c.name << ", channel " << channel;
    }
    EXPECT_GL_OK();
}

TEST_F(DrawingTest, TextureTakesTheColourAsTint) {
    ofDisableArbTex();
    ofPixels white(2, 2, 4);
    white.set(255);
    ofTexture tex;
    tex.allocate(white);
    target(2, 2, GL_RGBA8).begin();
    ofSetColor(255, 128, 0);
    // A white texture multiplied by the colour gives the colour itself: (255, 128, 0).
    tex.draw(0, 0);
    fbo.end();
    ofPixels out = test::readBack(fbo);
    EXPECT_TRUE(test::matches(out, 0, [](int, int) { return 255; }));
    EXPECT_TRUE(test::matches(out, 1, [](int, int) { return 128; }));
    EXPECT_TRUE(test::matches(out, 2, [](int, int) { return 0; }));
    EXPECT_GL_OK();
}

TEST_F(DrawingTest, ConcavePolygonFillsOnlyItsInside) {
    // No pixel centre lies on an edge, so the expectation is exact.
    const std::vector<ofVec3f> shapes[] = {
        {{1, 1}, {15, 1}, {15, 5}, {5, 5}, {5, 15}, {1, 15}},             // an L
        {{1, 1}, {15, 1}, {8.3f, 8.1f}, {15, 15}, {1, 15}, {6.2f, 7.9f}}, // a notched arrow
        {{1, 2.2f}, {15, 13.9f}, {15, 2.1f}, {1, 14.1f}},                 // a bow tie, crossing itself
    };
    // Each shape is drawn into a freshly allocated buffer and checked on its own.
    for (const auto& shape : shapes) {
        target(16, 16).begin();
        ofSetColor(255);
        ofBeginShape();
        for (const ofVec3f& p : shape)
            ofVertex(p.x, p.y);
        ofEndShape(true);
        fbo.end();
        EXPECT_TRUE(test::matches(test::readBack(fbo), 0,
                                  [&](int x, int y) { return insidePolygon(x, y, shape) ? 255 : 0; }))
            << "a shape of " << shape.size() << " points";
    }
    EXPECT_GL_OK();
}

TEST_F(DrawingTest, OutlinesDrawLinesOnly) {
    target(12, 12).begin();
    ofSetColor(255);
    ofNoFill();
    // A line at y 4.5 runs through the centres of row 4; from x 0 to 10 it is expected to light
    // columns 0 to 9.
    ofDrawLine(0, 4.5f, 10, 4.5f);
    ofBeginShape();
    ofVertex(1.5f, 7.5f);
    ofVertex(9.5f, 7.5f);
    ofVertex(9.5f, 10.5f);
    ofEndShape(false); // open: no line back up the diagonal
    fbo.end();
    EXPECT_TRUE(test::matches(
        test::readBack(fbo), 0,
        [](int x, int y) {
            // The last pixel of each segment stays dark: the top row stops at x 8, and nothing is
            // lit at (9, 10).
            bool line = y == 4 && x < 10;
            bool top = y == 7 && x >= 1 && x < 9;
            bool side = x == 9 && y >= 7 && y < 10;
            return line || top || side ? 255 : 0;
        },
        0))
        << "lines one pixel wide";
    EXPECT_GL_OK();
}

TEST_F(DrawingTest, CirclesCoverTheirDisc) {
    target(21, 21).begin();
    ofSetColor(255);
    ofDrawCircle(10.5f, 10.5f, 8);
    fbo.end();
    ofPixels filled = test::readBack(fbo);
    int count = 0;
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) {
            // Inside 7.5 a pixel must be lit and beyond 8.5 it must be dark; the band between may
            // go either way.
            float d = std::hypot(x + 0.5f - 10.5f, y + 0.5f - 10.5f);
            bool lit = filled.at(size_t(x), size_t(y)) == 255;
            count += lit;
            if (d < 7.5f) {
                EXPECT_TRUE(lit) << x << ", " << y;
            }
            if (d > 8.5f) {
                EXPECT_FALSE(lit) << x << ", " << y;
            }
        }
    // A 32-sided polygon of radius 8: 16 r^2 sin(2 pi / 32) = 199.7
    EXPECT_NEAR(count, 199.7, 6);

    target(21, 21).begin();
    ofNoFill();
    ofDrawCircle(10.5f, 10.5f, 8);
    fbo.end();
    ofPixels ring = test::readBack(fbo);
    // The centre of pixel (18, 10) is 8 from the circle's centre, so it lies on the ring.
    EXPECT_EQ(ring.at(10, 10), 0) << "an outline leaves the centre empty";
    EXPECT_EQ(ring.at(18, 10), 255);
    EXPECT_GL_OK();
}

// Thousands of draws in one frame, among them shapes of more vertices than the renderer's
// vertex buffer holds at a time: each draw shows its own vertices, in its own colour.
TEST_F(DrawingTest, ManyDrawsInOneFrameEachShowTheirOwnVertices) {
    constexpr int kSide = 32;
    // Values run from 1 to 250 and are never 0 or 255, so a cell showing the clear colour or the
    // disc shows a dropped draw. For example, value(2, 1, 1) = (7 + 13 + 62) % 250 + 1 = 83.
    auto value = [](int round, int x, int y) { return (x * 7 + y * 13 + round * 31) % 250 + 1; };
    target(kSide, kSide).begin();
    for (int round = 0; round < 3; ++round) {
        // A disc over everything, of 20 000 vertices and, once, of 60 000.
        ofSetCircleResolution(round == 1 ? 60000 : 20000);
        ofSetColor(255);
        // A radius of kSide covers the whole buffer.
        ofDrawCircle(kSide / 2.f, kSide / 2.f, kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                ofSetColor(value(round, x, y));
                ofDrawRectangle(float(x), float(y), 1, 1);
            }
    }
    fbo.end();
    // Each round paints over the previous one, so only round 2's values may remain.
    EXPECT_TRUE(test::matches(test::readBack(fbo), 0, [&](int x, int y) { return value(2, x, y); }));
    EXPECT_GL_OK();
}

TEST_F(DrawingTest, BlendModesFollowTheirArithmetic) {
    // Destination grey 200 (alpha 255), source (100, 50, 250) with alpha 128.
    const float a = 128 / 255.f;
    struct Case {
        ofBlendMode mode;
        std::function<float(float d, float s)> expected;
    };
    const Case cases[] = {
        {OF_BLENDMODE_DISABLED, [](float, float s) { return s; }},
        {OF_BLENDMODE_ALPHA, [&](float d, float s) { return s * a + d * (1 - a); }},
        {OF_BLENDMODE_MULTIPLY, [](float d, float s) { return d * s / 255; }},
        {OF_BLENDMODE_ADD, [&](float d, float s) { return std::min(255.f, d + s * a); }},
        {OF_BLENDMODE_SUBTRACT, [&](float d, float s) { return std::max(0.f, d - s * a); }},
        {OF_BLENDMODE_SCREEN, [](float d, float s) { return s + d - s * d / 255; }},
    };
    const int source[3] = {100, 50, 250};
    for (const Case& c : cases) {
        target(4, 4, GL_RGBA8).begin();
        // The opaque grey clear makes the destination 200 in every channel; blending is set only
        // after the clear.
        ofClear(200, 200, 200, 255);
        ofEnableBlendMode(c.mode);
        ofSetColor(source[0], source[1], source[2], 128);
        ofDrawRectangle(0, 0, 4, 4);
        fbo.end();
        ofPixels out = test::readBack(fbo);
        for (size_t ch = 0; ch < 3; ++ch) {
            int want = int(std::lround(c.expected(200, float(source[ch]))));
            // A tolerance of 1 absorbs the 8-bit rounding the GPU does.
            EXPECT_TRUE(test::matches(
                out, ch, [&](int, int) { return want; }, 1))
                << "blend mode " << c.mode << ", channel " << ch;
        }
    }
    EXPECT_GL_OK();
}

TEST_F(DrawingTest, SwizzleShowsOneChannelTexturesGrey) {
    ofDisableArbTex();
    ofPixels red(2, 2, 1), redGreen(2, 2, 2);
    red.set(77);
    for (size_t i = 0; i < 4; ++i)
        redGreen[i * 2] = 77, redGreen[i * 2 + 1] = 200;
    struct Case {
        const ofPixels* pixels;
        bool swizzle;
        int rgba[4];
    };
    const Case cases[] = {
        {&red, true, {77, 77, 77, 255}},
        {&red, false, {77, 0, 0, 255}},
        {&redGreen, true, {77, 77, 77, 200}},
        {&redGreen, false, {77, 200, 0, 255}},
    };
    for (const Case& c : cases) {
        ofTexture tex;
        tex.allocate(*c.pixels);
        tex.setRGToRGBASwizzles(c.swizzle);
        target(2, 2, GL_RGBA8).begin();
        // Blending is off, so alpha 200 is stored as it is rather than mixed with the cleared
        // buffer.
        ofDisableBlendMode();
        tex.draw(0, 0);
        fbo.end();
        ofPixels out = test::readBack(fbo);
        for (size_t ch = 0; ch < 4; ++ch)
            EXPECT_TRUE(test::matches(out, ch, [&](int, int) { return c.rgba[ch]; }))
                << c.pixels->getNumChannels() << " channels, swizzle " << c.swizzle << ", channel " << ch;
    }
    EXPECT_GL_OK();
}

TEST_F(DrawingTest, PushAndPopStyle) {
    ofSetColor(1, 2, 3, 4);
    ofNoFill();
    ofEnableBlendMode(OF_BLENDMODE_ADD);
    ofPushStyle();
    ofSetColor(255);
    ofFill();
    ofDisableBlendMode();
    ofSetCircleResolution(5);
    ofPopStyle();
    EXPECT_EQ(ofGetStyle().color, ofColor(1, 2, 3, 4));
    EXPECT_EQ(ofGetFill(), OF_OUTLINE);
    EXPECT_EQ(ofGetStyle().blendingMode, OF_BLENDMODE_ADD);
    // The resolution of 5 set inside the push is undone, back to the default of 32.
    EXPECT_EQ(ofGetStyle().circleResolution, 32);
    ofPopStyle(); // one too many: reported, nothing changes
    EXPECT_EQ(ofGetStyle().color, ofColor(1, 2, 3, 4));

    // The restored style is the one that draws.
    target(2, 2).begin();
    ofPushStyle();
    ofSetColor(50);
    ofFill();
    ofDisableBlendMode();
    ofPushStyle();
    ofSetColor(255);
    ofEnableBlendMode(OF_BLENDMODE_ADD);
    ofPopStyle();
    ofDrawRectangle(0, 0, 2, 2);
    ofDrawRectangle(0, 0, 2, 2); // without blending the second rectangle does not add up
    ofPopStyle();
    fbo.end();
    // The inner pop brings back colour 50 with no blending, so the two overlapping rectangles
    // leave 50, not 100.
    EXPECT_TRUE(test::matches(test::readBack(fbo), 0, [](int, int) { return 50; }));
    EXPECT_GL_OK();
}

TEST_F(DrawingTest, BitmapTextFollowsTheTransformAndStaysUpright) {
    // What the font's own triangles cover, at the anchor in buffer pixels.
    auto expected = [](const std::string& text, int ax, int ay) {
        auto triangles = ofBitmapStringTriangles(text);
        return [=](int x, int y) {
            float px = x + 0.5f - ax, py = y + 0.5f - ay;
            for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
                const ofVec2f &a = triangles[i], &b = triangles[i + 1], &c = triangles[i + 2];
                auto side = [&](const ofVec2f& p, const ofVec2f& q) {
                    return (q.x - p.x) * (py - p.y) - (q.y - p.y) * (px - p.x);
                };
                float s1 = side(a, b), s2 = side(b, c), s3 = side(c, a);
                if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0))
                    return 255;
            }
            return 0;
        };
    };
    target(24, 16).begin();
    ofSetColor(255);
    ofPushMatrix();
    ofTranslate(3, 2);
    ofScale(2, 2); // moves the anchor, not the glyph size
    ofDrawBitmapString("Hi", 1, 5);
    ofPopMatrix();
    fbo.end();
    // The anchor (1, 5), scaled by 2 and then moved by (3, 2), lands at (5, 12); the glyphs keep
    // their natural size there.
    EXPECT_TRUE(test::matches(test::readBack(fbo), 0, expected("Hi", 5, 12)));
    EXPECT_GL_OK();
}

TEST_F(DrawingTest, ArrowEndsInASolidHead) {
    target(20, 10).begin();
    ofSetColor(255);
    // The shaft runs along the centres of row 5, and the head has size 3.
    ofDrawArrow(ofVec3f(1, 5.5f), ofVec3f(18, 5.5f), 3);
    fbo.end();
    ofPixels out = test::readBack(fbo);
    EXPECT_EQ(out.at(4, 5), 255) << "the line";
    EXPECT_EQ(out.at(4, 3), 0);
    EXPECT_EQ(out.at(14, 4), 255) << "the head is wider than the line";
    EXPECT_EQ(out.at(14, 6), 255);
    EXPECT_EQ(out.at(19, 5), 0) << "nothing beyond the tip";
    EXPECT_GL_OK();
}

TEST_F(DrawingTest, CameraUpShowsAtTheTopThroughAFlippedPerspective) {
    // The 3-D view's recipe: a perspective projection with y negated before projecting, and a
    // camera looking down -z with y up. A line going up from the axis must end above the centre.
    target(16, 16).begin();
    ofSetMatrixMode(OF_MATRIX_PROJECTION);
    ofPushMatrix();
    ofLoadMatrix(ofMatrix4x4::newPerspectiveMatrix(60, 1, 0.1f, 10));
    ofScale(1, -1, 1);
    ofSetMatrixMode(OF_MATRIX_MODELVIEW);
    ofPushMatrix();
    ofLoadMatrix(ofMatrix4x4::newTranslationMatrix(0, 0, -2));
    ofSetColor(255);
    ofDrawRectangle(-0.1f, 0.2f, 0.2f, 0.6f); // camera y from 0.2 to 0.8: up
    ofPopMatrix();
    ofSetMatrixMode(OF_MATRIX_PROJECTION);
    ofPopMatrix();
    ofSetMatrixMode(OF_MATRIX_MODELVIEW);
    fbo.end();
    ofPixels out = test::readBack(fbo);
    int above = 0, below = 0;
    for (size_t y = 0; y < 16; ++y)
        for (size_t x = 0; x < 16; ++x)
            (y < 8 ? above : below) += out.at(x, y) == 255;
    EXPECT_GT(above, 0);
    EXPECT_EQ(below, 0);
    EXPECT_GL_OK();
}

// Shapes of very different vertex counts and colours, one after the other, with another
// vertex array bound in between (as Dear ImGui leaves one): each draws only itself, in its
// own colour.
TEST_F(DrawingTest, EachShapeDrawsItsOwnVerticesInItsOwnColour) {
    const ofRectangle big(1, 1, 8, 10), small(11, 2, 3, 3), last(11, 7, 4, 4);
    target(16, 12, GL_RGBA8).begin();
    ofDisableBlendMode();
    ofSetColor(255, 0, 0);
    // The big rectangle's outline walked in 400 steps: far more vertices than a rectangle's.
    ofBeginShape();
    for (int i = 0; i < 400; ++i) {
        // i / 100 picks one of the four sides, and t moves from 0 to 0.99 along it.
        float t = float(i % 100) / 100;
        ofVec2f corner[] = {{big.x, big.y},
                            {big.x + big.width, big.y},
                            {big.x + big.width, big.y + big.height},
                            {big.x, big.y + big.height},
                            {big.x, big.y}};
        const ofVec2f &a = corner[i / 100], &b = corner[i / 100 + 1];
        ofVertex(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
    }
    ofEndShape(true);
    ofSetColor(0, 255, 0);
    ofDrawRectangle(small);
    GLuint foreign = 0;
    // The test binds its own vertex array, so the next draw has to bind the renderer's own array
    // rather than rely on whatever is bound.
    glGenVertexArrays(1, &foreign);
    glBindVertexArray(foreign);
    ofSetColor(0, 0, 255);
    ofDrawRectangle(last);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &foreign);
    fbo.end();
    const ofPixels seen = test::readBack(fbo);
    // Each rectangle used one pure primary colour and none of them overlap, so each channel must
    // show only its own rectangle; stray or stale vertices would appear in the wrong channel.
    const ofRectangle* byChannel[] = {&big, &small, &last};
    for (size_t channel = 0; channel < 3; ++channel) {
        const ofRectangle& r = *byChannel[channel];
        EXPECT_TRUE(test::matches(
            seen, channel,
            [&](int x, int y) { return insideRect(x, y, r.x, r.y, r.width, r.height) ? 255 : 0; }))
            << "channel " << channel;
    }
    EXPECT_GL_OK();
}
