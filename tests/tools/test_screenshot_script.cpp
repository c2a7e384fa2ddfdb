// scripts/screenshot run as a user would, from a copy of the scripts in a tree of the test's
// own: its scripts/build does nothing, so the program and the TUIO listener are this build's,
// and its demo/ sends TUIO to a socket of the test's. The picture goes where it is asked to
// (a path from the caller's folder), the tree's docs/ stays as it was, and the program's
// TUIO goes to the script's own listener, not to the port settings.xml names. The X server
// it shares with scripts/calibrate-demo admits only clients with its cookie.

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "ChildProcess.h"
#include "OscPeers.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

class ScreenshotScript : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xwd", "xdotool", "convert"})
            if (!test::whyNotRunnable(tool).empty())
                GTEST_SKIP() << tool << " is missing; scripts/setup installs it";
        fs::create_directories(tree.file("scripts"));
        fs::create_directories(tree.file("demo"));
        for (const auto& entry : fs::directory_iterator(std::string(TACTILON_SOURCE_DIR) + "/scripts"))
            fs::copy_file(entry.path(), tree.file("scripts/" + entry.path().filename().string()));
        tree.write("scripts/build", "#!/bin/sh\nexit 0\n");
        for (const char* script : {"scripts/screenshot", "scripts/build"})
            fs::permissions(tree.file(script), fs::perms::owner_all);
        for (const auto& entry : fs::directory_iterator(std::string(TACTILON_SOURCE_DIR) + "/demo"))
            fs::copy_file(entry.path(), tree.file("demo/" + entry.path().filename().string()));
        // The demo's destination, 3333, pointed at the test's socket instead.
        std::string settings = tree.read("demo/settings.xml");
        settings = std::regex_replace(settings, std::regex("<Port>[^<]*</Port>"),
                                      "<Port>" + std::to_string(tuio.port()) + "</Port>");
        ASSERT_NE(settings.find("<Port>" + std::to_string(tuio.port()) + "</Port>"), std::string::npos);
        tree.write("demo/settings.xml", settings);
    }

    // Runs the script from the caller's folder; its exit status, standard output in `output`.
    int run(const std::vector<std::string>& args, std::string& output) {
        test::ChildOptions options;
        options.folder = caller.path();
        options.environment = {std::string("BUILD_DIR=") + TACTILON_BUILD_DIR};
        options.output = streams.file("output.txt");
        options.errors = streams.file("errors.txt");
        test::ChildProcess script(tree.file("scripts/screenshot"), args, options);
        EXPECT_TRUE(script.started()) << script.error();
        int status = script.wait(std::chrono::seconds(900));
        output = streams.read("output.txt");
        return status;
    }
    std::string errors() { return streams.read("errors.txt"); }

    test::TempDir tree, caller, streams;
    osctest::UdpReceiver tuio;
};

} // namespace

TEST_F(ScreenshotScript, ThePictureGoesWhereItIsAskedAndTheTuioToAListenerOfTheScriptsOwn) {
    std::string output;
    ASSERT_EQ(run({"11", "shots/picture.png"}, output), 0) << output << errors();
    const std::string picture = caller.file("shots/picture.png");
    EXPECT_NE(output.find("scripts/screenshot: wrote " + picture + " (scene time 11 s)"), std::string::npos)
        << output;
    cv::Mat image = cv::imread(picture, cv::IMREAD_COLOR);
    ASSERT_FALSE(image.empty()) << "a PNG picture";
    EXPECT_EQ(image.cols, 2064) << "both windows side by side";
    EXPECT_EQ(image.rows, 848);
    EXPECT_FALSE(fs::exists(tree.file("docs"))) << "the README's picture is left alone";
    EXPECT_TRUE(tuio.drain().empty()) << "no TUIO to the port settings.xml names";
}

TEST_F(ScreenshotScript, HelpPrintsTheUsageAndAWrongArgumentIsNamed) {
    std::string output;
    for (const char* question : {"--help", "-h"}) {
        EXPECT_EQ(run({question}, output), 0) << question;
        EXPECT_EQ(output.rfind("usage: scripts/screenshot [SECONDS [PICTURE]]\n\n", 0), 0u) << question << output;
    }
    EXPECT_EQ(run({"soon"}, output), 2);
    EXPECT_EQ(errors(), "scripts/screenshot: \"soon\" is no number of seconds\n"
                        "usage: scripts/screenshot [SECONDS [PICTURE]]\n");
    EXPECT_EQ(run({"11", "a.png", "b.png"}, output), 2);
    EXPECT_EQ(errors().rfind("scripts/screenshot: at most two arguments, SECONDS and PICTURE\n", 0), 0u);
    EXPECT_EQ(std::distance(fs::directory_iterator(caller.path()), {}), 0) << "nothing is made";
}

// The scripts' X server takes only clients that show its cookie: one without it, as any other
// local user would be, is refused.
TEST_F(ScreenshotScript, TheScriptsXServerTakesOnlyClientsWithItsCookie) {
    tree.write("probe.sh", "work=\"$1\"\n"
                           ". \"$2\"\n"
                           "start_x_server 64 64\n"
                           "xwd -root -silent >/dev/null 2>&1 && echo with-cookie\n"
                           "XAUTHORITY=/dev/null xwd -root -silent >/dev/null 2>&1 || echo without-refused\n"
                           "kill \"$server\"; wait \"$server\"\n");
    test::ChildOptions options;
    options.output = streams.file("output.txt");
    options.errors = streams.file("errors.txt");
    test::ChildProcess probe("/bin/sh", {tree.file("probe.sh"), streams.path(), tree.file("scripts/x-server.sh")},
                             options);
    ASSERT_TRUE(probe.started()) << probe.error();
    EXPECT_EQ(probe.wait(std::chrono::seconds(120)), 0) << errors();
    EXPECT_EQ(streams.read("output.txt"), "with-cookie\nwithout-refused\n") << errors();
}
