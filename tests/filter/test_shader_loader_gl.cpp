// Shader programs built from files beside a source file, or from the embedded table, and what
// broken shaders leave: messages under "ofShader", never a crash.
#include <gtest/gtest.h>

#include "FilterGLSupport.h"
#include "ShaderLoader.h"
#include "TestSupport.h"
#include "imagefiltergpu.h"
#include "ofFbo.h"
#include "ofGraphics.h"

namespace {

const char* passVert = R"(#version 430 core
uniform mat4 modelViewProjectionMatrix;
layout(location = 0) in vec3 position;
void main() { gl_Position = modelViewProjectionMatrix * vec4(position, 1.0); }
)";

// Writes its "level" into the target, so a render shows which text was built.
std::string levelFrag(const std::string& level) {
    return "#version 430 core\nlayout(location = 0) out vec4 fragColor;\n" + level +
           "\nvoid main() { fragColor = vec4(level, 0.0, 0.0, 1.0); }\n";
}

class ShaderLoader : public filtertest::FilterGLTest {
protected:
    std::string caller() const { return dir.file("caller.cpp"); }
    // The red value the program writes into a one-pixel target.
    float rendered(ofShader& shader) {
        ofFbo fbo;
        fbo.allocate(1, 1, GL_R8);
        fbo.begin();
        ofClear(0, 0, 0, 0);
        shader.begin();
        ofDrawRectangle(0, 0, 1, 1);
        shader.end();
        fbo.end();
        return filtertest::readRed(fbo.getTexture()).at<float>(0, 0);
    }

    test::TempDir dir;
    test::LogCapture log;
    ofShader shader;
};

TEST_F(ShaderLoader, BuildsTheProgramFromTheFilesBesideTheCaller) {
    dir.write("shaders/pass.vert", passVert);
    dir.write("shaders/level.frag", levelFrag("const float level = 1.0;"));
    EXPECT_TRUE(loadShaderProgram(shader, caller(), "shaders/pass.vert", "shaders/level.frag", ""));
    EXPECT_EQ(rendered(shader), 1.0f);
    EXPECT_EQ(log.count(OF_LOG_ERROR, "ofShader"), 0u);
    EXPECT_TRUE(log.at(OF_LOG_NOTICE).empty());

    // Loading again replaces the program: an edited file takes effect.
    dir.write("shaders/level.frag", levelFrag("const float level = 0.0;"));
    EXPECT_TRUE(loadShaderProgram(shader, caller(), "shaders/pass.vert", "shaders/level.frag", ""));
    EXPECT_EQ(rendered(shader), 0.0f);
    EXPECT_GL_OK();
}

TEST_F(ShaderLoader, AFilesIncludesAreResolvedAgainstTheFilesBesideIt) {
    dir.write("shaders/pass.vert", passVert);
    dir.write("shaders/lib/level.glsl", "const float level = 1.0;");
    dir.write("shaders/level.frag", levelFrag("#pragma include \"lib/level.glsl\""));
    EXPECT_TRUE(loadShaderProgram(shader, caller(), "shaders/pass.vert", "shaders/level.frag", ""));
    EXPECT_EQ(rendered(shader), 1.0f);
    EXPECT_EQ(log.count(OF_LOG_ERROR, "ofShader"), 0u);
}

struct BrokenCase {
    const char* label;
    ofLogLevel level; // of the report under "ofShader"
    std::vector<std::pair<const char*, std::string>> files;
};
std::ostream& operator<<(std::ostream& out, const BrokenCase& c) { return out << c.label; }

class BrokenShader : public ShaderLoader, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenShader, IsReportedUnderOfShaderAndLeavesARenderableProgram) {
    dir.write("shaders/pass.vert", passVert);
    for (auto& [name, text] : GetParam().files)
        dir.write(name, text);
    // Linking succeeds whenever a stage exists, so the caller goes on with the program.
    EXPECT_TRUE(loadShaderProgram(shader, caller(), "shaders/pass.vert", "shaders/broken.frag", ""));
    EXPECT_GE(log.count(GetParam().level, "ofShader"), 1u);
    rendered(shader);
    test::drainGLErrors(); // what the GL makes of a failed program is not the point here
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenShader,
    ::testing::Values(BrokenCase{"does_not_compile", OF_LOG_ERROR, {{"shaders/broken.frag", "#version 430 core\nvoid main() { oops }\n"}}},
                      BrokenCase{"missing_include", OF_LOG_ERROR, {{"shaders/broken.frag", levelFrag("#pragma include \"gone.glsl\"")}}},
                      BrokenCase{"cyclic_include", OF_LOG_VERBOSE,
                                 {{"shaders/broken.frag", levelFrag("#pragma include \"a.glsl\"")},
                                  {"shaders/a.glsl", "#pragma include \"b.glsl\"\n"},
                                  {"shaders/b.glsl", "#pragma include \"a.glsl\"\nconst float level = 1.0;\n"}}},
                      BrokenCase{"missing_file", OF_LOG_ERROR, {}}));

TEST_F(ShaderLoader, WithoutAnyNameNothingIsBuilt) {
    EXPECT_FALSE(loadShaderProgram(shader, caller(), "", "", ""));
    EXPECT_TRUE(log.contains(OF_LOG_ERROR, "ofShader", "linkProgram(): trying to link GLSL program, but no shaders created yet"));
}

// With its tree gone every program is built from the embedded texts. A folder that does not
// exist, left again by "..", reads no file but computes the keys of the real ones.
struct EmbeddedProgram {
    const char* folder;
    const char* frag;
};
std::ostream& operator<<(std::ostream& out, const EmbeddedProgram& c) { return out << c.frag; }

class FromMemory : public ShaderLoader, public ::testing::WithParamInterface<EmbeddedProgram> {};

TEST_P(FromMemory, EveryShippedProgramBuildsFromTheTableAlone) {
    std::string gone = std::string(TACTILON_SOURCE_DIR) + "/" + GetParam().folder + "/gone/caller.cpp";
    EXPECT_TRUE(loadShaderProgram(shader, gone, "../shaders/pass.vert", std::string("../") + GetParam().frag, ""));
    EXPECT_EQ(log.count(OF_LOG_ERROR, "ofShader"), 0u);
    EXPECT_TRUE(log.contains(OF_LOG_NOTICE, "", "Load \"pass.vert\" from memory!!!"));
    EXPECT_EQ(log.at(OF_LOG_NOTICE).size(), 2u);
    GLint linked = 0;
    glGetProgramiv(shader.getProgram(), GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
}

const char* chain = "addons/ofxcorvixfilter/src";
const char* frontEnd = "ofxtactilonapp/src";

INSTANTIATE_TEST_SUITE_P(
    Shipped, FromMemory,
    ::testing::Values(EmbeddedProgram{chain, "shaders/flip.frag"}, EmbeddedProgram{chain, "shaders/addWeighted.frag"},
                      EmbeddedProgram{chain, "shaders/subtract.frag"}, EmbeddedProgram{chain, "shaders/blur_h.frag"},
                      EmbeddedProgram{chain, "shaders/blur_v.frag"}, EmbeddedProgram{chain, "shaders/amplify.frag"},
                      EmbeddedProgram{chain, "shaders/threshold.frag"},
                      EmbeddedProgram{chain, "shaders/adaptiveThreshold.frag"},
                      EmbeddedProgram{frontEnd, "shaders/depth_clipper.frag"},
                      EmbeddedProgram{frontEnd, "shaders/depth_viewer.frag"},
                      EmbeddedProgram{frontEnd, "shaders/erode.frag"}, EmbeddedProgram{frontEnd, "shaders/mask.frag"},
                      EmbeddedProgram{frontEnd, "shaders/amplify.frag"}));

TEST_F(ShaderLoader, TheChainsStagesFindTheirShadersBesideTheFilterHeader) {
    std::string header = ImageFilterGPU::sourcePath();
    EXPECT_EQ(header, std::string(TACTILON_SOURCE_DIR) + "/addons/ofxcorvixfilter/src/imagefiltergpu.h");
    ImageFilterGPU stage("shaders/pass.vert", "shaders/flip.frag", GL_R8);
    EXPECT_TRUE(stage.loaded);
    EXPECT_TRUE(log.at(OF_LOG_NOTICE).empty()); // the files are there
    EXPECT_EQ(log.count(OF_LOG_ERROR, "ofShader"), 0u);
}

} // namespace
