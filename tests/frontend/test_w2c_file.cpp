#include <gtest/gtest.h>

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

const std::string identityText = "       1,        0,        0,        0\n"
                                 "       0,        1,        0,        0\n"
                                 "       0,        0,        1,        0\n"
                                 "       0,        0,        0,        1";

ofMatrix4x4 sampleMatrix() {
    return ofMatrix4x4(0.999847f, -0.0174524f, 0, 0, //
                       0.0174524f, 0.999847f, 0, 0,  //
                       0, 0, 1, 0,                   //
                       -0.125f, 1.0e-7f, -1.23457e+08f, 1);
}

class W2cFileTest : public FrontEndRecordTest {
protected:
    void SetUp() override {
        FrontEndRecordTest::SetUp();
        app->w2c = sampleMatrix();
    }
};

} // namespace

TEST(W2cText, TheIdentityIsFourRowsOfRightAlignedElements) {
    EXPECT_EQ(matrixText(ofMatrix4x4()), identityText);
    EXPECT_EQ(matrixText(sampleMatrix()), "0.999847, -0.0174524,        0,        0\n"
                                          "0.0174524, 0.999847,        0,        0\n"
                                          "       0,        0,        1,        0\n"
                                          "  -0.125,    1e-07, -1.23457e+08,        1");
}

TEST(W2cText, ReadingSkipsTwoCharactersWithinARowAndOneBetweenRows) {
    ofMatrix4x4 m = sampleMatrix();
    EXPECT_EQ(readMatrixText(identityText, m), 16);
    EXPECT_TRUE(m.isIdentity());
    ofMatrix4x4 back;
    EXPECT_EQ(readMatrixText(matrixText(sampleMatrix()), back), 16);
    EXPECT_EQ(back, sampleMatrix());
    // Another layout is misread: one character between the elements swallows the next digit.
    ofMatrix4x4 misread;
    EXPECT_EQ(readMatrixText("1,0.5,0.25,0\n0,1,0,0\n0,0,1,0\n0,0,0,1", misread), 5);
    EXPECT_EQ(misread(0, 1), 0.5f) << "\",0\" skipped, \".5\" read";
    EXPECT_EQ(misread(1, 0), 1.0f) << "the second row starts one element late";
}

TEST(W2cText, ReadingStopsAtTheFirstNumberThatIsUnreadableOrNotFinite) {
    struct Case {
        std::string text;
        int numbers;
    };
    for (const Case& c : {Case{"", 0}, Case{"1, 2, 3", 3}, Case{"1, 2, x, 4", 2}, Case{"1,0,0,0", 1},
                          Case{"1, 2, 3, 1e39", 3}, Case{"1, nan, 3", 1}, Case{"inf", 0},
                          Case{identityText.substr(0, identityText.size() - 1), 15}}) {
        ofMatrix4x4 m;
        EXPECT_EQ(readMatrixText(c.text, m), c.numbers) << c.text;
    }
}

TEST_F(W2cFileTest, SavingWritesTheMatrixAndSaysWhere) {
    std::string out = printed([&] { app->saveW2c(); });
    EXPECT_EQ(out, "Save w2c to w2c.txt\n");
    EXPECT_EQ(data.read("w2c.txt"), matrixText(sampleMatrix()));
    app->w2c.makeIdentityMatrix();
    app->saveW2c();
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
    EXPECT_EQ(app->w2c, sampleMatrix());
    EXPECT_EQ(out, "Load w2c from file...\n" + matrixText(sampleMatrix()) + "\n");
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(W2cFileTest, AFileWithoutSixteenFiniteNumbersLeavesTheMatrixWithOneWarning) {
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

TEST_F(W2cFileTest, AFileThatIsNoRegularFileOrTooBigLeavesTheMatrixWithOneWarning) {
    std::vector<std::pair<std::function<bool(const std::string&)>, std::string>> cases; // make, why
    for (const test::SpecialFile& special : test::specialFiles())
        cases.push_back({special.make, special.why});
    const std::string big = identityText + std::string(w2cMaxFileBytes, ' ');
    cases.push_back({[&](const std::string&) { return data.write("w2c.txt", big), true; },
                     "bigger than the limit of 64 KiB"});
    for (const auto& [make, why] : cases) {
        const std::string path = data.file("w2c.txt");
        ASSERT_TRUE(make(path)) << why;
        test::LogCapture log;
        std::string out;
        {
            test::FifoWaitBreaker breaker(path);
            out = printed([&] { app->loadW2c(); });
            EXPECT_FALSE(breaker.hadToBreak()) << why;
        }
        EXPECT_EQ(app->w2c, sampleMatrix()) << why;
        ASSERT_EQ(log.entries().size(), 1u) << why;
        EXPECT_EQ(log.entries()[0].level, OF_LOG_WARNING);
        EXPECT_EQ(log.entries()[0].message,
                  "\"w2c.txt\" can't be read (" + why + "): the world-to-camera matrix is left as it was");
        EXPECT_EQ(out, "Load w2c from file...\n" + matrixText(sampleMatrix()) + "\n");
        test::removeSpecialFile(path);
    }
}

TEST_F(W2cFileTest, AFailedWriteLeavesTheOldFileWhole) {
    data.write("w2c.txt", identityText);
    // The write fails half way (beyond a file-size limit, in a child process).
    test::FaultedSave run =
        test::saveUnder(test::WriteFault::FileSizeLimit, data.path(), [&] { return app->saveW2c(), true; });
    ASSERT_TRUE(run.ran) << run.problem;
    EXPECT_EQ(data.read("w2c.txt"), identityText);
    ASSERT_EQ(run.log.size(), 1u);
    EXPECT_EQ(run.log[0].level, OF_LOG_ERROR);
    EXPECT_EQ(run.log[0].module, "ofxTactilonApp");
}

// [SECTION] The panel's load and save buttons

TEST_F(W2cFileTest, WithAutoCalibrateThePanelButtonsLeaveTheMatrixFileAlone) {
    app->controlPoints.layoutCircle(4, 384, 480);
    data.write("w2c.txt", identityText);
    EXPECT_TRUE(app->onPanelSave());
    EXPECT_TRUE(std::filesystem::exists(data.file("corners.xml")));
    EXPECT_EQ(data.read("w2c.txt"), identityText);

    app->controlPoints.src.clear();
    app->controlPoints.dst.clear();
    std::string out = printed([&] { EXPECT_TRUE(app->onPanelLoad()); });
    EXPECT_EQ(out, "_load_ctrl_pts\nCalibrate\n");
    EXPECT_EQ(app->controlPoints.src.size(), 4u);
    EXPECT_EQ(app->w2c, sampleMatrix());
}

TEST_F(W2cFileTest, WithoutAutoCalibrateThePanelButtonsSaveAndLoadTheMatrixToo) {
    app->autoCalibrateParam = false;
    app->controlPoints.layoutCircle(5, 384, 480);
    std::string out = printed([&] { EXPECT_TRUE(app->onPanelSave()); });
    EXPECT_EQ(out, "Save w2c to w2c.txt\n");
    EXPECT_TRUE(std::filesystem::exists(data.file("corners.xml")));
    EXPECT_EQ(data.read("w2c.txt"), matrixText(sampleMatrix()));

    app->w2c.makeIdentityMatrix();
    out = printed([&] { EXPECT_TRUE(app->onPanelLoad()); });
    EXPECT_EQ(out, "_load_ctrl_pts\nLoad w2c from file...\n" + matrixText(sampleMatrix()) + "\n");
    EXPECT_EQ(app->w2c, sampleMatrix());
    EXPECT_EQ(app->numOfCorners.get(), 5);
    EXPECT_FALSE(app->calibrateRequested);
}
