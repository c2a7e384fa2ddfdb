#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>

#include "TestSupport.h"
#include "ofAppBaseWindow.h"
#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofUtils.h"

TEST(Clock, TestsCanSetTheTime) {
    test::ManualClock clock(2999);
    EXPECT_EQ(ofGetElapsedTimeMillis(), 2999u);
    clock.advanceMillis(1);
    EXPECT_EQ(ofGetElapsedTimeMillis(), 3000u);
    EXPECT_FLOAT_EQ(ofGetElapsedTimef(), 3.0f);
    clock.setMicros(1500);
    EXPECT_EQ(ofGetElapsedTimeMillis(), 1u);
}

TEST(Clock, RealClockRuns) {
    uint64_t a = ofGetElapsedTimeMicros();
    uint64_t b = ofGetElapsedTimeMicros();
    EXPECT_GE(b, a);
}

TEST(Text, ToStringFollowsTheStreamDefaults) {
    EXPECT_EQ(ofToString(0.05f), "0.05");
    EXPECT_EQ(ofToString(1234567.0), "1.23457e+06");
    EXPECT_EQ(ofToString(60.0f, 1), "60.0");
    EXPECT_EQ(ofToString(true), "1");
    EXPECT_EQ(ofToInt(" 3333x"), 3333);
    EXPECT_EQ(ofToInt("x"), 0);
}

TEST(Log, TextFromOutsideIsShownWithEveryByteOutsidePrintableAsciiAsHex) {
    const std::pair<std::string, std::string> cases[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"data/clip 1.avi", "data/clip 1.avi"},
        {"\x1b]0;owned\x07", "\\x1B]0;owned\\x07"},   // sets a terminal's title
        {"\x1b[2J\x1b[H", "\\x1B[2J\\x1B[H"},           // clears the screen
        {"one\ntwo\r\t", "one\\x0Atwo\\x0D\\x09"},
        {std::string("nul\0", 4), "nul\\x00"},
        {"\x7f\x9b", "\\x7F\\x9B"},                      // DEL, and CSI of 8-bit terminals
        {"caf\xc3\xa9", "caf\\xC3\\xA9"},
        {"a\\x41", "a\\x5Cx41"}, // a backslash of the text cannot pass for an escape
        {"", ""},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(ofPrintableText(text), shown) << shown;
}

namespace {

// What the console channel writes, to standard output and to standard error, while `logs` runs.
void written(std::ostringstream& out, std::ostringstream& err,
             const std::function<void(ofConsoleLoggerChannel&)>& logs) {
    std::streambuf* previousOut = std::cout.rdbuf(out.rdbuf());
    std::streambuf* previousErr = std::cerr.rdbuf(err.rdbuf());
    ofConsoleLoggerChannel channel;
    logs(channel);
    std::cout.rdbuf(previousOut);
    std::cerr.rdbuf(previousErr);
}

} // namespace

// The console's last guard: a message that took in a text from outside without
// ofPrintableText cannot drive the terminal either; its lines, tabs and the escapes of
// ofPrintableText stay as they are.
TEST(Log, TheConsoleWritesNoByteThatCouldDriveTheTerminal) {
    std::ostringstream out, err;
    written(out, err, [](ofConsoleLoggerChannel& channel) {
        channel.log(OF_LOG_ERROR, "mod\x1b[2J",
                    "the folder \"ev\x1b]0;PWNED\x07\" \xc2\x9b"
                    "2J\nnext\tline \\x41");
        channel.log(OF_LOG_NOTICE, "", "caf\xc3\xa9\r");
    });
    EXPECT_EQ(err.str(),
              "[error] mod\\x1B[2J: the folder \"ev\\x1B]0;PWNED\\x07\" \\xC2\\x9B2J\nnext\tline \\x41\n");
    EXPECT_EQ(out.str(), "[notice] caf\\xC3\\xA9\\x0D\n");
}

// A line break inside a quoted value of a message (a path from the environment that missed
// ofPrintableText) is written as "\x0A": it cannot start a line of its own. Outside quotes the
// message keeps its lines.
TEST(Log, TheConsoleKeepsNoLineBreakInsideAQuotedValue) {
    std::ostringstream out, err;
    written(out, err, [](ofConsoleLoggerChannel& channel) {
        channel.log(OF_LOG_ERROR, "ofXml",
                    "couldn't load \"/d/new\n[error] forged/kinect2.xml\": no such file\nnext");
        channel.log(OF_LOG_NOTICE, "", "\"a\"\n\"b\nc\"\n\"\r\"");
    });
    EXPECT_EQ(err.str(),
              "[error] ofXml: couldn't load \"/d/new\\x0A[error] forged/kinect2.xml\": no such file\nnext\n");
    EXPECT_EQ(out.str(), "[notice] \"a\"\n\"b\\x0Ac\"\n\"\\x0D\"\n");
}

TEST(Log, LevelsAndModulesReachTheChannel) {
    test::LogCapture log;
    ofLogError("qvTUIO") << "Wrong range of port\"" << 70000 << "\"";
    ofLogNotice() << "plain";
    ofLog(OF_LOG_NOTICE, "Save %s to %s", "Settings", "data/settings.xml");
    ofSetLogLevel(OF_LOG_WARNING);
    ofLogNotice() << "dropped";
    EXPECT_TRUE(log.contains(OF_LOG_ERROR, "qvTUIO", "Wrong range of port\"70000\""));
    EXPECT_TRUE(log.contains(OF_LOG_NOTICE, "", "plain"));
    EXPECT_TRUE(log.contains(OF_LOG_NOTICE, "", "Save Settings to data/settings.xml"));
    EXPECT_EQ(log.entries().size(), 3u);
}

TEST(Files, DataPathAndWholeFiles) {
    test::TempDir dir;
    ofSetDataPathRoot(dir.path());
    EXPECT_EQ(ofToDataPath("settings.xml"), dir.path() + "/settings.xml");
    EXPECT_EQ(ofToDataPath("/abs/file"), "/abs/file");
    EXPECT_EQ(ofBufferFromFile(ofToDataPath("missing"), 1024).size(), 0u);

    ASSERT_TRUE(ofBufferToFile(ofToDataPath("settings.xml"), ofBuffer("<a/>")));
    EXPECT_EQ(ofBufferFromFile(ofToDataPath("settings.xml"), 1024).getText(), "<a/>");
    // the write leaves no temporary file behind
    int files = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1);
    EXPECT_FALSE(ofBufferToFile(dir.path() + "/no/such/folder/x.xml", ofBuffer("x")));
    EXPECT_EQ(ofFilePath::getEnclosingDirectory(dir.path() + "/a/b.frag", false), dir.path() + "/a/");
}

TEST(CurrentWindow, StandInUntilAWindowIsCurrent) {
    ofAppNoWindow window;
    window.setWindowShape(320, 240);
    {
        ofScopedCurrentWindow current(&window);
        EXPECT_EQ(ofGetWidth(), 320);
        ofSetFrameRate(30);
        ofSetWindowTitle("FPS: 30.0");
        EXPECT_EQ(&ofEvents(), &window.events());
    }
    EXPECT_FLOAT_EQ(window.events().getTargetFrameRate(), 30.f);
    EXPECT_EQ(window.getWindowTitle(), "FPS: 30.0");
    EXPECT_NE(&ofEvents(), &window.events());
}
