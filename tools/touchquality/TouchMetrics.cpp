/*
 * Scores the TUIO frames a client received against the sensor's truth frames. evaluate first skips
 * the truth's opening seconds, then placeTips maps every fingertip into output pixels and groups
 * each stroke's run of touching, in-view frames into a segment. Each TUIO frame inside the judged
 * span is tied to a truth frame by truthFrameFor and judged by judgeFrame, which records pair
 * distances, first detection and identifier changes on the segments and counts leftover blobs as
 * false touches. countTouches and frameRates then read the segments and judged frames, summarize
 * turns the error and latency lists into statistics, and the incidents are sorted by time.
 */
#include "TouchMetrics.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <map>
#include <numeric>
#include <tuple>

namespace touchquality {

namespace {

// Marks "no index": no truth frame before an arrival, no segment, or a touch not yet found.
constexpr size_t kNone = std::numeric_limits<size_t>::max();

// A fingertip of a truth frame, placed in the output image.
struct Tip {
    const TruthTip* truth = nullptr;
    cv::Point2d at;
    // Stays kNone for a hovering fingertip and for a touching one outside the view.
    size_t segment = kNone; // the touch it belongs to, while touching inside the view
};

// One touch of a stroke: consecutive truth frames in which it touches inside the view.
struct Segment {
    long stroke = 0;
    size_t start = 0; // truth frame index of the touch-down
    cv::Point2d touchDown;
    // Truth frame index of the first judged frame in which a blob was paired with this touch.
    size_t firstFound = kNone;
    bool hasId = false;
    int lastId = 0;
    // How many times the paired blob's identifier changed; zero means the touch kept one
    // identifier.
    size_t switches = 0;
};

// Holds references to evaluate's arguments, so it lives only within that call; placeTips fills
// tips and segments before judgeFrame updates the segments.
struct Context {
    const std::vector<TruthFrame>& truth;
    const OutputMapping& mapping;
    const MetricsOptions& options;
    std::vector<std::vector<Tip>> tips; // per truth frame
    std::vector<Segment> segments;
    size_t spanStart = 0; // the first truth frame judged
};

// Text beyond 511 characters is cut off by the bounded vsnprintf; the attribute lets the compiler
// check the arguments against the pattern.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
    char text[512];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof(text), pattern, args);
    va_end(args);
    return text;
}

// Counts from the first truth frame, not from the start of the judged span, so incident times
// match the truth file's timeline.
double since(const Context& c, size_t k) {
    return c.truth[k].time - c.truth.front().time;
}

// A stroke continues its segment only when it touched inside the view in the immediately previous
// frame. For example, stroke 7 touching in frames 3 and 4, hovering in 5 and touching again in 6
// gives two segments, starting at 3 and 6, each with its own touch-down.
void placeTips(Context& c) {
    std::map<long, size_t> touching; // stroke -> its segment in the previous frame
    c.tips.resize(c.truth.size());
    for (size_t k = 0; k < c.truth.size(); ++k) {
        std::map<long, size_t> now;
        for (const TruthTip& t : c.truth[k].tips) {
            Tip tip{&t, c.mapping.cameraToOutput(t.px, t.py), kNone};
            if (t.touching && c.mapping.inView(tip.at)) {
                auto previous = touching.find(t.stroke);
                if (previous != touching.end()) {
                    tip.segment = previous->second;
                } else {
                    tip.segment = c.segments.size();
                    // Only stroke, start and touch-down are set here; firstFound, the identifier
                    // and switches keep their defaults until judgeFrame pairs a blob.
                    c.segments.push_back({t.stroke, k, tip.at});
                }
                now[t.stroke] = tip.segment;
            }
            c.tips[k].push_back(tip);
        }
        // Replacing the map each frame forgets every stroke not touching inside the view in this
        // frame.
        touching = std::move(now);
    }
}

// The newest truth frame taken before `arrival`, or kNone.
size_t truthFrameFor(const std::vector<TruthFrame>& truth, double arrival) {
    // lower_bound gives the first frame at or after the arrival, and the one before it is strictly
    // older. With truth times 1.000 and 1.033, an arrival at exactly 1.033 maps to index 0.
    auto newer = std::lower_bound(truth.begin(), truth.end(), arrival,
                                  [](const TruthFrame& f, double t) { return f.time < t; });
    return newer == truth.begin() ? kNone : size_t(newer - truth.begin()) - 1;
}

void judgeFrame(Context& c, const ReceivedFrame& frame, size_t k, TouchReport& r,
                std::vector<double>& errors) {
    std::vector<Tip>& tips = c.tips[k];
    std::vector<cv::Point2d> blobs;
    for (const TuioBlob& b : frame.blobs)
        blobs.push_back(c.mapping.tuioToOutput(b.x, b.y));

    // Nearest pairs first, one to one, within the radius.
    std::vector<std::tuple<double, size_t, size_t>> pairs;
    // Hovering fingertips are never paired, but touching ones outside the view are, so a blob on
    // them is not counted as false.
    for (size_t j = 0; j < blobs.size(); ++j)
        for (size_t i = 0; i < tips.size(); ++i)
            if (tips[i].truth->touching) {
                double d = cv::norm(blobs[j] - tips[i].at);
                if (d <= c.options.matchRadius)
                    pairs.emplace_back(d, j, i);
            }
    // Tuples sort by distance, then blob index, then tip index, so equal distances resolve the
    // same way on every run; each pair is taken greedily if neither end is used yet.
    std::sort(pairs.begin(), pairs.end());
    std::vector<bool> blobUsed(blobs.size()), tipUsed(tips.size());
    for (auto [d, j, i] : pairs) {
        if (blobUsed[j] || tipUsed[i])
            continue;
        blobUsed[j] = tipUsed[i] = true;
        if (tips[i].segment == kNone)
            continue; // a fingertip at the edge of the view: the blob is real, not judged
        errors.push_back(d);
        Segment& s = c.segments[tips[i].segment];
        int id = frame.blobs[j].id;
        if (s.firstFound == kNone)
            s.firstFound = k;
        // The first pairing only records the identifier; a switch needs an earlier one to differ
        // from.
        if (s.hasId && id != s.lastId) {
            ++s.switches;
            r.incidents.push_back(
                {since(c, k), format("stroke %ld: identifier %d became %d", s.stroke, s.lastId, id)});
        }
        s.hasId = true;
        s.lastId = id;
    }

    for (size_t j = 0; j < blobs.size(); ++j) {
        if (blobUsed[j])
            continue;
        ++r.falseTouches;
        const Tip* hover = nullptr;
        // The limit shrinks to each closer hovering tip, so the one kept is the nearest within the
        // radius; on equal distance a later tip replaces the earlier.
        double nearest = c.options.matchRadius;
        for (const Tip& t : tips)
            if (!t.truth->touching && cv::norm(blobs[j] - t.at) <= nearest)
                nearest = cv::norm(blobs[j] - t.at), hover = &t;
        std::string where = hover ? format("on the hovering fingertip of stroke %ld", hover->truth->stroke)
                                  : std::string("on no fingertip");
        (hover ? r.falseOnHover : r.falseElsewhere) += 1;
        r.incidents.push_back({since(c, k), format("false touch, identifier %d at (%.1f, %.1f) %s",
                                                   frame.blobs[j].id, blobs[j].x, blobs[j].y, where.c_str())});
    }
}

// strokes counts segments that were ever paired, so one stroke split into two touches counts
// twice.
void countTouches(Context& c, size_t lastJudged, TouchReport& r) {
    for (const Segment& s : c.segments) {
        if (s.hasId) {
            ++r.strokes;
            r.idSwitches += s.switches;
            r.strokesKeptId += s.switches == 0;
        }
        // A touch-down is judged when it and the frames after it that it may take lie in the
        // judged span.
        if (s.start < c.spanStart || s.start + size_t(c.options.detectionFrames) > lastJudged)
            continue;
        ++r.touchDowns;
        std::string where = format("stroke %ld: touch-down at (%.1f, %.1f)", s.stroke, s.touchDown.x, s.touchDown.y);
        if (s.firstFound == kNone) {
            ++r.neverFound;
            r.incidents.push_back({since(c, s.start), where + " never found"});
        } else if (s.firstFound - s.start > size_t(c.options.detectionFrames)) {
            ++r.foundLater;
            r.incidents.push_back(
                {since(c, s.start), where + format(" found %zu frames later", s.firstFound - s.start)});
        } else {
            ++r.foundInTime;
        }
    }
}

void frameRates(const Context& c, const std::vector<const ReceivedFrame*>& judged, size_t firstTruth,
                size_t lastTruth, TouchReport& r) {
    // n frames span n - 1 intervals: 31 frames arriving over 1 s give 30 fps.
    if (judged.size() > 1 && judged.back()->arrival > judged.front()->arrival)
        r.trackingFps = double(judged.size() - 1) / (judged.back()->arrival - judged.front()->arrival);
    for (size_t i = 1; i < judged.size(); ++i) {
        // Gaps follow the order of judged frames; a repeated or falling fseq gives a gap of 0 or
        // less and adds nothing.
        long gap = long(judged[i]->fseq) - long(judged[i - 1]->fseq);
        if (gap > 1)
            r.lostTuioFrames += size_t(gap - 1);
    }
    // Counts every truth frame between the first and last matched, including ones no TUIO frame
    // was matched to.
    r.truthFrames = lastTruth - firstTruth + 1;
    double span = c.truth[lastTruth].time - c.truth[firstTruth].time;
    if (lastTruth > firstTruth && span > 0)
        r.frontEndFps = double(lastTruth - firstTruth) / span;
    for (size_t k = firstTruth + 1; k <= lastTruth; ++k)
        r.skippedSensorFrames += size_t(std::max(0L, c.truth[k].frame - c.truth[k - 1].frame - 1));
}

// Zero-based index of the nearest-rank percentile: for n = 10, share 0.95 gives rank ceil(9.5) =
// 10, index 9; share 0.5 gives rank 5, index 4.
size_t nearestRank(size_t n, double share) {
    size_t rank = size_t(std::ceil(share * double(n)));
    return std::clamp<size_t>(rank, 1, n) - 1;
}

} // namespace

// Takes the values by copy so sorting leaves the caller's list as it was; an empty list gives
// count 0 and all statistics 0.
Summary summarize(std::vector<double> values) {
    Summary s;
    s.count = values.size();
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    s.mean = std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
    s.median = values[nearestRank(values.size(), 0.5)];
    s.p95 = values[nearestRank(values.size(), 0.95)];
    s.max = values.back();
    return s;
}

TouchReport evaluate(const std::vector<TruthFrame>& truth, const std::vector<ReceivedFrame>& tuio,
                     const OutputMapping& mapping, const MetricsOptions& options) {
    TouchReport r;
    r.tuioFrames = tuio.size();
    r.detectionFrames = options.detectionFrames;
    if (truth.empty())
        return r;
    Context c{truth, mapping, options, {}, {}, 0};
    while (c.spanStart < truth.size() && truth[c.spanStart].time < truth.front().time + options.skipSeconds)
        ++c.spanStart;
    placeTips(c);

    std::vector<const ReceivedFrame*> judged;
    std::vector<double> errors, latencies;
    size_t firstTruth = kNone, lastTruth = 0;
    for (const ReceivedFrame& f : tuio) {
        size_t k = truthFrameFor(truth, f.arrival);
        // A frame is left out when no truth frame precedes it, its truth frame lies before the
        // judged span, or it arrives more than truthEndSlack seconds after the last truth frame.
        if (k == kNone || k < c.spanStart || f.arrival > truth.back().time + options.truthEndSlack)
            continue;
        judged.push_back(&f);
        firstTruth = std::min(firstTruth, k);
        lastTruth = std::max(lastTruth, k);
        latencies.push_back((f.arrival - truth[k].time) * 1000);
        judgeFrame(c, f, k, r, errors);
    }
    r.judgedFrames = judged.size();
    if (judged.empty())
        return r;
    r.seconds = judged.back()->arrival - judged.front()->arrival;
    countTouches(c, lastTruth, r);
    frameRates(c, judged, firstTruth, lastTruth, r);
    r.positionError = summarize(errors);
    r.latencyMs = summarize(latencies);
    // The stable sort keeps incidents of equal time in the order they were added: identifier
    // switches and false touches per frame, then the touch-down incidents from countTouches.
    std::stable_sort(r.incidents.begin(), r.incidents.end(),
                     [](const Incident& a, const Incident& b) { return a.time < b.time; });
    return r;
}

std::string formatReport(const TouchReport& r) {
    // A share of nothing is shown as 0 % rather than dividing by zero.
    auto percent = [](size_t part, size_t whole) { return whole ? 100.0 * double(part) / double(whole) : 0.0; };
    std::vector<std::pair<std::string, std::string>> rows = {
        {"judged", format("%zu of %zu TUIO frames, %zu sensor frames, %.1f s", r.judgedFrames, r.tuioFrames,
                          r.truthFrames, r.seconds)},
        {"detection",
         format("%zu of %zu touch-downs found within %d frame%s (%.1f %%); later %zu, never %zu",
                r.foundInTime, r.touchDowns, r.detectionFrames, r.detectionFrames == 1 ? "" : "s",
                percent(r.foundInTime, r.touchDowns), r.foundLater, r.neverFound)},
        {"false touches", format("%zu: %zu on hovering fingertips, %zu elsewhere", r.falseTouches,
                                 r.falseOnHover, r.falseElsewhere)},
        {"position error",
         format("mean %.2f px, 95th percentile %.2f px, max %.2f px (%zu touches)", r.positionError.mean,
                r.positionError.p95, r.positionError.max, r.positionError.count)},
        {"identity", format("%zu of %zu strokes kept one identifier; %zu switches", r.strokesKeptId,
                            r.strokes, r.idSwitches)},
        {"latency", format("median %.1f ms, 95th percentile %.1f ms", r.latencyMs.median, r.latencyMs.p95)},
        {"frame rate", format("tracking window %.1f fps (%zu bundles lost), front end %.1f fps (%zu sensor "
                              "frames missed)",
                              r.trackingFps, r.lostTuioFrames, r.frontEndFps, r.skippedSensorFrames)},
    };
    std::string text = format("%-16s %s\n", "measure", "result");
    for (const auto& [name, value] : rows)
        text += format("%-16s %s\n", name.c_str(), value.c_str());
    return text;
}

std::string formatIncidents(const TouchReport& r) {
    std::string text;
    for (const Incident& i : r.incidents)
        text += format("%8.3f s  %s\n", i.time, i.what.c_str());
    return text;
}

} // namespace touchquality
