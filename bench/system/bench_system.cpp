// One iteration of tactilon's main loop, as the program runs it: the front end's window
// (1024 x 848) and the tracking window (1024 x 768), shown, with four samples, on one shared
// context, each updated, drawn, swapped and held to its frame-rate limit, then the window
// events polled; and the same iteration taken apart, each part timed on its own, in the order
// the loop runs them:
//
//   front end:  camera (the simulated sensor's frame, its two 16-bit uploads), passes (clip,
//               erosion, mask, amplification, output), draw (views, slider panel)
//   tracking:   chain (input choice, filter chain), read-back, contours, tracking, TUIO,
//               draw (stages, blobs, panels); no stage is sent by default (bench_app
//               measures what each stage sender adds)
//   swaps:      both windows' buffer swaps
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/system/bench_system
//
// BM_MainLoopIteration is the program's frame interval: the windows are the program's own
// (WindowSettings.h), the settings are the configuration's own (vertical sync, the tracking
// window's "fps limitation" of 60 and the front end's 30 apply, so an iteration never takes
// less than 1/30 s), and the toolkit clock runs with real time, so the sensor hands out the
// frame that is due when the front end asks, as in the program, and skips those a slow
// iteration misses. Hidden windows (their swaps copy nothing to the X server), a clock that
// moved 33 ms per iteration (every sensor frame seen, the scene slowed down to the loop's
// pace) and settings without limits made this benchmark report less than the program takes.
//
// BM_MainLoopWork is the same iteration without the waits (both limits and vertical sync
// off): what the iteration costs, also once the program runs at its 30 frames a second.
//
// BM_IterationByPart ends each part that works on the graphics card with glFinish, so that
// its cost is charged to it and not to whichever part waits next; its parts add up to more
// than an iteration's work, where the card and the processor overlap, and it has no
// frame-rate wait.
//
// Two configurations, each a data folder of its own: /0 the defaults (the box lets the whole
// camera image through, so the output is the whole amplified infrared image), /1 the demo's
// (demo/: only the touching fingertips). The input is the front end's output on the simulated
// sensor. Each benchmark makes the program anew: its clock starts on the empty table (the
// defaults' surface calibration and the first background come from it; the demo brings its
// calibration in "w2c.txt"), then runs from the scene's ten-touch phase (33 s of the loop) for
// the few seconds the benchmark takes, so the tracker sees about ten fingertips on the table.
// TUIO goes to a UDP socket of this program, emptied every iteration.
#include <epoxy/gl.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <imgui.h>

#include "ContourReadback.h"
#include "FilterGLSupport.h"
#include "GLTestContext.h"
#include "OscPeers.h"
#include "TestSupport.h"
#include "WindowSettings.h"
#include "ofAppRunner.h"
#include "ofFileUtils.h"
#include "ofGLProgrammableRenderer.h"
#include "ofLog.h"
#include "ofUtils.h"
#include "ofXml.h"
#include "ofxCorvixApp.h"
#include "ofxTactilonApp.h"

namespace {

// Seconds of the toolkit clock: the empty table of the scene's second loop, where the front
// end calibrates (at the defaults) and the tracking application takes its first background, then the ten
// touches of that loop (33 s of it; they last until 44 s, room for a benchmark's few seconds).
constexpr uint64_t kEmptyTableMillis = 125500;
constexpr uint64_t kTenTouchesMillis = 157000;
// Each benchmark's measured time; with Google Benchmark's trial runs it stays within the
// ten-touch phase.
constexpr double kMinSeconds = 3;

// The configuration's own settings with TUIO sent to `port` instead, put before (so found
// before) whatever the file holds.
std::string benchSettings(const std::string& own, int port) {
    std::string settings = own.empty() ? "<ofxImGuiParameter></ofxImGuiParameter>" : own;
    const std::string root = "<ofxImGuiParameter>";
    settings.insert(settings.find(root) + root.size(),
                    "<TUIO><Port>" + std::to_string(port) + "</Port></TUIO>");
    return settings;
}

// The program's two windows and two applications, set up as main() does, in a data folder
// of their own: empty (the defaults) or holding the demo's files.
struct System {
    explicit System(bool demo) : demo(demo) {
        ofSetDataPathRoot(data.path());
        std::string own;
        if (demo) {
            for (const char* file : {"kinect2.xml", "settings.xml", "w2c.txt"})
                data.write(
                    file,
                    ofBufferFromFile(std::string(TACTILON_DEMO) + "/" + file, ofXml::maxFileBytes).getText());
            own = data.read("settings.xml");
        }
        data.write("settings.xml", benchSettings(own, peer.port()));
        frontEndWindow = std::dynamic_pointer_cast<ofAppGLFWWindow>(ofCreateWindow(frontEndWindowSettings()));
        if (!frontEndWindow)
            return;
        trackingWindow = std::dynamic_pointer_cast<ofAppGLFWWindow>(
            ofCreateWindow(trackingWindowSettings(frontEndWindow)));
        if (!trackingWindow)
            return;
        trackingApp = std::make_shared<ofxCorvixApp>();
        frontEnd = std::make_shared<ofxTactilonApp>(trackingApp);
        ofRunApp(frontEndWindow, frontEnd);
        ofRunApp(trackingWindow, trackingApp);
        ImGui::GetIO().IniFilename = nullptr;
        // The calibration and the first background, on the empty table, a sensor frame each.
        for (int i = 0; i < 3; ++i) {
            clock.advanceMillis(33);
            iterate();
        }
        // From here on the clock is the program's: real time, from the ten touches on.
        ofSetTimeSource([origin = std::chrono::steady_clock::now()] {
            auto since = std::chrono::steady_clock::now() - origin;
            return kTenTouchesMillis * 1000 +
                   uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
        });
    }
    ~System() {
        ofExit();
        while (ofMainLoopStep()) {
        }
    }
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // Both windows, and the front end's output as the tracking application's input.
    bool ready() const { return trackingApp && trackingApp->sharedInputTexture; }
    const char* label() const { return demo ? "the demo's configuration" : "the defaults"; }

    void iterate() {
        ofMainLoopStep();
        peer.drain();
    }

    bool demo;
    // The set-up's clock; a real-time source takes over once the set-up is done, and this
    // clock's end puts the toolkit's own back.
    test::ManualClock clock{kEmptyTableMillis};
    test::TempDir data;
    osctest::UdpReceiver peer;
    std::shared_ptr<ofAppGLFWWindow> frontEndWindow, trackingWindow;
    std::shared_ptr<ofxCorvixApp> trackingApp;
    std::shared_ptr<ofxTactilonApp> frontEnd;
};

// The system of a benchmark (its argument: 0 the defaults, 1 the demo's configuration), made
// anew for each, so that each starts at the ten touches; one system exists at a time.
std::unique_ptr<System> systemUnderTest;

System* systemFor(benchmark::State& state, const char* benchmarkName) {
    // Google Benchmark runs a benchmark's trials with one State each: the first trial of a
    // benchmark makes its system, the later ones go on with it.
    static std::string owner;
    std::string name = benchmarkName + std::string("/") + std::to_string(state.range(0));
    if (!systemUnderTest || owner != name) {
        systemUnderTest.reset();
        systemUnderTest = std::make_unique<System>(state.range(0) != 0);
        owner = name;
    }
    if (!systemUnderTest->ready()) {
        state.SkipWithError(
            "cannot open the two windows with an OpenGL 4.3 context, or the front end gives no output");
        return nullptr;
    }
    state.SetLabel(systemUnderTest->label());
    return systemUnderTest.get();
}

void runMainLoop(benchmark::State& state, System& s) {
    for (auto _ : state)
        s.iterate();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["blobs"] = double(s.trackingApp->blobTracker.getBlobs().size());
}

void BM_MainLoopIteration(benchmark::State& state) {
    if (System* s = systemFor(state, "BM_MainLoopIteration"))
        runMainLoop(state, *s);
}

// The same without the waits: both frame-rate limits and vertical sync off, so that the
// iteration's work shows also where the program waits for its 30 frames a second.
void BM_MainLoopWork(benchmark::State& state) {
    System* s = systemFor(state, "BM_MainLoopWork");
    if (!s)
        return;
    for (auto* window : {s->frontEndWindow.get(), s->trackingWindow.get()}) {
        window->makeCurrent();
        ofSetFrameRate(0);
        ofSetVerticalSync(false);
    }
    runMainLoop(state, *s);
}

// The parts of an iteration, each timed on its own; milliseconds per iteration.
class PartTimer {
public:
    void time(const char* part, const std::function<void()>& work, bool gpu = true) {
        auto start = std::chrono::steady_clock::now();
        work();
        if (gpu)
            glFinish();
        std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        totals[part] += spent.count();
    }
    void report(benchmark::State& state) const {
        for (const auto& [part, ms] : totals)
            state.counters[part] = benchmark::Counter(ms, benchmark::Counter::kAvgIterations);
    }

private:
    std::map<std::string, double> totals;
};

// The front end's window: update and draw, as its window's frame runs them. The camera step
// is taken first on its own; the update's own camera step then finds no newer frame and
// costs nothing, so the update's time is its passes.
void frontEndFrame(System& s, PartTimer& timer) {
    s.frontEndWindow->makeCurrent();
    ofGetGLRenderer().startRender(s.frontEndWindow->getWidth(), s.frontEndWindow->getHeight());
    timer.time("01 camera", [&] { s.frontEnd->kinectReader.update(); });
    timer.time("02 front end passes", [&] { s.frontEnd->update(); });
    timer.time("03 front end draw", [&] {
        ofGetGLRenderer().clearBackground();
        s.frontEnd->draw();
    });
    ofGetGLRenderer().finishRender();
    timer.time(
        "10 swaps", [&] { glfwSwapBuffers(s.frontEndWindow->getGLFWWindow()); }, false);
}

// The tracking window: the steps of ofxCorvixApp::update, as it runs them with TUIO on, the
// forced capture over and no stage sent, then its draw.
void trackingFrame(System& s, PartTimer& timer) {
    ofxCorvixApp& app = *s.trackingApp;
    s.trackingWindow->makeCurrent();
    ofGetGLRenderer().startRender(s.trackingWindow->getWidth(), s.trackingWindow->getHeight());
    timer.time("04 chain", [&] {
        ofTexture input = app.getInputTexture();
        app.tuio.setSize(input.getWidth(), input.getHeight());
        app.filterChain.blobsPresent = !app.contourFinder.blobs.empty();
        app.filterChain.process(input);
    });
    cv::Mat image;
    timer.time("05 read-back", [&] { image = readBackContactImage(app.filterChain.resultTexture); });
    timer.time(
        "06 contours", [&] { app.contourFinder.extractBlobs(image); }, false);
    timer.time(
        "07 tracking", [&] { app.blobTracker.track(&app.contourFinder); }, false);
    timer.time(
        "08 TUIO", [&] { app.tuio.send2Dblb(app.blobTracker.getBlobMap()); }, false);
    timer.time("09 tracking draw", [&] {
        ofGetGLRenderer().clearBackground();
        app.draw();
    });
    ofGetGLRenderer().finishRender();
    timer.time(
        "10 swaps", [&] { glfwSwapBuffers(s.trackingWindow->getGLFWWindow()); }, false);
}

void BM_IterationByPart(benchmark::State& state) {
    System* s = systemFor(state, "BM_IterationByPart");
    if (!s)
        return;
    PartTimer timer;
    for (auto _ : state) {
        frontEndFrame(*s, timer);
        trackingFrame(*s, timer);
        glfwPollEvents();
        s->peer.drain();
    }
    timer.report(state);
    state.counters["blobs"] = double(s->trackingApp->blobTracker.getBlobs().size());
}

BENCHMARK(BM_MainLoopIteration)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(kMinSeconds);
BENCHMARK(BM_MainLoopWork)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(kMinSeconds);
BENCHMARK(BM_IterationByPart)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(kMinSeconds);
BENCHMARK(BM_MainLoopIteration)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(kMinSeconds);
BENCHMARK(BM_MainLoopWork)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(kMinSeconds);
BENCHMARK(BM_IterationByPart)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(kMinSeconds);

} // namespace

int main(int argc, char** argv) {
    if (!test::initTestDisplay()) {
        std::fprintf(stderr, "bench_system: no display (run it under xvfb-run)\n");
        return 1;
    }
    ofSetLogLevel(OF_LOG_WARNING); // not a line per set-up
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    systemUnderTest.reset();
    benchmark::Shutdown();
    return 0;
}
