// scripts/fuzz gives its targets a temporary folder on tmpfs where the machine has one, since
// their saves wait for every fsync on a disk: a folder of the user's own, made afresh for the
// run and removed after it. The script runs from a copy of the tree (ScriptTree.h) on a
// sanitized build of the test's own, whose one target is a stand-in that notes the folder it
// was given and reports one run as libFuzzer does.

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "ScriptTree.h"

namespace fs = std::filesystem;

TEST(FuzzScript, TheTargetsTemporaryFolderIsOnTmpfsAndTheUsersOwnAndGoesAfterTheRun) {
    ScriptTree tree;
    tree.standInSucceeds("cmake");
    test::TempDir build, notes;
    build.write("tests/fuzz/fuzz_settings", "#!/bin/sh\n"
                                            "{ echo \"$TMPDIR\"; stat -c '%u %a' \"$TMPDIR\"; } >\"$NOTES\"\n"
                                            "echo 'stat::number_of_executed_units: 7'\n");
    ASSERT_EQ(chmod(build.file("tests/fuzz/fuzz_settings").c_str(), 0755), 0);
    const ScriptTree::Run run =
        tree.run("scripts/fuzz", {"1", "fuzz_settings"},
                 {"ASAN_BUILD_DIR=" + build.path(), "NOTES=" + notes.file("noted.txt")});
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_NE(run.output.find("scripts/fuzz: fuzz_settings: 7 executions in 1 s, 0 finding(s)\n"),
              std::string::npos)
        << run.output;

    std::istringstream noted(notes.read("noted.txt"));
    std::string folder;
    uid_t owner = 0;
    std::string mode;
    ASSERT_TRUE(noted >> folder >> owner >> mode) << notes.read("noted.txt");
    EXPECT_EQ(owner, geteuid());
    EXPECT_EQ(mode, "700") << "no one else may enter it";
    EXPECT_FALSE(fs::exists(folder)) << "removed after the run";
    struct statfs where {};
    ASSERT_EQ(statfs(fs::path(folder).parent_path().c_str(), &where), 0) << folder;
    EXPECT_EQ(where.f_type, TMPFS_MAGIC) << folder << " lies on no tmpfs";
    EXPECT_NE(run.output.find("scripts/fuzz: the targets' temporary files go to " + folder + " (on tmpfs)\n"),
              std::string::npos)
        << run.output;
}
