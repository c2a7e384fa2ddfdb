// The cost of one frame of the simulated sensor (depth and infrared, 512 x 424) on one core:
// at moments of each phase of the scene, and over a whole loop with its worst frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "SimulatedSensor.h"

namespace {

kinect::SimulatedSensor& sensor() {
    static kinect::SimulatedSensor shared;
    return shared;
}

// state.range(0): tenths of a second into the scene's loop.
void SimulatedFrameAt(benchmark::State& state) {
    std::vector<uint16_t> depth(kinect::kPixels), infrared(kinect::kPixels);
    int64_t frame = state.range(0) * kinect::kFps / 10;
    for (auto _ : state) {
        kinect::FrameTruth truth = sensor().render(frame, depth.data(), infrared.data());
        benchmark::DoNotOptimize(truth);
    }
    state.counters["hands"] = double(sensor().scene().at(frame).hands.size());
}
BENCHMARK(SimulatedFrameAt)
    ->ArgName("decisecond")
    ->Arg(20)  // empty table
    ->Arg(84)  // a hand coming down from 480 mm
    ->Arg(110) // one touch
    ->Arg(240) // two hands hovering
    ->Arg(350) // ten touches
    ->Arg(466) // ten hands, coming down one after another
    ->Arg(500) // 48 touches
    ->Unit(benchmark::kMillisecond);

// Every frame of the loop in turn, three times round. "worst_ms" is the dearest frame, each
// frame taken at its quickest of the three, so that a moment the core was busy elsewhere
// does not count as the sensor's cost.
void SimulatedWholeLoop(benchmark::State& state) {
    std::vector<uint16_t> depth(kinect::kPixels), infrared(kinect::kPixels);
    std::vector<double> quickest(size_t(kinect::timeline::kLoopFrames), 1e9);
    int64_t frame = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        kinect::FrameTruth truth = sensor().render(frame, depth.data(), infrared.data());
        benchmark::DoNotOptimize(truth);
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        quickest[size_t(frame)] = std::min(quickest[size_t(frame)], ms);
        frame = (frame + 1) % kinect::timeline::kLoopFrames;
    }
    auto worst = std::max_element(quickest.begin(), quickest.end());
    state.counters["worst_ms"] = *worst;
    state.counters["worst_frame"] = double(worst - quickest.begin());
}
BENCHMARK(SimulatedWholeLoop)->Iterations(3 * kinect::timeline::kLoopFrames)->Unit(benchmark::kMillisecond);

} // namespace
