// The files the touch-quality rules read: the sensor's truth CSV, and the data folder's
// control points and flips, with their defaults and the files they refuse.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "BadCorners.h"
#include "OutputMapping.h"
#include "TestSupport.h"
#include "TruthFile.h"

using namespace touchquality;

namespace {

// The header that every truth text in these tests starts with: nine fields, the count a row must
// have.
const std::string kHeader = "frame,time,stroke,state,px,py,x,y,z\n";

// Feeds an inline string to readTruth through an istringstream and returns its success flag; the
// reason for a failure is left in error.
bool read(const std::string& text, std::vector<TruthFrame>& frames, std::string& error) {
    std::istringstream in(text);
    return readTruth(in, frames, error);
}

} // namespace

TEST(TruthFile, FramesTipsAndARowStillBeingWritten) {
    std::vector<TruthFrame> frames;
    std::string error;
    // Frame 7's row has empty tip fields, so the frame has no fingertips. Frame 8 has two rows,
    // giving one frame two tips, and one of them ends in CRLF. The last row has no newline and too
    // few fields, so it is dropped instead of refused.
    ASSERT_TRUE(read(kHeader +
                         "7,100.5,,,,,,,\n"
                         "8,100.533,3,touch,250.25,200.5,0.01,-0.02,-0.99\r\n"
                         "8,100.533,4,hover,300,210,0.05,-0.03,-0.95\n"
                         "10,100.6,3,touch,251,2",
                     frames, error))
        << error;
    ASSERT_EQ(frames.size(), 2u) << "the unfinished last row is left out";
    EXPECT_EQ(frames[0].frame, 7);
    EXPECT_DOUBLE_EQ(frames[0].time, 100.5);
    EXPECT_TRUE(frames[0].tips.empty()) << "a frame without fingertips";
    ASSERT_EQ(frames[1].tips.size(), 2u);
    const TruthTip& t = frames[1].tips[0];
    EXPECT_EQ(t.stroke, 3);
    EXPECT_TRUE(t.touching);
    EXPECT_DOUBLE_EQ(t.px, 250.25);
    EXPECT_DOUBLE_EQ(t.py, 200.5);
    EXPECT_DOUBLE_EQ(t.z, -0.99);
    EXPECT_FALSE(frames[1].tips[1].touching);

    // A file holding only the header succeeds and replaces the two frames read above with none.
    ASSERT_TRUE(read(kHeader, frames, error));
    EXPECT_TRUE(frames.empty()) << "a file only begun";
}

TEST(TruthFile, RefusesWhatIsNoTruthFile) {
    struct Case {
        std::string text, error;
    } cases[] = {
        {"", "no header line"},
        {"frame,time\n1,2\n", "line 1: the header"},
        {kHeader + "1,2,3,touch,4,5,6,7\n", "line 2: expected 9 fields, found 8"},
        {kHeader + "1,2,3,press,4,5,6,7,8\n", "line 2: the state \"press\""},
        {kHeader + "1,2,x,touch,4,5,6,7,8\n", "line 2: the stroke \"x\""},
        {kHeader + "1,2,3,touch,4,a5,6,7,8\n", "line 2: the value \"a5\""},
        {kHeader + "x,2,,,,,,,\n", "line 2: the frame \"x\""},
        {kHeader + "1,,,,,,,,\n", "line 2: the time \"\""},
        {kHeader + "5,2,,,,,,,\n4,3,,,,,,,\n", "line 3: frame 4 comes after frame 5"},
        {kHeader + "5,2,1,touch,1,1,1,1,1\n5,3,2,touch,1,1,1,1,1\n", "line 3: frame 5 has two times"},
        {kHeader + "\n", "line 2: expected 9 fields, found 0"},
    };
    for (const Case& c : cases) {
        // One placeholder frame, so a refusal can be seen to leave the output as it was instead of
        // clearing it or filling it partly.
        std::vector<TruthFrame> frames{{1, 1, {}}};
        std::string error;
        EXPECT_FALSE(read(c.text, frames, error)) << c.text;
        // rfind(prefix, 0) == 0 means the error starts with the expected text; the rest of the
        // message is not checked.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(frames.size(), 1u) << "left as it was";
    }
    std::vector<TruthFrame> frames;
    std::string error;
    EXPECT_FALSE(readTruthFile("/nonexistent/truth.csv", frames, error));
    // A path that cannot be opened gives exactly "cannot read " followed by the path.
    EXPECT_EQ(error, "cannot read /nonexistent/truth.csv");
}

// Without files: the front end's defaults, 384 x 480 with Flip H, the four-point layout.
TEST(OutputMappingFiles, DefaultsAreTheFrontEndsOwn) {
    test::TempDir empty;
    // Both an empty folder name and an existing but empty folder must give the defaults.
    for (const std::string& folder : {std::string(), empty.path()}) {
        OutputMapping m;
        std::string notes, error;
        ASSERT_TRUE(loadOutputMapping(folder, m, notes, error)) << error;
        EXPECT_EQ(m.width, 384);
        EXPECT_EQ(m.height, 480);
        EXPECT_TRUE(m.flipH);
        EXPECT_FALSE(m.flipV || m.tuioFlipH || m.tuioFlipV || m.chainFlipH || m.chainFlipV);
        // The source values are 256 ∓ 212/√2 and 212 ∓ 212/√2, a circle inscribed in a 512 x 424
        // image. The destination values are 192 ∓ 192/√2 and 240 ∓ 192/√2 for 384 x 480. Both
        // lists run top-left, top-right, bottom-right, bottom-left.
        const cv::Point2d src[] = {{106.093, 62.093}, {405.907, 62.093}, {405.907, 361.907}, {106.093, 361.907}};
        const cv::Point2d dst[] = {{56.236, 104.236}, {327.765, 104.236}, {327.764, 375.765}, {56.236, 375.764}};
        ASSERT_EQ(m.src.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(m.src[i].x, src[i].x, 5e-4) << i;
            EXPECT_NEAR(m.src[i].y, src[i].y, 5e-4) << i;
            EXPECT_NEAR(m.dst[i].x, dst[i].x, 5e-4) << i;
            EXPECT_NEAR(m.dst[i].y, dst[i].y, 5e-4) << i;
        }
        // The raw pixel displayed under the first source point (Flip H) lands under the
        // first destination point.
        cv::Point2d out = m.cameraToOutput(511 - (m.src[0].x - 0.5), m.src[0].y - 0.5);
        // The point is in drawing coordinates, where a pixel's centre lies at +0.5, so subtracting
        // 0.5 gives a pixel index. 511 minus that column undoes Flip H across 512 columns. The
        // output is also a pixel index, hence dst - 0.5.
        EXPECT_NEAR(out.x, m.dst[0].x - 0.5, 1e-3);
        EXPECT_NEAR(out.y, m.dst[0].y - 0.5, 1e-3);
    }
}

TEST(OutputMappingFiles, ReadsTheOperatorsFiles) {
    test::TempDir data;
    // Flip_H 0 overrides the default Flip H. Width 387 and height 302 are cut to 384 and 300.
    data.write("kinect2.xml", "<UnknownName><Auto_Calibrate>1</Auto_Calibrate><Flip_H>0</Flip_H>"
                              "<Flip_V>1</Flip_V><Output_Width>387</Output_Width>"
                              "<Output_Height>302</Output_Height></UnknownName>");
    // TUIO flips horizontally only; the chain flips vertically only, and its horizontal flip,
    // being absent, stays false.
    data.write("settings.xml", "<ofxImGuiParameter><TUIO><flip_horizontally>true</flip_horizontally>"
                               "<flip_vertically>false</flip_vertically></TUIO><Corvix>"
                               "<Flip_Vertical__v_>true</Flip_Vertical__v_></Corvix></ofxImGuiParameter>");
    // Five pairs; the output is the displayed image moved by (-20, 10).
    std::string corners = "<CORNERS><SRC>";
    // Five pairs show that lists longer than four are read.
    const cv::Point2d src[] = {{30, 40}, {400, 35}, {420, 380}, {210, 410}, {25, 300}};
    for (const cv::Point2d& p : src)
        corners += "<PT><X>" + std::to_string(p.x) + "</X><Y>" + std::to_string(p.y) + "</Y></PT>";
    corners += "</SRC><DST>";
    for (const cv::Point2d& p : src)
        corners += "<PT><X>" + std::to_string(p.x - 20) + "</X><Y>" + std::to_string(p.y + 10) + "</Y></PT>";
    data.write("corners.xml", corners + "</DST></CORNERS>");

    OutputMapping m;
    std::string notes, error;
    ASSERT_TRUE(loadOutputMapping(data.path(), m, notes, error)) << error;
    // The files were written in another order, so this order is the loader's own.
    EXPECT_EQ(notes, "kinect2.xml; corners.xml; settings.xml");
    EXPECT_EQ(m.width, 384) << "lowered to a multiple of 4";
    EXPECT_EQ(m.height, 300);
    EXPECT_FALSE(m.flipH);
    EXPECT_TRUE(m.flipV);
    EXPECT_TRUE(m.tuioFlipH);
    EXPECT_FALSE(m.tuioFlipV);
    EXPECT_FALSE(m.chainFlipH);
    EXPECT_TRUE(m.chainFlipV);
    ASSERT_EQ(m.src.size(), 5u);
    // Flip V: raw row 100 is displayed as row 323.
    cv::Point2d out = m.cameraToOutput(50, 100);
    // Flip V on a 424-row camera displays raw row 100 as 423 - 100 = 323, and column 50 is not
    // flipped. The shift of (-20, 10) then gives (30, 333).
    EXPECT_NEAR(out.x, 30, 1e-6);
    EXPECT_NEAR(out.y, 333, 1e-6);
}

// The output image is as large as the front end makes it: "Output Width" and "Output
// Height" held to 16..960 before they are cut to multiples of 4, text that is no number
// leaving the default; the default control points are laid out for that size.
TEST(OutputMappingFiles, TheOutputSizeIsTheFrontEndsOwn) {
    struct Case {
        const char *width, *height;
        int expectedWidth, expectedHeight;
    } cases[] = {
        {"2000", "12", 960, 16},       {"3", "387", 16, 384},     {"-5", "961", 16, 960},
        {"99999999999", "0", 960, 16}, {"wide", "302", 384, 300},
    };
    for (const Case& c : cases) {
        test::TempDir data;
        data.write("kinect2.xml", std::string("<UnknownName><Output_Width>") + c.width +
                                      "</Output_Width><Output_Height>" + c.height +
                                      "</Output_Height></UnknownName>");
        OutputMapping m;
        std::string notes, error;
        ASSERT_TRUE(loadOutputMapping(data.path(), m, notes, error))
            << c.width << " x " << c.height << ": " << error;
        EXPECT_EQ(m.width, c.expectedWidth) << c.width << " x " << c.height;
        EXPECT_EQ(m.height, c.expectedHeight) << c.width << " x " << c.height;
        // The first default destination point lies on the circle inscribed in that image.
        const double r = std::min(c.expectedWidth, c.expectedHeight) / 2.0;
        EXPECT_NEAR(m.dst[0].x, c.expectedWidth / 2.0 - r / std::sqrt(2.0), 1e-3)
            << c.width << " x " << c.height;
    }
}

TEST(OutputMappingFiles, ControlPointFilesTheFrontEndIgnoresGiveTheDefaultLayout) {
    // Text that is no XML, a source list without destinations, another root element, and empty
    // lists each fall back to the default points.
    const char* files[] = {
        "not xml at all <",
        "<CORNERS><SRC><PT><X>1</X><Y>2</Y></PT></SRC></CORNERS>", // no DST
        "<OTHER/>",
        "<CORNERS><SRC/><DST/></CORNERS>", // an empty pair is laid out anew
    };
    for (const char* file : files) {
        test::TempDir data;
        data.write("corners.xml", file);
        test::LogCapture log; // a file that is no XML is reported by the XML reader
        OutputMapping m;
        std::string notes, error;
        ASSERT_TRUE(loadOutputMapping(data.path(), m, notes, error)) << file << ": " << error;
        // The note marks the fallback, and the default source point 106.093 shows that the default
        // layout was used.
        EXPECT_NE(notes.find("corners.xml: default layout"), std::string::npos) << file;
        EXPECT_NEAR(m.src[0].x, 106.093, 5e-4);
    }
}

// The front end takes lists of 4 to 1000 points: so does the tool, and it measures against them.
TEST(OutputMappingFiles, TakesAsManyControlPointsAsTheFrontEnd) {
    // Points on a circle of radius 150 around (200, 200). Four and a thousand are the smallest and
    // largest counts accepted; the next test refuses 1001.
    for (int n : {4, 12, 1000}) {
        std::string list;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n;
            list += "<PT><X>" + std::to_string(200 + 150 * std::cos(a)) + "</X><Y>" +
                    std::to_string(200 + 150 * std::sin(a)) + "</Y></PT>";
        }
        test::TempDir data;
        data.write("corners.xml", "<CORNERS><SRC>" + list + "</SRC><DST>" + list + "</DST></CORNERS>");
        OutputMapping m;
        std::string notes, error;
        ASSERT_TRUE(loadOutputMapping(data.path(), m, notes, error)) << n << ": " << error;
        // A note naming corners.xml without "default layout" means the file's own points were
        // used.
        EXPECT_NE(notes.find("corners.xml; "), std::string::npos) << notes;
        EXPECT_EQ(m.src.size(), size_t(n));
        // The same points on both sides: the camera's pixel centres land where they are.
        const cv::Point2d out = m.cameraToOutput(511 - 123.0, 77.0);
        // Equal source and destination points give an identity mapping, so the default Flip H
        // turns raw column 511 - 123 back into column 123, and row 77 is unchanged.
        EXPECT_NEAR(out.x, 123.0, 1e-6) << n;
        EXPECT_NEAR(out.y, 77.0, 1e-6) << n;
    }
}

// A coordinate that the front end refuses, and with it the whole file: the tool refuses to
// measure against points the program does not use.
TEST(OutputMappingFiles, RefusesACoordinateThatIsNoNumberAsTheFrontEndDoes) {
    for (const test::BadCorners& bad : test::badCoordinateFiles()) {
        test::TempDir data;
        data.write("corners.xml", bad.file);
        OutputMapping m;
        std::string notes, error;
        EXPECT_FALSE(loadOutputMapping(data.path(), m, notes, error)) << bad.what;
        // A refusal must give exactly the file name, the problem and the closing phrase.
        EXPECT_EQ(error, "corners.xml: " + bad.problem + ": the front end refuses the file") << bad.what;
    }
    test::TempDir data;
    data.write("corners.xml", test::cornersWith(4, "SRC", 1, "X", " 120 "));
    OutputMapping m;
    std::string notes, error;
    ASSERT_TRUE(loadOutputMapping(data.path(), m, notes, error)) << error;
    // A coordinate with spaces around it is still read as the number 120.
    EXPECT_EQ(m.src[1], cv::Point2d(120, 300));
}

TEST(OutputMappingFiles, RefusesWhatGivesNoHomography) {
    // x alternates 50 and 150, and y = 50 + 100 * (i / 2) + 7 * i; for example, i = 3 gives (150,
    // 171).
    auto pts = [](int n, double shift = 0) {
        std::string list;
        for (int i = 0; i < n; ++i)
            list += "<PT><X>" + std::to_string(50 + 100 * (i % 2) + shift) + "</X><Y>" +
                    std::to_string(50 + 100 * (i / 2) + 7 * i) + "</Y></PT>";
        return list;
    };
    struct Case {
        std::string file, corners, error;
    } cases[] = {
        {"corners.xml", "<CORNERS><SRC>" + pts(3) + "</SRC><DST>" + pts(3) + "</DST></CORNERS>",
         "corners.xml holds 3 source and 3 destination points"},
        {"corners.xml", "<CORNERS><SRC>" + pts(5) + "</SRC><DST>" + pts(4) + "</DST></CORNERS>",
         "corners.xml holds 5 source and 4 destination points"},
        {"corners.xml", "<CORNERS><SRC>" + pts(1001) + "</SRC><DST>" + pts(1001) + "</DST></CORNERS>",
         "corners.xml holds 1001 source and 1001 destination points"},
        {"corners.xml",
         std::string("<CORNERS><SRC><PT><X>1</X></PT><PT><X>2</X></PT><PT><X>3</X></PT><PT><X>4</X></PT>") +
             "</SRC><DST>" + pts(4) + "</DST></CORNERS>",
         "the control points give no homography"},
    };
    for (const Case& c : cases) {
        test::TempDir data;
        data.write(c.file, c.corners);
        OutputMapping m;
        std::string notes, error;
        EXPECT_FALSE(loadOutputMapping(data.path(), m, notes, error)) << c.corners;
        // Only the start of the error is compared, as with the truth file.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}
