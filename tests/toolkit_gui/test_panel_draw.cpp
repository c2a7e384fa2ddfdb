// Where the panel's parts land: the panel drawn into a frame buffer and read back.

#include "FrontEndGroup.h"
#include "GLImage.h"
#include "WindowFixture.h"
#include "ofxPanel.h"

namespace {

const ofColor background(10, 60, 10);

class PanelDraw : public test::WindowTest {
protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        window = open();
        ASSERT_TRUE(window);
        // At (522, 10) the panel's 200-pixel width ends at 722, inside the 740-wide frame buffer
        // that drawn uses.
        panel.setup(p.group, "kinect2.xml", 522, 10);
    }
    // The panel over the background, as the window would show it from its top left.
    ofPixels drawn() {
        ofFbo fbo;
        // Nearest filtering keeps the colours exact. At 740 by 440 the buffer covers the panel's
        // shape, which ends at x 722 and y 427.
        fbo.allocate(test::nearestSettings(740, 440, GL_RGBA8));
        fbo.begin();
        ofClear(background);
        panel.draw();
        fbo.end();
        EXPECT_GL_OK();
        return test::readBack(fbo);
    }
    // Only channels 0 to 2 are read, so alpha plays no part in the comparison. Fractional
    // coordinates are truncated to whole pixels.
    static ofColor at(const ofPixels& pixels, float x, float y) {
        return {pixels.at(size_t(x), size_t(y), 0), pixels.at(size_t(x), size_t(y), 1),
                pixels.at(size_t(x), size_t(y), 2)};
    }
    // How many pixels of the area have that colour.
    static int count(const ofPixels& pixels, const ofRectangle& area, const ofColor& colour) {
        int n = 0;
        // The float loops step one pixel at a time from the area's origin, so an area starting at
        // a fraction covers the pixels at its truncated coordinates.
        for (float y = area.y; y < area.y + area.height; ++y)
            for (float x = area.x; x < area.x + area.width; ++x)
                n += at(pixels, x, y) == colour;
        return n;
    }

    std::shared_ptr<ofAppGLFWWindow> window;
    test::FrontEndGroup p;
    ofxPanel panel;
};

// The colours the panel paints: header, bar fill, separating lines and text or icons.
const ofColor header(80, 80, 80), fill(128, 128, 128), black(0, 0, 0), white(255, 255, 255);

} // namespace

TEST_F(PanelDraw, ThePanelLandsAtItsPosition) {
    const ofRectangle shape = panel.getShape();
    // 417 = 18 for the header + 21 rows, with a 1-pixel gap between parts.
    EXPECT_EQ(shape, ofRectangle(522, 10, 200, 417)) << "a header and 21 rows, a pixel apart";
    ofPixels pixels = drawn();
    EXPECT_EQ(at(pixels, 522, 10), header) << "the header's top left corner";
    EXPECT_EQ(at(pixels, 600, 27), header);
    // One pixel outside each edge: 521 on the left, 722 on the right, 9 above and 427 below must
    // all show the background.
    for (auto [x, y] : {std::pair{521.f, 15.f}, {722.f, 15.f}, {600.f, 9.f}, {600.f, 427.f}})
        EXPECT_EQ(at(pixels, x, y), background) << x << ", " << y;
    // The header covers rows 10 to 27, so row 28 is the black line beneath it.
    EXPECT_EQ(at(pixels, 600, 28), black) << "the line below the header";
    EXPECT_EQ(at(pixels, 721, 426), black) << "the last row's bottom right corner";
}

TEST_F(PanelDraw, TheIconsAndTheControlsShowTheirState) {
    p.flipV = false;
    p.autoCalibrate = true;
    ofPixels pixels = drawn();
    for (const ofRectangle& icon : {panel.getLoadIconShape(), panel.getSaveIconShape()}) {
        const int lit = count(pixels, icon, white);
        EXPECT_GT(lit, 40) << icon;
        EXPECT_LT(lit, int(icon.width * icon.height)) << icon;
    }

    // Output Width 384 of 16..960 fills 39 % of its bar.
    const ofRectangle width = panel.getControlShape("Output Width");
    EXPECT_EQ(at(pixels, width.x + 1, width.y + 1), fill);
    EXPECT_EQ(at(pixels, width.x + 76, width.y + 1), fill);
    EXPECT_EQ(at(pixels, width.x + 79, width.y + 1), black);
    // (384-16)/(960-16) = 368/944 = 0.39, and 0.39 of a 200-pixel bar is 77.97, which gives 78
    // filled pixels in each of the bar's top three rows.
    EXPECT_EQ(count(pixels, {width.x, width.y, width.width, 3}, fill), 3 * 78);
    // Its label on the left and its value on the right, in white.
    EXPECT_GT(count(pixels, {width.x, width.y, 100, width.height}, white), 30) << "Output Width";
    EXPECT_GT(count(pixels, {width.x + 170, width.y, 30, width.height}, white), 10) << "384";

    const ofRectangle on = panel.getControlShape("Auto Calibrate");
    const ofRectangle off = panel.getControlShape("Flip V");
    // The check box is a square inset 2 pixels from the row's left and top, with a side of the row
    // height less 4. Its y is given separately for each row.
    const ofRectangle box(on.x + 2, 0, on.height - 4, on.height - 4);
    EXPECT_EQ(count(pixels, {box.x, on.y + 2, box.width, box.height}, fill), int(box.width * box.height));
    const int outline = count(pixels, {box.x, off.y + 2, box.width, box.height}, fill);
    // An outlined square of side s has 4*(s-1) edge pixels; 52 corresponds to a side of 14, which
    // is an 18-pixel row less 4.
    EXPECT_EQ(outline, 4 * 13) << "only the box's edge";

    // A vector's row with its name, then its three sliders at -5 of -8..8.
    const ofRectangle minXyz = panel.getControlShape("Min XYZ");
    // A vector's row begins with two black rows above its name.
    EXPECT_EQ(count(pixels, {minXyz.x, minXyz.y, minXyz.width, 2}, black), int(minXyz.width * 2));
    EXPECT_GT(count(pixels, minXyz, white), 20);
    for (int c = 0; c < 3; ++c) {
        const ofRectangle bar = panel.getControlShape("Min XYZ", c);
        // Each slider sits 19 pixels below the one before it, and the first sits 19 pixels below
        // the row's top.
        EXPECT_EQ(bar.y, minXyz.y + (c + 1) * 19);
        EXPECT_EQ(count(pixels, {bar.x, bar.y, bar.width, 1}, fill), 37) << "3/16 of the bar";
    }
}

TEST_F(PanelDraw, DrawingLeavesTheStyleAsItWas) {
    ofSetColor(1, 2, 3, 4);
    ofNoFill();
    ofEnableBlendMode(OF_BLENDMODE_MULTIPLY);
    // before is a copy taken before drawing. after refers to the current style, read once drawing
    // has finished.
    const ofStyle before = ofGetStyle();
    drawn();
    const ofStyle& after = ofGetStyle();
    EXPECT_EQ(after.color, before.color);
    EXPECT_EQ(after.bFill, before.bFill);
    EXPECT_EQ(after.blendingMode, before.blendingMode);
}
