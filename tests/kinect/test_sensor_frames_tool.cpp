// tactilon-sensor-frames, run as its users run it: the images it writes are the simulated
// sensor's frames, its truth file lists their fingertips, and wrong arguments are explained.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "ChildProcess.h"
#include "KinectTestSupport.h"
#include "TestSupport.h"

namespace {

// What one run of the tool left behind: the exit status that wait reports, and everything it
// printed.
struct ToolRun {
    int status = -1;
    std::string output; // standard output and error together
};

// Runs the tool with these arguments; what it writes goes to a file in `dir`.
ToolRun runTool(const test::TempDir& dir, const std::vector<std::string>& args) {
    test::ChildOptions options;
    // Both streams go to one file, so a test finds a message whichever stream carries it. The file
    // is read only after wait returns.
    options.output = options.errors = dir.file("tool-output.txt");
    test::ChildProcess tool(TACTILON_SENSOR_FRAMES, args, options);
    ToolRun run;
    run.status = tool.wait();
    run.output = dir.read("tool-output.txt");
    return run;
}

// Returns the pixels row by row. It returns an empty vector when the image is not single-channel
// 16-bit at the sensor's size. A missing file gives an empty Mat, which fails that check too, so
// the comparison fails rather than reading wrong data.
std::vector<uint16_t> imageValues(const std::string& path) {
    cv::Mat image = cv::imread(path, cv::IMREAD_UNCHANGED);
    if (image.type() != CV_16UC1 || image.cols != kinecttest::kWidth || image.rows != kinecttest::kHeight)
        return {};
    return std::vector<uint16_t>(image.ptr<uint16_t>(), image.ptr<uint16_t>() + image.total());
}

} // namespace

TEST(SensorFramesToolTest, WritesTheSensorsFramesAsSixteenBitImagesWithTheirTruth) {
    test::TempDir dir;
    std::string folder = dir.file("frames/new");
    // --start 10 with --frames 3 must write frames 300, 301 and 302, which is 10 s at 30 frames a
    // second.
    ToolRun run = runTool(dir, {folder, "--start", "10", "--frames", "3"});
    ASSERT_EQ(run.status, 0) << run.output;
    for (int64_t n = 300; n < 303; ++n) {
        kinecttest::Frame expected = kinecttest::simulatedFrame(n);
        std::string number = std::to_string(n);
        EXPECT_EQ(imageValues(folder + "/depth-0" + number + ".png"), expected.depth) << n;
        EXPECT_EQ(imageValues(folder + "/ir-0" + number + ".png"), expected.infrared) << n;
    }
    std::ifstream truth(folder + "/truth.csv");
    std::vector<std::string> rows;
    for (std::string line; std::getline(truth, line);)
        rows.push_back(line);
    // The header plus one row for each of the three frames.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "frame,time,stroke,state,px,py,x,y,z");
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(rows[i].rfind(std::to_string(299 + i) + ",", 0), 0u) << rows[i];
    // At frame 300 the first stroke is already down, so its row carries stroke 1 in the touch
    // state.
    EXPECT_NE(rows[1].find(",1,touch,"), std::string::npos) << rows[1];
}

TEST(SensorFramesToolTest, WrongArgumentsAreExplainedAndWriteNothing) {
    test::TempDir dir;
    const std::string out = dir.file("out");
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, "no output folder"},
        {{out, "--frames", "0"}, "--frames \"0\" is not a whole number from 1 to 100000"},
        {{out, "--frames", "2x"}, "--frames \"2x\" is not a whole number"},
        {{out, "--frames"}, "--frames needs a value"},
        {{out, "--start", "-1"}, "--start \"-1\" is not a number from 0"},
        {{out, "--start", "soon"}, "--start \"soon\" is not a number"},
        {{out, "--fast"}, "unknown option \"--fast\""},
        {{out, "other"}, "one output folder only"},
    };
    for (const auto& [args, problem] : cases) {
        ToolRun run = runTool(dir, args);
        // Argument mistakes exit with 2, unlike the 1 that a folder which cannot be made gives
        // below.
        EXPECT_EQ(run.status, 2) << problem;
        EXPECT_NE(run.output.find(problem), std::string::npos) << problem << ": " << run.output;
        EXPECT_NE(run.output.find("usage: tactilon-sensor-frames OUT_FOLDER"), std::string::npos) << problem;
    }
    // No case created the output folder, so arguments are checked before anything is written.
    EXPECT_FALSE(std::filesystem::exists(dir.file("out")));
}

TEST(SensorFramesToolTest, AFolderThatCannotBeMadeIsReported) {
    test::TempDir dir;
    dir.write("file", "not a folder");
    // A path under a regular file cannot become a folder, so the failure comes only when the tool
    // runs.
    ToolRun run = runTool(dir, {dir.file("file/frames"), "--frames", "1"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("cannot make the folder"), std::string::npos) << run.output;
}
