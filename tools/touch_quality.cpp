// tactilon-touch-quality: measures the touches that tactilon sends against the simulated
// sensor's ground truth.
//
//   tactilon-touch-quality [--port PORT] [--truth FILE] [--data FOLDER] [--seconds S]
//                          [--skip S] [--radius PX] [--details]
//   tactilon-touch-quality --help
//
// It listens for the TUIO frames, then reads the truth file and the control points and flips of
// the data folder, and prints one table line per measure (TouchMetrics.h says how each is
// counted). --help (or -h) says what each option means and its default (help() below) and
// exits 0.
//
// Says "listening on 127.0.0.1:PORT" on the error stream once it listens. Exits 0 after a
// measurement, 1 when nothing could be measured (no TUIO frame, or none after a truth
// frame), 2 for bad arguments or files it cannot use (a data folder that is none among them:
// the defaults would be measured against in its place without a word).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Arguments.h"
#include "Stop.h"
#include "TouchMetrics.h"
#include "TuioCapture.h"

namespace {

struct Options {
    int port = 3333;
    std::string truth;
    std::string data;
    bool dataFromOption = false; // else from TACTILON_DATA
    double seconds = 0;          // 0: until stopped
    bool details = false;
    bool help = false;
    touchquality::MetricsOptions metrics;
};

constexpr const char* kUsage = "usage: tactilon-touch-quality [--port PORT] [--truth FILE] [--data FOLDER] "
                               "[--seconds S] [--skip S] [--radius PX] [--details]";

int help() {
    const Options defaults;
    using tools::shown;
    return tools::printHelp(
        kUsage,
        "Measures the touches that tactilon sends as TUIO \"2Dblb\" frames against the simulated sensor's "
        "ground truth: detection, false touches, position error in output pixels, identity, latency and the "
        "frame rates of both windows.",
        {
            {"--port PORT", "listens on 127.0.0.1:PORT (default " + std::to_string(defaults.port) +
                                ", tactilon's default destination; 0: a free port of the kernel's choice)"},
            {"--truth FILE", "the sensor's ground truth (default $TACTILON_SENSOR_TRUTH, which tactilon "
                             "writes while it runs)"},
            {"--data FOLDER", "the data folder whose control points and flips place the touches (default "
                              "$TACTILON_DATA; without one, the program's defaults)"},
            {"--seconds S", "how long to listen (default " + shown(defaults.seconds) +
                                ": until Ctrl-C or SIGTERM); the frames that arrived by then count"},
            {"--skip S", "leaves the truth's first S seconds out, the start-up and the background capture "
                         "(default " +
                             shown(defaults.metrics.skipSeconds) + ")"},
            {"--radius PX", "how far a blob may lie from a fingertip to count as it, in output pixels "
                            "(default " +
                                shown(defaults.metrics.matchRadius) + ")"},
            {"--details", "lists every missed touch-down, false touch and identity switch (default: off)"},
        });
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Why the arguments cannot be used; empty when they can.
std::string parse(int argc, char** argv, Options& o) {
    o.truth = environment("TACTILON_SENSOR_TRUTH");
    o.data = environment("TACTILON_DATA");
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string problem;
        bool takesValue = arg == "--port" || arg == "--truth" || arg == "--data" || arg == "--seconds" ||
                          arg == "--skip" || arg == "--radius";
        if (tools::asksForHelp(arg)) {
            o.help = true;
            return "";
        } else if (takesValue && i + 1 >= argc) {
            problem = tools::badOption(arg, true);
        } else if (arg == "--port") {
            long port = 0;
            problem = tools::readWholeNumber(arg, argv[++i], 0, 65535, port);
            o.port = int(port);
        } else if (arg == "--truth") {
            o.truth = argv[++i];
        } else if (arg == "--data") {
            o.data = argv[++i];
            o.dataFromOption = true;
        } else if (arg == "--seconds") {
            problem = tools::readNumber(arg, argv[++i], 0, 1e6, o.seconds);
        } else if (arg == "--skip") {
            problem = tools::readNumber(arg, argv[++i], 0, 1e6, o.metrics.skipSeconds);
        } else if (arg == "--radius") {
            problem = tools::readNumber(arg, argv[++i], 0.1, 1000, o.metrics.matchRadius);
        } else if (arg == "--details") {
            o.details = true;
        } else {
            problem = tools::badOption(arg, false);
        }
        if (!problem.empty())
            return problem;
    }
    if (o.truth.empty())
        return "no truth file: give --truth or set TACTILON_SENSOR_TRUTH";
    return "";
}

// Why the data folder cannot be measured with; empty when it can, or when none was given.
std::string whyNotAFolder(const Options& o) {
    std::error_code error;
    if (o.data.empty() || std::filesystem::is_directory(o.data, error))
        return "";
    const std::string named = o.dataFromOption ? "--data" : "TACTILON_DATA";
    return named + " \"" + o.data + "\" is no folder" + (error ? " (" + error.message() + ")" : "") +
           ", so its control points cannot be used";
}

// Receives until the time is up or a stop is asked for, and then takes what had arrived by
// then: a stop ends the wait at once, with datagrams still in the socket's queue.
touchquality::TuioFrameAssembler capture(touchquality::TuioListener& listener, double seconds) {
    touchquality::TuioFrameAssembler assembler;
    size_t refused = 0;
    auto take = [&](const std::vector<touchquality::Datagram>& datagrams) {
        std::string error;
        for (const touchquality::Datagram& d : datagrams)
            if (!assembler.add(d, error) && refused++ == 0)
                std::fprintf(stderr, "tactilon-touch-quality: a datagram refused: %s\n", error.c_str());
    };
    double until = touchquality::monotonicSeconds() + seconds;
    while (!tools::stopRequested() && (seconds <= 0 || touchquality::monotonicSeconds() < until))
        take(listener.receive(100));
    take(listener.receive(0));
    if (refused > 1)
        std::fprintf(stderr, "tactilon-touch-quality: %zu datagrams refused in all\n", refused);
    return assembler;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (std::string problem = parse(argc, argv, o); !problem.empty())
        return tools::refuse("tactilon-touch-quality", problem, kUsage);
    if (o.help)
        return help();
    if (std::string problem = whyNotAFolder(o); !problem.empty()) {
        std::fprintf(stderr, "tactilon-touch-quality: %s\n", problem.c_str());
        return 2;
    }

    touchquality::OutputMapping mapping;
    std::string notes, error;
    if (!touchquality::loadOutputMapping(o.data, mapping, notes, error)) {
        std::fprintf(stderr, "tactilon-touch-quality: %s\n", error.c_str());
        return 2;
    }
    touchquality::TuioListener listener(o.port);
    if (!listener.isOpen()) {
        std::fprintf(stderr, "tactilon-touch-quality: %s\n", listener.error().c_str());
        return 2;
    }
    tools::installStop();
    std::fprintf(stderr, "listening on 127.0.0.1:%d\n", listener.port());
    touchquality::TuioFrameAssembler frames = capture(listener, o.seconds);

    std::vector<touchquality::TruthFrame> truth;
    if (!touchquality::readTruthFile(o.truth, truth, error)) {
        std::fprintf(stderr, "tactilon-touch-quality: %s\n", error.c_str());
        return 2;
    }
    touchquality::TouchReport report = touchquality::evaluate(truth, frames.frames(), mapping, o.metrics);
    std::printf("touch quality on 127.0.0.1:%d against %s\n", listener.port(), o.truth.c_str());
    std::printf("output %d x %d, Flip H %s, Flip V %s (%s)\n", mapping.width, mapping.height,
                mapping.flipH ? "on" : "off", mapping.flipV ? "on" : "off", notes.c_str());
    std::printf("%s", touchquality::formatReport(report).c_str());
    if (o.details)
        std::printf("%s", touchquality::formatIncidents(report).c_str());
    if (report.judgedFrames == 0) {
        std::fprintf(stderr, "tactilon-touch-quality: no TUIO frame arrived after a truth frame\n");
        return 1;
    }
    return 0;
}
