// One iteration of tactilon's main loop, as the program runs it: the front end's window
// (1024 x 848) and the tracking window (1024 x 768) on one shared context, each updated,
// drawn and swapped, then the window events polled; and the same iteration taken apart,
// each part timed on its own, in the order the loop runs them:
//
//   front end:  update (camera, passes), draw (views, slider panel)
//   tracking:   chain (input choice, filter chain), read-back, contours, tracking, TUIO,
//               draw (stages, blobs, panels); no stage is sent by default (bench_app
//               measures what each stage sender adds)
//   swaps:      both windows' buffer swaps
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/system/bench_system
//
// Each part that works on the graphics card ends with glFinish, so its cost is charged to
// it and not to whichever part waits next; the parts then add up to a little more than the
// whole iteration, where the card and the processor overlap. Both frame-rate limits are off
// and vertical sync is off: the figures are the work, not the waits.
//
// The input: the front end's output image when the front end gives one (on the simulated
// sensor). Until it does, the tracking application takes the test scene of three moving
// discs at 384 x 480 in its place, so the tracking parts are measured at the front end's
// output size either way; the label says which input ran. The clock is the toolkit's,
// set 33 ms on per iteration past the forced background capture, so the sensor and the
// tracker see a 30 Hz camera. TUIO goes to a UDP socket of this program, emptied every
// iteration.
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

#include "FilterGLSupport.h"
#include "GLTestContext.h"
#include "OscPeers.h"
#include "TestSupport.h"
#include "TestVideoPattern.h"
#include "ofAppRunner.h"
#include "ofFileUtils.h"
#include "ofGLProgrammableRenderer.h"
#include "ofLog.h"
#include "ofxCorvixApp.h"
#include "ofxTactilonApp.h"

namespace {

constexpr int kSceneFrames = 8;

ofGLFWWindowSettings windowSettings(int width, int height, std::shared_ptr<ofAppBaseWindow> share) {
    ofGLFWWindowSettings s;
    s.setSize(width, height);
    s.numSamples = 4;
    s.visible = false;
    s.shareContextWith = std::move(share);
    return s;
}

// The program's two windows and two applications, set up as main() does, in a data folder
// of their own.
struct System {
    System() {
        ofSetDataPathRoot(data.path());
        data.write("settings.xml", "<ofxImGuiParameter><vertical_sync>false</vertical_sync>"
                                   "<fps_limitation>1000</fps_limitation><TUIO><Port>" +
                                       std::to_string(peer.port()) + "</Port></TUIO></ofxImGuiParameter>");
        frontEndWindow = std::dynamic_pointer_cast<ofAppGLFWWindow>(ofCreateWindow(windowSettings(1024, 848, nullptr)));
        if (!frontEndWindow)
            return;
        trackingWindow =
            std::dynamic_pointer_cast<ofAppGLFWWindow>(ofCreateWindow(windowSettings(1024, 768, frontEndWindow)));
        if (!trackingWindow)
            return;
        trackingApp = std::make_shared<ofxCorvixApp>();
        frontEnd = std::make_shared<ofxTactilonApp>(trackingApp);
        ofRunApp(frontEndWindow, frontEnd);
        ofRunApp(trackingWindow, trackingApp);
        ImGui::GetIO().IniFilename = nullptr;
        for (auto* window : {frontEndWindow.get(), trackingWindow.get()}) {
            window->makeCurrent();
            ofSetFrameRate(0);
            ofSetVerticalSync(false);
        }
        // A few iterations: the front end's first output, or none.
        for (int i = 0; i < 3; ++i)
            iterate();
        frontEndGivesInput = trackingApp->sharedInputTexture != nullptr;
        if (!frontEndGivesInput) {
            trackingWindow->makeCurrent();
            for (int f = 0; f < kSceneFrames; ++f)
                scene.push_back(filtertest::makeTexture(testvideo::drawFrame(f * 4, testvideo::kFrames)));
        }
    }
    ~System() {
        ofExit();
        while (ofMainLoopStep()) {
        }
    }
    bool ready() const { return trackingApp != nullptr; }
    const char* input() const {
        return frontEndGivesInput ? "input: the front end's output" : "input: the test scene (no front-end output yet)";
    }

    // What the loop needs before an iteration: the clock a frame on, the scene's next frame
    // when it stands in for the front end.
    void nextFrame() {
        clock.advanceMillis(33);
        if (!scene.empty())
            trackingApp->sharedInputTexture = &scene[size_t(next++ % kSceneFrames)];
    }
    void iterate() {
        nextFrame();
        ofMainLoopStep();
        peer.drain();
    }

    test::ManualClock clock{100000};
    test::TempDir data;
    osctest::UdpReceiver peer;
    std::shared_ptr<ofAppGLFWWindow> frontEndWindow, trackingWindow;
    std::shared_ptr<ofxCorvixApp> trackingApp;
    std::shared_ptr<ofxTactilonApp> frontEnd;
    bool frontEndGivesInput = false;
    std::vector<ofTexture> scene;
    int next = 0;
};

System* systemUnderTest = nullptr;

void BM_MainLoopIteration(benchmark::State& state) {
    System& s = *systemUnderTest;
    state.SetLabel(s.input());
    for (auto _ : state)
        s.iterate();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["blobs"] = double(s.trackingApp->blobTracker.getBlobs().size());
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

// The front end's window: update and draw, as its window's frame runs them.
void frontEndFrame(System& s, PartTimer& timer) {
    s.frontEndWindow->makeCurrent();
    ofGetGLRenderer().startRender(s.frontEndWindow->getWidth(), s.frontEndWindow->getHeight());
    timer.time("1 front end update", [&] { s.frontEnd->update(); });
    timer.time("2 front end draw", [&] { s.frontEnd->draw(); });
    ofGetGLRenderer().finishRender();
    timer.time("9 swaps", [&] { glfwSwapBuffers(s.frontEndWindow->getGLFWWindow()); }, false);
}

// The tracking window: the steps of ofxCorvixApp::update, as it runs them with TUIO on, the
// forced capture over and no stage sent, then its draw.
void trackingFrame(System& s, PartTimer& timer) {
    ofxCorvixApp& app = *s.trackingApp;
    s.trackingWindow->makeCurrent();
    ofGetGLRenderer().startRender(s.trackingWindow->getWidth(), s.trackingWindow->getHeight());
    timer.time("3 chain", [&] {
        ofTexture input = app.getInputTexture();
        app.tuio.setSize(input.getWidth(), input.getHeight());
        app.filterChain.blobsPresent = !app.contourFinder.blobs.empty();
        app.filterChain.process(input);
    });
    cv::Mat image;
    timer.time("4 read-back", [&] { image = readBackContactImage(app.filterChain.resultTexture); });
    timer.time("5 contours", [&] { app.contourFinder.extractBlobs(image); }, false);
    timer.time("6 tracking", [&] { app.blobTracker.track(&app.contourFinder); }, false);
    timer.time("7 TUIO", [&] { app.tuio.send2Dblb(app.blobTracker.getBlobMap()); }, false);
    timer.time("8 tracking draw", [&] { app.draw(); });
    ofGetGLRenderer().finishRender();
    timer.time("9 swaps", [&] { glfwSwapBuffers(s.trackingWindow->getGLFWWindow()); }, false);
}

void BM_IterationByPart(benchmark::State& state) {
    System& s = *systemUnderTest;
    state.SetLabel(s.input());
    PartTimer timer;
    for (auto _ : state) {
        s.nextFrame();
        frontEndFrame(s, timer);
        trackingFrame(s, timer);
        glfwPollEvents();
        s.peer.drain();
    }
    timer.report(state);
}

BENCHMARK(BM_MainLoopIteration)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IterationByPart)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (!test::initTestDisplay()) {
        std::fprintf(stderr, "bench_system: no display (run it under xvfb-run)\n");
        return 1;
    }
    ofSetLogLevel(OF_LOG_WARNING); // not a line per set-up
    benchmark::Initialize(&argc, argv);
    int status = 0;
    {
        System system;
        if (!system.ready()) {
            std::fprintf(stderr, "bench_system: cannot open the two windows with an OpenGL 4.3 context\n");
            status = 1;
        } else {
            systemUnderTest = &system;
            benchmark::RunSpecifiedBenchmarks();
            systemUnderTest = nullptr;
        }
    }
    benchmark::Shutdown();
    return status;
}
