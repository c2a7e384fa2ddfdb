/*
 * Tests that an ofParameter<ofTexture> added to the panel becomes a viewer item drawn by
 * Panel::drawTextureView, and checks what that viewer draws and saves. The fixture makes the
 * hidden test window 160 square, renders into an offscreen framebuffer of the same size, and sets
 * the panel to cover the whole window with settings.xml kept in a temporary directory. Each
 * drawing test writes settings that open the viewer, loads them, and draws two frames. It then
 * measures the last item's rectangle, which afterItemsEvent records into last, and reads pixels
 * back from the framebuffer. TearDown undoes SetUp in reverse and puts the window back to 64
 * square.
 */
#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <gtest/gtest.h>
#include <imgui.h>

#include "GLTestContext.h"
#include "PanelGLSupport.h"
#include "PanelTestSupport.h"
#include "ofPixels.h"
#include "ofTexture.h"
#include "ofXml.h"

namespace {

using Panel = ofxImGuiParameter;
using test::TestPanel;

// A viewer of a small 2-D texture in a panel that fills the hidden test window.
class TextureViewer : public test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // A skipped GL test leaves target at 0, so TearDown skips both the release and the resize.
        if (IsSkipped())
            return;
        // Room below the menu and the viewer's header for the image.
        GLFWwindow* window = test::GLTestContext::get()->window();
        resize(window, 160);
        // The size the window actually has is read back, and both the framebuffer and the panel
        // rectangle are built from it.
        glfwGetWindowSize(window, &width, &height);
        bindTarget();
        // With the data root on the temporary directory, the panel's settings.xml and the files
        // the tests write through dir are the same file.
        ofSetDataPathRoot(dir.path());
        ofxImGuiParameter::setupGui();
        // A null IniFilename keeps ImGui from loading or saving its own ini file, so only the
        // panel's XML settings decide whether the viewer is open.
        ImGui::GetIO().IniFilename = nullptr;
        panel.fileName = "settings.xml";
        panel.setup("Panel", ofRectangle(0, 0, float(width), float(height)), 2);
        // last keeps the rectangle of the most recently drawn item, which every measurement below
        // relies on.
        panel.afterItemsEvent.add(&last, &test::LastItem::onAfterItems);
    }
    void TearDown() override {
        ofxImGuiParameter::exitAll();
        // The texture is replaced by an empty one after the GUI exits and while the GL context
        // still exists.
        texture = ofParameter<ofTexture>();
        if (target) {
            releaseTarget();
            resize(test::GLTestContext::get()->window(), 64);
        }
        GLTest::TearDown();
    }
    // An 8 x 4 texture of one colour, sampled as GL_TEXTURE_2D as ImGui's renderer needs.
    void fillTexture(unsigned char r, unsigned char g, unsigned char b) {
        ofPixels pixels;
        pixels.allocate(8, 4, 4);
        // Four bytes per pixel gives 8 × 4 × 4 = 128 bytes, so the loop visits 32 pixels.
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = r, pixels[i + 1] = g, pixels[i + 2] = b, pixels[i + 3] = 255;
        }
        ofTexture t;
        t.allocate(8, 4, GL_RGBA8, false);
        t.loadData(pixels);
        texture.set(t);
    }
    // ImGui lays its frame out for the window's size; the frame is drawn into a frame buffer
    // of that size, since a hidden window's own drawable does not follow a resize.
    static void resize(GLFWwindow* window, int side) { glfwSetWindowSize(window, side, side); }
    void bindTarget() {
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &target);
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    }
    void releaseTarget() {
        // The framebuffer is unbound before it is deleted, so later drawing goes back to the
        // default framebuffer.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &target);
        glDeleteTextures(1, &colour);
    }
    void frame(int count = 1) { test::drawPanelsOnBlack(count); }
    std::array<int, 3> pixel(float x, float y) { return test::readPixel(x, y, height); }

    int width = 0, height = 0;
    GLuint target = 0, colour = 0;
    test::TempDir dir;
    test::ManualClock clock{1234};
    // The parameter's own name is RAW, and the settings element uses the same name.
    ofParameter<ofTexture> texture{"RAW", ofTexture()};
    TestPanel panel;
    test::LastItem last;
};

} // namespace

TEST_F(TextureViewer, ATextureIsShownByAViewerNamedAfterIt) {
    Panel::Item* item = panel.add(texture);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->draw, &Panel::drawTextureView);
    EXPECT_EQ(item->param->getName(), "[ofTexture]: RAW");
    // The panel wraps the texture in a separate viewer parameter, so the item's parameter is not
    // the fixture's texture.
    EXPECT_FALSE(item->param->isReferenceTo(texture)) << "the item holds the viewer, not the texture";
    test::LogCapture log;
    // The viewer cannot be turned into text: toString gives an empty string and logs an error
    // instead.
    EXPECT_EQ(item->param->toString(), "");
    EXPECT_TRUE(log.contains(OF_LOG_ERROR, "ofParameter", "Trying to serialize non-serializable parameter"));
}

TEST_F(TextureViewer, AnUnallocatedTextureShowsOnlyItsHeader) {
    panel.add(texture);
    // The IsOpen attribute opens the viewer's header without a click.
    dir.write("settings.xml", "<ofxImGuiParameter><RAW IsOpen=\"true\" /></ofxImGuiParameter>");
    ASSERT_TRUE(panel.loadSettings(""));
    frame(2);
    // With an unallocated texture no image follows the header, so the last item is exactly one
    // frame high.
    EXPECT_EQ(last.max.y - last.min.y, ImGui::GetFrameHeight()) << "the header was the last item";
    EXPECT_GL_OK();
}

TEST_F(TextureViewer, AnOpenViewerDrawsTheImageScaledToThePanel) {
    fillTexture(255, 0, 0);
    panel.add(texture);
    dir.write("settings.xml", "<ofxImGuiParameter><RAW IsOpen=\"true\" /></ofxImGuiParameter>");
    ASSERT_TRUE(panel.loadSettings(""));
    frame(2);
    const float w = last.max.x - last.min.x, h = last.max.y - last.min.y;
    EXPECT_GT(w, 8.0f) << "fitted to the panel's width";
    // The 8 × 4 texture has an aspect of 2, so a fitted image of width w must be w / 2 high.
    EXPECT_NEAR(w / h, 2.0f, 0.05f) << "the image keeps the texture's proportions";
    // The middle of the drawn image must carry the texture's pure red.
    auto inside = pixel((last.min.x + last.max.x) / 2, (last.min.y + last.max.y) / 2);
    EXPECT_EQ(inside, (std::array<int, 3>{255, 0, 0}));
    EXPECT_GL_OK();

    // The state is stored under the texture's own name.
    ASSERT_TRUE(panel.saveSettings(""));
    ofXml xml;
    ASSERT_TRUE(xml.load(dir.file("settings.xml")));
    ASSERT_TRUE(xml.setTo("RAW"));
    // IsOpen is saved as an attribute, while IsOriginSize and IsShowDetail are saved as child
    // values.
    EXPECT_EQ(xml.getAttribute("IsOpen"), "true");
    EXPECT_EQ(xml.getValue("IsOriginSize"), "false");
    EXPECT_EQ(xml.getValue("IsShowDetail"), "false");
}

TEST_F(TextureViewer, AtItsOwnSizeTheImageIsTheTexturesSize) {
    fillTexture(0, 255, 0);
    panel.add(texture);
    dir.write("settings.xml", "<ofxImGuiParameter><RAW IsOpen=\"true\"><IsOriginSize>true</IsOriginSize>"
                              "<IsShowDetail>true</IsShowDetail></RAW></ofxImGuiParameter>");
    ASSERT_TRUE(panel.loadSettings(""));
    frame(2);
    // With IsOriginSize true, the image is not scaled: it stays at the texture's 8 × 4 pixels.
    EXPECT_EQ(last.max.x - last.min.x, 8.0f);
    EXPECT_EQ(last.max.y - last.min.y, 4.0f);
    // Offsetting by half of 8 and half of 4 lands on the centre of the unscaled image.
    EXPECT_EQ(pixel(last.min.x + 4, last.min.y + 2), (std::array<int, 3>{0, 255, 0}));
    EXPECT_GL_OK();
}
