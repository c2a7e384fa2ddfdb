// tactilon-send: publishes frames under a sender name for the tracking application's Spout
// input (or any receiver of the texture-sharing layer) to pick up.
//
//   tactilon-send [--name NAME] [--fps F] [--frames N] [--size WxH]... [--every N] [SOURCE]
//
// SOURCE is a video file or a folder of images (both looped); without it the moving test
// scene is sent. --name defaults to "tactilon-send"; --fps to the source's own rate, else 30;
// --frames 0 (the default) sends until interrupted. --size scales every frame to that size;
// given more than once, the sender moves on to the next size every N frames (--every,
// default 30), which re-creates it at the new size. Frames are published as B, G, R, A
// bytes (format 87). Ctrl-C or SIGTERM remove the sender before the program ends.
// Exits 1 with a message when the source cannot be read or the name cannot be published.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "FrameSource.h"
#include "SharedFrameWriter.h"
#include "TestVideoPattern.h"
#include "ToolArguments.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) { stopRequested = 1; }

struct Options {
    std::string name = "tactilon-send";
    std::string source;
    double fps = 0;
    long frames = 0;
    std::vector<cv::Size> sizes;
    long every = 30;
};

int usage() {
    std::fprintf(stderr, "usage: tactilon-send [--name NAME] [--fps F] [--frames N] [--size WxH]... "
                         "[--every N] [SOURCE]\n");
    return 2;
}

bool parseSize(const std::string& text, cv::Size& out) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x')
        return false;
    if (w < 1 || h < 1 || w > int(spout::kMaxFrameSide) || h > int(spout::kMaxFrameSide))
        return false;
    out = cv::Size(w, h);
    return true;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        double number = 0;
        if (arg == "--name" && hasValue) {
            o.name = argv[++i];
        } else if (arg == "--fps" && hasValue && parseNumber(argv[++i], 0.1, 1000, number)) {
            o.fps = number;
        } else if (arg == "--frames" && hasValue && parseNumber(argv[++i], 0, 1e9, number)) {
            o.frames = long(number);
        } else if (arg == "--every" && hasValue && parseNumber(argv[++i], 1, 1e9, number)) {
            o.every = long(number);
        } else if (arg == "--size" && hasValue) {
            cv::Size size;
            if (!parseSize(argv[++i], size))
                return false;
            o.sizes.push_back(size);
        } else if (o.source.empty() && !arg.empty() && arg[0] != '-') {
            o.source = arg;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options))
        return usage();

    std::unique_ptr<tools::FrameSource> source;
    if (options.source.empty()) {
        source = tools::makePatternSource(options.sizes.empty() ? cv::Size(testvideo::kWidth, testvideo::kHeight)
                                                                : options.sizes.front());
    } else {
        std::string error;
        source = tools::openFrameSource(options.source, error);
        if (!source) {
            std::fprintf(stderr, "tactilon-send: %s\n", error.c_str());
            return 1;
        }
    }
    double fps = options.fps > 0 ? options.fps : source->frameRate();
    if (!(fps >= 0.1 && fps <= 1000))
        fps = 30;

    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);

    spout::SharedFrameWriter writer;
    cv::Mat bgra;
    const auto period = std::chrono::duration<double>(1.0 / fps);
    auto tick = std::chrono::steady_clock::now();
    for (long frame = 0; !stopRequested && (options.frames == 0 || frame < options.frames); ++frame) {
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
                std::fprintf(stderr, "tactilon-send: cannot publish '%s': %s\n", options.name.c_str(), error.c_str());
                return 1;
            }
            std::printf("tactilon-send: publishing '%s' %dx%d at %.1f fps\n", options.name.c_str(), image.cols,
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
