// A filter stage: its frame buffer, the textures it hands out, its uniforms and copy stages.
#include <gtest/gtest.h>

#include "CpuFilters.h"
#include "FilterGLSupport.h"
#include "TestSupport.h"
#include "imagefiltergpu.h"
#include "ofGraphics.h"

namespace {

using filtertest::makeTexture;
using filtertest::randomImage;
using filtertest::readRed;
using filtertest::uniformImage;

class FilterStage : public filtertest::FilterGLTest {};

// The GL name of the texture; two handles with the same name show the same GPU object.
GLuint idOf(const ofTexture& texture) { return texture.getTextureData().textureID; }

TEST_F(FilterStage, ReallocatesItsFrameBufferOnlyWhenTheInputSizeChanges) {
    ImageFilterGPU stage("shaders/pass.vert", "shaders/subtract.frag", GL_R8);
    ofTexture big = makeTexture(randomImage(40, 30, CV_8UC1, 1));
    ofTexture small = makeTexture(randomImage(20, 10, CV_8UC1, 2));

    // A default ofTexture as second input means the stage has only one input.
    ofTexture first = stage.apply(big, ofTexture());
    EXPECT_EQ(stage.fbo.getWidth(), 40);
    EXPECT_EQ(stage.fbo.getHeight(), 30);
    ofTexture second = stage.apply(small, ofTexture());
    EXPECT_EQ(stage.fbo.getWidth(), 20);
    EXPECT_EQ(stage.fbo.getHeight(), 10);
    EXPECT_EQ(second.getWidth(), 20);
    // The output's GL name right after the resize, used below to prove that a same-sized apply
    // keeps this texture.
    GLuint afterResize = idOf(stage.output);
    EXPECT_NE(afterResize, idOf(first)); // a new texture; the old one lives on in first
    EXPECT_EQ(first.getWidth(), 40);

    // The same 20 by 10 size again must reuse the frame buffer and its texture.
    stage.apply(small, ofTexture());
    EXPECT_EQ(idOf(stage.output), afterResize);
    EXPECT_GL_OK();
}

// Handles returned by apply alias the stage's output, so a later apply changes what earlier
// handles show: the first apply (200 is above 100) would read white, but after the second (50)
// both handles read black.
TEST_F(FilterStage, EveryTextureItHandsOutShowsItsLatestImage) {
    ImageFilterGPU stage("shaders/pass.vert", "shaders/threshold.frag", GL_R8);
    stage.getParameter<int>("threshold") = 100;
    ofTexture a = stage.apply(makeTexture(uniformImage(8, 6, CV_8UC1, 200)), ofTexture());
    ofTexture b = stage.apply(makeTexture(uniformImage(8, 6, CV_8UC1, 50)), ofTexture());
    EXPECT_EQ(idOf(a), idOf(b));
    EXPECT_EQ(idOf(a), idOf(stage.output));
    cv::Mat black = cv::Mat::zeros(6, 8, CV_32F);
    EXPECT_TRUE(filtertest::near(readRed(a), black, 0));
    EXPECT_TRUE(filtertest::near(readRed(b), black, 0));
}

TEST_F(FilterStage, SetsThePooledUniformsByTypeOnEveryApply) {
    ImageFilterGPU flip("shaders/pass.vert", "shaders/flip.frag", GL_R8);
    flip.getParameter<bool>("bVerticalMirror") = true;
    cv::Mat image = randomImage(9, 7, CV_8UC3, 3);
    ofTexture in = makeTexture(image);
    // The reference is made from the colour image scaled to 0 to 1, then grey-weighted and
    // mirrored vertically.
    cv::Mat mirrored = cpuref::greyMirrored(cpuref::toUnit(image), true, false);

    EXPECT_TRUE(filtertest::storedAs(readRed(flip.apply(in, ofTexture())), mirrored));
    // Another user of the program leaves its uniform at 0; the next apply sets it again.
    glUseProgram(flip.shader.getProgram());
    glUniform1i(flip.shader.getUniformLocation("bVerticalMirror"), 0);
    glUseProgram(0);
    EXPECT_TRUE(filtertest::storedAs(readRed(flip.apply(in, ofTexture())), mirrored));

    ImageFilterGPU threshold("shaders/pass.vert", "shaders/threshold.frag", GL_R8);
    threshold.getParameter<int>("threshold") = 20;
    // 20 equals the threshold and must give 0 while 21 gives 1, so the comparison is strictly
    // greater; the third pixel (0) is not checked.
    cv::Mat ramp(1, 3, CV_8UC1);
    ramp.at<uchar>(0) = 20, ramp.at<uchar>(1) = 21, ramp.at<uchar>(2) = 0;
    cv::Mat out = readRed(threshold.apply(makeTexture(ramp), ofTexture()));
    EXPECT_EQ(out.at<float>(0), 0.0f);
    EXPECT_EQ(out.at<float>(1), 1.0f);
    EXPECT_GL_OK();
}

TEST_F(FilterStage, ParametersOfOtherTypesSetNoUniform) {
    ImageFilterGPU threshold("shaders/pass.vert", "shaders/threshold.frag", GL_R8);
    // A text and a colour under uniform names: the program's "threshold" stays at its initial 0.
    threshold.parameters["threshold"] = std::make_shared<ofParameter<std::string>>("threshold", "200");
    threshold.parameters["tex"] = std::make_shared<ofParameter<ofColor>>("tex", ofColor(255, 0, 0));
    cv::Mat out = readRed(threshold.apply(makeTexture(uniformImage(4, 4, CV_8UC1, 10)), ofTexture()));
    EXPECT_TRUE(filtertest::near(out, cv::Mat::ones(4, 4, CV_32F), 0));
    EXPECT_GL_OK();
}

TEST_F(FilterStage, TheSecondInputIsReadFromUnitOne) {
    ImageFilterGPU subtract("shaders/pass.vert", "shaders/subtract.frag", GL_R8);
    cv::Mat a = randomImage(10, 8, CV_8UC1, 4), b = randomImage(10, 8, CV_8UC1, 5);
    cv::Mat out = readRed(subtract.apply(makeTexture(a), makeTexture(b)));
    // The result matches a minus b only if the second texture reaches the shader's second sampler.
    EXPECT_TRUE(filtertest::storedAs(out, cpuref::difference(cpuref::toUnit(a), cpuref::toUnit(b))));
    // Without a second input the stage still renders, and hands the program no texture for it.
    test::LogCapture log;
    subtract.apply(makeTexture(a), ofTexture());
    EXPECT_EQ(subtract.output.getWidth(), 10);
    EXPECT_TRUE(log.entries().empty());
    EXPECT_GL_OK();
}

struct CopyCase {
    const char* label;
    GLint format;
    int inputType;
    // The number of levels of the target format that storedAs compares on; 0 selects the float
    // comparison instead.
    double steps; // of the target's grid; 0 for floats
};
std::ostream& operator<<(std::ostream& out, const CopyCase& c) { return out << c.label; }

class CopyStage : public filtertest::FilterGLTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CopyStage, RedrawsItsInputInItsOwnFormat) {
    const CopyCase& c = GetParam();
    // Built from a format alone, the stage has no shader program, so loaded is false and apply
    // only redraws its input into a frame buffer of that format.
    ImageFilterGPU copy(c.format);
    EXPECT_FALSE(copy.loaded);
    cv::Mat image = randomImage(13, 9, c.inputType, 6);
    ofTexture in = makeTexture(image);
    // The reference is read back from the input texture itself, so it already has the 0 to 1 scale
    // the copy should reproduce.
    cv::Mat values = readRed(in);
    // Whatever colour and blending the caller left current, the copy is exact.
    ofPushStyle();
    ofEnableAlphaBlending();
    ofSetColor(255, 0, 0, 100);
    ofTexture out = copy.apply(in, ofTexture());
    ofPopStyle();
    EXPECT_EQ(out.getTextureData().glInternalFormat, c.format);
    EXPECT_EQ(out.getWidth(), 13);
    EXPECT_EQ(out.getHeight(), 9);
    if (c.steps > 0)
        EXPECT_TRUE(filtertest::storedAs(readRed(out), values, c.steps));
    else
        EXPECT_TRUE(filtertest::near(readRed(out), values, 1e-6));
    EXPECT_GL_OK();
}

// Covers widening (8 to 16 bits), narrowing (16 to 8 bits), the same format, and a conversion to
// float.
INSTANTIATE_TEST_SUITE_P(Formats, CopyStage,
                         ::testing::Values(CopyCase{"r8_to_r16", GL_R16, CV_8UC1, 65535},
                                           CopyCase{"r16_to_r8", GL_R8, CV_16UC1, 255},
                                           CopyCase{"r8_to_r8", GL_R8, CV_8UC1, 255},
                                           CopyCase{"r16_to_r32f", GL_R32F, CV_16UC1, 0}));

// A missing fragment file logs at least one shader error when the stage is built, yet the stage
// counts as loaded; each apply then renders black at the input's size without logging again.
TEST_F(FilterStage, AStageWhoseShaderIsMissingIsReportedOnceAndHandsOnBlack) {
    test::LogCapture log;
    ImageFilterGPU broken("shaders/pass.vert", "shaders/no_such_shader.frag", GL_R8);
    EXPECT_TRUE(broken.loaded); // the toolkit links whatever stages exist
    EXPECT_GE(log.count(OF_LOG_ERROR, "ofShader"), 1u);
    // Cleared so that only entries logged by the applies below are counted.
    log.clear();
    for (int i = 0; i < 2; ++i) {
        ofTexture out = broken.apply(makeTexture(uniformImage(6, 5, CV_8UC1, 90)), ofTexture());
        EXPECT_EQ(out.getWidth(), 6);
        EXPECT_TRUE(filtertest::near(readRed(out), cv::Mat::zeros(5, 6, CV_32F), 0));
    }
    EXPECT_TRUE(log.entries().empty()); // no complaint every frame
    EXPECT_GL_OK();
}

} // namespace
