// One frame of the tracking application's image work: the GPU filter chain, the read-back of
// its contact image and the contour search; beside it the same filter computed with OpenCV on
// the processor, on the same frames.
//
//   xvfb-run -a build/bench/filter/bench_filter_chain
//
// The frames are a lit surface with sensor noise and ten fingertips that move from frame to
// frame; the bare surface is captured as the background first. Eight frames are uploaded once
// and cycled, as the chain's input is a texture that already lives on the graphics card. Each
// GPU iteration advances the window's frame number, so the chain publishes its stage textures
// as in the application, and the read-back waits for the card to finish the frame.
#include <epoxy/gl.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <malloc.h>
#include <cstdio>
#include <memory>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "ContourFinder.h"
#include "CpuFilterChain.h"
#include "GLTestContext.h"
#include "ProcessFiltersGPU.h"
#include "ofAppBaseWindow.h"

namespace {

constexpr int frameCount = 8;
constexpr int touches = 10;

// The lit surface without anything on it: what the chain captures as its background.
cv::Mat surface(int width, int height) {
    cv::Mat image(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.at<cv::Vec3b>(y, x) = cv::Vec3b::all(uchar(70 + 40 * x / width + 30 * y / height));
    return image;
}

std::vector<cv::Mat> makeFrames(int width, int height) {
    cv::RNG rng(7);
    std::vector<cv::Mat> frames;
    for (int f = 0; f < frameCount; ++f) {
        cv::Mat frame = surface(width, height), noise(height, width, CV_8UC3);
        rng.fill(noise, cv::RNG::UNIFORM, 0, 4);
        frame += noise;
        for (int t = 0; t < touches; ++t) {
            double phase = t * 0.63 + f * 0.05;
            cv::Point centre(int(width * (0.5 + 0.38 * std::cos(phase * 3.1))),
                             int(height * (0.5 + 0.38 * std::sin(phase * 2.3))));
            cv::circle(frame, centre, std::max(3, width / 100), cv::Scalar::all(220), cv::FILLED);
        }
        frames.push_back(frame);
    }
    return frames;
}

ofTexture upload(const cv::Mat& frame) {
    ofTexture texture;
    texture.allocate(frame.cols, frame.rows, GL_RGB8);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    texture.loadData(frame.data, frame.cols, frame.rows, GL_RGB, GL_UNSIGNED_BYTE);
    return texture;
}

void gpuFrame(benchmark::State& state, bool dynamicThreshold) {
    int width = int(state.range(0)), height = int(state.range(1));
    ofAppNoWindow window;
    ofScopedCurrentWindow current(&window);
    ProcessFiltersGPU chain;
    chain.dynamicThreshold = dynamicThreshold;
    ContourFinder finder;
    std::vector<cv::Mat> frames = makeFrames(width, height);
    std::vector<ofTexture> textures;
    for (const cv::Mat& frame : frames)
        textures.push_back(upload(frame));
    chain.process(upload(surface(width, height)));
    window.events().notifyDraw();

    size_t i = 0, blobs = 0;
    for (auto _ : state) {
        chain.blobsPresent = blobs > 0;
        chain.process(textures[i++ % frameCount]);
        blobs = finder.findContours(chain.resultTexture);
        window.events().notifyDraw();
    }
    state.counters["blobs"] = double(blobs);
}

void cpuFrame(benchmark::State& state, bool dynamicThreshold) {
    int width = int(state.range(0)), height = int(state.range(1));
    cpuref::FilterChain chain;
    chain.switches.dynamicThreshold = dynamicThreshold;
    ContourFinder finder;
    std::vector<cv::Mat> frames = makeFrames(width, height);
    chain.process(surface(width, height));
    size_t i = 0, blobs = 0;
    cv::Mat contacts;
    for (auto _ : state) {
        chain.switches.blobsPresent = blobs > 0;
        chain.process(frames[i++ % frameCount]);
        chain.result.convertTo(contacts, CV_8U, 255);
        blobs = finder.extractBlobs(contacts);
    }
    state.counters["blobs"] = double(blobs);
}

void BM_GpuChainDefault(benchmark::State& state) { gpuFrame(state, false); }
void BM_GpuChainDynamicThreshold(benchmark::State& state) { gpuFrame(state, true); }
void BM_CpuChainDefault(benchmark::State& state) { cpuFrame(state, false); }
void BM_CpuChainDynamicThreshold(benchmark::State& state) { cpuFrame(state, true); }

void sizes(benchmark::internal::Benchmark* b) {
    b->Args({384, 480})->Args({1024, 768})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_GpuChainDefault)->Apply(sizes);
BENCHMARK(BM_CpuChainDefault)->Apply(sizes);
BENCHMARK(BM_GpuChainDynamicThreshold)->Apply(sizes);
BENCHMARK(BM_CpuChainDynamicThreshold)->Apply(sizes);

} // namespace

// The chain needs a GL context: the tests' hidden OpenGL 4.3 core window, for the whole run.
int main(int argc, char** argv) {
    // The processor reference makes its images afresh each frame, as its functions return
    // them; keep freed image memory in the heap, as a long-running program would, instead of
    // handing it back to the system and faulting it in again every frame.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    if (!test::GLTestContext::get()) {
        std::fprintf(stderr, "bench_filter_chain: no OpenGL 4.3 core context (run it under xvfb-run)\n");
        return 1;
    }
    ofDisableArbTex();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
