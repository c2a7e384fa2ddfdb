// The disk copy of each of the front end's shaders edited into something that does not
// compile, then F5: the failure is logged under "ofShader" naming the stage and the file, the
// front end goes on updating and drawing, the passes that use the shader draw nothing (as the
// log line says), and once the file is put right the next F5 gives the same output as before.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "FrontEndFixture.h"
#include "FrontEndReference.h"
#include "TestSupport.h"
#include "ofConstants.h"

namespace {

class ShaderFaults : public fetest::FrontEndTest {
protected:
    // The front end reads its shaders from a folder of the test's, copies of its own.
    void SetUp() override {
        fetest::FrontEndTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        std::filesystem::create_directories(folder.file("shaders"));
        for (const char* name : kShaders)
            folder.write(std::string("shaders/") + name, original(name));
        front->shaderSourcePath = folder.file("ofxTactilonApp.cpp");
        startRunning(64, 48, fetest::tableDepth(3), fetest::infraredImage(9000));
        printed([&] { updateFront(); });
    }
    static std::string original(const std::string& name) {
        std::ifstream in(std::string(TACTILON_SOURCE_DIR) + "/ofxtactilonapp/src/shaders/" + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // F5, then two frames and a draw; what was logged under "ofShader" at error level.
    std::vector<test::LogEntry> reloadAndRun() {
        test::LogCapture log;
        EXPECT_EQ(printed([&] { pressKey(OF_KEY_F5); }), "load_shader\n");
        printed([&] {
            updateFront();
            updateFront();
            drawFront();
        });
        std::vector<test::LogEntry> errors;
        for (const test::LogEntry& e : log.at(OF_LOG_ERROR))
            if (e.module == "ofShader")
                errors.push_back(e);
        return errors;
    }

    static std::string brokenLine(const std::string& file) {
        return "\"" + file +
               "\" did not compile; the passes that use it draw nothing until it is put right and loaded "
               "again (F5 in the front end's window; the tracking application loads its shaders at start only)";
    }

    static constexpr const char* kShaders[] = {"pass.vert",          "amplify.frag", "depth_viewer.frag",
                                               "depth_clipper.frag", "erode.frag",   "mask.frag"};
    test::TempDir folder;
};

} // namespace

TEST_F(ShaderFaults, ABrokenShaderIsReportedUsedWithoutHarmAndPutRightByTheNextReload) {
    const cv::Mat before = bytes(front->outputFbo);
    ASSERT_GT(cv::countNonZero(before), 0);
    for (const char* name : kShaders) {
        SCOPED_TRACE(name);
        const bool vertex = std::string(name).ends_with(".vert");
        folder.write(std::string("shaders/") + name,
                     " \n#version 430 core\nvoid main() { this is not GLSL; }\n");
        std::vector<test::LogEntry> errors = reloadAndRun();
        ASSERT_FALSE(errors.empty()) << "the failure is reported";
        const std::string stage = vertex ? "GL_VERTEX_SHADER shader failed to compile"
                                         : "GL_FRAGMENT_SHADER shader failed to compile";
        EXPECT_NE(errors.front().message.find(stage), std::string::npos) << errors.front().message;
        EXPECT_NE(errors.front().message.find("illegal use of reserved word"), std::string::npos)
            << "the compiler's own words";
        // Which file: a vertex shader that all five programs share fails five times.
        const std::string file = "\"" + folder.file(std::string("shaders/") + name) + "\" did not compile";
        EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                                [&](const test::LogEntry& e) { return e.message.find(file) == 0; }),
                  vertex ? 5 : 1);
        EXPECT_GL_OK();

        folder.write(std::string("shaders/") + name, original(name));
        EXPECT_TRUE(reloadAndRun().empty());
        EXPECT_EQ(fetest::countDifferent(bytes(front->outputFbo), before, cv::Mat()), 0) << "as before";
        EXPECT_GL_OK();
    }
}

TEST_F(ShaderFaults, WhileAShaderIsBrokenThePassesThatUseItDrawNothing) {
    const cv::Mat before = bytes(front->outputFbo);
    ASSERT_GT(cv::countNonZero(before), 0);
    // The window's two depth views, below the infrared view.
    const cv::Rect depthViews(0, 424, 512, 212);
    auto depthViewsLit = [&] {
        front->showPanel = false;
        cv::Mat view = drawFront()(depthViews).clone().reshape(1);
        return cv::countNonZero(view > 0.02);
    };
    ASSERT_GT(depthViewsLit(), 0);
    const cv::Mat table = fetest::tableDepth(3), noDepth = cv::Mat::zeros(table.size(), CV_16UC1);

    enum class Effect { OutputBlack, OutputFrozen, DepthViewsEmpty };
    struct Case {
        const char* shader;
        Effect effect;
    };
    const Case cases[] = {
        // The amplification and output passes clear their images and then draw nothing in.
        {"amplify.frag", Effect::OutputBlack},
        {"mask.frag", Effect::OutputBlack},
        {"pass.vert", Effect::OutputBlack}, // every program has it
        // The clip and erosion images stay as they were, and the mask made from them with them.
        {"depth_clipper.frag", Effect::OutputFrozen},
        {"erode.frag", Effect::OutputFrozen},
        {"depth_viewer.frag", Effect::DepthViewsEmpty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shader);
        const std::string file = folder.file(std::string("shaders/") + c.shader);
        folder.write(std::string("shaders/") + c.shader, "#version 430 core\nvoid main() { broken }\n");
        std::vector<test::LogEntry> errors = reloadAndRun();
        const bool vertex = std::string(c.shader).ends_with(".vert");
        EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                                [&](const test::LogEntry& e) { return e.message == brokenLine(file); }),
                  vertex ? 5 : 1)
            << (errors.empty() ? "nothing logged" : errors.back().message);

        // Frames without a depth reading, which a clip pass that draws makes black throughout;
        // the other cases keep the table.
        if (c.effect == Effect::OutputFrozen)
            feedDepth(noDepth);
        printed([&] {
            updateFront();
            updateFront();
        });
        const cv::Mat output = bytes(front->outputFbo);
        switch (c.effect) {
        case Effect::OutputBlack:
            EXPECT_EQ(cv::countNonZero(output), 0);
            break;
        case Effect::OutputFrozen:
            EXPECT_EQ(fetest::countDifferent(output, before, cv::Mat()), 0) << "the mask of the table's frames";
            break;
        case Effect::DepthViewsEmpty:
            EXPECT_EQ(fetest::countDifferent(output, before, cv::Mat()), 0) << "the output is made as before";
            EXPECT_EQ(depthViewsLit(), 0);
            break;
        }
        EXPECT_GL_OK();

        folder.write(std::string("shaders/") + c.shader, original(c.shader));
        feedDepth(table);
        EXPECT_TRUE(reloadAndRun().empty());
        EXPECT_EQ(fetest::countDifferent(bytes(front->outputFbo), before, cv::Mat()), 0) << "as before";
        EXPECT_GT(depthViewsLit(), 0);
    }
    EXPECT_GL_OK();
}
