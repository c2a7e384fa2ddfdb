// The touch-quality rules on synthetic truth and synthetic TUIO frames: detection within two
// frames, false touches on hovering fingertips and elsewhere, identity switches, position
// error through a known homography, latency, and frames judged against the newest truth
// frame older than them.

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <sstream>

#include "TouchMetrics.h"

using namespace touchquality;

namespace {

constexpr double kStart = 1000;  // CLOCK_MONOTONIC seconds of the first truth frame
constexpr double kPeriod = 1.0 / 30;
constexpr double kLatency = 0.020; // under a frame: the bundle leaves before the next frame is taken

// Output pixels are camera pixels: an identity homography, no flips, a 512 x 424 output.
OutputMapping identity() {
    OutputMapping m;
    m.width = kCameraWidth;
    m.height = kCameraHeight;
    m.flipH = false;
    m.src = m.dst = {{0, 0}, {512, 0}, {512, 424}, {0, 424}};
    std::string error;
    EXPECT_TRUE(fitHomography(m, error)) << error;
    return m;
}

TruthTip tip(long stroke, bool touching, double px, double py) {
    TruthTip t;
    t.stroke = stroke;
    t.touching = touching;
    t.px = px;
    t.py = py;
    return t;
}

// n truth frames 1/30 s apart, the tips of frame k given by a function of k.
std::vector<TruthFrame> truthOf(size_t n, const std::function<std::vector<TruthTip>(size_t)>& tips) {
    std::vector<TruthFrame> truth;
    for (size_t k = 0; k < n; ++k)
        truth.push_back({long(100 + k), kStart + double(k) * kPeriod, tips(k)});
    return truth;
}

TuioBlob blob(int id, double x, double y, const OutputMapping& m) {
    return {id, float(x / m.width), float(y / m.height)};
}

// One TUIO frame per truth frame, arriving kLatency after it, the blobs given by k.
std::vector<ReceivedFrame> tuioOf(size_t n, const std::function<std::vector<TuioBlob>(size_t)>& blobs) {
    std::vector<ReceivedFrame> frames;
    for (size_t k = 0; k < n; ++k)
        frames.push_back({kStart + double(k) * kPeriod + kLatency, int(k + 1), blobs(k)});
    return frames;
}

struct Counts {
    size_t touchDowns, inTime, later, never, onHover, elsewhere, strokes, kept, switches;
};

void expectCounts(const TouchReport& r, const Counts& c) {
    EXPECT_EQ(r.touchDowns, c.touchDowns);
    EXPECT_EQ(r.foundInTime, c.inTime);
    EXPECT_EQ(r.foundLater, c.later);
    EXPECT_EQ(r.neverFound, c.never);
    EXPECT_EQ(r.falseOnHover, c.onHover);
    EXPECT_EQ(r.falseElsewhere, c.elsewhere);
    EXPECT_EQ(r.falseTouches, c.onHover + c.elsewhere);
    EXPECT_EQ(r.strokes, c.strokes);
    EXPECT_EQ(r.strokesKeptId, c.kept);
    EXPECT_EQ(r.idSwitches, c.switches);
}

} // namespace

// Stroke 7 touches at (100, 100) in frames 2 to 11 of 16; the cases differ in the blobs sent.
TEST(TouchMetrics, TouchDownsFalseTouchesAndIdentities) {
    const OutputMapping m = identity();
    auto touching = [](size_t k) { return k >= 2 && k <= 11; };
    struct Case {
        const char* what;
        std::function<std::vector<TuioBlob>(size_t)> blobs;
        std::function<std::vector<TruthTip>(size_t)> extraTips;
        Counts expected;
    } cases[] = {
        {"found at its touch-down",
         [&](size_t k) { return touching(k) ? std::vector{blob(200, 100, 100, m)} : std::vector<TuioBlob>{}; },
         nullptr, {1, 1, 0, 0, 0, 0, 1, 1, 0}},
        {"found two frames after it: in time",
         [&](size_t k) { return touching(k) && k >= 4 ? std::vector{blob(200, 101, 99, m)} : std::vector<TuioBlob>{}; },
         nullptr, {1, 1, 0, 0, 0, 0, 1, 1, 0}},
        {"found three frames after it: late",
         [&](size_t k) { return touching(k) && k >= 5 ? std::vector{blob(200, 100, 100, m)} : std::vector<TuioBlob>{}; },
         nullptr, {1, 0, 1, 0, 0, 0, 1, 1, 0}},
        {"missed", [&](size_t) { return std::vector<TuioBlob>{}; }, nullptr, {1, 0, 0, 1, 0, 0, 0, 0, 0}},
        {"a blob beyond the match radius is a miss and a false touch",
         [&](size_t k) { return touching(k) ? std::vector{blob(200, 113, 100, m)} : std::vector<TuioBlob>{}; },
         nullptr, {1, 0, 0, 1, 0, 10, 0, 0, 0}},
        {"a blob on a hovering fingertip in every frame",
         [&](size_t k) {
             std::vector<TuioBlob> b{blob(300, 300, 200, m)};
             if (touching(k))
                 b.push_back(blob(200, 100, 100, m));
             return b;
         },
         [](size_t) { return std::vector{tip(8, false, 302, 203)}; }, {1, 1, 0, 0, 16, 0, 1, 1, 0}},
        {"a blob on the palm, where no fingertip is",
         [&](size_t k) { return k == 6 ? std::vector{blob(200, 100, 100, m), blob(201, 250, 300, m)}
                                       : touching(k) ? std::vector{blob(200, 100, 100, m)} : std::vector<TuioBlob>{}; },
         nullptr, {1, 1, 0, 0, 0, 1, 1, 1, 0}},
        {"an identity switch halfway",
         [&](size_t k) { return touching(k) ? std::vector{blob(k < 7 ? 200 : 201, 100, 100, m)} : std::vector<TuioBlob>{}; },
         nullptr, {1, 1, 0, 0, 0, 0, 1, 0, 1}},
        {"an identifier that comes back counts each change",
         [&](size_t k) { return touching(k) ? std::vector{blob(k == 6 ? 201 : 200, 100, 100, m)} : std::vector<TuioBlob>{}; },
         nullptr, {1, 1, 0, 0, 0, 0, 1, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto truth = truthOf(16, [&](size_t k) {
            std::vector<TruthTip> tips = c.extraTips ? c.extraTips(k) : std::vector<TruthTip>{};
            if (touching(k))
                tips.push_back(tip(7, true, 100, 100));
            return tips;
        });
        TouchReport r = evaluate(truth, tuioOf(16, c.blobs), m);
        expectCounts(r, c.expected);
        EXPECT_EQ(r.judgedFrames, 16u);
        bool clean = c.expected.inTime == 1 && c.expected.onHover + c.expected.elsewhere == 0 && c.expected.switches == 0;
        EXPECT_EQ(r.incidents.empty(), clean) << formatIncidents(r);
    }
}

// Two strokes crossing paths keep their identifiers when the blobs follow them; swapped
// identifiers at the crossing are switches of both.
TEST(TouchMetrics, BlobsArePairedNearestFirst) {
    const OutputMapping m = identity();
    auto x = [](long stroke, size_t k) { return stroke == 1 ? 100.0 + 10 * double(k) : 200.0 - 10 * double(k); };
    auto truth = truthOf(10, [&](size_t k) { return std::vector{tip(1, true, x(1, k), 150), tip(2, true, x(2, k), 154)}; });
    for (bool swap : {false, true}) {
        SCOPED_TRACE(swap ? "swapped after the crossing" : "following");
        auto tuio = tuioOf(10, [&](size_t k) {
            bool swapped = swap && k > 5;
            return std::vector{blob(swapped ? 201 : 200, x(1, k), 150, m), blob(swapped ? 200 : 201, x(2, k), 154, m)};
        });
        TouchReport r = evaluate(truth, tuio, m);
        EXPECT_EQ(r.falseTouches, 0u);
        EXPECT_EQ(r.idSwitches, swap ? 2u : 0u);
        EXPECT_LT(r.positionError.max, 1e-4);
    }
}

// A frame is judged against the newest truth frame taken before it arrived, whenever that is.
TEST(TouchMetrics, FramesAreJudgedAgainstTheNewestTruthFrameBeforeThem) {
    const OutputMapping m = identity();
    // The fingertip jumps from x 100 to x 200 between frame 0 and frame 1.
    auto truth = truthOf(3, [](size_t k) { return std::vector{tip(1, true, k == 0 ? 100 : 200, 100)}; });
    std::vector<ReceivedFrame> tuio = {
        {kStart + 0.001, 1, {blob(200, 100, 100, m)}},
        {kStart + kPeriod - 0.001, 2, {blob(200, 100, 100, m)}}, // frame 1 not taken yet
        {kStart + kPeriod + 0.001, 3, {blob(200, 200, 100, m)}},
        {kStart - 0.001, 0, {blob(200, 100, 100, m)}}, // before any truth: not judged
    };
    std::sort(tuio.begin(), tuio.end(), [](auto& a, auto& b) { return a.arrival < b.arrival; });
    TouchReport r = evaluate(truth, tuio, m);
    EXPECT_EQ(r.tuioFrames, 4u);
    EXPECT_EQ(r.judgedFrames, 3u);
    EXPECT_EQ(r.falseTouches, 0u) << formatIncidents(r);
    EXPECT_LT(r.positionError.max, 1e-4);
    EXPECT_NEAR(r.latencyMs.max, kPeriod * 1000 - 1, 1e-6);
}

// A frame in which the blob moved: it must still pair with the fingertip (here, by 1 pixel)
// through the control points' homography and both kinds of flip.
TEST(TouchMetrics, PositionErrorIsMeasuredInOutputPixels) {
    OutputMapping m; // Flip H on, 384 x 480
    std::vector<cv::Point2d> src, dst;
    defaultControlPoints(m.width, m.height, src, dst);
    // The output is the displayed image halved and moved by (10, 20), in drawing coordinates.
    m.src = src;
    for (const cv::Point2d& p : src)
        m.dst.push_back(p * 0.5 + cv::Point2d(10, 20));
    m.tuioFlipH = true;
    m.chainFlipV = true;
    std::string error;
    ASSERT_TRUE(fitHomography(m, error)) << error;

    // Raw column 200, row 150: displayed column 311, drawn at (311.5, 150.5), output
    // (165.75, 95.25) in drawing coordinates, pixel (165.25, 94.75).
    // The corners come from the front end's float cosines and sines, which gcc and clang
    // builds round differently, and the fit from OpenCV's refinement: the result holds to about
    // a millionth of a pixel (clang's build is 1.3e-6 off), not to the last bit.
    cv::Point2d out = m.cameraToOutput(200, 150);
    EXPECT_NEAR(out.x, 165.25, 1e-4);
    EXPECT_NEAR(out.y, 94.75, 1e-4);
    // The blob as sent: 3 pixels right and 4 down, then flipped by the chain (y) and by the
    // TUIO sender (x).
    double bx = 165.25 + 3, by = m.height - 1 - (94.75 + 4);
    TuioBlob sent{200, float(1 - bx / m.width), float(by / m.height)};
    cv::Point2d back = m.tuioToOutput(sent.x, sent.y);
    EXPECT_NEAR(back.x, 168.25, 1e-4);
    EXPECT_NEAR(back.y, 98.75, 1e-4);

    auto truth = truthOf(4, [](size_t) { return std::vector{tip(1, true, 200, 150)}; });
    TouchReport r = evaluate(truth, tuioOf(4, [&](size_t) { return std::vector{sent}; }), m);
    EXPECT_EQ(r.falseTouches, 0u);
    EXPECT_EQ(r.positionError.count, 4u);
    EXPECT_NEAR(r.positionError.mean, 5.0, 1e-4);
    EXPECT_NEAR(r.positionError.p95, 5.0, 1e-4);
}

TEST(TouchMetrics, LatencyAndFrameRates) {
    const OutputMapping m = identity();
    // Twenty truth frames taken by the program, one sensor frame missed after the tenth.
    auto truth = truthOf(20, [](size_t) { return std::vector<TruthTip>{}; });
    for (size_t k = 10; k < truth.size(); ++k)
        ++truth[k].frame;
    // A bundle after each, 3 to 30 ms later; the bundle of fseq 16 is lost.
    std::vector<ReceivedFrame> tuio;
    for (size_t k = 0; k < 20; ++k)
        tuio.push_back({truth[k].time + 0.003 * double(k % 10 + 1), int(k + 1 + (k >= 15)), {}});
    TouchReport r = evaluate(truth, tuio, m);
    ASSERT_EQ(r.judgedFrames, 20u);
    EXPECT_NEAR(r.latencyMs.median, 15, 1e-6);
    EXPECT_NEAR(r.latencyMs.p95, 30, 1e-6);
    EXPECT_EQ(r.lostTuioFrames, 1u);
    EXPECT_EQ(r.skippedSensorFrames, 1u);
    EXPECT_NEAR(r.frontEndFps, 30, 1e-6);
    EXPECT_NEAR(r.trackingFps, 19 / (tuio.back().arrival - tuio.front().arrival), 1e-9);
}

TEST(TouchMetrics, SummariesUseNearestRanks) {
    Summary s = summarize({10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
    EXPECT_EQ(s.count, 10u);
    EXPECT_DOUBLE_EQ(s.mean, 55);
    EXPECT_DOUBLE_EQ(s.median, 50);
    EXPECT_DOUBLE_EQ(s.p95, 100);
    EXPECT_DOUBLE_EQ(s.max, 100);
    EXPECT_EQ(summarize({}).count, 0u);
}

// The first seconds are left out, and so are touch-downs whose two following frames were
// never judged; a touch under way when judging starts is no touch-down.
TEST(TouchMetrics, OnlyTouchDownsInsideTheJudgedSpanCount) {
    const OutputMapping m = identity();
    auto truth = truthOf(30, [](size_t k) {
        std::vector<TruthTip> tips;
        if (k <= 12)
            tips.push_back(tip(1, true, 100, 100)); // under way at 0.3 s
        if (k >= 15)
            tips.push_back(tip(2, true, 200, 200)); // down at 0.5 s
        if (k >= 28)
            tips.push_back(tip(3, true, 300, 300)); // too near the end
        return tips;
    });
    MetricsOptions options;
    options.skipSeconds = 0.3;
    TouchReport r = evaluate(truth, tuioOf(30, [](size_t) { return std::vector<TuioBlob>{}; }), m, options);
    EXPECT_EQ(r.judgedFrames, 21u);
    EXPECT_EQ(r.truthFrames, 21u);
    EXPECT_EQ(r.touchDowns, 1u);
    EXPECT_EQ(r.neverFound, 1u);
}

// A fingertip outside the control polygon (or within a few pixels of its edge) is masked
// away: it need not be found, and a blob on it is not false.
TEST(TouchMetrics, FingertipsOutsideTheViewAreNotRequired) {
    OutputMapping m = identity();
    m.dst = {{100, 100}, {400, 100}, {400, 400}, {100, 400}};
    m.src = m.dst;
    std::string error;
    ASSERT_TRUE(fitHomography(m, error));
    EXPECT_FALSE(m.inView({50, 50}));
    EXPECT_FALSE(m.inView({100.5, 200})) << "at the edge";
    EXPECT_TRUE(m.inView({110, 200}));
    auto truth = truthOf(6, [](size_t) { return std::vector{tip(1, true, 50, 50), tip(2, true, 99.5, 200)}; });
    TouchReport r = evaluate(truth, tuioOf(6, [&](size_t) { return std::vector{blob(200, 99.5, 200, m)}; }), m);
    EXPECT_EQ(r.touchDowns, 0u);
    EXPECT_EQ(r.falseTouches, 0u);
    EXPECT_EQ(r.positionError.count, 0u);
}

TEST(TouchMetrics, ReportIsOneLinePerMeasure) {
    TouchReport r;
    r.touchDowns = 4, r.foundInTime = 3, r.neverFound = 1;
    r.falseTouches = 2, r.falseOnHover = 2;
    r.positionError = summarize({0.5, 1.5});
    r.latencyMs = summarize({30, 40});
    std::istringstream text(formatReport(r));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    const char* names[] = {"measure", "judged", "detection", "false touches", "position error", "identity",
                           "latency", "frame rate"};
    ASSERT_EQ(lines.size(), std::size(names));
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind(names[i], 0), 0u) << lines[i];
    EXPECT_EQ(lines[2].substr(17), "3 of 4 touch-downs found within 2 frames (75.0 %); later 0, never 1");
    EXPECT_EQ(lines[3].substr(17), "2: 2 on hovering fingertips, 0 elsewhere");
    EXPECT_EQ(lines[4].substr(17), "mean 1.00 px, 95th percentile 1.50 px, max 1.50 px (2 touches)");
    EXPECT_EQ(lines[6].substr(17), "median 30.0 ms, 95th percentile 40.0 ms");
}

// The detection line names the window the touch-downs were judged by, not the default one.
TEST(TouchMetrics, ReportNamesTheDetectionWindowItWasGiven) {
    const OutputMapping m = identity();
    // Stroke 7 touches from frame 2 on and is found three frames later, in frame 5.
    auto truth = truthOf(
        16, [](size_t k) { return k >= 2 ? std::vector{tip(7, true, 100, 100)} : std::vector<TruthTip>{}; });
    auto tuio = tuioOf(
        16, [&](size_t k) { return k >= 5 ? std::vector{blob(200, 100, 100, m)} : std::vector<TuioBlob>{}; });
    struct Case {
        int frames;
        const char* line;
    } cases[] = {
        {2, "0 of 1 touch-downs found within 2 frames (0.0 %); later 1, never 0"},
        {3, "1 of 1 touch-downs found within 3 frames (100.0 %); later 0, never 0"},
        {1, "0 of 1 touch-downs found within 1 frame (0.0 %); later 1, never 0"},
    };
    for (const Case& c : cases) {
        MetricsOptions options;
        options.detectionFrames = c.frames;
        std::string report = formatReport(evaluate(truth, tuio, m, options));
        EXPECT_NE(report.find("detection        " + std::string(c.line) + "\n"), std::string::npos) << report;
    }
}
