/*
 * Tests readShaderStageSource, which takes a stage's text from its file and falls back to the
 * table entry under the file's normalized key. The file is passed over when it is missing, empty,
 * not a regular file, or writable by its group or others. Text from the table has its includes
 * expanded from the table and every line ended with a line feed, and it comes with a notice "Load
 * "<lower-case file name>" from memory!!!" that has an empty module. Text read from a file is
 * returned unchanged, with the file's folder. The last suite calls the overload without a table,
 * so it reads the program's own embedded table.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "ShaderPath.h"
#include "ShaderSource.h"
#include "SpecialFiles.h"
#include "TestSupport.h"

namespace {

class ShaderStageSourceTest : public ::testing::Test {
protected:
    std::string path() const { return dir.file("shaders/blur.frag"); }
    // The table holds a text under the key of path(), as the build would write it.
    void SetUp() override { table[normalizeShaderPath(path())] = stored; }

    test::TempDir dir;
    test::LogCapture log;
    ShaderTextMap table;
    const char* stored = "#version 430 core\nvoid main() {}";
};

TEST_F(ShaderStageSourceTest, AMissingFileLoadsTheStoredTextWithANotice) {
    ShaderStageSource source = readShaderStageSource(path(), table);
    EXPECT_TRUE(source.fromTable);
    // The notice is the only log entry, and the stored text gains a final line feed from include
    // expansion.
    EXPECT_EQ(source.text, std::string(stored) + "\n");
    EXPECT_TRUE(log.contains(OF_LOG_NOTICE, "", "Load \"blur.frag\" from memory!!!"));
    EXPECT_EQ(log.entries().size(), 1u);
}

TEST_F(ShaderStageSourceTest, AnEmptyFileLoadsTheStoredText) {
    // An empty file counts as missing, so the table is used.
    dir.write("shaders/blur.frag", "");
    ShaderStageSource source = readShaderStageSource(path(), table);
    EXPECT_TRUE(source.fromTable);
    EXPECT_EQ(source.text, std::string(stored) + "\n");
}

TEST_F(ShaderStageSourceTest, AFileWithTextIsUsedAsItStands) {
    const std::string text = "#version 430 core\n#pragma include \"common.glsl\"\nvoid main() {}";
    dir.write("shaders/blur.frag", text);
    ShaderStageSource source = readShaderStageSource(path(), table);
    EXPECT_FALSE(source.fromTable);
    EXPECT_EQ(source.text, text); // no expansion, no added line feed
    // The folder keeps the caller's path form with a trailing "/", not the key form.
    EXPECT_EQ(source.folder, dir.file("shaders") + "/");
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(ShaderStageSourceTest, NeitherFileNorEntryGivesAnEmptyTextWithoutMessage) {
    // No file and no table entry under its key: empty text, not from the table, and nothing
    // logged.
    ShaderStageSource source = readShaderStageSource(dir.file("shaders/other.frag"), table);
    EXPECT_FALSE(source.fromTable);
    EXPECT_EQ(source.text, "");
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(ShaderStageSourceTest, AFileThatIsNoRegularFileIsSaidOnceAndTakenAsMissing) {
    std::filesystem::create_directories(dir.file("shaders"));
    for (const test::SpecialFile& special : test::specialFiles()) {
        SCOPED_TRACE(special.what);
        ASSERT_TRUE(special.make(path()));
        log.clear();
        ShaderStageSource source;
        {
            // hadToBreak must stay false, which means the read returned without the breaker having
            // to step in.
            test::FifoWaitBreaker breaker(path());
            source = readShaderStageSource(path(), table);
            EXPECT_FALSE(breaker.hadToBreak());
        }
        EXPECT_TRUE(source.fromTable);
        EXPECT_EQ(source.text, std::string(stored) + "\n");
        EXPECT_TRUE(log.contains(OF_LOG_WARNING, "ofShader",
                                 "couldn't read the shader \"" + path() + "\" (" + special.why +
                                     "); it is taken as missing"));
        EXPECT_EQ(log.entries().size(), 2u) << "that line and the notice of the stored text";
        // Removed so that the next kind of special file can be made at the same path.
        test::removeSpecialFile(path());
    }
}

// A shader that its group or others may write could be compiled as another user wrote it: it
// is said once and passed over, and the stored text is compiled instead.
TEST_F(ShaderStageSourceTest, AFileThatOthersMayWriteIsSaidOnceAndTakenAsMissing) {
    const std::pair<mode_t, std::string> cases[] = {{0666, "a file that others can write (mode 0666)"},
                                                    {0664, "a file that its group can write (mode 0664)"}};
    for (const auto& [mode, why] : cases) {
        SCOPED_TRACE(mode);
        dir.write("shaders/blur.frag", "#version 430 core\nvoid main() { /* another user's */ }");
        // chmod after writing sets the exact mode, whatever the umask gave the new file.
        ASSERT_EQ(::chmod(path().c_str(), mode), 0);
        log.clear();
        const ShaderStageSource source = readShaderStageSource(path(), table);
        EXPECT_TRUE(source.fromTable);
        EXPECT_EQ(source.text, std::string(stored) + "\n");
        EXPECT_TRUE(log.contains(OF_LOG_WARNING, "ofShader",
                                 "couldn't read the shader \"" + path() + "\" (" + why +
                                     "); it is taken as missing"));
        EXPECT_EQ(log.entries().size(), 2u) << "that line and the notice of the stored text";
    }
}

TEST_F(ShaderStageSourceTest, StoredTextsExpandTheirIncludesFromTheTable) {
    table[normalizeShaderPath(path())] = "#pragma include \"lib/Common.glsl\"\nvoid main() {}";
    table[normalizeShaderPath(dir.file("shaders/lib/common.glsl"))] = "float common;";
    // "lib/Common.glsl" is looked up lower-cased in the folder of the stored entry's own key.
    EXPECT_EQ(readShaderStageSource(path(), table).text, "float common;\n\nvoid main() {}\n");
}

// The program's own table: the chain names its shaders in mixed case; the keys are lower case.
struct ChainShaderCase {
    const char* name;
    // The expected notice, which carries the file name in lower case.
    const char* notice;
};
std::ostream& operator<<(std::ostream& out, const ChainShaderCase& c) { return out << c.name; }

class EmbeddedChainShader : public ::testing::TestWithParam<ChainShaderCase> {};

TEST_P(EmbeddedChainShader, LoadsFromMemoryWhenTheFileIsGone) {
    test::LogCapture log;
    // A folder that does not exist, left again by "..": no file can be read there, yet the
    // key is that of the real file beside the filter header.
    std::string folder = std::string(TACTILON_SOURCE_DIR) + "/addons/ofxcorvixfilter/src/gone/../";
    // Called without a table, so the program's own embedded table is used.
    ShaderStageSource source = readShaderStageSource(folder + GetParam().name);
    EXPECT_TRUE(source.fromTable);
    // Only the start is checked, since the embedded texts are not shown here.
    EXPECT_EQ(source.text.rfind("#version 430 core\n", 0), 0u);
    EXPECT_TRUE(log.contains(OF_LOG_NOTICE, "", GetParam().notice));
}

INSTANTIATE_TEST_SUITE_P(
    Chain, EmbeddedChainShader,
    ::testing::Values(ChainShaderCase{"shaders/addWeighted.frag", "Load \"addweighted.frag\" from memory!!!"},
                      ChainShaderCase{"shaders/adaptiveThreshold.frag", "Load \"adaptivethreshold.frag\" from memory!!!"},
                      ChainShaderCase{"shaders/pass.vert", "Load \"pass.vert\" from memory!!!"}));

} // namespace
