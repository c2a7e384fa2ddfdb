/*
 * Saves a panel's parameters to kinect2.xml in a temporary data directory and loads them back. The
 * tests check the exact text written, the values read, and how many setters each load calls, using
 * FrontEndGroup's counting listeners. Parameters that are not serializable are left out both ways,
 * and element names are escaped parameter names. Faulty element text is clamped, read as far as it
 * parses, or rejected with one warning, and a file that is not the group's changes nothing. SetUp
 * points the data path at the temporary directory before setup, so every relative file name
 * resolves there.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <filesystem>

#include "FrontEndGroup.h"
#include "TestSupport.h"
#include "WriteFaults.h"
#include "ofFileUtils.h"
#include "ofxPanel.h"
#include "ofxPanelFile.h"

namespace {

// The group is built without a name, so its root is written as UnknownName. Calibrate, Num of
// Corners and Spout for Cal are missing because they are not serializable. Spaces in names become
// underscores, and each vector is written as three comma-separated numbers.
const std::string defaultsText = "<UnknownName>\n"
                                 "    <Auto_Calibrate>1</Auto_Calibrate>\n"
                                 "    <Flip_H>1</Flip_H>\n"
                                 "    <Flip_V>0</Flip_V>\n"
                                 "    <Output_Width>384</Output_Width>\n"
                                 "    <Output_Height>480</Output_Height>\n"
                                 "    <Amplify>5</Amplify>\n"
                                 "    <Clipping>1</Clipping>\n"
                                 "    <Clip_Zero>1</Clip_Zero>\n"
                                 "    <Min_XYZ>-5, -5, -5</Min_XYZ>\n"
                                 "    <Max_XYZ>5, 5, 5</Max_XYZ>\n"
                                 "    <Erode_Half_Win>5</Erode_Half_Win>\n"
                                 "    <Erode_Threshold>0.2</Erode_Threshold>\n"
                                 "</UnknownName>\n";

class PanelFile : public ::testing::Test {
protected:
    void SetUp() override {
        ofSetDataPathRoot(dir.path());
        panel.setup(p.group, "kinect2.xml", 522, 10);
    }
    void write(const std::string& text) { dir.write("kinect2.xml", text); }
    std::string read() { return dir.read("kinect2.xml"); }
    // A file with only these elements under the front end's root.
    void writeElements(const std::string& elements) { write("<UnknownName>" + elements + "</UnknownName>"); }

    test::TempDir dir;
    test::FrontEndGroup p;
    ofxPanel panel;
};

} // namespace

TEST_F(PanelFile, TheDefaultsAreWrittenInTheFrontEndsLayout) {
    test::LogCapture log;
    ASSERT_TRUE(panel.saveToFile("kinect2.xml"));
    EXPECT_EQ(read(), defaultsText);
    EXPECT_TRUE(log.entries().empty()) << log.entries().front().message;
    // totalCalls counts listener notifications, so zero means the save set no parameter.
    EXPECT_EQ(p.totalCalls(), 0) << "saving sets nothing";
}

TEST_F(PanelFile, ValuesReadBackThroughTheirSetters) {
    p.autoCalibrate = false;
    p.flipV = true;
    p.outputWidth = 640;
    p.outputHeight = 360;
    p.amplify = 12.345678f;
    p.clipZero = false;
    p.minXyz = ofVec3f(-0.5f, 0.125f, -1e-5f);
    p.maxXyz = ofVec3f(1, 2.5f, 7.75f);
    p.erodeHalfWin = 0;
    p.erodeThreshold = 1;
    ASSERT_TRUE(panel.saveToFile("kinect2.xml"));
    std::string text = read();
    // 12.345678 is written with six significant digits as 12.3457, which is why the value read
    // back is compared with 12.3457f and not with the value that was set.
    EXPECT_NE(text.find("<Amplify>12.3457</Amplify>"), std::string::npos) << "six significant digits";
    EXPECT_NE(text.find("<Min_XYZ>-0.5, 0.125, -1e-05</Min_XYZ>"), std::string::npos) << text;

    // A fresh group and panel read the file, so every value checked below comes from the text and
    // none is left over from p.
    test::FrontEndGroup fresh;
    ofxPanel other;
    other.setup(fresh.group, "kinect2.xml");
    ASSERT_TRUE(other.loadFromFile("kinect2.xml"));
    EXPECT_FALSE(fresh.autoCalibrate.get());
    EXPECT_TRUE(fresh.flipH.get());
    EXPECT_TRUE(fresh.flipV.get());
    EXPECT_EQ(fresh.outputWidth.get(), 640);
    EXPECT_EQ(fresh.outputHeight.get(), 360);
    EXPECT_FLOAT_EQ(fresh.amplify.get(), 12.3457f);
    EXPECT_FALSE(fresh.clipZero.get());
    EXPECT_EQ(fresh.minXyz.get(), ofVec3f(-0.5f, 0.125f, -1e-5f));
    EXPECT_EQ(fresh.maxXyz.get(), ofVec3f(1, 2.5f, 7.75f));
    EXPECT_EQ(fresh.erodeHalfWin.get(), 0);
    EXPECT_EQ(fresh.erodeThreshold.get(), 1.0f);
    // Every saved parameter was set once, also those whose value did not change.
    for (ofAbstractParameter* q : fresh.all())
        EXPECT_EQ(fresh.callsOf(q->getName()), q->isSerializable() ? 1 : 0) << q->getName();
}

TEST_F(PanelFile, TheBoxListenersPutAnInvertedBoxInOrderWhileItIsRead) {
    // These listeners are added after the counting listeners that the constructor installed.
    p.keepTheBoxInOrder();
    writeElements("<Min_XYZ>6, 0, 0</Min_XYZ><Max_XYZ>5, 5, 5</Max_XYZ>");
    ASSERT_TRUE(panel.loadFromFile("kinect2.xml"));
    // Min first raises Max to (6, 5, 5); then Max (5, 5, 5) lowers Min to (5, 0, 0).
    EXPECT_EQ(p.minXyz.get(), ofVec3f(5, 0, 0));
    EXPECT_EQ(p.maxXyz.get(), ofVec3f(5, 5, 5));
}

TEST_F(PanelFile, ParametersThatAreNotSavedAreNeitherWrittenNorRead) {
    p.calibrate = true;
    // These three parameters are not serializable, so changing them leaves the saved text equal to
    // the defaults.
    p.numOfCorners = 7;
    p.spoutForCal = true;
    ASSERT_TRUE(panel.saveToFile("kinect2.xml"));
    EXPECT_EQ(read(), defaultsText);

    // The file names the three unsaved parameters alongside Flip_V. Only Flip_V may be applied.
    writeElements("<Calibrate>0</Calibrate><Num_of_Corners>9</Num_of_Corners><Spout_for_Cal>0</Spout_for_Cal>"
                  "<Flip_V>1</Flip_V>");
    // Clearing the counts leaves only the notifications from this load.
    p.calls.clear();
    test::LogCapture log;
    ASSERT_TRUE(panel.loadFromFile("kinect2.xml"));
    EXPECT_TRUE(p.calibrate.get());
    EXPECT_EQ(p.numOfCorners.get(), 7);
    EXPECT_TRUE(p.spoutForCal.get());
    EXPECT_TRUE(p.flipV.get());
    EXPECT_EQ(p.totalCalls(), 1) << "only Flip V was read";
    EXPECT_TRUE(log.entries().empty()) << "in particular no complaint of the toolkit about them";
}

TEST_F(PanelFile, ElementNamesStandInForTheParameterNames) {
    EXPECT_EQ(ofxPanelFile::escapedName("a b<c>d{e}f[g]h,i(j)k/l\\m.n"), "a_b_c_d_e_f_g_h_i_j_k_l_m_n");
    EXPECT_EQ(ofxPanelFile::escapedName("Subtract BG (b)"), "Subtract_BG__b_");
    EXPECT_EQ(ofxPanelFile::escapedName("x-y:z_1"), "x-y:z_1");

    ofParameter<int> count("count.max", 3);
    ofParameter<float> gain("gain", 0.5f);
    // "count max" escapes to count_max, the same name as "count.max". The later parameter is not
    // written, and one warning is logged.
    ofParameter<bool> clash("count max", true);
    // An empty name is written as UnknownName.
    ofParameter<int> unnamed("", 8);
    ofParameterGroup inner("Inner Group", gain);
    ofParameterGroup outer("Outer", count, inner, clash, unnamed);
    std::string text;
    test::LogCapture log;
    ASSERT_TRUE(ofxPanelFile::toText(outer, text));
    EXPECT_EQ(text, "<Outer>\n"
                    "    <count_max>3</count_max>\n"
                    "    <Inner_Group>\n"
                    "        <gain>0.5</gain>\n"
                    "    </Inner_Group>\n"
                    "    <UnknownName>8</UnknownName>\n"
                    "</Outer>\n");
    EXPECT_EQ(log.count(OF_LOG_WARNING, "ofxPanel"), 1u) << "the clash of \"count max\" with \"count.max\"";

    ofXml xml;
    ASSERT_TRUE(xml.loadFromBuffer("<Outer><count_max>4</count_max><Inner_Group><gain>2</gain></Inner_Group>"
                                   "<gain>9</gain></Outer>"));
    ASSERT_TRUE(ofxPanelFile::fromDocument(xml, outer, "test"));
    EXPECT_EQ(count.get(), 4);
    EXPECT_EQ(gain.get(), 2.0f) << "from its own group's element";
    EXPECT_TRUE(clash.get()) << "the second of a clashing name reads nothing";
}

// [SECTION] Hostile files

TEST_F(PanelFile, AnElementsTextIsReadAsTheToolkitsTextFormOrLeftAlone) {
    struct Case {
        std::string element;
        std::string text;
        std::string value; // the parameter's text form afterwards
        bool warned;
    };
    // Integers are truncated and clamped to the int range, not to Output Width's 16..960. Floats
    // are clamped to ±FLT_MAX, and nan and inf are rejected. Booleans accept 0, 1, true and false
    // with surrounding spaces. A vector needs three comma-separated numbers, but text after the
    // third is ignored.
    const Case cases[] = {
        {"Output_Width", " 42 ", "42", false},
        {"Output_Width", "12.7", "12", false},
        {"Output_Width", "-7", "-7", false},
        {"Output_Width", "99999999999", std::to_string(INT_MAX), false},
        {"Output_Width", "-99999999999", std::to_string(INT_MIN), false},
        {"Output_Width", "abc", "384", true},
        {"Output_Width", "", "384", true},
        {"Output_Width", "<v>3</v>", "384", true},
        {"Amplify", "2.5e1", "25", false},
        {"Amplify", "1e400", ofToString(FLT_MAX), false},
        {"Amplify", "-1e39", ofToString(-FLT_MAX), false},
        {"Amplify", "nan", "5", true},
        {"Amplify", "inf", "5", true},
        {"Amplify", "-", "5", true},
        {"Flip_H", "0", "0", false},
        {"Flip_H", " false ", "0", false},
        {"Flip_H", "yes", "1", true},
        {"Flip_H", "2", "1", true},
        {"Flip_V", "true", "1", false},
        {"Min_XYZ", "1,2 ,  3", "1, 2, 3", false},
        {"Min_XYZ", "1e39, 0, -1e39", ofToString(FLT_MAX) + ", 0, " + ofToString(-FLT_MAX), false},
        {"Min_XYZ", "1, 2", "-5, -5, -5", true},
        {"Min_XYZ", "1, x, 3", "-5, -5, -5", true},
        {"Min_XYZ", "1 2 3", "-5, -5, -5", true},
        {"Min_XYZ", "+1,2,3 and more", "1, 2, 3", false},
        {"Min_XYZ", "1e,2,3", "-5, -5, -5", true},
    };
    for (const Case& c : cases) {
        test::FrontEndGroup fresh;
        ofxPanel other;
        other.setup(fresh.group, "kinect2.xml");
        writeElements("<" + c.element + ">" + c.text + "</" + c.element + ">");
        test::LogCapture log;
        ASSERT_TRUE(other.loadFromFile("kinect2.xml")) << c.text;
        // This maps each element back to the parameter name the group uses.
        const std::string name = c.element == "Output_Width" ? "Output Width"
                                 : c.element == "Amplify"    ? "Amplify"
                                 : c.element == "Flip_H"     ? "Flip H"
                                 : c.element == "Flip_V"     ? "Flip V"
                                                             : "Min XYZ";
        EXPECT_EQ(fresh.group.get(name).toString(), c.value) << c.element << " \"" << c.text << '"';
        // Rejected text sets nothing, and accepted text sets its parameter exactly once, even when
        // the value does not change.
        EXPECT_EQ(fresh.totalCalls(), c.warned ? 0 : 1) << c.text;
        ASSERT_EQ(log.entries().size(), c.warned ? 1u : 0u) << c.text;
        if (c.warned) {
            const test::LogEntry& e = log.entries().front();
            EXPECT_EQ(e.level, OF_LOG_WARNING);
            EXPECT_EQ(e.module, "ofxPanel");
            EXPECT_NE(e.message.find("<" + c.element + ">"), std::string::npos) << e.message;
            // When the element holds a nested element, its text counts as empty, so the warning
            // quotes "".
            const std::string text = c.text.find('<') == 0 ? "" : c.text;
            EXPECT_NE(e.message.find("\"" + text + "\""), std::string::npos) << e.message;
        }
    }
}

TEST_F(PanelFile, AFileThatIsNotTheGroupsChangesNothing) {
    struct Case {
        std::string what;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not well-formed", "<UnknownName><Amplify>9</UnknownName>"},
        {"another root", "<Settings><Amplify>9</Amplify></Settings>"},
        {"two roots", "<UnknownName><Amplify>9</Amplify></UnknownName><UnknownName/>"},
        {"deep nesting", test::deepNesting("UnknownName", "Amplify")},
        {"binary garbage", test::binaryGarbage()},
    };
    // Each case makes the load fail and log exactly one entry.
    for (const Case& c : cases) {
        write(c.text);
        test::LogCapture log;
        EXPECT_FALSE(panel.loadFromFile("kinect2.xml")) << c.what;
        EXPECT_EQ(log.entries().size(), 1u) << c.what;
    }
    // The last case is a file that does not exist.
    std::filesystem::remove(dir.file("kinect2.xml"));
    test::LogCapture log;
    EXPECT_FALSE(panel.loadFromFile("kinect2.xml")) << "no file";
    EXPECT_EQ(log.entries().size(), 1u);
    // Across every failed load, no parameter was set, and Amplify kept its default of 5.
    EXPECT_EQ(p.totalCalls(), 0);
    EXPECT_FLOAT_EQ(p.amplify.get(), 5);
}

TEST_F(PanelFile, ElementsThatAreMissingLeaveTheirParametersAlone) {
    // An unknown element, even a nested one, is skipped without stopping the elements that are
    // known.
    writeElements("<Amplify>9</Amplify><Unknown><Deeper>1</Deeper></Unknown>");
    ASSERT_TRUE(panel.loadFromFile("kinect2.xml"));
    EXPECT_EQ(p.amplify.get(), 9.0f);
    EXPECT_EQ(p.totalCalls(), 1);
    // Output_Width is absent from the file, so it keeps 384.
    EXPECT_EQ(p.outputWidth.get(), 384);
}

TEST_F(PanelFile, AFailedWriteLeavesTheOldFileWhole) {
    write("old contents");
    // The write fails half way (beyond a file-size limit, in a child process).
    test::FaultedSave run = test::saveUnder(test::WriteFault::FileSizeLimit, dir.path(),
                                            [&] { return panel.saveToFile("kinect2.xml"); });
    ASSERT_TRUE(run.ran) << run.problem;
    // The save reports failure, and the file still holds the old text, so the failed write did not
    // truncate or replace it.
    EXPECT_FALSE(run.result);
    EXPECT_EQ(read(), "old contents");
    ASSERT_EQ(run.log.size(), 1u);
    EXPECT_EQ(run.log.front().level, OF_LOG_ERROR);
    EXPECT_EQ(run.log.front().module, "ofxPanel");
    // The error message includes the full path of the file.
    EXPECT_NE(run.log.front().message.find(dir.file("kinect2.xml")), std::string::npos);
}
