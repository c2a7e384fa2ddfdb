// The front end's set-up, its update and its keys: the wait for the first infrared frame, the
// output size cut to multiples of 4, the re-allocation that hands the tracking application a
// new texture, the first update's default points and homography, the calibration's wait of a
// second after the last selection, and F1 and F5 (with shader files edited or broken).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "FrontEndFixture.h"
#include "FrontEndReference.h"
#include "TestSupport.h"
#include "ofConstants.h"

namespace {

using fetest::countDifferent;

class FrontEndUpdate : public fetest::FrontEndTest {
protected:
    // Returns early when the base set-up was skipped or failed fatally, so no images are built for
    // a fixture without a context.
    void SetUp() override {
        fetest::FrontEndTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        depth = fetest::tableDepth(3);
        ir = fetest::infraredImage(9000);
    }
    // Homographies agree when they take the source points to the same places.
    void expectMapsSourceOntoDestination() {
        const ControlPoints& points = front->controlPoints;
        ASSERT_EQ(points.src.size(), points.dst.size());
        // Points are compared rather than matrix entries, because a homography is fixed only up to
        // scale; the tolerance is 0.01 pixels.
        cv::Matx33d h = fetest::toMatx(front->homography);
        for (size_t i = 0; i < points.src.size(); ++i) {
            ofVec2f mapped = fetest::mapPoint(h, points.src[i]);
            EXPECT_NEAR(mapped.x, points.dst[i].x, 1e-2) << "point " << i;
            EXPECT_NEAR(mapped.y, points.dst[i].y, 1e-2) << "point " << i;
        }
    }
    static void expectSize(const ofFbo& fbo, int width, int height) {
        EXPECT_TRUE(fbo.isAllocated());
        EXPECT_EQ(fbo.getWidth(), width);
        EXPECT_EQ(fbo.getHeight(), height);
    }
    // These are the three output-sized buffers; the clip and erosion buffers keep the camera's 512
    // x 424.
    void expectOutputSize(int width, int height) {
        expectSize(front->outputFbo, width, height);
        expectSize(front->amplifyFbo, width, height);
        expectSize(front->maskFbo, width, height);
    }

    cv::Mat depth, ir;
};

// [SECTION] Set-up

TEST_F(FrontEndUpdate, SetUpLoadsTheProgramsAndAllocatesTheCameraSizedBuffersOnly) {
    std::string out = printed([&] { setupFront(); });
    // The set-up prints this line as it loads the programs, so finding it shows that the load ran.
    EXPECT_NE(out.find("load_shader\n"), std::string::npos);
    {
        // The target frame rate belongs to a window, so it is read with the front end's window
        // made current.
        ofScopedCurrentWindow scope(&frontWindow);
        EXPECT_EQ(ofGetTargetFrameRate(), 30);
    }
    for (const ofFbo* fbo : {&front->clipFbo, &front->erodeFbo}) {
        expectSize(*fbo, 512, 424);
        EXPECT_EQ(fbo->getTexture().getTextureData().textureTarget, GLenum(GL_TEXTURE_2D));
        EXPECT_EQ(fbo->getTexture().getTextureData().glInternalFormat, GL_RGB8);
    }
    // The output-sized buffers wait for the first update that has an infrared frame.
    for (const ofFbo* fbo : {&front->outputFbo, &front->amplifyFbo, &front->maskFbo, &front->calFbo})
        EXPECT_FALSE(fbo->isAllocated());
    for (const ofShader* shader : {&front->amplifyShader, &front->depthViewerShader,
                                   &front->depthClipperShader, &front->erodeShader, &front->maskShader})
        EXPECT_TRUE(shader->isLinked());
    EXPECT_EQ(front->panel.loadPressedE.size(), 1u);
    EXPECT_EQ(front->panel.savePressedE.size(), 1u);
    // Without stored points the first update lays out four.
    EXPECT_TRUE(front->controlPoints.src.empty());
    EXPECT_EQ(front->numOfCorners, 4);
    EXPECT_GL_OK();
}

TEST_F(FrontEndUpdate, SetUpReadsThePanelFileAndWithoutAutoCalibrateTheMatrixFile) {
    // Only two panel values are written, so the others keep their defaults; the tags put
    // underscores where the names have spaces.
    data.write("kinect2.xml",
               "<UnknownName><Auto_Calibrate>0</Auto_Calibrate><Output_Width>200</Output_Width>"
               "</UnknownName>");
    // Four comma-separated rows of an identity matrix with a translation in the last row, which
    // the test reads back as w2c(3, 0) and w2c(3, 2).
    data.write("w2c.txt", "       1,        0,        0,        0\n"
                          "       0,        1,        0,        0\n"
                          "       0,        0,        1,        0\n"
                          "     0.1,      0.2,     -1.5,        1");
    printed([&] { setupFront(); });
    EXPECT_FALSE(front->autoCalibrateParam);
    EXPECT_EQ(front->outputWidth, 200);
    EXPECT_FLOAT_EQ(front->w2c(3, 0), 0.1f);
    EXPECT_FLOAT_EQ(front->w2c(3, 2), -1.5f);
}

// [SECTION] Waiting, sizes, re-allocation

TEST_F(FrontEndUpdate, NothingHappensBeforeTheFirstInfraredFrame) {
    setupFront();
    feedDepth(depth);
    // A depth frame alone does not start the update: nothing is printed, allocated, handed on or
    // laid out.
    std::string out = printed([&] {
        updateFront();
        updateFront();
    });
    EXPECT_EQ(out, "");
    EXPECT_FALSE(front->outputFbo.isAllocated());
    EXPECT_EQ(app->sharedInputTexture, nullptr);
    EXPECT_TRUE(front->controlPoints.src.empty());
}

TEST_F(FrontEndUpdate,
       TheFirstUpdateAllocatesTheDefaultOutputHandsItOnLaysOutFourPointsAndComputesTheHomography) {
    setupFront();
    feedInfrared(ir);
    std::string out = printed([&] { updateFront(); });
    // The corner count is the first update's only printout.
    EXPECT_EQ(out, "num of corners = 4\n");
    expectOutputSize(384, 480);
    EXPECT_EQ(app->sharedInputTexture, &front->outputFbo.getTexture());
    ASSERT_EQ(front->controlPoints.src.size(), 4u);
    // The first default point is checked against its fixed place to within 0.01 pixels.
    EXPECT_NEAR(front->controlPoints.src[0].x, 106.09f, 0.01f);
    EXPECT_NEAR(front->controlPoints.src[0].y, 62.09f, 0.01f);
    EXPECT_FALSE(front->homographyDirty);
    expectMapsSourceOntoDestination();
    // The tracking application takes it as its input from now on.
    EXPECT_EQ(&app->getInputTexture(), &front->outputFbo.getTexture());
    EXPECT_GL_OK();
}

struct SizeCase {
    int width, height;       // the operator's values
    int outWidth, outHeight; // the buffers' size and the values written back
};
std::ostream& operator<<(std::ostream& out, const SizeCase& c) {
    return out << c.width << " x " << c.height;
}

class OutputSize : public FrontEndUpdate, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(OutputSize, IsCutDownToMultiplesOfFourAndWrittenBack) {
    const SizeCase& c = GetParam();
    setupFront();
    front->outputWidth = c.width;
    front->outputHeight = c.height;
    feedInfrared(ir);
    printed([&] { updateFront(); });
    EXPECT_EQ(front->outputWidth, c.outWidth);
    EXPECT_EQ(front->outputHeight, c.outHeight);
    expectOutputSize(c.outWidth, c.outHeight);
}

// Traced: 386 and 387 drop to 384, 483 to 480 and 17 to 16; 388 and 16 are multiples of 4 already;
// 3 and 5000 are first held to the range 16 to 960.
INSTANTIATE_TEST_SUITE_P(Sizes, OutputSize,
                         ::testing::Values(SizeCase{386, 480, 384, 480}, SizeCase{387, 483, 384, 480},
                                           SizeCase{388, 17, 388, 16}, SizeCase{16, 960, 16, 960},
                                           // from outside the sliders' range (a script, a hand-made file)
                                           SizeCase{3, 5000, 16, 960}));

TEST_F(FrontEndUpdate, AnOutputBufferThatCannotBeMadeIsNotHandedOn) {
    setupFront();
    // Lowering the minimum keeps the parameter from holding 0 up to 16, so the zero width reaches
    // the allocation.
    front->outputWidth.setMin(0); // lets the size through to the graphics card, which refuses it
    front->outputWidth = 0;
    feedInfrared(ir);
    test::LogCapture log;
    printed([&] { updateFront(); });
    EXPECT_FALSE(front->outputFbo.isAllocated());
    EXPECT_EQ(app->sharedInputTexture, nullptr);
    EXPECT_GT(log.count(OF_LOG_ERROR, "ofFbo"), 0u);
    // A failed allocation must not be handed to the tracking application, and no later pass may
    // draw into it.
    EXPECT_EQ(log.at(OF_LOG_WARNING).size(), 0u) << "no pass draws into a missing buffer";
    EXPECT_GL_OK();
}

TEST_F(FrontEndUpdate, ASizeChangeReallocatesHandsTheNewTextureOnAndRecomputesTheHomography) {
    setupFront();
    feedInfrared(ir);
    printed([&] { updateFront(); });
    // The texture's GL name tells whether the buffer was re-allocated.
    GLuint first = front->outputFbo.getTexture().getTextureData().textureID;
    printed([&] { updateFront(); });
    EXPECT_EQ(front->outputFbo.getTexture().getTextureData().textureID, first)
        << "same size: no re-allocation";

    // Clearing both first shows that the size change alone hands the texture on again and
    // recomputes the homography.
    app->sharedInputTexture = nullptr;
    front->homography.makeIdentityMatrix();
    // 201 is cut to the multiple of 4 below it, 200.
    front->outputWidth = 201;
    printed([&] { updateFront(); });
    expectOutputSize(200, 480);
    EXPECT_EQ(app->sharedInputTexture, &front->outputFbo.getTexture());
    EXPECT_EQ(app->sharedInputTexture->getWidth(), 200);
    EXPECT_FALSE(front->homography.isIdentity()) << "recomputed though no point moved";
    expectMapsSourceOntoDestination();
}

TEST_F(FrontEndUpdate, WithoutATrackingApplicationTheOutputIsMadeAllTheSame) {
    // A front end made with a null argument has no tracking application, so nothing is handed on
    // and the app's shared texture stays null.
    front = std::make_shared<ofxTactilonApp>(nullptr);
    setupFront();
    front->outputWidth = 64;
    front->outputHeight = 48;
    feedInfrared(ir);
    printed([&] { updateFront(); });
    EXPECT_TRUE(front->outputFbo.isAllocated());
    EXPECT_EQ(app->sharedInputTexture, nullptr);
    EXPECT_GL_OK();
}

// [SECTION] Calibration requests

TEST_F(FrontEndUpdate, ACalibrationWaitsForADepthFrameAndMoreThanASecondWithoutASelection) {
    setupFront();
    feedInfrared(ir);
    printed([&] { updateFront(); });
    front->calibrateRequested = true;
    // Five seconds pass but no depth frame has arrived, so the request stays pending.
    clock.advanceMillis(5000);
    printed([&] { updateFront(); });
    EXPECT_TRUE(front->calibrateRequested) << "no depth frame yet";

    feedDepth(depth);
    // While a source point is selected, the request waits whatever the time.
    front->selectedSrc = 0; // a point is being dragged
    printed([&] { updateFront(); });
    EXPECT_TRUE(front->calibrateRequested);
    front->selectedSrc = -1;
    clock.advanceMillis(1000);
    printed([&] { updateFront(); });
    EXPECT_TRUE(front->calibrateRequested) << "exactly a second is not enough";

    // 1001 ms after the last selection is past the second, so the calibration runs and prints its
    // "z= " line.
    clock.advanceMillis(1);
    std::string out = printed([&] { updateFront(); });
    EXPECT_FALSE(front->calibrateRequested);
    EXPECT_NE(out.find("z= "), std::string::npos) << out;

    // A destination drag holds it back too.
    front->calibrateRequested = true;
    front->selectedDst = 2;
    clock.advanceMillis(3000);
    printed([&] { updateFront(); });
    front->selectedDst = -1;
    // The second is counted from the last selection, so 500 ms after releasing the destination
    // point is too soon, though 3000 ms passed while it was held.
    clock.advanceMillis(500);
    printed([&] { updateFront(); });
    EXPECT_TRUE(front->calibrateRequested);
}

// [SECTION] Keys and shader files

TEST_F(FrontEndUpdate, F1TogglesThePanelAndOtherKeysDoNothing) {
    setupFront();
    EXPECT_TRUE(front->showPanel);
    pressKey(OF_KEY_F1);
    EXPECT_FALSE(front->showPanel);
    EXPECT_EQ(printed([&] {
                  pressKey(OF_KEY_F2);
                  pressKey('a');
                  // A code 256 below F1 is not taken as F1, so the key check uses the full code.
                  pressKey(OF_KEY_F1 - 256);
              }),
              "");
    EXPECT_FALSE(front->showPanel);
    pressKey(OF_KEY_F1);
    EXPECT_TRUE(front->showPanel);
}

class ShaderReload : public FrontEndUpdate {
protected:
    // A folder of shader files beside a source file of its own, starting as copies of the
    // front end's.
    void SetUp() override {
        FrontEndUpdate::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The folder starts as copies of the front end's shader files, so the unedited passes
        // behave as usual.
        for (const char* name : {"pass.vert", "amplify.frag", "depth_viewer.frag", "depth_clipper.frag",
                                 "erode.frag", "mask.frag"})
            writeShader(name,
                        readFile(std::string(TACTILON_SOURCE_DIR) + "/ofxtactilonapp/src/shaders/" + name));
    }
    static std::string readFile(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void writeShader(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(folder.file("shaders"));
        folder.write("shaders/" + name, text);
    }
    void runWithFolder() {
        // The programs are read from the "shaders" folder beside this path, which is the test's
        // own folder.
        front->shaderSourcePath = folder.file("ofxTactilonApp.cpp");
        setupFront();
        front->outputWidth = 64;
        front->outputHeight = 48;
        front->amplify = 5;
        feedDepth(depth);
        feedInfrared(ir);
        printed([&] { updateFront(); });
    }

    test::TempDir folder;
};

TEST_F(ShaderReload, F5PrintsAndRebuildsTheProgramsFromTheEditedFiles) {
    runWithFolder();
    cv::Mat before = bytes(front->amplifyFbo);
    // The edited program writes a constant 0.5 in red, which reads back as 128 to within 1.
    writeShader("amplify.frag", " \n#version 430 core\nin block { vec2 texCoord; } In;\n"
                                "layout(location = 0) out vec4 fragColor;\n"
                                "void main() { fragColor = vec4(0.5, 0.0, 0.0, 1.0); }\n");
    EXPECT_EQ(printed([&] { pressKey(OF_KEY_F5); }), "load_shader\n");
    printed([&] { updateFront(); });
    cv::Mat after = bytes(front->amplifyFbo);
    // Wherever the warped camera image lands, the edited program's constant.
    cv::Mat covered = after > 0;
    ASSERT_GT(cv::countNonZero(covered), 500);
    // Pixels outside the warped camera image are skipped, because they stay black in both images.
    EXPECT_EQ(countDifferent(after, cv::Mat(after.size(), CV_8U, cv::Scalar(128)), ~covered, 1), 0);
    EXPECT_GT(countDifferent(before, after, ~covered, 1), 500);
    EXPECT_GL_OK();
}

TEST_F(ShaderReload, ProgramsThatFailToBuildAreReportedAndUsedWithoutHarm) {
    runWithFolder();
    writeShader("mask.frag", " \n#version 430 core\nvoid main() { this is not GLSL }\n");
    // An empty file is taken as absent, so the erosion program is looked up in the embedded table,
    // which has nothing for this folder.
    writeShader("erode.frag", "");
    test::LogCapture log;
    printed([&] { pressKey(OF_KEY_F5); });
    EXPECT_GT(log.count(OF_LOG_ERROR, "ofShader"), 0u);
    EXPECT_FALSE(front->maskShader.isLinked());
    // The empty file falls back to the embedded table, which has no text under this folder.
    EXPECT_FALSE(front->erodeShader.isLinked());

    printed([&] {
        updateFront();
        updateFront();
    });
    // The output program draws nothing: the output stays cleared.
    EXPECT_EQ(cv::countNonZero(bytes(front->outputFbo)), 0);
    EXPECT_GT(cv::countNonZero(bytes(front->amplifyFbo)), 500) << "the other passes go on";
    EXPECT_GL_OK();
}

} // namespace
