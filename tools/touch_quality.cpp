// tactilon-touch-quality: measures the touches that tactilon sends against the simulated
// sensor's ground truth.
//
//   tactilon-touch-quality [--port PORT] [--truth FILE] [--data FOLDER] [--seconds S]
//                          [--skip S] [--radius PX] [--details]
//   tactilon-touch-quality --help
//
// Listens for TUIO "2Dblb" frames on 127.0.0.1:PORT (default 3333, tactilon's default
// destination; 0 for a free port of the kernel's choice) for S seconds, or until Ctrl-C or
// SIGTERM (the frames that had arrived by then count too); then reads the truth file (default:
// $TACTILON_SENSOR_TRUTH, which tactilon writes while it runs) and the control points and flips of the data
// folder (default: $TACTILON_DATA; without one, the defaults), and prints one table line per measure:
// detection, false touches, position error in output pixels, identity, latency and the
// frame rates of both windows (TouchMetrics.h says how each is counted). --skip leaves the
// truth's first seconds out (start-up and the background capture); --radius sets how far a
// blob may lie from a fingertip to count as it (default 12 output pixels); --details lists
// every missed touch-down, false touch and identity switch. --help (or -h) prints the usage
// line and exits 0.
//
// Says "listening on 127.0.0.1:PORT" on the error stream once it listens. Exits 0 after a
// measurement, 1 when nothing could be measured (no TUIO frame, or none after a truth
// frame), 2 for bad arguments or files it cannot use.

#include <cstdio>
#include <cstdlib>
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
    double seconds = 0; // 0: until stopped
    bool details = false;
    bool help = false;
    touchquality::MetricsOptions metrics;
};

constexpr const char* kUsage = "usage: tactilon-touch-quality [--port PORT] [--truth FILE] [--data FOLDER] "
                               "[--seconds S] [--skip S] [--radius PX] [--details]";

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
        return tools::printUsage(kUsage);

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
