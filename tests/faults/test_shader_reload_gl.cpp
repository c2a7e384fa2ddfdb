// The disk copy of each of the front end's shaders edited into something that does not
// compile, then F5: the failure is logged under "ofShader" naming the stage, the front end
// goes on updating and drawing with the failed program as it is, and once the file is put
// right the next F5 gives the same output as before.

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
