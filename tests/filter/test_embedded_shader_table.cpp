/*
 * Checks the table of embedded shader texts against the shader files in the source tree. Each
 * listed file must have an entry under its normalised absolute path, and that entry's text must
 * equal the file's contents and begin with the opening its list requires. The keys must already be
 * in normal form, and include expansion must change a stored text only by ending its last line.
 * The compute-shader entry must hold its text inside a raw string constant.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EmbeddedShaderTable.h"
#include "ShaderIncludes.h"
#include "ShaderPath.h"
#include "TestSupport.h"
#include "ofFileUtils.h"
#include "ofShader.h"

namespace {

// Every shader the program ships, below the root of the source tree.
const std::vector<std::string> chainShaders = {
    "addons/ofxcorvixfilter/src/shaders/pass.vert",          "addons/ofxcorvixfilter/src/shaders/flip.frag",
    "addons/ofxcorvixfilter/src/shaders/addWeighted.frag",   "addons/ofxcorvixfilter/src/shaders/subtract.frag",
    "addons/ofxcorvixfilter/src/shaders/blur_h.frag",        "addons/ofxcorvixfilter/src/shaders/blur_v.frag",
    "addons/ofxcorvixfilter/src/shaders/amplify.frag",       "addons/ofxcorvixfilter/src/shaders/threshold.frag",
    "addons/ofxcorvixfilter/src/shaders/adaptiveThreshold.frag"};
const std::vector<std::string> frontEndShaders = {
    "ofxtactilonapp/src/shaders/pass.vert", "ofxtactilonapp/src/shaders/depth_clipper.frag",
    "ofxtactilonapp/src/shaders/depth_viewer.frag", "ofxtactilonapp/src/shaders/erode.frag",
    "ofxtactilonapp/src/shaders/mask.frag", "ofxtactilonapp/src/shaders/amplify.frag"};
const std::vector<std::string> dataOnlyShaders = {
    "addons/ofxcorvixfilter/src/datashaders/ofxcorvixapp/luminance.frag",
    "addons/ofxcorvixfilter/src/datashaders/ofxcorvixapp/red2gray.vert",
    "addons/ofxcorvixfilter/src/datashaders/ofxcorvixapp/red2gray.frag",
    "addons/ofxcorvixfilter/src/datashaders/ofxvarnelith/down_sampling.vert",
    "addons/ofxcorvixfilter/src/datashaders/ofxvarnelith/down_sampling.frag",
    "addons/ofxcorvixfilter/src/datashaders/qvtrennick/threshold.vert",
    "addons/ofxcorvixfilter/src/datashaders/qvtrennick/threshold.frag",
    "addons/ofxcorvixfilter/src/datashaders/qvtrennick/point.vert",
    "addons/ofxcorvixfilter/src/datashaders/qvtrennick/point.geom",
    "addons/ofxcorvixfilter/src/datashaders/qvtrennick/point.frag",
    "addons/ofxcorvixfilter/src/datashaders/qvgraycode/graycode.comp"};

// Joins the source-tree root macro with a relative path from the lists, giving the absolute path
// that both the table lookup and the file read start from.
std::string inTree(const std::string& relative) { return std::string(TACTILON_SOURCE_DIR) + "/" + relative; }

void expectEntriesMatchFiles(const std::vector<std::string>& files, const std::string& opening) {
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        // The lookup only succeeds if normalizeShaderPath turns this absolute path into the same
        // form the table was built with.
        const char* text = EmbeddedShaderTable::find(normalizeShaderPath(inTree(file)));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text, ofBufferFromFile(inTree(file), ofShader::maxFileBytes).getText());
        // rfind at position 0 only tests whether the text starts with the opening; the empty
        // opening always matches, so data-only texts are checked for presence and contents alone.
        EXPECT_EQ(std::string(text).rfind(opening, 0), 0u);
    }
}

TEST(EmbeddedShaderTable, HoldsEveryShaderFileOfTheTreeUnderItsKey) {
    // 9 chain + 6 front-end + 11 data-only = 26, so the table holds no entry beyond the listed
    // files.
    EXPECT_EQ(EmbeddedShaderTable::get().size(), 26u);
    expectEntriesMatchFiles(chainShaders, "#version 430 core\n");
    expectEntriesMatchFiles(frontEndShaders, " \n#version 430 core\n");
    expectEntriesMatchFiles(dataOnlyShaders, "");
}

TEST(EmbeddedShaderTable, KeysAreLowerCaseAbsoluteKeyForms) {
    for (const auto& [key, text] : EmbeddedShaderTable::get()) {
        // Each key stays unchanged by normalizeShaderPath, starts with a backslash and contains no
        // forward slash: the lookup form separates folders with backslashes.
        EXPECT_EQ(key, normalizeShaderPath(key));
        EXPECT_EQ(key.front(), '\\') << key;
        EXPECT_EQ(key.find('/'), std::string::npos) << key;
    }
    // A caller's spelling reaches the lower-case key.
    EXPECT_NE(EmbeddedShaderTable::find(normalizeShaderPath(inTree("addons/ofxcorvixfilter/src/shaders/addWeighted.frag"))),
              nullptr);
    // An absent key yields nullptr rather than an empty text.
    EXPECT_EQ(EmbeddedShaderTable::find("\\no\\such\\shader.frag"), nullptr);
}

TEST(EmbeddedShaderTable, StoredTextsHaveNoIncludesSoExpansionOnlyEndsTheirLines) {
    test::LogCapture log;
    for (const auto& [key, text] : EmbeddedShaderTable::get()) {
        std::string stored = text;
        // Expansion appends a newline to a text that lacks one and leaves an empty text empty;
        // anything more would mean it found an include.
        std::string expected = stored.empty() || stored.back() == '\n' ? stored : stored + "\n";
        EXPECT_EQ(expandIncludes(stored, shaderKeyFolder(key)), expected) << key;
    }
    // Nothing may be logged while expanding, so no text tried to pull in another file.
    EXPECT_TRUE(log.entries().empty());
}

TEST(EmbeddedShaderTable, TheGrayCodeTextIsWrappedInAStringConstant) {
    // The last data-only entry is the graycode compute shader.
    std::string text = EmbeddedShaderTable::find(normalizeShaderPath(inTree(dataOnlyShaders.back())));
    EXPECT_NE(text.find("#version 440 compatibility"), std::string::npos);
    EXPECT_NE(text.find("local_size_x = 32, local_size_y = 32"), std::string::npos);
    EXPECT_NE(text.rfind("#version", 0), 0u); // not GLSL as it stands
    // R"( opens a C++ raw string literal, the wrapping this test checks for.
    EXPECT_NE(text.find("R\"("), std::string::npos);
}

} // namespace
