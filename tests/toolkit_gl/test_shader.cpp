#include <algorithm>
#include <filesystem>
#include <functional>

#include "GLImage.h"
#include "GLTestContext.h"
#include "SpecialFiles.h"
#include "TestSupport.h"
#include "ofFbo.h"
#include "ofGraphics.h"
#include "ofShader.h"

namespace {

// Transforms each position by the modelViewProjectionMatrix uniform, so the drawn rectangle lands
// in the right pixels only if the renderer fills that uniform.
const char* passVert = R"(#version 430 core
in vec3 position;
uniform mat4 modelViewProjectionMatrix;
void main() { gl_Position = modelViewProjectionMatrix * vec4(position, 1.0); }
)";

// For example, fragment("uniform int u;", "vec4(1)") gives the version line, the declaration, the
// fragColor output and a main that writes vec4(1).
std::string fragment(const std::string& declarations, const std::string& color) {
    return "#version 430 core\n" + declarations +
           "\nout vec4 fragColor;\nvoid main() { fragColor = " + color + "; }\n";
}

class ShaderTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        ofSetStyle(ofStyle{});
        ofDisableArbTex();
        fbo.allocate(test::nearestSettings(4, 4, GL_RGBA8));
    }
    void TearDown() override {
        ofEnableArbTex();
        test::GLTest::TearDown();
    }
    // Returns only linkProgram's result; stage failures are not checked here, and the
    // compile-error test shows that linkProgram can still return true after one.
    bool build(ofShader& shader, const std::string& frag) {
        shader.setupShaderFromSource(GL_VERTEX_SHADER, passVert);
        shader.setupShaderFromSource(GL_FRAGMENT_SHADER, frag);
        return shader.linkProgram();
    }
    // Draws a rectangle through the shader and reads the buffer back.
    ofPixels render(const ofShader& shader, const std::function<void()>& setUniforms = {}, float x = 0,
                    float y = 0, float w = 4, float h = 4) {
        fbo.begin();
        // Clears to transparent black and turns blending off, so each pixel is exactly the
        // shader's output and not mixed with an earlier render.
        ofClear(0, 0, 0, 0);
        ofDisableBlendMode();
        shader.begin();
        if (setUniforms)
            setUniforms();
        ofDrawRectangle(x, y, w, h);
        shader.end();
        fbo.end();
        return test::readBack(fbo);
    }
    ofFbo fbo;
};

::testing::AssertionResult uniformColor(const ofPixels& p, const int (&rgba)[4]) {
    // Compares the four channels in turn against constants and stops at the first channel that
    // fails, naming it in the message.
    for (size_t ch = 0; ch < 4; ++ch) {
        auto r = test::matches(
            p, ch, [&](int, int) { return rgba[ch]; }, 1);
        if (!r)
            return r << " in channel " << ch;
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// The rectangle (1, 2, 2, 1) must cover exactly pixels x 1 and 2 of row 2, which needs the
// renderer's matrix in the program; magenta gives 255 in red and 0 in green.
TEST_F(ShaderTest, DrawsThroughTheProgramWithTheRenderersMatrix) {
    ofShader shader;
    ASSERT_TRUE(build(shader, fragment("", "vec4(1.0, 0.0, 1.0, 1.0)")));
    EXPECT_TRUE(shader.isLoaded());
    EXPECT_TRUE(shader.isLinked());
    ofPixels p = render(shader, {}, 1, 2, 2, 1);
    EXPECT_TRUE(test::matches(p, 0, [](int x, int y) { return x >= 1 && x < 3 && y == 2 ? 255 : 0; }));
    EXPECT_TRUE(test::matches(p, 1, [](int, int) { return 0; }));
    EXPECT_EQ(ofGetGLRenderer().getActiveShader(), nullptr) << "end() hands drawing back to the renderer";
    EXPECT_GL_OK();
}

TEST_F(ShaderTest, UniformsOfEveryTypeReachTheProgram) {
    ofMatrix4x4 m;
    // Only m.m[0] is changed from the default. The shader multiplies u by (1, 0, 0, 0), which
    // picks out those four values, 0.2 to 0.8, read back as 51, 102, 153 and 204.
    m.m[0][0] = 0.2f, m.m[0][1] = 0.4f, m.m[0][2] = 0.6f, m.m[0][3] = 0.8f; // the image of x
    ofPixels texel(1, 1, 4);
    // A single RGBA texel, so sampling it anywhere returns 11, 22, 33 and 44.
    texel[0] = 11, texel[1] = 22, texel[2] = 33, texel[3] = 44;
    ofTexture tex;
    tex.allocate(texel);

    struct Case {
        const char* name;
        std::string declarations, color;
        std::function<void(const ofShader&)> set;
        int rgba[4];
    };
    // Each case declares u of one type and maps it to a colour so its value can be read back. The
    // shader divides integers by 255, so 51 reads back as 51; floats are scaled by 255 on output,
    // so 0.4 reads as 102 and 0.2 as 51.
    const Case cases[] = {
        {"int",
         "uniform int u;",
         "vec4(float(u) / 255.0, 0, 0, 1)",
         [](auto& s) { s.setUniform1i("u", 51); },
         {51, 0, 0, 255}},
        {"ivec2",
         "uniform ivec2 u;",
         "vec4(vec2(u) / 255.0, 0, 1)",
         [](auto& s) { s.setUniform2i("u", 1, 2); },
         {1, 2, 0, 255}},
        {"ivec3",
         "uniform ivec3 u;",
         "vec4(vec3(u) / 255.0, 1)",
         [](auto& s) { s.setUniform3i("u", 3, 4, 5); },
         {3, 4, 5, 255}},
        {"ivec4",
         "uniform ivec4 u;",
         "vec4(u) / 255.0",
         [](auto& s) { s.setUniform4i("u", 6, 7, 8, 9); },
         {6, 7, 8, 9}},
        {"bool",
         "uniform bool u;",
         "u ? vec4(1) : vec4(0)",
         [](auto& s) { s.setUniform1i("u", 1); },
         {255, 255, 255, 255}},
        {"float",
         "uniform float u;",
         "vec4(u, 0, 0, 1)",
         [](auto& s) { s.setUniform1f("u", 0.4f); },
         {102, 0, 0, 255}},
        {"vec2",
         "uniform vec2 u;",
         "vec4(u, 0, 1)",
         [](auto& s) { s.setUniform2f("u", ofVec2f(0.2f, 0.6f)); },
         {51, 153, 0, 255}},
        {"vec3",
         "uniform vec3 u;",
         "vec4(u, 1)",
         [](auto& s) { s.setUniform3f("u", ofVec3f(0.2f, 0.4f, 0.8f)); },
         {51, 102, 204, 255}},
        {"vec4",
         "uniform vec4 u;",
         "u",
         [](auto& s) { s.setUniform4f("u", 0.2f, 0.4f, 0.6f, 0.8f); },
         {51, 102, 153, 204}},
        {"mat4",
         "uniform mat4 u;",
         "u * vec4(1, 0, 0, 0)",
         [&](auto& s) { s.setUniformMatrix4f("u", m); },
         {51, 102, 153, 204}},
        {"sampler on unit 3",
         "uniform sampler2D u;",
         "texture(u, vec2(0.5))",
         [&](auto& s) { s.setUniformTexture("u", tex, 3); },
         {11, 22, 33, 44}},
        {"float array element",
         "uniform float u[3];",
         "vec4(u[0], u[2], 0, 1)",
         [](auto& s) { s.setUniform1f("u[2]", 0.2f), s.setUniform1f("u", 0.6f); },
         {153, 51, 0, 255}},
    };
    // The array case sets u[2] to 0.2 and then u, element 0, to 0.6, so red is 153 and green is
    // 51.
    for (const Case& c : cases) {
        ofShader shader;
        ASSERT_TRUE(build(shader, fragment(c.declarations, c.color))) << c.name;
        ASSERT_TRUE(shader.isLinked()) << c.name;
        c.set(shader); // before begin(): the values go to the program, not to whatever is bound
        EXPECT_TRUE(uniformColor(render(shader), c.rgba)) << c.name;
        EXPECT_GL_OK();
    }
}

// After a matching setUniform1i, a float setter on the int uniform warns once however often it is
// repeated and leaves 20 in place. A name the program lacks has location -1 and is ignored without
// a warning.
TEST_F(ShaderTest, UnknownNamesAndWrongTypesSetNothing) {
    ofShader shader;
    build(shader, fragment("uniform int u;", "vec4(float(u) / 255.0, 0, 0, 1)"));
    test::LogCapture log;
    shader.setUniform1i("u", 20);
    shader.setUniform1f("u", 0.9f); // wrong type: reported once
    shader.setUniform1f("u", 0.9f);
    shader.setUniform3f("absent", 1, 2, 3); // not active: ignored quietly
    EXPECT_EQ(log.count(OF_LOG_WARNING, "ofShader"), 1u);
    EXPECT_EQ(shader.getUniformLocation("absent"), -1);
    EXPECT_TRUE(uniformColor(render(shader), {20, 0, 0, 255}));
    EXPECT_GL_OK();
}

// A failed fragment compile is logged, yet linkProgram returns true. The program then counts as
// loaded but not linked, and rendering through it leaves the cleared transparent black.
TEST_F(ShaderTest, CompileErrorsAreLoggedAndTheProgramStillCountsAsLoaded) {
    test::LogCapture log;
    ofShader shader;
    EXPECT_TRUE(shader.setupShaderFromSource(GL_VERTEX_SHADER, passVert));
    EXPECT_FALSE(shader.setupShaderFromSource(GL_FRAGMENT_SHADER, "#version 430 core\nthis is not glsl;\n"));
    EXPECT_GE(log.count(OF_LOG_ERROR, "ofShader"), 1u);
    EXPECT_TRUE(shader.linkProgram()) << "a program with stages links 'successfully'";
    EXPECT_TRUE(shader.isLoaded());
    EXPECT_FALSE(shader.isLinked());
    EXPECT_GE(log.count(OF_LOG_ERROR, "ofShader"), 2u) << "the link failure is reported too";
    // Begun, it draws nothing, sets nothing and raises no GL error.
    shader.setUniform1f("anything", 1);
    EXPECT_TRUE(uniformColor(render(shader), {0, 0, 0, 0}));
    EXPECT_GL_OK();

    // A call with an unknown stage type fails without releasing the program set up so far.
    EXPECT_FALSE(shader.setupShaderFromSource(0x1234, "x")) << "not a stage type";
    EXPECT_TRUE(shader.isLoaded()) << "a refused stage does not release the program";
    EXPECT_GL_OK();
}

// With no stages, linkProgram fails with a fixed error message and nothing is loaded; begin() then
// only warns and sets no active shader on the renderer.
TEST_F(ShaderTest, LinkingWithoutStagesIsRefused) {
    test::LogCapture log;
    ofShader shader;
    EXPECT_FALSE(shader.linkProgram());
    EXPECT_TRUE(log.contains(OF_LOG_ERROR, "ofShader",
                             "linkProgram(): trying to link GLSL program, but no shaders created yet"));
    EXPECT_FALSE(shader.isLoaded());
    shader.begin(); // only a warning
    EXPECT_EQ(ofGetGLRenderer().getActiveShader(), nullptr);
    EXPECT_GL_OK();
}

// Setting up a stage on a linked shader deletes the old program, so glIsProgram turns false and
// the shader is unloaded; the new stages then link into a program that draws green.
TEST_F(ShaderTest, SettingUpAStageAgainReleasesTheLinkedProgram) {
    ofShader shader;
    build(shader, fragment("", "vec4(1, 0, 0, 1)"));
    GLuint first = shader.getProgram();
    shader.setupShaderFromSource(GL_VERTEX_SHADER, passVert);
    EXPECT_FALSE(shader.isLoaded());
    EXPECT_FALSE(glIsProgram(first));
    shader.setupShaderFromSource(GL_FRAGMENT_SHADER, fragment("", "vec4(0, 1, 0, 1)"));
    EXPECT_TRUE(shader.linkProgram());
    EXPECT_TRUE(uniformColor(render(shader), {0, 255, 0, 255}));
    EXPECT_GL_OK();
}

TEST_F(ShaderTest, IncludesResolveAgainstTheFolderAndNest) {
    test::TempDir dir;
    dir.write("color.glsl",
              "#pragma include \"sub/half.glsl\"\nvec4 color() { return vec4(halfValue(), 0, 0, 1); }\n");
    std::filesystem::create_directories(dir.file("sub"));
    // Relative to its own folder; and it includes its includer back, which is skipped.
    dir.write("sub/half.glsl", "#pragma include <../color.glsl>\nfloat halfValue() { return 0.5; }\n");
    std::string main = "#version 430 core\n"
                       "  #  pragma   include 'color.glsl'   trailing words\n"
                       "#pragma include \"sub/half.glsl\"\n" // already there: dropped
                       "out vec4 fragColor;\nvoid main() { fragColor = color(); }\n";
    test::LogCapture log;
    ofShader shader;
    shader.setupShaderFromSource(GL_VERTEX_SHADER, passVert);
    EXPECT_TRUE(shader.setupShaderFromSource(GL_FRAGMENT_SHADER, main, dir.path()));
    EXPECT_TRUE(shader.linkProgram());
    EXPECT_EQ(log.count(OF_LOG_ERROR, "ofShader"), 0u);
    EXPECT_GE(log.count(OF_LOG_VERBOSE, "ofShader"), 2u) << "the repeated includes";
    std::string compiled = shader.getShaderSource(GL_FRAGMENT_SHADER);
    EXPECT_EQ(compiled.find("pragma include"), std::string::npos);
    EXPECT_NE(compiled.find("float halfValue()"), std::string::npos);
    EXPECT_EQ(compiled.find("float halfValue()"), compiled.rfind("float halfValue()")) << "included once";
    EXPECT_TRUE(uniformColor(render(shader), {128, 0, 0, 255}));

    // A folder written with backslashes is the same folder.
    std::string backslashed = dir.path();
    // Turns every slash of the folder into a backslash; the same main must still set up.
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    ofShader again;
    again.setupShaderFromSource(GL_VERTEX_SHADER, passVert);
    EXPECT_TRUE(again.setupShaderFromSource(GL_FRAGMENT_SHADER, main, backslashed));
    EXPECT_GL_OK();
}

// A missing include logs its full path and the stage still compiles without that line. A chain of
// 40 nested includes stops at the depth limit, keeping level 31 but not level 33, and the text
// around the first include remains.
TEST_F(ShaderTest, MissingAndTooDeepIncludesAreLoggedAndDropped) {
    test::TempDir dir;
    test::LogCapture log;
    ofShader shader;
    std::string text = "#version 430 core\n#pragma include \"nowhere.glsl\"\nout vec4 fragColor;\n"
                       "void main() { fragColor = vec4(1); }\n";
    EXPECT_TRUE(shader.setupShaderFromSource(GL_FRAGMENT_SHADER, text, dir.path()));
    EXPECT_TRUE(log.contains(OF_LOG_ERROR, "ofShader",
                             "Could not open glsl include file " + dir.file("nowhere.glsl")));

    // A chain of 40 files goes deeper than 32 levels.
    for (int i = 0; i < 40; ++i)
        dir.write("level" + std::to_string(i) + ".glsl", "#pragma include \"level" + std::to_string(i + 1) +
                                                             ".glsl\"\n// level " + std::to_string(i) + "\n");
    // Cleared so the depth error is looked for only among the messages from the deep chain.
    log.clear();
    ofShader deep;
    deep.setupShaderFromSource(GL_FRAGMENT_SHADER,
                               "#version 430 core\n#pragma include \"level0.glsl\"\nvoid main() {}\n",
                               dir.path());
    EXPECT_TRUE(log.contains(
        OF_LOG_ERROR, "ofShader",
        "glsl header inclusion depth limit reached, might be caused by cyclic header inclusion"));
    std::string compiled = deep.getShaderSource(GL_FRAGMENT_SHADER);
    EXPECT_NE(compiled.find("// level 31"), std::string::npos);
    EXPECT_EQ(compiled.find("// level 33"), std::string::npos);
    EXPECT_NE(compiled.find("void main() {}"), std::string::npos) << "the lines around the include remain";
    EXPECT_GL_OK();
}

// load() is given only file paths, yet a.frag's include of c.glsl is found beside it, and the
// colour (0, 0, 1) reads back as 0, 0, 255.
TEST_F(ShaderTest, LoadsStagesFromFiles) {
    test::TempDir dir;
    dir.write("a.vert", passVert);
    dir.write("a.frag", "#version 430 core\n#pragma include \"c.glsl\"\nout vec4 fragColor;\n"
                        "void main() { fragColor = C; }\n");
    dir.write("c.glsl", "const vec4 C = vec4(0, 0, 1, 1);\n");
    ofShader shader;
    EXPECT_TRUE(shader.load(dir.file("a.vert"), dir.file("a.frag")));
    EXPECT_TRUE(uniformColor(render(shader), {0, 0, 255, 255}));

    test::LogCapture log;
    ofShader missing;
    // Both files are missing: one error for each file plus one for linking with no stages makes at
    // least three.
    EXPECT_FALSE(missing.load(dir.file("none.vert"), dir.file("none.frag")));
    EXPECT_GE(log.count(OF_LOG_ERROR, "ofShader"), 3u) << "two files and the empty link";
    EXPECT_GL_OK();
}

// For each special file from test::specialFiles, including it and loading it as a stage must both
// fail with the reason logged. A FifoWaitBreaker watches the path during each read, and hadToBreak
// staying false shows it never had to step in.
TEST_F(ShaderTest, AnIncludeOrStageThatIsNoRegularFileIsRefusedWithItsReason) {
    for (const test::SpecialFile& special : test::specialFiles()) {
        SCOPED_TRACE(special.what);
        test::TempDir dir;
        const std::string path = dir.file("special.glsl");
        ASSERT_TRUE(special.make(path));
        test::LogCapture log;
        const std::string text = "#version 430 core\n#pragma include \"special.glsl\"\nout vec4 fragColor;\n"
                                 "void main() { fragColor = vec4(1); }\n";
        ofShader shader;
        {
            test::FifoWaitBreaker breaker(path);
            EXPECT_TRUE(shader.setupShaderFromSource(GL_FRAGMENT_SHADER, text, dir.path()))
                << "the include's line is dropped";
            EXPECT_FALSE(breaker.hadToBreak());
        }
        // Includes are named by their canonical paths: a link's by the file it points to.
        EXPECT_TRUE(log.contains(OF_LOG_ERROR, "ofShader",
                                 "Could not open glsl include file " +
                                     std::filesystem::weakly_canonical(path).string() + " (" + special.why + ")"));

        log.clear();
        ofShader fromFile;
        {
            test::FifoWaitBreaker breaker(path);
            // This message gives the path as it was passed, while the include message uses the
            // canonical path.
            EXPECT_FALSE(fromFile.setupShaderFromFile(GL_FRAGMENT_SHADER, path));
            EXPECT_FALSE(breaker.hadToBreak());
        }
        EXPECT_TRUE(log.contains(OF_LOG_ERROR, "ofShader",
                                 "setupShaderFromFile(): couldn't load GL_FRAGMENT_SHADER shader from \"" + path +
                                     "\" (" + special.why + ")"));
        EXPECT_GL_OK();
    }
}
