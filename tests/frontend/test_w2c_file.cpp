/*
 * Tests how the front end writes, reads and checks its world-to-camera matrix, and how it moves
 * that matrix to and from "w2c.txt". matrixText writes the matrix as text, and readMatrixText
 * reads text back and returns how many numbers it took. w2cFault returns null for a matrix it
 * accepts, or words naming why it refuses one. saveW2c and loadW2c use these on the file and print
 * what they do. Each W2cFileTest starts with the app holding sampleMatrix, so a refused load must
 * leave exactly that matrix and still print it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "Calibration.h"
#include "FrontEndRecordTest.h"
#include "SpecialFiles.h"
#include "WriteFaults.h"

using frontendtest::FrontEndRecordTest;

namespace {

// Each element is right-aligned in eight characters, and elements are joined by ", ". So a row is
// 8 + 3 × 10 = 38 characters, and 39 with its newline. The last row has no newline.
const std::string identityText = "       1,        0,        0,        0\n"
                                 "       0,        1,        0,        0\n"
                                 "       0,        0,        1,        0\n"
                                 "       0,        0,        0,        1";

// Elements of each form the text takes: six digits, a small and a large exponent (an origin
// 123 457 km away, which the front end does not take as its matrix).
ofMatrix4x4 textSample() {
    return ofMatrix4x4(0.999847f, -0.0174524f, 0, 0, //
                       0.0174524f, 0.999847f, 0, 0,  //
                       0, 0, 1, 0,                   //
                       -0.125f, 1.0e-7f, -1.23457e+08f, 1);
}

// A matrix as a calibration gives it: turned by a degree, its origin 1.23457 m away.
ofMatrix4x4 sampleMatrix() {
    ofMatrix4x4 m = textSample();
    // With textSample's -1.23457e+08 the origin is far beyond w2cFault's 1000 limit. This value
    // keeps the sample inside it.
    m(3, 2) = -1.23457f;
    return m;
}

class W2cFileTest : public FrontEndRecordTest {
protected:
    void SetUp() override {
        FrontEndRecordTest::SetUp();
        // Every test of the fixture compares against this matrix to tell a kept matrix from a
        // loaded one.
        app->w2c = sampleMatrix();
    }
};

} // namespace

TEST(W2cText, TheIdentityIsFourRowsOfRightAlignedElements) {
    EXPECT_EQ(matrixText(ofMatrix4x4()), identityText);
    EXPECT_EQ(matrixText(textSample()), "0.999847, -0.0174524,        0,        0\n"
                                        "0.0174524, 0.999847,        0,        0\n"
                                        "       0,        0,        1,        0\n"
                                        "  -0.125,    1e-07, -1.23457e+08,        1");
}

TEST(W2cText, ReadingSkipsTwoCharactersWithinARowAndOneBetweenRows) {
    ofMatrix4x4 m = textSample();
    // A complete file yields all 16 numbers, and the count is how a caller tells a whole matrix
    // from a partial one.
    EXPECT_EQ(readMatrixText(identityText, m), 16);
    EXPECT_TRUE(m.isIdentity());
    ofMatrix4x4 back;
    EXPECT_EQ(readMatrixText(matrixText(textSample()), back), 16);
    EXPECT_EQ(back, textSample());
    // Another layout is misread: one character between the elements swallows the next digit.
    ofMatrix4x4 misread;
    // Trace: 1 is read. ",0" is skipped and ".5" is read. ",0" is skipped and ".25" is read. ",0"
    // is skipped and the next row's 0 is read. One character is skipped and 1 is read as (1,0).
    // Then ",0" is skipped, which leaves "," where a number should be, so the count is 5.
    EXPECT_EQ(readMatrixText("1,0.5,0.25,0\n0,1,0,0\n0,0,1,0\n0,0,0,1", misread), 5);
    EXPECT_EQ(misread(0, 1), 0.5f) << "\",0\" skipped, \".5\" read";
    EXPECT_EQ(misread(1, 0), 1.0f) << "the second row starts one element late";
}

TEST(W2cText, ReadingStopsAtTheFirstNumberThatIsUnreadableOrNotFinite) {
    struct Case {
        std::string text;
        int numbers;
    };
    // "1,0,0,0" gives 1 because the skipped ",0" leaves a comma to read. "1e39" overflows a float
    // and so counts as not finite. The identity text without its last character stops at 15.
    for (const Case& c : {Case{"", 0}, Case{"1, 2, 3", 3}, Case{"1, 2, x, 4", 2}, Case{"1,0,0,0", 1},
                          Case{"1, 2, 3, 1e39", 3}, Case{"1, nan, 3", 1}, Case{"inf", 0},
                          Case{identityText.substr(0, identityText.size() - 1), 15}}) {
        ofMatrix4x4 m;
        EXPECT_EQ(readMatrixText(c.text, m), c.numbers) << c.text;
    }
}

TEST_F(W2cFileTest, SavingWritesTheMatrixAndSaysWhere) {
    // printed captures what the lambda writes to standard output, so the exact console line can be
    // compared.
    std::string out = printed([&] { app->saveW2c(); });
    EXPECT_EQ(out, "Save w2c to w2c.txt\n");
    EXPECT_EQ(data.read("w2c.txt"), matrixText(sampleMatrix()));
    app->w2c.makeIdentityMatrix();
    app->saveW2c();
    // Saving again replaces the whole file rather than adding to it.
    EXPECT_EQ(data.read("w2c.txt"), identityText);
}

TEST_F(W2cFileTest, LoadingReadsTheMatrixAndPrintsIt) {
    data.write("w2c.txt", identityText);
    std::string out = printed([&] { app->loadW2c(); });
    EXPECT_TRUE(app->w2c.isIdentity());
    EXPECT_EQ(out, "Load w2c from file...\n" + identityText + "\n");

    app->w2c = sampleMatrix();
    app->saveW2c();
    app->w2c.makeIdentityMatrix();
    app->loadW2c();
    EXPECT_EQ(app->w2c, sampleMatrix()) << "a round trip keeps every float";
}

TEST_F(W2cFileTest, AMissingFileLeavesTheMatrixAndPrintsItAllTheSame) {
    test::LogCapture log;
    std::string out = printed([&] { app->loadW2c(); });
    // A missing file is not an error here: no log entry is written, yet the kept matrix is still
    // printed.
    EXPECT_EQ(app->w2c, sampleMatrix());
    EXPECT_EQ(out, "Load w2c from file...\n" + matrixText(sampleMatrix()) + "\n");
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(W2cFileTest, AFileWithoutSixteenFiniteNumbersLeavesTheMatrixWithOneWarning) {
    // The cases are: an empty file, only eight numbers, the compact layout (read as 5, as traced
    // above), a nan within the second row, and a last element of 1e99, which is not finite as a
    // float. Each case must give exactly one warning, and that warning names the file in quotes.
    for (const std::string& text : {std::string(""), std::string("1, 0, 0, 0\n0, 1, 0, 0"),
                                    std::string("1,0,0,0\n0,1,0,0\n0,0,1,0\n0,0,0,1"),
                                    identityText.substr(0, 60) + "nan" + identityText.substr(63),
                                    identityText.substr(0, identityText.size() - 1) + "1e99"}) {
        data.write("w2c.txt", text);
        test::LogCapture log;
        std::string out = printed([&] { app->loadW2c(); });
        EXPECT_EQ(app->w2c, sampleMatrix()) << text;
        ASSERT_EQ(log.count(OF_LOG_WARNING, "ofxTactilonApp"), 1u) << text;
        EXPECT_NE(log.entries()[0].message.find("\"w2c.txt\""), std::string::npos);
        EXPECT_EQ(out, "Load w2c from file...\n" + matrixText(sampleMatrix()) + "\n");
    }
}

TEST(W2cRange, AMatrixIsTakenWithinAKilometreAndWithAnInverseWithinOneToo) {
    // scaled sets only the diagonal, so its inverse has 1/s there. For s = 0.01 that is 100, which
    // is accepted; for s = 1e-6 it is 1e6, which is refused.
    auto scaled = [](float s) {
        ofMatrix4x4 m;
        m(0, 0) = m(1, 1) = m(2, 2) = s;
        return m;
    };
    auto withOrigin = [](float z) {
        ofMatrix4x4 m;
        m(3, 2) = z;
        return m;
    };
    struct Case {
        const char* what;
        ofMatrix4x4 matrix;
        const char* fault; // a part of the words, or nullptr for a matrix taken
    };
    const Case cases[] = {
        {"a calibration", sampleMatrix(), nullptr},
        {"an origin 1000 m away", withOrigin(-1000), nullptr},
        {"a world in centimetres", scaled(0.01f), nullptr},
        {"an origin 1001 m away", withOrigin(-1001), "beyond 1000"},
        {"1e38", scaled(1e38f), "beyond 1000"},
        {"an element of 1e38", withOrigin(1e38f), "beyond 1000"},
        {"not a number", withOrigin(std::nanf("")), "not finite"},
        {"all zeros", ofMatrix4x4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), "cannot be inverted"},
        {"two equal axes", ofMatrix4x4(1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), "cannot be inverted"},
        {"a world in micrometres", scaled(1e-6f), "inverse"},
    };
    for (const Case& c : cases) {
        const char* fault = w2cFault(c.matrix);
        if (!c.fault) {
            // Streaming a null fault is reached only when the expectation already failed.
            EXPECT_EQ(fault, nullptr) << c.what << ": " << fault;
        } else {
            ASSERT_NE(fault, nullptr) << c.what;
            EXPECT_NE(std::string(fault).find(c.fault), std::string::npos) << c.what << ": " << fault;
        }
    }
}

TEST(W2cRange, AMatrixThatWouldNotReadBackFromItsSixDigitsIsRefused) {
    // Exactly, the inverse's largest element is 998.7; as "w2c.txt" keeps it (1.001 and two
    // ones) it is 1001.
    ofMatrix4x4 exact;
    ASSERT_EQ(readMatrixText("1, 1.0000004, 0, 0\n1.0000004, 1.001003, 0, 0\n0, 0, 1, 0\n0, 0, 0, 1", exact),
              16);
    // The matrix as read is within range. w2cFault refuses it because it judges the inverse of the
    // matrix as six digits of text would read it back.
    EXPECT_LE(std::fabs(exact.getInverse()(1, 0)), 1000);
    const char* fault = w2cFault(exact);
    ASSERT_NE(fault, nullptr);
    EXPECT_NE(std::string(fault).find("inverse"), std::string::npos) << fault;
}

TEST_F(W2cFileTest, AMatrixOutOfRangeOrWithoutInverseLeavesTheMatrixWithOneWarning) {
    // The cases are: all zeros, which has no inverse; an element of 1e+38; a last row starting
    // 1001, an origin beyond 1000; and two equal first rows, which have no inverse.
    const std::string row = "       0,        0,        0,        0\n";
    for (const std::string& text :
         {row + row + row + "       0,        0,        0,        0",
          "   1e+38,        0,        0,        0\n" + identityText.substr(row.size()),
          identityText.substr(0, 3 * row.size()) + "    1001,        0,        0,        1",
          std::string("       1,        0,        0,        0\n") +
              "       1,        0,        0,        0\n" + identityText.substr(2 * row.size())}) {
        data.write("w2c.txt", text);
        test::LogCapture log;
        std::string out = printed([&] { app->loadW2c(); });
        EXPECT_EQ(app->w2c, sampleMatrix()) << text;
        ASSERT_EQ(log.count(OF_LOG_WARNING, "ofxTactilonApp"), 1u) << text;
        const std::string& line = log.entries()[0].message;
        // Both fragments must appear, so the warning says what the file holds and that the matrix
        // stays unchanged.
        EXPECT_NE(line.find("\"w2c.txt\" holds a matrix "), std::string::npos) << line;
        EXPECT_NE(line.find("the world-to-camera matrix is left as it was"), std::string::npos) << line;
        EXPECT_EQ(out, "Load w2c from file...\n" + matrixText(sampleMatrix()) + "\n");
    }
}

TEST_F(W2cFileTest, AFileThatIsNoRegularFileOrTooBigLeavesTheMatrixWithOneWarning) {
    std::vector<std::pair<std::function<bool(const std::string&)>, std::string>> cases; // make, why
    for (const test::SpecialFile& special : test::specialFiles())
        cases.push_back({special.make, special.why});
    // The identity text followed by w2cMaxFileBytes spaces is over the limit by the identity
    // text's length.
    const std::string big = identityText + std::string(w2cMaxFileBytes, ' ');
    // The comma operator writes the file and then returns true, so this case fits the same make
    // signature as the special files.
    cases.push_back({[&](const std::string&) { return data.write("w2c.txt", big), true; },
                     "bigger than the limit of 64 KiB"});
    for (const auto& [make, why] : cases) {
        const std::string path = data.file("w2c.txt");
        ASSERT_TRUE(make(path)) << why;
        test::LogCapture log;
        std::string out;
        {
            // The breaker exists only while loadW2c runs, and hadToBreak must stay false. This
            // shows the load returned without the breaker stepping in.
            test::FifoWaitBreaker breaker(path);
            out = printed([&] { app->loadW2c(); });
            EXPECT_FALSE(breaker.hadToBreak()) << why;
        }
        EXPECT_EQ(app->w2c, sampleMatrix()) << why;
        ASSERT_EQ(log.entries().size(), 1u) << why;
        EXPECT_EQ(log.entries()[0].level, OF_LOG_WARNING);
        // The reason in parentheses is the case's own why, so every kind of file must be named
        // exactly.
        EXPECT_EQ(log.entries()[0].message,
                  "\"w2c.txt\" can't be read (" + why + "): the world-to-camera matrix is left as it was");
        EXPECT_EQ(out, "Load w2c from file...\n" + matrixText(sampleMatrix()) + "\n");
        // The path is cleared between cases so that the next make starts without a file there.
        test::removeSpecialFile(path);
    }
}

TEST_F(W2cFileTest, AFailedWriteLeavesTheOldFileWhole) {
    data.write("w2c.txt", identityText);
    // The write fails half way (beyond a file-size limit, in a child process).
    test::FaultedSave run =
        test::saveUnder(test::WriteFault::FileSizeLimit, data.path(), [&] { return app->saveW2c(); });
    ASSERT_TRUE(run.ran) << run.problem;
    EXPECT_FALSE(run.result) << "the failure is not reported as success";
    // The identity text still reads back in full, so the failed save leaves the old file whole.
    EXPECT_EQ(data.read("w2c.txt"), identityText);
    ASSERT_EQ(run.log.size(), 1u);
    EXPECT_EQ(run.log[0].level, OF_LOG_ERROR);
    EXPECT_EQ(run.log[0].module, "ofxTactilonApp");
}

// [SECTION] The panel's load and save buttons

TEST_F(W2cFileTest, WithAutoCalibrateThePanelButtonsLeaveTheMatrixFileAlone) {
    // The four points go to corners.xml on save. The matrix file must stay byte for byte as
    // written.
    app->controlPoints.layoutCircle(4, 384, 480);
    data.write("w2c.txt", identityText);
    EXPECT_TRUE(app->onPanelSave());
    EXPECT_TRUE(std::filesystem::exists(data.file("corners.xml")));
    EXPECT_EQ(data.read("w2c.txt"), identityText);

    app->controlPoints.src.clear();
    app->controlPoints.dst.clear();
    std::string out = printed([&] { EXPECT_TRUE(app->onPanelLoad()); });
    // With auto-calibrate on, a panel load is followed by a calibration request rather than a
    // matrix load, so the matrix stays sampleMatrix.
    EXPECT_EQ(out, "_load_ctrl_pts\nCalibrate\n");
    EXPECT_EQ(app->controlPoints.src.size(), 4u);
    EXPECT_EQ(app->w2c, sampleMatrix());
}

TEST_F(W2cFileTest, WithoutAutoCalibrateThePanelButtonsSaveAndLoadTheMatrixToo) {
    app->autoCalibrateParam = false;
    // Five points differ from the four in the earlier test, so numOfCorners must come from the
    // loaded file.
    app->controlPoints.layoutCircle(5, 384, 480);
    std::string out = printed([&] { EXPECT_TRUE(app->onPanelSave()); });
    EXPECT_EQ(out, "Save w2c to w2c.txt\n");
    EXPECT_TRUE(std::filesystem::exists(data.file("corners.xml")));
    EXPECT_EQ(data.read("w2c.txt"), matrixText(sampleMatrix()));

    app->w2c.makeIdentityMatrix();
    out = printed([&] { EXPECT_TRUE(app->onPanelLoad()); });
    // Loading prints the control-point line, then the matrix load message with the matrix read
    // from the file.
    EXPECT_EQ(out, "_load_ctrl_pts\nLoad w2c from file...\n" + matrixText(sampleMatrix()) + "\n");
    EXPECT_EQ(app->w2c, sampleMatrix());
    EXPECT_EQ(app->numOfCorners.get(), 5);
    // With auto-calibrate off, loading asks for no calibration.
    EXPECT_FALSE(app->calibrateRequested);
}
