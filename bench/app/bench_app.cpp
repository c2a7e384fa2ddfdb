// One frame of the tracking application: its update (input choice, filter chain, read-back,
// contour search, tracking and one TUIO bundle) on the test scene given as the front end's
// texture, and the cost each enabled stage sender adds to a frame.
//
//   xvfb-run -a build/bench/app/bench_app
//
// The scene's three discs move from frame to frame (eight frames uploaded once and cycled);
// the clock is set 33 ms on per frame, past the forced background capture, so the tracker
// sees a 30 Hz camera. TUIO goes to a UDP socket of this program, emptied every frame. The
// stage senders publish under their own names ("RAW", ...), so no tactilon may run beside it.
#include <epoxy/gl.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include <imgui.h>

#include "FilterGLSupport.h"
#include "GLTestContext.h"
#include "OscPeers.h"
#include "TestSupport.h"
#include "TestVideoPattern.h"
#include "ofAppBaseWindow.h"
#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofxCorvixApp.h"

namespace {

constexpr int kFrames = 8;

// The application on the scene at a size (grey, so its channel order does not matter), set up
// in a data folder of its own.
struct Rig {
    Rig(int width, int height) {
        ofSetDataPathRoot(data.path());
        // Discs of the larger frames outgrow the default "Max Size" of 50 pixels.
        data.write("settings.xml",
                   "<ofxImGuiParameter><TUIO><Port>" + std::to_string(peer.port()) +
                       "</Port></TUIO><Contour_Finder><Max_Size>100</Max_Size></Contour_Finder>"
                       "</ofxImGuiParameter>");
        current = std::make_unique<ofScopedCurrentWindow>(&window);
        app = std::make_shared<ofxCorvixApp>();
        app->setup();
        ImGui::GetIO().IniFilename = nullptr;
        for (int f = 0; f < kFrames; ++f)
            frames.push_back(filtertest::makeTexture(
                testvideo::drawFrame(f * 4, testvideo::kFrames, cv::Size(width, height))));
        app->sharedInputTexture = &frames[0];
        frame(); // the first frame captures the background
    }
    ~Rig() {
        app->exit();
        app.reset();
    }
    void frame() {
        app->sharedInputTexture = &frames[size_t(next++ % kFrames)];
        clock.advanceMillis(33);
        app->update();
        window.events().notifyDraw();
        peer.drain();
    }

    test::ManualClock clock{100000};
    test::TempDir data;
    osctest::UdpReceiver peer;
    ofAppNoWindow window;
    std::unique_ptr<ofScopedCurrentWindow> current;
    std::shared_ptr<ofxCorvixApp> app;
    std::vector<ofTexture> frames;
    int next = 0;
};

void BM_TrackingUpdate(benchmark::State& state) {
    Rig rig(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        rig.frame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["blobs"] = double(rig.app->blobTracker.getBlobs().size());
}

// One stage's send per frame, as the update makes it while that stage's switch is on.
void BM_StageSender(benchmark::State& state) {
    Rig rig(int(state.range(0)), int(state.range(1)));
    int key = int(state.range(2));
    auto& component = *rig.app->spoutComponents.at(key);
    state.SetLabel(component.getName());
    component.enable = true;
    ofTexture& stage = rig.app->getStageTexture(key);
    component.sender->send(stage, false, 87); // makes the platform sender
    for (auto _ : state)
        component.sender->send(stage, false, 87);
    component.enable = false;
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Args({384, 480})->Args({1024, 768})->Unit(benchmark::kMillisecond)->UseRealTime();
}

void stages(benchmark::internal::Benchmark* b) {
    for (int key = 0; key < ofxCorvixApp::kStageCount; ++key)
        for (auto size : {std::pair{384, 480}, std::pair{1024, 768}})
            b->Args({size.first, size.second, key});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_TrackingUpdate)->Apply(sizes);
BENCHMARK(BM_StageSender)->Apply(stages);

} // namespace

// The application needs a GL context: the tests' hidden OpenGL 4.3 core window.
int main(int argc, char** argv) {
    if (!test::GLTestContext::get()) {
        std::fprintf(stderr, "bench_app: no OpenGL 4.3 core context (run it under xvfb-run)\n");
        return 1;
    }
    ofSetLogLevel(OF_LOG_WARNING); // not a line per set-up
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
