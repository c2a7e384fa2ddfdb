// tactilon-soak: runs the whole system for a long time under the heaviest load and checks that
// it stays well.
//
//   tactilon-soak [--seconds S] [--data FOLDER] [--program FILE] [--warmup S] [--window S]
//                 [--tolerance MIB] [--share F] [--every S] [--samples FILE]
//   tactilon-soak --help
//
// Starts an X server of its own (Xvfb) and the real tactilon on it, in a temporary copy of the
// data folder, with its TUIO output sent to a listener of the soak's on a free port of
// 127.0.0.1, and the simulated sensor held in its many-touch phase (TACTILON_SENSOR_SCENE=load:
// ten hands, 48 touches). Once a second it samples the program's resident memory (VmRSS) and
// the frames received. Then it ends the program with SIGTERM and judges (SoakJudge.h). --help
// (or -h) says what each option means and its default (help() below) and exits 0.
//
// Exits 0 when every check passed, 1 when one failed (the program's log is printed then),
// 2 for bad arguments (a FILE that cannot be run, a FOLDER that is none) or when the run could
// not start.

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Arguments.h"
#include "ChildProcess.h"
#include "FrameLedger.h"
#include "SoakData.h"
#include "SoakJudge.h"
#include "SoakPaths.h"
#include "Stop.h"
#include "TempDir.h"
#include "TuioCapture.h"
#include "VirtualDisplay.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    double seconds = 3600;
    std::string data;    // empty: the demo/ found beside the tool
    std::string program; // empty: the tactilon found beside the tool
    double every = 60;
    std::string samples;
    soak::Limits limits;
    bool help = false;
};

constexpr const char* kUsage = "usage: tactilon-soak [--seconds S] [--data FOLDER] [--program FILE] [--warmup S] "
                               "[--window S] [--tolerance MIB] [--share F] [--every S] [--samples FILE]";

int help() {
    const Options defaults;
    using tools::shown;
    return tools::printHelp(
        kUsage,
        "Runs the whole system for a long time under the heaviest load (the simulated sensor's many-touch "
        "phase) on an X server of its own and checks that it stays well: memory, frame rate, lost frames "
        "and its exit.",
        {
            {"--seconds S", "how long it runs (default " + shown(defaults.seconds) + ")"},
            {"--data FOLDER", "the data folder, of which a temporary copy is used (default: the demo/ "
                              "beside the tool or in the folder above it)"},
            {"--program FILE", "the tactilon to run (default: the one beside the tool or in the folder "
                               "above it)"},
            {"--warmup S", "memory must stay flat after the first S seconds (default " +
                               shown(defaults.limits.warmupSeconds) + ")"},
            {"--window S", "the frame rate is counted in windows of S seconds, none of which may have no "
                           "frame (default " +
                               shown(defaults.limits.windowSeconds) + ")"},
            {"--tolerance MIB", "how far memory may grow after the warm-up (default " +
                                    shown(double(defaults.limits.memoryToleranceKiB) / 1024) + " MiB)"},
            {"--share F", "the frame rate of the last third of the windows must be at least F of the first "
                          "third's (default " +
                              shown(defaults.limits.rateShare) + ")"},
            {"--every S", "a line of the samples every S seconds (default " + shown(defaults.every) + ")"},
            {"--samples FILE", "writes every sample as CSV (default: none written)"},
        });
}

// Why the arguments cannot be used; empty when they can.
std::string parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (tools::asksForHelp(arg)) {
            o.help = true;
            return "";
        }
        const bool known = arg == "--seconds" || arg == "--data" || arg == "--program" || arg == "--warmup" ||
                           arg == "--window" || arg == "--tolerance" || arg == "--share" ||
                           arg == "--every" || arg == "--samples";
        std::string problem;
        double tolerance = 0;
        if (!known || i + 1 >= argc)
            problem = tools::badOption(arg, known);
        else if (arg == "--seconds")
            problem = tools::readNumber(arg, argv[++i], 1, 1e6, o.seconds);
        else if (arg == "--data") {
            if ((o.data = argv[++i]).empty())
                problem = "--data \"\" is no folder";
        } else if (arg == "--program") {
            if ((o.program = argv[++i]).empty())
                problem = "--program \"\" cannot be run: no program was named";
        } else if (arg == "--warmup")
            problem = tools::readNumber(arg, argv[++i], 0, 1e6, o.limits.warmupSeconds);
        else if (arg == "--window")
            problem = tools::readNumber(arg, argv[++i], 1, 3600, o.limits.windowSeconds);
        else if (arg == "--tolerance") {
            problem = tools::readNumber(arg, argv[++i], 0, 1e6, tolerance);
            o.limits.memoryToleranceKiB = int64_t(tolerance * 1024);
        } else if (arg == "--share")
            problem = tools::readNumber(arg, argv[++i], 0, 1, o.limits.rateShare);
        else if (arg == "--every")
            problem = tools::readNumber(arg, argv[++i], 1, 1e6, o.every);
        else
            o.samples = argv[++i];
        if (!problem.empty())
            return problem;
    }
    return "";
}

// Fills in the program and the data folder that were not given, and checks both before
// anything is started. Why they cannot be used; empty when they can.
std::string settle(Options& o) {
    const std::string folder = soak::toolFolder();
    const std::string nowhere = "beside the tool (" + folder + ") or in the folder above it";
    if (o.program.empty() && (o.program = soak::besideTheTool(folder, "tactilon")).empty())
        return "no tactilon " + nowhere + ": give --program FILE";
    if (std::string why = test::whyNotRunnable(o.program); !why.empty())
        return "--program \"" + o.program + "\" cannot be run: " + why;
    if (o.data.empty() && (o.data = soak::besideTheTool(folder, "demo")).empty())
        return "no demo folder " + nowhere + ": give --data FOLDER";
    if (!std::filesystem::is_directory(o.data))
        return "--data \"" + o.data + "\" is no folder";
    return "";
}

// Receives on its own thread, so that the frames never wait for the sampling.
class Receiver {
public:
    explicit Receiver(touchquality::TuioListener& listener) : listener(listener), thread([this] { run(); }) {}
    ~Receiver() {
        running = false;
        thread.join();
    }
    soak::FrameCounts counts() {
        std::lock_guard lock(mutex);
        return ledger.counts();
    }

private:
    void run() {
        while (running) {
            std::vector<touchquality::Datagram> datagrams = listener.receive(100);
            std::lock_guard lock(mutex);
            for (const touchquality::Datagram& d : datagrams) {
                touchquality::ReceivedFrame part;
                std::vector<int> alive;
                std::string error;
                if (touchquality::decodeTuioDatagram(d.bytes.data(), d.bytes.size(), d.arrival, part, error,
                                                     &alive))
                    ledger.add(part, alive);
                else
                    ledger.refuse();
            }
        }
    }

    touchquality::TuioListener& listener;
    std::mutex mutex;
    soak::FrameLedger ledger;
    std::atomic<bool> running{true};
    std::thread thread;
};

// The last lines of a file: an hour's log can be long.
std::string tail(const std::string& path, size_t lines) {
    std::ifstream in(path);
    std::vector<std::string> kept;
    for (std::string line; std::getline(in, line);) {
        kept.push_back(line);
        if (kept.size() > lines)
            kept.erase(kept.begin());
    }
    std::string text;
    for (const std::string& line : kept)
        text += line + '\n';
    return text;
}

void printProgress(const soak::Sample& s, const soak::Sample& before, const soak::FrameCounts& c) {
    double rate =
        s.seconds > before.seconds ? double(s.received - before.received) / (s.seconds - before.seconds) : 0;
    std::printf("%7.0f s: RSS %lld KiB, %.1f frames/s, %lld frames sent, %lld received, %lld lost\n",
                s.seconds, (long long)s.rssKiB, rate, (long long)c.sent, (long long)c.received,
                (long long)c.lost);
    std::fflush(stdout);
}

void writeSamples(const std::string& path, const std::vector<soak::Sample>& samples) {
    std::ofstream out(path);
    out << "seconds,rss_kib,received\n";
    for (const soak::Sample& s : samples)
        out << s.seconds << ',' << s.rssKiB << ',' << s.received << '\n';
}

void printFigures(const soak::Judgement& j, const soak::FrameCounts& c) {
    const soak::Figures& f = j.figures;
    std::printf("resident memory: %lld KiB at start, %lld after start-up, %lld at the end, %lld at most "
                "(%+.0f KiB an hour after start-up)\n",
                (long long)f.rssStartKiB, (long long)f.rssBaselineKiB, (long long)f.rssEndKiB,
                (long long)f.rssMaxKiB, f.rssSlopeKiBPerHour);
    std::printf("frame rate: %.1f frames/s on average; %.1f early, %.1f late, %.1f in the slowest window\n",
                f.rateMean, f.rateEarly, f.rateLate, f.rateMin);
    std::printf("frames: %lld sent, %lld received, %lld lost, %lld incomplete, %lld repeated, %lld datagrams "
                "refused; up to %lld touches in a frame\n",
                (long long)c.sent, (long long)c.received, (long long)c.lost, (long long)c.incomplete,
                (long long)c.repeated, (long long)c.refused, (long long)c.touches);
    for (const soak::Check& check : j.checks)
        std::printf("%s %s: %s\n", check.passed ? "PASS" : "FAIL", check.name.c_str(), check.detail.c_str());
}

// Once a second until the time is up, the program ends or a stop is asked for: its resident
// memory and the frames received; a line of them every --every seconds.
std::vector<soak::Sample> sample(test::ChildProcess& program, Receiver& receiver, const Options& o,
                                 Clock::time_point start, bool& ranToTheEnd) {
    std::vector<soak::Sample> samples;
    size_t shown = 0;
    for (int tick = 1; !tools::stopRequested(); ++tick) {
        std::this_thread::sleep_until(start + std::chrono::seconds(tick));
        if (program.hasEnded()) {
            ranToTheEnd = false;
            break;
        }
        soak::Sample s;
        s.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        s.rssKiB = soak::residentKiB(program.id());
        soak::FrameCounts c = receiver.counts();
        s.received = c.received;
        samples.push_back(s);
        if (s.seconds >= double(shown + 1) * o.every) {
            printProgress(s, samples[size_t(std::max(0.0, double(samples.size()) - 1 - o.every))], c);
            ++shown;
        }
        if (s.seconds >= o.seconds)
            break;
    }
    return samples;
}

// Once the program has ended, everything it sent is in the socket's queue: the counts when the
// receiver has taken it all.
soak::FrameCounts drain(Receiver& receiver) {
    soak::FrameCounts frames = receiver.counts();
    for (soak::FrameCounts later;; frames = later) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        later = receiver.counts();
        if (later.received == frames.received && later.refused == frames.refused)
            return later;
    }
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    std::string problem = parse(argc, argv, o);
    if (problem.empty() && o.help)
        return help();
    if (problem.empty())
        problem = settle(o);
    if (!problem.empty())
        return tools::refuse("tactilon-soak", problem, kUsage);
    tools::installStop();

    touchquality::TuioListener listener(0);
    if (!listener.isOpen()) {
        std::fprintf(stderr, "tactilon-soak: %s\n", listener.error().c_str());
        return 2;
    }
    std::optional<test::TempDir> made;
    try {
        made.emplace();
    } catch (const std::exception& e) { // no temporary folder (a bad TMPDIR, a full disk)
        std::fprintf(stderr, "tactilon-soak: %s\n", e.what());
        return 2;
    }
    const test::TempDir& folder = *made;
    const std::string data = folder.file("data");
    if (problem = soak::prepareData(o.data, data, listener.port()); !problem.empty()) {
        std::fprintf(stderr, "tactilon-soak: %s\n", problem.c_str());
        return 2;
    }
    test::VirtualDisplay display;
    if (!display.started()) {
        std::fprintf(stderr, "tactilon-soak: %s\n", display.error().c_str());
        return 2;
    }
    std::printf("tactilon-soak: %.0f s of the many-touch phase, %s; TUIO to 127.0.0.1:%d (%d KiB of socket "
                "buffer)\n",
                o.seconds, ("a copy of " + o.data).c_str(), listener.port(), listener.bufferBytes() / 1024);
    std::fflush(stdout);

    Receiver receiver(listener);
    test::ChildOptions child;
    child.folder = folder.path();
    child.environment = display.environment();
    child.environment.insert(child.environment.end(), {"TACTILON_DATA=" + data, "TACTILON_SENSOR_SCENE=load"});
    child.output = child.errors = folder.file("tactilon.log");
    const Clock::time_point start = Clock::now();
    test::ChildProcess program(o.program, {}, child);
    if (!program.started()) {
        std::fprintf(stderr, "tactilon-soak: %s\n", program.error().c_str());
        return 2;
    }

    bool ranToTheEnd = true;
    std::vector<soak::Sample> samples = sample(program, receiver, o, start, ranToTheEnd);
    const double ran = std::chrono::duration<double>(Clock::now() - start).count();
    if (ranToTheEnd)
        program.signal(SIGTERM);
    const int status = program.wait(std::chrono::seconds(60));
    soak::FrameCounts frames = drain(receiver);
    if (!o.samples.empty())
        writeSamples(o.samples, samples);

    soak::Judgement judgement = soak::judge(samples, frames, o.limits);
    printFigures(judgement, frames);
    char detail[160];
    if (ranToTheEnd)
        std::snprintf(detail, sizeof detail, "ran %.0f s, then exit status %d on SIGTERM", ran, status);
    else
        std::snprintf(detail, sizeof detail, "ended by itself after %.0f s with exit status %d", ran, status);
    const bool programWell = ranToTheEnd && status == 0;
    std::printf("%s program ran: %s\n", programWell ? "PASS" : "FAIL", detail);
    if (tools::stopRequested())
        std::printf("(stopped early on a signal)\n");
    const bool passed = judgement.passed() && programWell;
    if (!passed)
        std::printf("the end of tactilon's output:\n%s", tail(folder.file("tactilon.log"), 40).c_str());
    return passed ? 0 : 1;
}
