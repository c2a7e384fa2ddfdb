// The program's data folder at start-up: made when it is missing, said once when it cannot be.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "DataFolder.h"
#include "TestSupport.h"
#include "WriteFaults.h"

namespace fs = std::filesystem;

// The trailing slash is passed in, but the notice names the folder without it; only the creation
// itself is logged.
TEST(DataFolder, AMissingFolderIsMadeWithItsParentsAndSaidInOneLine) {
    test::TempDir dir;
    test::LogCapture log;
    EXPECT_TRUE(prepareDataFolder(dir.file("new/data") + "/"));
    EXPECT_TRUE(fs::is_directory(dir.file("new/data")));
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_TRUE(log.contains(OF_LOG_NOTICE, "tactilon", "made the data folder \"" + dir.file("new/data") + "\""));

    log.clear();
    // The link points to the folder just made, so both calls find an existing directory and must
    // log nothing.
    fs::create_directory_symlink(dir.file("new/data"), dir.file("link"));
    EXPECT_TRUE(prepareDataFolder(dir.file("new/data") + "/"));
    EXPECT_TRUE(prepareDataFolder(dir.file("link")));
    EXPECT_TRUE(log.entries().empty()) << "a folder that is there, or a link to one, is taken as it is";
}

TEST(DataFolder, AFolderThatCannotBeMadeIsSaidOnceWithTheReason) {
    test::TempDir dir;
    dir.write("file", "not a folder");
    struct Case {
        std::string folder;
        std::string message;
    };
    // A regular file in place of the folder gets its own message, while a path through a file
    // reports the system's reason in parentheses.
    const Case cases[] = {
        {dir.file("file"), "the data folder \"" + dir.file("file") +
                               "\" is not a folder; nothing can be loaded from it or saved into it"},
        {dir.file("file/data"), "cannot make the data folder \"" + dir.file("file/data") +
                                    "\" (Not a directory); nothing can be saved into it"},
    };
    // Each case must give false and exactly one error, from the "tactilon" module, with that exact
    // text.
    for (const Case& c : cases) {
        test::LogCapture log;
        EXPECT_FALSE(prepareDataFolder(c.folder + "/")) << c.folder;
        ASSERT_EQ(log.entries().size(), 1u) << c.folder;
        EXPECT_EQ(log.entries()[0].level, OF_LOG_ERROR);
        EXPECT_EQ(log.entries()[0].module, "tactilon");
        EXPECT_EQ(log.entries()[0].message, c.message);
    }
}

TEST(DataFolder, AFolderAnotherUserMayNotMakeIsSaidWithTheReason) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    test::TempDir dir; // root's, 0700
    const std::string folder = dir.file("data");
    // The temporary folder is root's with mode 0700, so another user cannot create anything inside
    // it and gets "Permission denied"; afterwards the folder must not exist.
    test::FaultedSave run = test::asAnotherUser([&] { return prepareDataFolder(folder + "/"); });
    ASSERT_TRUE(run.ran) << run.problem;
    EXPECT_FALSE(run.result);
    ASSERT_EQ(run.log.size(), 1u);
    EXPECT_EQ(run.log[0].message,
              "cannot make the data folder \"" + folder + "\" (Permission denied); nothing can be saved into it");
    EXPECT_FALSE(fs::exists(folder));
}
