/*
 * Turns periodic samples of resident memory and received-frame count into figures and pass/fail
 * checks. `windowsOf` cuts the samples after warm-up into consecutive windows, each with a frame
 * rate and a median resident size. `judge` takes early and late rates from the first and last
 * thirds of the windows, and baseline and end memory from the first and last windows. It then adds
 * the frame ledger's check. `residentKiB` supplies the memory samples from /proc.
 */
#include "SoakJudge.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace soak {

namespace {

struct Window {
    double rate = 0;    // frames a second
    int64_t rssKiB = 0; // median of its samples
};

// Takes its argument by value because nth_element reorders it. For an even count it returns the
// upper middle value: {4, 1, 3, 2} gives 3. An empty list gives zero.
template <class T> T median(std::vector<T> values) {
    if (values.empty())
        return T{};
    std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// Consecutive windows of at least `seconds` after start-up, each from one sample to the first
// sample that lies `seconds` later.
std::vector<Window> windowsOf(const std::vector<Sample>& samples, const Limits& limits) {
    std::vector<Window> windows;
    size_t i = 0;
    while (i < samples.size() && samples[i].seconds < limits.warmupSeconds)
        ++i;
    while (i < samples.size()) {
        size_t j = i + 1;
        // j stops at the first sample at least windowSeconds after samples[i]. With samples every
        // 4 s from 30 and 10 s windows, a window starting at 30 ends at 42.
        while (j < samples.size() && samples[j].seconds < samples[i].seconds + limits.windowSeconds)
            ++j;
        // A trailing stretch that no sample closes is dropped.
        if (j >= samples.size())
            break;
        std::vector<int64_t> rss;
        // The median covers samples i to j-1, while sample j opens the next window, so each sample
        // belongs to one window only.
        for (size_t k = i; k < j; ++k)
            rss.push_back(samples[k].rssKiB);
        double span = samples[j].seconds - samples[i].seconds;
        // For example, 600 more frames over 12 s gives 50 frames/s.
        windows.push_back({double(samples[j].received - samples[i].received) / span, median(rss)});
        i = j;
    }
    return windows;
}

// Least-squares slope of rssKiB against seconds for samples from `from` on, scaled from per second
// to per hour. Fewer than two samples, or all at one time (d is zero), give 0.
double slopePerHour(const std::vector<Sample>& samples, double from) {
    double n = 0, st = 0, sr = 0, stt = 0, str = 0;
    for (const Sample& s : samples) {
        if (s.seconds < from)
            continue;
        n += 1, st += s.seconds, sr += double(s.rssKiB);
        stt += s.seconds * s.seconds, str += s.seconds * double(s.rssKiB);
    }
    double d = n * stt - st * st;
    return n < 2 || d == 0 ? 0 : (n * str - st * sr) / d * 3600;
}

std::string format(const char* pattern, double a, double b = 0, double c = 0) {
    char text[256];
    // All three arguments are passed as doubles, so a pattern may use only double conversions.
    // Output longer than 255 characters is cut.
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

Check memoryCheck(const Figures& f, const Limits& limits) {
    // Measures from the first window after warm-up, not the first sample, so start-up growth is
    // left out. A shrink gives negative growth and passes.
    int64_t growth = f.rssEndKiB - f.rssBaselineKiB;
    return {"memory flat", growth <= limits.memoryToleranceKiB,
            format("%.0f KiB after start-up, %.0f KiB at the end: %+.0f KiB", double(f.rssBaselineKiB),
                   double(f.rssEndKiB), double(growth)) +
                format(" (at most %+.0f allowed)", double(limits.memoryToleranceKiB))};
}

Check rateCheck(const Figures& f, const Limits& limits) {
    // rateMin > 0 fails any run with a window without frames, however the medians compare. With
    // rateShare 0.5, early 60 and late 31 passes because 31 >= 30.
    bool holds = f.rateLate >= limits.rateShare * f.rateEarly && f.rateMin > 0;
    return {"frame rate holds", holds,
            format("%.1f frames/s early, %.1f late", f.rateEarly, f.rateLate) +
                format(", the slowest %.0f s window %.1f", limits.windowSeconds, f.rateMin) +
                format(" (late at least %.0f %% of early, never 0)", limits.rateShare * 100)};
}

Check frameCheck(const FrameCounts& c) {
    // sent is 0 when no frame arrived, and that fails.
    bool whole = c.sent > 0 && c.lost == 0 && c.incomplete == 0;
    std::ostringstream detail;
    detail << c.sent << " sent, " << c.received << " received, " << c.lost << " lost, " << c.incomplete
           << " incomplete";
    return {"every frame received", whole, detail.str()};
}

} // namespace

bool Judgement::passed() const {
    // An empty list does not pass, so a Judgement with no checks is a failure.
    return !checks.empty() &&
           std::all_of(checks.begin(), checks.end(), [](const Check& c) { return c.passed; });
}

Judgement judge(const std::vector<Sample>& samples, const FrameCounts& frames, const Limits& limits) {
    Judgement j;
    Figures& f = j.figures;
    std::vector<Window> windows = windowsOf(samples, limits);
    f.windows = int(windows.size());
    if (!samples.empty()) {
        // These whole-run figures use every sample, warm-up included. rssEndKiB is replaced below
        // by the last window's median once enough windows exist.
        f.rssStartKiB = samples.front().rssKiB;
        f.rssEndKiB = samples.back().rssKiB;
        for (const Sample& s : samples)
            f.rssMaxKiB = std::max(f.rssMaxKiB, s.rssKiB);
        double span = samples.back().seconds - samples.front().seconds;
        if (span > 0)
            f.rateMean = double(samples.back().received - samples.front().received) / span;
    }
    f.rssSlopeKiBPerHour = slopePerHour(samples, limits.warmupSeconds);
    // Three windows are the fewest that leave the first and last thirds non-empty.
    if (windows.size() < 3) {
        j.checks.push_back({"long enough", false,
                            format("only %.0f windows of %.0f s after the start-up's %.0f s; give more time",
                                   double(windows.size()), limits.windowSeconds, limits.warmupSeconds)});
        j.checks.push_back(frameCheck(frames));
        return j;
    }
    f.rssBaselineKiB = windows.front().rssKiB;
    f.rssEndKiB = windows.back().rssKiB;
    // Rounded down: with 7 windows, third is 2. Windows 0–1 are early and 5–6 are late, while the
    // middle three count only toward rateMin.
    const size_t third = windows.size() / 3;
    std::vector<double> early, late;
    f.rateMin = windows.front().rate;
    for (size_t i = 0; i < windows.size(); ++i) {
        if (i < third)
            early.push_back(windows[i].rate);
        if (i >= windows.size() - third)
            late.push_back(windows[i].rate);
        f.rateMin = std::min(f.rateMin, windows[i].rate);
    }
    f.rateEarly = median(early);
    f.rateLate = median(late);
    j.checks.push_back(memoryCheck(f, limits));
    j.checks.push_back(rateCheck(f, limits));
    j.checks.push_back(frameCheck(frames));
    return j;
}

int64_t residentKiB(int pid) {
    // The VmRSS value is in kB. stoll skips the leading spaces and stops at the unit. An
    // unreadable file, or no such line, gives -1.
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoll(line.substr(6));
    return -1;
}

} // namespace soak
