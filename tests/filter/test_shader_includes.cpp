#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ShaderIncludes.h"
#include "TestSupport.h"

namespace {

// [SECTION] Include lines

struct IncludeLineCase {
    const char* line;
    bool matches;
    // The name expected in the out parameter afterwards; every failing case expects "", so a
    // failed match must also clear the name.
    const char* name;
};
// Lets gtest print a failing case as its line in quotes.
std::ostream& operator<<(std::ostream& out, const IncludeLineCase& c) { return out << '"' << c.line << '"'; }

class MatchPragmaInclude : public ::testing::TestWithParam<IncludeLineCase> {};

TEST_P(MatchPragmaInclude, RecognisesIncludeLines) {
    // Preset to a non-empty value so the test shows that the out parameter is overwritten or
    // cleared on every outcome.
    std::string name = "left over";
    EXPECT_EQ(matchPragmaInclude(GetParam().line, name), GetParam().matches);
    EXPECT_EQ(name, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MatchPragmaInclude,
    ::testing::Values(IncludeLineCase{"#pragma include \"common.glsl\"", true, "common.glsl"},
                      IncludeLineCase{"  #  pragma \t include  <lib/noise.glsl>  and more words", true, "lib/noise.glsl"},
                      IncludeLineCase{"#pragma include 'single.glsl'", true, "single.glsl"},
                      IncludeLineCase{"#pragma include \"\"", true, ""},
                      IncludeLineCase{"#pragma include [plain.glsl]", true, "plain.glsl"}, // other ends unchecked
                      IncludeLineCase{"#pragma include <open.glsl", false, ""},
                      IncludeLineCase{"#pragma include \"mixed.glsl'", false, ""},
                      IncludeLineCase{"#pragma include \"", false, ""},
                      IncludeLineCase{"#pragma include", false, ""},
                      IncludeLineCase{"#pragma Include \"a.glsl\"", false, ""},
                      IncludeLineCase{"#pragma once", false, ""},
                      IncludeLineCase{"#include \"a.glsl\"", false, ""},
                      IncludeLineCase{"x #pragma include \"a.glsl\"", false, ""},
                      IncludeLineCase{"", false, ""}));

// [SECTION] Expansion against a table

const std::string folder = "\\tree\\shaders";

class ExpandIncludes : public ::testing::Test {
protected:
    // Keys as the build writes them: folder and file name in key form.
    void add(const std::string& name, const std::string& text) {
        // Each text lives in its own heap string, so its c_str() stays valid while the vector
        // grows.
        texts.push_back(std::make_unique<std::string>(text));
        table[folder + "\\" + name] = texts.back()->c_str();
    }
    // The fixed folder stands for the folder of the text being expanded.
    std::string expand(const std::string& text) { return expandIncludes(text, folder, table); }

    test::LogCapture log;
    ShaderTextMap table;
    std::vector<std::unique_ptr<std::string>> texts;
};

TEST_F(ExpandIncludes, EndsEveryLineWithALineFeed) {
    // Every output line ends with a line feed, the last one included. Empty input gives empty
    // output, and a blank line in the middle survives.
    EXPECT_EQ(expand("a\nb"), "a\nb\n");
    EXPECT_EQ(expand("a\nb\n"), "a\nb\n");
    EXPECT_EQ(expand("a\n\nb"), "a\n\nb\n");
    EXPECT_EQ(expand(""), "");
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(ExpandIncludes, ReplacesAnIncludeWithTheEntryFromItsFolder) {
    add("common.glsl", "float common;");
    table["\\tree\\lib\\noise.glsl"] = "float noise;";
    // "Common.GLSL" finds the lower-case key, and "../lib" leaves "shaders" for "\tree\lib". Each
    // include becomes the entry's expanded text followed by one empty line.
    EXPECT_EQ(expand("top\n#pragma include \"Common.GLSL\"\n#pragma include <../lib/noise.glsl>\nend"),
              "top\nfloat common;\n\nfloat noise;\n\nend\n");
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(ExpandIncludes, NestedIncludesResolveAgainstTheIncludedEntrysFolder) {
    table["\\tree\\lib\\outer.glsl"] = "#pragma include \"inner.glsl\"\nfloat outer;";
    table["\\tree\\lib\\inner.glsl"] = "float inner;";
    // inner.glsl is looked up under "\tree\lib", the folder of outer.glsl, not the fixed folder.
    // Its text plus the empty line comes first, then "float outer;" and the outer include's own
    // empty line.
    EXPECT_EQ(expand("#pragma include \"../lib/outer.glsl\""), "float inner;\n\nfloat outer;\n\n");
}

TEST_F(ExpandIncludes, DropsAMissingIncludeWithAnErrorNamingItsKey) {
    // A missing include leaves no empty line behind, and the error names the lower-case key.
    EXPECT_EQ(expand("before\n#pragma include \"Missing.glsl\"\nafter"), "before\nafter\n");
    EXPECT_TRUE(log.contains(OF_LOG_ERROR, "ofShader", "Could not open glsl include file \\tree\\shaders\\missing.glsl"));
}

TEST_F(ExpandIncludes, IncludesAnEntryOnlyOncePerExpansion) {
    add("common.glsl", "float common;");
    // The repeated include gives nothing, not even an empty line. The verbose message quotes the
    // name as it was written.
    EXPECT_EQ(expand("#pragma include \"common.glsl\"\n#pragma include \"COMMON.glsl\"\nend"),
              "float common;\n\nend\n");
    EXPECT_TRUE(log.contains(OF_LOG_VERBOSE, "ofShader", "COMMON.glsl already included"));
    // The list of included entries starts afresh with each expansion.
    log.clear();
    EXPECT_EQ(expand("#pragma include \"common.glsl\""), "float common;\n\n");
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(ExpandIncludes, ACycleEndsAtTheFirstRepeatedEntry) {
    add("a.glsl", "float a;\n#pragma include \"b.glsl\"");
    add("b.glsl", "float b;\n#pragma include \"a.glsl\"");
    std::string text = expand("#pragma include \"a.glsl\"");
    // Trace: b's include of a gives nothing, b's include adds one empty line and a's include adds
    // another, so three line feeds follow "float b;".
    EXPECT_EQ(text, "float a;\nfloat b;\n\n\n");
    EXPECT_TRUE(log.contains(OF_LOG_VERBOSE, "ofShader", "a.glsl already included"));
    // The repeat is only verbose, not an error.
    EXPECT_EQ(log.count(OF_LOG_ERROR, "ofShader"), 0u);
}

TEST_F(ExpandIncludes, NestingBeyond32LevelsYieldsNothingForTheLevelTooDeep) {
    // Entry n<i> is expanded at level i + 1; level 33 is one too deep.
    const int chain = 40;
    for (int i = 0; i < chain; ++i)
        add("n" + std::to_string(i) + ".glsl", "before " + std::to_string(i) + "\n#pragma include \"n" +
                                                  std::to_string(i + 1) + ".glsl\"\nafter " + std::to_string(i));
    std::string text = expand("top\n#pragma include \"n0.glsl\"\nbottom");

    // The level that is too deep does not stop the outer text: "top" stays first and "bottom" is
    // still there.
    EXPECT_EQ(text.rfind("top\n", 0), 0u);
    EXPECT_NE(text.find("\nbottom\n"), std::string::npos);
    for (int i = 0; i < 32; ++i) {
        EXPECT_NE(text.find("before " + std::to_string(i) + "\n"), std::string::npos) << i;
        EXPECT_NE(text.find("after " + std::to_string(i) + "\n"), std::string::npos) << i;
    }
    EXPECT_EQ(text.find("before 32"), std::string::npos);
    EXPECT_EQ(text.find("after 32"), std::string::npos);
    EXPECT_TRUE(log.contains(OF_LOG_ERROR, "ofShader",
                             "glsl header inclusion depth limit reached, might be caused by cyclic header inclusion"));
    // Exactly one error: n32 gives nothing, so no deeper entry is ever reached.
    EXPECT_EQ(log.count(OF_LOG_ERROR, "ofShader"), 1u);
}

} // namespace
