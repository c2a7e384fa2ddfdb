// tactilon-sensor-frames: writes frames of the simulated depth camera as 16-bit PNG images,
// with their ground truth, for looking at and for checks outside the tests.
//
//   tactilon-sensor-frames OUT_FOLDER [--start SECONDS] [--frames N]
//   tactilon-sensor-frames --help
//
// Frames are those of the sensor's clock. Each frame n gives "depth-NNNN.png" and "ir-NNNN.png",
// NNNN being n with at least four digits, and its rows in "truth.csv" (the columns of
// GroundTruth.h; the time is CLOCK_MONOTONIC when the frame was made). --help (or -h) says what
// each argument means and its default (help() below) and exits 0. Exits 2 on wrong arguments,
// 1 when a file cannot be written.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "Arguments.h"
#include "SimulatedSensor.h"

namespace {

constexpr long kMostFrames = 100000;
constexpr long kDefaultFrames = 30;

constexpr const char* kUsage = "usage: tactilon-sensor-frames OUT_FOLDER [--start SECONDS] [--frames N]";

int help() {
    return tools::printHelp(
        kUsage, "Writes frames of the simulated depth camera as 16-bit PNG images, with their ground truth.",
        {
            {"OUT_FOLDER", "where depth-NNNN.png (millimetres), ir-NNNN.png (infrared) and truth.csv go; "
                           "made when missing"},
            {"--start SECONDS",
             "the first frame is the one due at that time of the sensor's clock (default 0)"},
            {"--frames N", "how many frames in a row (default " + std::to_string(kDefaultFrames) + ", " +
                               tools::shown(double(kDefaultFrames) / kinect::kFps) + " s)"},
        });
}

int usage(const std::string& problem) {
    return tools::refuse("tactilon-sensor-frames", problem, kUsage);
}

std::string numbered(const std::string& folder, const char* stream, int64_t frame) {
    char name[64];
    std::snprintf(name, sizeof name, "%s-%04lld.png", stream, (long long)frame);
    return (std::filesystem::path(folder) / name).string();
}

bool writeImage(const std::string& path, std::vector<uint16_t>& values) {
    cv::Mat image(kinect::kHeight, kinect::kWidth, CV_16UC1, values.data());
    try {
        return cv::imwrite(path, image);
    } catch (const cv::Exception&) {
        return false;
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string folder;
    double start = 0;
    long frames = kDefaultFrames;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (tools::asksForHelp(arg))
            return help();
        if (arg == "--start" || arg == "--frames") {
            if (i + 1 >= argc)
                return usage(tools::badOption(arg, true));
            std::string problem = arg == "--start"
                                      ? tools::readNumber(arg, argv[++i], 0, 1e7, start)
                                      : tools::readWholeNumber(arg, argv[++i], 1, kMostFrames, frames);
            if (!problem.empty())
                return usage(problem);
        } else if (std::string problem = tools::readOperand(arg, "output folder", folder); !problem.empty()) {
            return usage(problem);
        }
    }
    if (folder.empty())
        return usage("no output folder given");

    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder)) {
        std::fprintf(stderr, "tactilon-sensor-frames: cannot make the folder \"%s\"\n", folder.c_str());
        return 1;
    }
    std::string truthPath = (std::filesystem::path(folder) / "truth.csv").string();
    kinect::TruthCsv truth;
    if (!truth.open(truthPath)) {
        std::fprintf(stderr, "tactilon-sensor-frames: cannot write \"%s\"\n", truthPath.c_str());
        return 1;
    }

    kinect::SimulatedSensor sensor;
    std::vector<uint16_t> depth(kinect::kPixels), infrared(kinect::kPixels);
    int64_t first = kinect::SimulatedSensor::frameAt(uint64_t(std::llround(start * 1e6)));
    for (int64_t n = first; n < first + frames; ++n) {
        kinect::FrameTruth frame = sensor.render(n, depth.data(), infrared.data());
        truth.write(frame, kinect::monotonicSeconds());
        for (auto [stream, values] : {std::pair{"depth", &depth}, {"ir", &infrared}}) {
            std::string path = numbered(folder, stream, n);
            if (!writeImage(path, *values)) {
                std::fprintf(stderr, "tactilon-sensor-frames: cannot write \"%s\"\n", path.c_str());
                return 1;
            }
        }
    }
    std::printf("tactilon-sensor-frames: wrote frames %lld to %lld (%.3f s to %.3f s) to \"%s\"\n",
                (long long)first, (long long)(first + frames - 1), double(first) / kinect::kFps,
                double(first + frames - 1) / kinect::kFps, folder.c_str());
    return 0;
}
