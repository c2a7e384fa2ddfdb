// ImGui's own record of its windows, "imgui.ini", read and written by the toolkit's ImGui
// layer by the rules of the program's other files. The tests point it at their own folder.

#include <gtest/gtest.h>
#include <imgui.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <iterator>

#include "PanelTestSupport.h"
#include "SpecialFiles.h"

namespace {

namespace fs = std::filesystem;

// A window that this run never shows: ImGui keeps what it read of it and writes it back.
const std::string otherWindow = "[Window][Elsewhere]\nPos=123,45\nSize=300,200\nCollapsed=0\n\n";

class ImGuiFile : public test::WindowlessPanelTest {
protected:
    // The shared Gui, with its file in the test's folder instead of the working folder.
    void startGuiWith(const std::string& file) {
        ofxImGuiParameter::setupGui();
        iniPath = file;
        ImGui::GetIO().IniFilename = iniPath.c_str();
    }

    std::string iniPath;
};

} // namespace

TEST_F(ImGuiFile, ARegularFileIsReadAtTheFirstFrameAndWrittenBackAtExit) {
    dir.write("imgui.ini", otherWindow);
    startGuiWith(dir.file("imgui.ini"));
    test::LogCapture log;
    frame(2);
    EXPECT_EQ(ImGui::GetIO().IniFilename, nullptr) << "ImGui itself touches no file";
    dir.write("imgui.ini", "");
    ofxImGuiParameter::exitAll();
    EXPECT_NE(dir.read("imgui.ini").find(otherWindow), std::string::npos) << dir.read("imgui.ini");
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(ImGuiFile, WhatIsNoRegularFileIsSaidOnceAndPassedOver) {
    for (const test::SpecialFile& special : test::specialFiles()) {
        SCOPED_TRACE(special.what);
        const std::string path = dir.file("imgui.ini");
        ASSERT_TRUE(special.make(path));
        startGuiWith(path);
        test::LogCapture log;
        {
            test::FifoWaitBreaker breaker(path);
            frame(2);
            EXPECT_FALSE(breaker.hadToBreak());
        }
        EXPECT_TRUE(log.contains(OF_LOG_WARNING, "ofxImGui",
                                 "couldn't read \"" + path + "\" (" + special.why +
                                     "); the windows start where they are placed"));
        EXPECT_EQ(log.entries().size(), 1u);
        ofxImGuiParameter::exitAll();
        test::removeSpecialFile(path);
    }
}

TEST_F(ImGuiFile, ALinkAtTheFileIsReplacedNotWrittenThrough) {
    test::TempDir elsewhere;
    elsewhere.write("victim.txt", "untouched");
    fs::create_symlink(elsewhere.file("victim.txt"), dir.file("imgui.ini"));
    startGuiWith(dir.file("imgui.ini"));
    frame(2);
    ofxImGuiParameter::exitAll();
    EXPECT_EQ(elsewhere.read("victim.txt"), "untouched");
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(dir.file("imgui.ini"))));
}

// A folder that others may write into could hand ImGui a record of theirs and take what it
// writes: it is not used at all, and that is said once.
TEST_F(ImGuiFile, AFolderOthersMayWriteIntoIsNotUsed) {
    test::TempDir shared;
    shared.write("imgui.ini", otherWindow);
    ::chmod(shared.path().c_str(), 01777);
    startGuiWith(shared.file("imgui.ini"));
    test::LogCapture log;
    frame(2);
    ofxImGuiParameter::exitAll();
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_TRUE(log.contains(OF_LOG_WARNING, "ofxImGui",
                             "couldn't use \"" + shared.file("imgui.ini") + "\" (the folder \"" + shared.path() +
                                 "\" is not used: others can write into it (mode 1777)); the windows start where "
                                 "they are placed and their places are not saved"))
        << log.entries()[0].message;
    EXPECT_EQ(shared.read("imgui.ini"), otherWindow) << "left as it was";
    EXPECT_EQ(std::distance(fs::directory_iterator(shared.path()), fs::directory_iterator()), 1)
        << "nothing written beside it";
}

// The folder is opened at the first frame: a save at exit goes into it, whatever was put at
// its path in between.
TEST_F(ImGuiFile, TheRecordIsSavedIntoTheFolderOpenedAtTheFirstFrame) {
    test::TempDir parent;
    fs::create_directory(parent.file("ini"));
    startGuiWith(parent.file("ini/imgui.ini"));
    frame(2);
    fs::rename(parent.file("ini"), parent.file("moved"));
    fs::create_directory(parent.file("ini"));
    ofxImGuiParameter::exitAll();
    EXPECT_TRUE(fs::exists(parent.file("moved/imgui.ini")));
    EXPECT_FALSE(fs::exists(parent.file("ini/imgui.ini")));
}

// A path is shown as printable text: a name that holds an escape sequence and a line break
// cannot drive the terminal or forge a console line.
TEST_F(ImGuiFile, APathIsShownEscapedInEachLine) {
    test::TempDir parent;
    const std::string folder = parent.file("\x1b]0;owned\x07\nline");
    const std::string shown = parent.path() + "/\\x1B]0;owned\\x07\\x0Aline";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    struct Case {
        const char* what;
        std::function<void()> plant;
        std::string line;
        std::string save; // how the line of the save at exit begins, when the folder is used
    };
    const Case cases[] = {
        {"a folder others may write into", [&] { ::chmod(folder.c_str(), 01777); },
         "couldn't use \"" + shown + "/imgui.ini\" (the folder \"" + shown +
             "\" is not used: others can write into it (mode 1777)); the windows start where they are placed "
             "and their places are not saved",
         ""},
        {"a folder in its place",
         [&] {
             ::chmod(folder.c_str(), 0755);
             ::mkdir((folder + "/imgui.ini").c_str(), 0755);
         },
         "couldn't read \"" + shown +
             "/imgui.ini\" (a folder, not a regular file); the windows start where they are placed",
         "couldn't write \"" + shown + "/imgui.ini\" ("},
    };
    for (const Case& c : cases) {
        c.plant();
        startGuiWith(folder + "/imgui.ini");
        test::LogCapture log;
        frame(2);
        ofxImGuiParameter::exitAll();
        ASSERT_EQ(log.entries().size(), c.save.empty() ? 1u : 2u) << c.what;
        EXPECT_EQ(log.entries()[0].message, c.line) << c.what;
        if (!c.save.empty()) {
            EXPECT_TRUE(log.entries()[1].message.starts_with(c.save)) << log.entries()[1].message;
        }
    }
}
