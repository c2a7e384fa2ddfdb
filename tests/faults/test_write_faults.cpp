// The operator's files saved while writes cannot succeed: the data folder read-only, or a write
// failing half way (a file-size limit). Each save runs in a forked child (WriteFaults.h); the
// old file stays whole byte for byte, nothing else is left in the folder, the failure is
// reported with its reason, and the same save succeeds once the fault is gone.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>

#include "FrontEndGroup.h"
#include "PanelTestSupport.h"
#include "WriteFaults.h"
#include "ofxPanel.h"
#include "ofxTactilonApp.h"

namespace {

using test::WriteFault;

struct Target {
    const char* file;
    const char* module;           // where the failure is logged
    std::function<bool()> save;   // its result; true for the saves that return none
    bool reports;                 // whether the save returns a result
    std::function<void()> change; // an edit the next save writes
};

class WriteFaults : public test::WindowlessPanelTest {
protected:
    void SetUp() override {
        WindowlessPanelTest::SetUp();
        settings.fileName = "settings.xml";
        settings.setup("Settings", 2);
        settings.add(fps);
        sliders.setup(front.group, "kinect2.xml", 522, 10);
        frontEnd.setupParams();
        frontEnd.controlPoints.layoutCircle(4, 384, 480);
    }

    std::vector<Target> targets() {
        return {
            {"settings.xml", "ofXml", [&] { return settings.saveSettings(""); }, true,
             [&] { fps = fps + 1; }},
            {"kinect2.xml", "ofxPanel", [&] { return sliders.saveToFile("kinect2.xml"); }, true,
             [&] { front.amplify = front.amplify + 1; }},
            {"corners.xml", "ofxXmlSettings", [&] { return frontEnd.controlPoints.save(); }, true,
             [&] { frontEnd.controlPoints.dst[0].x += 1; }},
            {"w2c.txt", "ofxTactilonApp", [&] { return frontEnd.saveW2c(); }, true,
             [&] { frontEnd.w2c(3, 2) -= 0.25f; }},
        };
    }

    // What the slider panel's save icon does: its own file, then its event, which the front
    // end hears. The front end's files with "Auto Calibrate" off: "corners.xml" and "w2c.txt".
    struct IconSave {
        bool panelFile, frontEndFiles;
    };
    IconSave pressSaveIcon() {
        frontEnd.autoCalibrateParam = false;
        const bool panelFile = sliders.saveToFile("kinect2.xml");
        return {panelFile, frontEnd.onPanelSave()};
    }

    // Saves once without a fault, as the operator did before, then changes a value.
    void operatorsFile(const Target& t) {
        ASSERT_TRUE(t.save()) << t.file;
        t.change();
    }

    test::TestPanel settings;
    ofParameter<int> fps{"fps limitation", 60, 1, 1000};
    test::FrontEndGroup front;
    ofxPanel sliders;
    ofxTactilonApp frontEnd{nullptr};
};

} // namespace

TEST_F(WriteFaults, AFailedSaveLeavesTheOldFileWholeSaysWhyAndTheNextSaveWorks) {
    for (WriteFault fault : {WriteFault::FileSizeLimit, WriteFault::ReadOnlyFolder}) {
        for (const Target& t : targets()) {
            SCOPED_TRACE(std::string(t.file) + ", " + test::faultName(fault));
            operatorsFile(t);
            const auto before = test::folderContents(dir.path());
            test::FaultedSave run = test::saveUnder(fault, dir.path(), t.save);
            ASSERT_TRUE(run.ran) << run.problem;
            if (t.reports) {
                EXPECT_FALSE(run.result) << "the failure is not reported as success";
            }
            EXPECT_EQ(test::folderContents(dir.path()), before)
                << "the old file whole, nothing left beside it";

            std::vector<test::LogEntry> errors;
            for (const test::LogEntry& e : run.log)
                if (e.level == OF_LOG_ERROR)
                    errors.push_back(e);
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].module, t.module);
            EXPECT_NE(errors[0].message.find(dir.file(t.file)), std::string::npos) << errors[0].message;
            const char* reason = fault == WriteFault::FileSizeLimit ? "File too large" : "Permission denied";
            EXPECT_NE(errors[0].message.find(reason), std::string::npos) << errors[0].message;

            ASSERT_TRUE(t.save()) << "the fault gone, the same save works";
            EXPECT_NE(test::folderContents(dir.path()), before);
        }
    }
}

TEST_F(WriteFaults, AnUnreadableSettingsFileThatCannotBeKeptIsLeftAsItIs) {
    const std::string broken = "<ofxImGuiParameter><fps_limitation>5</fps_limitation> and hand-made notes";
    dir.write("settings.xml", broken);
    for (WriteFault fault : {WriteFault::FileSizeLimit, WriteFault::ReadOnlyFolder}) {
        SCOPED_TRACE(test::faultName(fault));
        test::FaultedSave run = test::saveUnder(fault, dir.path(), [&] { return settings.saveSettings(""); });
        ASSERT_TRUE(run.ran) << run.problem;
        EXPECT_FALSE(run.result);
        const std::vector<std::pair<std::string, std::string>> only{{"settings.xml", broken}};
        EXPECT_EQ(test::folderContents(dir.path()), only);
    }
}

// A folder in the place of one of the save icon's three files: that file alone fails, says so
// with its name, and its failure reaches the caller; the other two are written.
TEST_F(WriteFaults, EachOfTheSaveIconsFilesSaysWhetherItWasWritten) {
    const char* const files[] = {"kinect2.xml", "corners.xml", "w2c.txt"};
    for (const std::string blocked : {"", "kinect2.xml", "corners.xml", "w2c.txt"}) {
        SCOPED_TRACE(blocked.empty() ? "nothing in the way" : blocked + " is a folder");
        for (const char* file : files)
            std::filesystem::remove(dir.file(file));
        if (!blocked.empty())
            std::filesystem::create_directory(dir.file(blocked));
        test::LogCapture log;
        const IconSave saved = pressSaveIcon();
        EXPECT_EQ(saved.panelFile, blocked != "kinect2.xml");
        EXPECT_EQ(saved.frontEndFiles, blocked != "corners.xml" && blocked != "w2c.txt");
        const std::vector<test::LogEntry> errors = log.at(OF_LOG_ERROR);
        ASSERT_EQ(errors.size(), blocked.empty() ? 0u : 1u);
        if (!blocked.empty()) {
            EXPECT_NE(errors[0].message.find(dir.file(blocked)), std::string::npos) << errors[0].message;
        }
        for (const char* file : files) {
            if (file != blocked) {
                EXPECT_TRUE(std::filesystem::is_regular_file(dir.file(file))) << file;
            }
        }
        if (!blocked.empty())
            std::filesystem::remove(dir.file(blocked));
    }
}

// Nothing can be written: all three fail, each with a line naming it, and the caller hears it.
TEST_F(WriteFaults, ASaveIconPressIntoAReadOnlyFolderNamesEachOfItsThreeFiles) {
    test::FaultedSave run = test::saveUnder(WriteFault::ReadOnlyFolder, dir.path(), [&] {
        const IconSave saved = pressSaveIcon();
        return saved.panelFile || saved.frontEndFiles;
    });
    ASSERT_TRUE(run.ran) << run.problem;
    EXPECT_FALSE(run.result);
    std::vector<std::string> errors;
    for (const test::LogEntry& e : run.log)
        if (e.level == OF_LOG_ERROR)
            errors.push_back(e.message);
    ASSERT_EQ(errors.size(), 3u);
    const std::array<const char*, 3> files = {"kinect2.xml", "corners.xml", "w2c.txt"};
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_NE(errors[i].find(dir.file(files[i])), std::string::npos) << errors[i];
}
