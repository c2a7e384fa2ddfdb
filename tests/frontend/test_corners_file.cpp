/*
 * Tests how ControlPoints writes and reads "corners.xml" in the fixture's data folder: the exact
 * text of a saved file, float round trips, lenient reading of missing coordinates, and the cases
 * that refuse a file. Each refusal is checked the same way: the points stay as they were and
 * exactly one warning is logged, from ControlPoints for content it rejects and from ofxXmlSettings
 * for XML it cannot parse. CornersFileTest puts a known layout of four in place before each test
 * and keeps a copy, so that any load can be compared against the state it must leave alone.
 * Reloading through the app's `_load_ctrl_pts` also checks the point count, the homography flag
 * and the calibration request that follow a load, and a write that fails half way must leave the
 * old file whole.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "BadCorners.h"
#include "ControlPoints.h"
#include "FrontEndRecordTest.h"
#include "HostileXml.h"
#include "WriteFaults.h"

using frontendtest::FrontEndRecordTest;

namespace {

// A "corners.xml" with the given PT elements under SRC and DST.
std::string cornersFile(const std::string& srcPoints, const std::string& dstPoints) {
    // A bare document with no XML declaration and no whitespace, enough for the reader; either
    // list may be empty.
    return "<CORNERS><SRC>" + srcPoints + "</SRC><DST>" + dstPoints + "</DST></CORNERS>";
}

// Point i is (i, 2i), so points(4) reads back as (0,0), (1,2), (2,4), (3,6), which is the DST the
// missing-coordinates test expects.
std::string points(int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += "<PT><X>" + std::to_string(i) + "</X><Y>" + std::to_string(2 * i) + "</Y></PT>";
    return out;
}

class CornersFileTest : public FrontEndRecordTest {
protected:
    // The valid default layout is in place before any test loads, so every refused file can be
    // compared against a known state.
    void SetUp() override {
        FrontEndRecordTest::SetUp();
        app->controlPoints.layoutCircle(4, 384, 480);
        before = app->controlPoints;
    }
    void expectUnchanged(const std::string& what) {
        EXPECT_EQ(app->controlPoints.src, before.src) << what;
        EXPECT_EQ(app->controlPoints.dst, before.dst) << what;
    }
    ControlPoints before;
};

} // namespace

// The nearest float to 0.1 is slightly above it, so nine decimals print it as 0.100000001; the
// layout also fixes four-space indentation per level and one element per line.
TEST_F(CornersFileTest, PointsAreWrittenWithNineDecimals) {
    app->controlPoints.src = {{62.5f, 0.1f}, {256, 0}, {511, 423}, {0.000001f, 423.25f}};
    app->controlPoints.dst = {{0, 0}, {383, 0}, {383, 479}, {-1.5f, 479}};
    app->controlPoints.save();
    auto pt = [](const char* x, const char* y) {
        return std::string("        <PT>\n            <X>") + x + "</X>\n            <Y>" + y +
               "</Y>\n        </PT>\n";
    };
    EXPECT_EQ(data.read("corners.xml"),
              "<CORNERS>\n    <SRC>\n" + pt("62.500000000", "0.100000001") +
                  pt("256.000000000", "0.000000000") + pt("511.000000000", "423.000000000") +
                  pt("0.000001000", "423.250000000") + "    </SRC>\n    <DST>\n" +
                  pt("0.000000000", "0.000000000") + pt("383.000000000", "0.000000000") +
                  pt("383.000000000", "479.000000000") + pt("-1.500000000", "479.000000000") +
                  "    </DST>\n</CORNERS>\n");
}

// Values like 1/3 and 511.999 have no short decimal form, so exact float equality shows the saved
// digits are enough to get the same floats back, for 4, 7 and 10 points.
TEST_F(CornersFileTest, SavedPointsReadBackAsTheSameFloats) {
    for (int n : {4, 7, 10}) {
        app->controlPoints.layoutCircle(n, 388, 960);
        app->controlPoints.src[1] = {1.0f / 3, 511.999f};
        app->controlPoints.save();
        ControlPoints read;
        read.load();
        EXPECT_EQ(read.src, app->controlPoints.src) << n;
        EXPECT_EQ(read.dst, app->controlPoints.dst) << n;
    }
}

// The first SRC holds four points, matching DST, while the second holds five; a count mismatch
// would refuse the file, so taking the first SRC is what lets it load. An unknown element (Z,
// OTHER) is ignored, spaces around a number are allowed, and -5.25e1 reads as -52.5.
TEST_F(CornersFileTest, MissingCoordinatesReadAsZero) {
    data.write("corners.xml", "<?xml version=\"1.0\"?>\n"
                              "<CORNERS><SRC>"
                              "<PT><X>1.5</X></PT>"
                              "<PT><Y>2</Y><X>3</X><Z>9</Z></PT>"
                              "<PT></PT>"
                              "<PT><X> 4 </X><Y>-5.25e1</Y></PT>"
                              "</SRC><SRC>" +
                                  points(5) +
                                  "</SRC>"
                                  "<DST>" +
                                  points(4) + "</DST><OTHER/></CORNERS>");
    app->controlPoints.load();
    EXPECT_EQ(app->controlPoints.src, (std::vector<ofVec2f>{{1.5f, 0}, {3, 2}, {0, 0}, {4, -52.5f}}))
        << "the first SRC is read";
    EXPECT_EQ(app->controlPoints.dst, (std::vector<ofVec2f>{{0, 0}, {1, 2}, {2, 4}, {3, 6}}));
}

// As the other readers warn of a value that is no number, a coordinate that gives none refuses
// the file: a 0 in its place would move a control point where no one put it.
TEST_F(CornersFileTest, ACoordinateThatIsNoNumberRefusesTheFileWithOneWarning) {
    // Each bad file must leave the points untouched and log exactly one warning, naming the file
    // and ending with the same sentence.
    for (const test::BadCorners& bad : test::badCoordinateFiles()) {
        data.write("corners.xml", bad.file);
        test::LogCapture log;
        app->controlPoints.load();
        expectUnchanged(bad.what);
        EXPECT_EQ(log.entries().size(), 1u) << bad.what;
        EXPECT_TRUE(
            log.contains(OF_LOG_WARNING, "ControlPoints",
                         "\"corners.xml\": " + bad.problem + ": the control points are left as they were"))
            << bad.what << ": " << (log.entries().empty() ? "nothing logged" : log.entries()[0].message);
    }
    // The same lists with numbers are taken.
    data.write("corners.xml", test::cornersWith(4, "SRC", 1, "X", " 3.4e38 "));
    test::LogCapture log;
    app->controlPoints.load();
    EXPECT_TRUE(log.entries().empty());
    ASSERT_EQ(app->controlPoints.src.size(), 4u);
    EXPECT_EQ(app->controlPoints.src[1], ofVec2f(3.4e38f, 300));
}

// A file without both lists, or with another root element, is silently ignored: nothing printed,
// nothing logged, nothing changed.
TEST_F(CornersFileTest, FilesWithoutBothListsChangeNothingAndSayNothing) {
    const std::vector<std::string> files = {
        "<CORNERS><SRC>" + points(4) + "</SRC></CORNERS>",
        "<CORNERS><DST>" + points(4) + "</DST></CORNERS>",
        "<CORNER><SRC>" + points(4) + "</SRC><DST>" + points(4) + "</DST></CORNER>",
        "<SRC>" + points(4) + "</SRC>",
    };
    for (const std::string& file : files) {
        data.write("corners.xml", file);
        test::LogCapture log;
        std::string out = printed([&] { app->controlPoints.load(); });
        expectUnchanged(file);
        EXPECT_EQ(out, "");
        EXPECT_TRUE(log.entries().empty()) << file;
    }
    // With no file at all, load must also stay quiet.
    std::filesystem::remove(data.file("corners.xml"));
    test::LogCapture log;
    app->controlPoints.load();
    expectUnchanged("no file");
    EXPECT_TRUE(log.entries().empty()) << "a missing file is no error";
}

// A parse failure is reported by ofxXmlSettings, exactly once, and ControlPoints adds nothing of
// its own.
TEST_F(CornersFileTest, BrokenOrHostileXmlChangesNothing) {
    std::vector<test::HostileXml> files = test::deeplyNestedXml();
    files.push_back({"unclosed", "<CORNERS><SRC>" + points(4)});
    files.push_back({"not xml", "not xml"});
    for (const test::HostileXml& file : files) {
        data.write("corners.xml", file.text);
        test::LogCapture log;
        app->controlPoints.load();
        expectUnchanged(file.what);
        EXPECT_EQ(log.count(OF_LOG_WARNING, "ofxXmlSettings"), 1u) << file.what;
    }
}

// The cases cover mismatched counts, fewer than four points on a side, and a count above a
// thousand, including 1000 against 1001.
TEST_F(CornersFileTest, ListsTheHomographyCannotTakeAreRefusedWithOneWarning) {
    struct Case {
        int src, dst;
    };
    // More than a thousand: beyond any table, refused before a point is read.
    const Case cases[] = {{4, 5}, {5, 4}, {0, 4},   {1, 1},       {2, 2},
                          {3, 3}, {3, 4}, {10, 11}, {1001, 1001}, {1000, 1001}};
    for (const Case& c : cases) {
        data.write("corners.xml", cornersFile(points(c.src), points(c.dst)));
        test::LogCapture log;
        app->controlPoints.load();
        expectUnchanged(std::to_string(c.src) + " and " + std::to_string(c.dst));
        // ASSERT rather than EXPECT, because the next line indexes the first log entry.
        ASSERT_EQ(log.count(OF_LOG_WARNING, "ControlPoints"), 1u);
        const std::string& line = log.entries()[0].message;
        EXPECT_NE(line.find("\"corners.xml\""), std::string::npos) << line;
        EXPECT_NE(line.find(std::to_string(c.src) + " source and " + std::to_string(c.dst) + " destination"),
                  std::string::npos)
            << line;
    }
}

// Two empty lists are taken even though a count of 0 against 4 is refused.
TEST_F(CornersFileTest, EmptyListsAndAnyValidCountAreTaken) {
    data.write("corners.xml", cornersFile("", ""));
    app->controlPoints.load();
    EXPECT_TRUE(app->controlPoints.src.empty());
    EXPECT_TRUE(app->controlPoints.dst.empty());
    // Beyond the range of "Num of Corners" too, up to a thousand.
    for (int n : {4, 7, 10, 11, 12, 1000}) {
        data.write("corners.xml", cornersFile(points(n), points(n)));
        app->controlPoints.load();
        EXPECT_EQ(app->controlPoints.src.size(), size_t(n));
        EXPECT_EQ(app->controlPoints.dst.size(), size_t(n));
    }
}

// The printed "Calibrate" comes from the auto-calibration still being on here, as it is for a
// mouse release.
TEST_F(CornersFileTest, ReloadingSetsTheCountMarksTheHomographyAndRequestsACalibration) {
    data.write("corners.xml", cornersFile(points(6), points(6)));
    std::string out = printed([&] { app->_load_ctrl_pts(); });
    EXPECT_EQ(out, "_load_ctrl_pts\nCalibrate\n");
    EXPECT_EQ(app->numOfCorners.get(), 6);
    EXPECT_TRUE(app->homographyDirty);
    EXPECT_TRUE(app->calibrateRequested);

    // A refused file keeps the points, and the count follows the points kept.
    app->calibrateRequested = false;
    // Auto-calibration is off for the rest of the test, so the calibration flag staying false
    // rests on this setting and not only on the refusal.
    app->autoCalibrateParam = false;
    data.write("corners.xml", cornersFile(points(3), points(3)));
    test::LogCapture log;
    out = printed([&] { app->_load_ctrl_pts(); });
    EXPECT_EQ(out, "_load_ctrl_pts\n");
    EXPECT_EQ(app->numOfCorners.get(), 6);
    EXPECT_FALSE(app->calibrateRequested);

    // Two empty lists give a count of 0, below the parameter's range.
    data.write("corners.xml", cornersFile("", ""));
    // The count is set straight from the loaded lists, without the parameter's lower bound.
    app->_load_ctrl_pts();
    EXPECT_EQ(app->numOfCorners.get(), 0);
}

TEST_F(CornersFileTest, AFailedWriteLeavesTheOldFileWhole) {
    // Saving first gives an existing file whose bytes the failed save must leave unchanged.
    app->controlPoints.save();
    const std::string old = data.read("corners.xml");
    app->controlPoints.layoutCircle(9, 384, 480);
    // The write fails half way (beyond a file-size limit, in a child process).
    test::FaultedSave run = test::saveUnder(test::WriteFault::FileSizeLimit, data.path(),
                                            [&] { return app->controlPoints.save(); });
    // `ran` tells whether the child process ran at all; `problem` explains why when it did not.
    ASSERT_TRUE(run.ran) << run.problem;
    EXPECT_FALSE(run.result) << "the failure is not reported as success";
    EXPECT_EQ(data.read("corners.xml"), old);
    ASSERT_EQ(run.log.size(), 1u);
    EXPECT_EQ(run.log[0].level, OF_LOG_ERROR);
    EXPECT_EQ(run.log[0].module, "ofxXmlSettings");
}
