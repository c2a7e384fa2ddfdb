// The harness that tools and tests run programs with: a program that cannot be started is
// said to be so at once, with the reason, instead of looking started and ending with 127.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "TempDir.h"

namespace {

// A file of the given mode in the folder; its path.
std::string fileOfMode(const test::TempDir& dir, const std::string& name, const std::string& text,
                       mode_t mode) {
    dir.write(name, text);
    chmod(dir.file(name).c_str(), mode);
    return dir.file(name);
}

} // namespace

TEST(Harness, SaysWhyAProgramCannotBeRun) {
    test::TempDir dir;
    struct Case {
        std::string program, why;
    } cases[] = {
        {"true", ""},
        {"/bin/sh", ""},
        {fileOfMode(dir, "run.sh", "#!/bin/sh\n", 0755), ""},
        {"", "no program was named"},
        {"/no/such/program", "No such file or directory"},
        {"no-such-program-anywhere", "not found in $PATH"},
        {dir.path(), "a folder, not a program"},
        {"/dev/null", "not a regular file"},
        {fileOfMode(dir, "notes.txt", "text", 0644), "not executable by this user"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(test::whyNotRunnable(c.program), c.why) << c.program;
}

TEST(Harness, AChildThatCannotStartIsNoStartedChild) {
    test::TempDir dir;
    const std::string garbage = fileOfMode(dir, "garbage", "no program at all", 0755);
    test::ChildOptions inMissingFolder, intoMissingFolder;
    inMissingFolder.folder = dir.file("missing");
    intoMissingFolder.output = dir.file("missing/out.txt");
    struct Case {
        std::string program;
        test::ChildOptions options;
        std::string error;
    } cases[] = {
        {"/no/such/program", {}, "cannot run \"/no/such/program\": No such file or directory"},
        {"no-such-program-anywhere",
         {},
         "cannot run \"no-such-program-anywhere\": No such file or directory"},
        {garbage, {}, "cannot run \"" + garbage + "\": Exec format error"},
        {"true", inMissingFolder,
         "cannot enter the folder \"" + dir.file("missing") + "\": No such file or directory"},
        {"true", intoMissingFolder,
         "cannot write \"" + dir.file("missing/out.txt") + "\": No such file or directory"},
    };
    for (const Case& c : cases) {
        test::ChildProcess child(c.program, {}, c.options);
        EXPECT_FALSE(child.started()) << c.program;
        EXPECT_EQ(child.error(), c.error);
        EXPECT_TRUE(child.hasEnded());
    }
    test::ChildProcess fine("true", {});
    EXPECT_TRUE(fine.started());
    EXPECT_EQ(fine.error(), "");
    EXPECT_EQ(fine.wait(), 0);
}
