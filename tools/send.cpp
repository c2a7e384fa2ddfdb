// tactilon-send: publishes frames under a sender name for the tracking application's Spout
// input (or any receiver of the texture-sharing layer) to pick up.
//
//   tactilon-send [--name NAME] [--fps F] [--frames N] [--size WxH]... [--every N] [SOURCE]
//   tactilon-send --help
//
// Frames are published as B, G, R, A bytes (format 87). --help (or -h) says what each argument
// means and its default (help() below) and exits 0. Exits 2 naming the argument that is wrong,
// 1 with a message when the source cannot be read or the name cannot be published.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "Arguments.h"
#include "FrameSource.h"
#include "SharedFrameWriter.h"
#include "Stop.h"
#include "TestVideoPattern.h"
#include "ofLog.h"
#include "ofNumberText.h"

namespace {

// The rate of a source that gives none of its own, or one out of range.
constexpr int kFallbackFps = 30;

struct Options {
    std::string name = "tactilon-send";
    std::string source;
    double fps = 0;
    long frames = 0;
    std::vector<cv::Size> sizes;
    long every = 30;
    bool help = false;
};

constexpr const char* kUsage =
    "usage: tactilon-send [--name NAME] [--fps F] [--frames N] [--size WxH]... [--every N] [SOURCE]";

int help() {
    using std::to_string;
    const Options defaults;
    return tools::printHelp(
        kUsage,
        "Publishes frames under a sender name for tactilon's input (or any receiver of its texture-sharing "
        "layer); Ctrl-C or SIGTERM removes the sender before it ends.",
        {
            {"SOURCE", "a video file or a folder of images, both looped (default: the moving test scene, " +
                           to_string(testvideo::kWidth) + "x" + to_string(testvideo::kHeight) + ")"},
            {"--name NAME", "the sender's name (default " + defaults.name + ")"},
            {"--fps F",
             "frames a second (default: the source's own rate, else " + to_string(kFallbackFps) + ")"},
            {"--frames N",
             "how many frames to send (default " + to_string(defaults.frames) + ": until Ctrl-C or SIGTERM)"},
            {"--size WxH", "scales every frame to that size (default: the source's own); given more than "
                           "once, the sender moves on to the next size every --every frames, made anew at "
                           "each"},
            {"--every N", "frames between two sizes (default " + to_string(defaults.every) + ")"},
        });
}

std::string readSize(const std::string& text, cv::Size& out) {
    const int most = int(spout::kMaxFrameSide);
    const std::string_view whole = text;
    const size_t x = whole.find('x');
    const std::optional<int> w = ofReadNumber<int>(whole.substr(0, x));
    const std::optional<int> h = x == whole.npos ? std::nullopt : ofReadNumber<int>(whole.substr(x + 1));
    if (!w || !h || *w < 1 || *h < 1 || *w > most || *h > most)
        return "--size \"" + text + "\" is not WIDTHxHEIGHT with sides from 1 to " + std::to_string(most);
    out = cv::Size(*w, *h);
    return "";
}

// Why the arguments cannot be used; empty when they can.
std::string parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takesValue =
            arg == "--name" || arg == "--fps" || arg == "--frames" || arg == "--every" || arg == "--size";
        if (takesValue && i + 1 == argc)
            return tools::badOption(arg, true);
        std::string problem;
        if (tools::asksForHelp(arg)) {
            o.help = true;
            return "";
        } else if (arg == "--name") {
            o.name = argv[++i];
        } else if (arg == "--fps") {
            problem = tools::readNumber(arg, argv[++i], 0.1, 1000, o.fps);
        } else if (arg == "--frames") {
            problem = tools::readWholeNumber(arg, argv[++i], 0, 1000000000, o.frames);
        } else if (arg == "--every") {
            problem = tools::readWholeNumber(arg, argv[++i], 1, 1000000000, o.every);
        } else if (arg == "--size") {
            cv::Size size;
            problem = readSize(argv[++i], size);
            o.sizes.push_back(size);
        } else {
            problem = tools::readOperand(arg, "source", o.source);
        }
        if (!problem.empty())
            return problem;
    }
    return "";
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (std::string problem = parse(argc, argv, options); !problem.empty())
        return tools::refuse("tactilon-send", ofPrintableText(problem), kUsage);
    if (options.help)
        return help();

    std::unique_ptr<tools::FrameSource> source;
    if (options.source.empty()) {
        source = tools::makePatternSource(options.sizes.empty() ? cv::Size(testvideo::kWidth, testvideo::kHeight)
                                                                : options.sizes.front());
    } else {
        std::string error;
        source = tools::openFrameSource(options.source, error);
        if (!source) {
            std::fprintf(stderr, "tactilon-send: %s\n", ofPrintableText(error).c_str());
            return 1;
        }
    }
    double fps = options.fps > 0 ? options.fps : source->frameRate();
    if (!(fps >= 0.1 && fps <= 1000))
        fps = kFallbackFps;

    tools::installStop();

    // The name, a path and the reasons come from outside: a control byte in them must not
    // reach the terminal as it is.
    const std::string shownName = ofPrintableText(options.name);
    spout::SharedFrameWriter writer;
    cv::Mat bgra;
    const auto period = std::chrono::duration<double>(1.0 / fps);
    auto tick = std::chrono::steady_clock::now();
    for (long frame = 0; !tools::stopRequested() && (options.frames == 0 || frame < options.frames);
         ++frame) {
        cv::Mat image = source->next();
        if (image.empty()) {
            std::fprintf(stderr, "tactilon-send: the source has no more frames\n");
            return 1;
        }
        if (!options.sizes.empty()) {
            cv::Size wanted = options.sizes[size_t(frame / options.every) % options.sizes.size()];
            if (image.size() != wanted)
                cv::resize(image, image, wanted, 0, 0, cv::INTER_AREA);
        }
        if (!writer.isOpen() || writer.getWidth() != uint32_t(image.cols) || writer.getHeight() != uint32_t(image.rows)) {
            std::string error = writer.create(options.name, uint32_t(image.cols), uint32_t(image.rows), spout::kFormatBGRA8);
            if (!error.empty()) {
                std::fprintf(stderr, "tactilon-send: cannot publish '%s': %s\n", shownName.c_str(),
                             ofPrintableText(error).c_str());
                return 1;
            }
            std::printf("tactilon-send: publishing '%s' %dx%d at %.1f fps\n", shownName.c_str(), image.cols,
                        image.rows, fps);
            std::fflush(stdout);
        }
        cv::cvtColor(image, bgra, cv::COLOR_BGR2BGRA);
        if (!writer.publish(bgra.data, bgra.step, false)) {
            std::fprintf(stderr, "tactilon-send: cannot write the frame\n");
            return 1;
        }
        tick += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
        std::this_thread::sleep_until(tick);
    }
    return 0;
}
