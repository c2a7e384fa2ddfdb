// The harness that tools and tests run programs with: a program that cannot be started is
// said to be so at once, with the reason, instead of looking started and ending with 127; the
// X server of a test's own takes only the clients that hold its cookie.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "RunAs.h"
#include "TempDir.h"
#include "VirtualDisplay.h"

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

namespace {

// The exit status of an X client that reads the whole screen of the display (xwd, of
// x11-apps), run with that environment over the test's own: 0 when the server let it in, 1
// when it could not open the display.
int screenReadWith(const std::vector<std::string>& environment) {
    test::ChildOptions options;
    options.environment = environment;
    options.errors = "/dev/null";
    test::ChildProcess client("xwd", {"-root", "-silent", "-out", "/dev/null"}, options);
    return client.started() ? client.wait() : -1;
}

} // namespace

TEST(Harness, TheVirtualDisplayTakesOnlyClientsThatHoldItsCookie) {
    test::VirtualDisplay display;
    ASSERT_TRUE(display.started()) << display.error();
    ASSERT_EQ(test::whyNotRunnable("xwd"), "");
    EXPECT_EQ(screenReadWith(display.environment()), 0) << "a client of the harness's own";
    EXPECT_EQ(screenReadWith({"DISPLAY=" + display.name(), "XAUTHORITY=/dev/null"}), 1)
        << "a client without the cookie";
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can become another user to try the display as one";
    // Another local user, pointed at the file as well: it cannot read the cookie, so it cannot
    // connect.
    const test::AsUser other =
        test::runAs(test::kNobody, [&] { return std::to_string(screenReadWith(display.environment())); });
    ASSERT_TRUE(other.ran) << other.said;
    EXPECT_EQ(other.said, "1") << "another user's client";
}
