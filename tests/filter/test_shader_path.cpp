/*
 * Checks that normalizeShaderPath turns a path into the key form used by the shader text tables:
 * ASCII letters in lower case, backslash separators, no trailing separator, and each ".." removing
 * the component before it. It also checks how shaderKeyFolder and shaderKeyFileName split a key at
 * its last backslash.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "ShaderPath.h"

namespace {

struct PathCase {
    const char* path;
    const char* key;
};
std::ostream& operator<<(std::ostream& out, const PathCase& c) { return out << '"' << c.path << '"'; }

class NormalizeShaderPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(NormalizeShaderPath, GivesTheKeyForm) {
    EXPECT_EQ(normalizeShaderPath(GetParam().path), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, NormalizeShaderPath,
    ::testing::Values(PathCase{"C:/Data/Shaders/../Flip.FRAG", "c:\\data\\flip.frag"},
                      PathCase{"c:\\x\\y\\", "c:\\x\\y"},
                      PathCase{"c:\\x\\\\.\\y", "c:\\x\\\\.\\y"}, // empty and "." components stay
                      PathCase{"", ""},
                      PathCase{"/Work/Tree/src/shaders/addWeighted.frag", "\\work\\tree\\src\\shaders\\addweighted.frag"},
                      PathCase{"/a/b/../../c", "\\c"},
                      PathCase{"/a/b/..", "\\a"},
                      PathCase{"/../a", "\\a"},                // the root stays
                      PathCase{"../a", "a"},                   // nothing before ".." to remove
                      PathCase{"a/\xC3\x89t\xC3\xA9/B", "a\\\xC3\x89t\xC3\xA9\\b"}, // bytes above 127 stay
                      PathCase{"relative/Name.vert", "relative\\name.vert"}));

// Without any backslash the folder is empty and the whole key is the file name.
TEST(ShaderKey, SplitsIntoFolderAndFileName) {
    EXPECT_EQ(shaderKeyFolder("c:\\tree\\shaders\\flip.frag"), "c:\\tree\\shaders");
    EXPECT_EQ(shaderKeyFileName("c:\\tree\\shaders\\flip.frag"), "flip.frag");
    EXPECT_EQ(shaderKeyFolder("flip.frag"), "");
    EXPECT_EQ(shaderKeyFileName("flip.frag"), "flip.frag");
}

} // namespace
