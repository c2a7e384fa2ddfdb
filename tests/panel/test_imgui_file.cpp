// ImGui's own record of its windows, "imgui.ini", read and written by the toolkit's ImGui
// layer by the rules of the program's other files. The tests point it at their own folder.

#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>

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
