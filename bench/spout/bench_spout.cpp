// The cost per frame of sharing a texture with another process: a sender's send (read the
// texture back, copy it into the segment) and a receiver's receive (copy out of the segment,
// upload), at the tracking application's stage size and at its window size; and, in
// bench_sender_lookup.cpp, the receiver's look for a sender among other users' entries.
// Needs a display (run under xvfb-run): a hidden GLFW window provides the GL context.

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "SpoutLib.h"
#include "SpoutReceiver.h"
#include "SpoutSender.h"
#include "ofTexture.h"

namespace {

GLuint makeTexture(int w, int h) {
    std::vector<uint8_t> pixels(size_t(w) * h * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 31);
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return id;
}

std::string benchName(const char* what) { return "bench-" + std::to_string(getpid()) + "-" + what; }

void SpoutSenderSendTexture(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    GLuint texture = makeTexture(w, h);
    SpoutSender sender;
    if (!sender.CreateSender(benchName("send").c_str(), unsigned(w), unsigned(h), 87)) {
        state.SkipWithError("cannot create the sender");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(sender.SendTexture(texture, GL_TEXTURE_2D, unsigned(w), unsigned(h), false, 0));
    glFinish();
    state.SetBytesProcessed(int64_t(state.iterations()) * w * h * 4);
    sender.ReleaseSender(0);
    glDeleteTextures(1, &texture);
}

void SpoutReceiverReceiveTexture(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    GLuint sent = makeTexture(w, h), received = makeTexture(w, h);
    SpoutSender sender;
    std::string name = benchName("receive");
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%s", name.c_str());
    unsigned int rw = 0, rh = 0;
    SpoutReceiver receiver;
    if (!sender.CreateSender(name.c_str(), unsigned(w), unsigned(h), 87) || !receiver.CreateReceiver(buffer, rw, rh)) {
        state.SkipWithError("cannot connect");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming(); // a new frame each time, as from a live sender
        sender.SendTexture(sent, GL_TEXTURE_2D, unsigned(w), unsigned(h), false, 0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(receiver.ReceiveTexture(buffer, rw, rh, received, GL_TEXTURE_2D, false, 0));
        glFinish();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * w * h * 4);
    glDeleteTextures(1, &sent);
    glDeleteTextures(1, &received);
}

// What the tracking application pays per enabled stage and frame.
void StageSenderSend(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    ofPixels pixels;
    pixels.allocate(size_t(w), size_t(h), 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 31);
    ofTexture texture;
    texture.allocate(w, h, GL_RGBA8);
    texture.loadData(pixels);
    auto sender = SpoutLib::Sender::create(benchName("stage"));
    std::fflush(stdout);
    for (auto _ : state)
        sender->send(texture, false, 87);
    glFinish();
    state.SetBytesProcessed(int64_t(state.iterations()) * w * h * 4);
}

BENCHMARK(StageSenderSend)->Args({384, 480})->Args({1024, 768})->Unit(benchmark::kMicrosecond);
BENCHMARK(SpoutSenderSendTexture)->Args({384, 480})->Args({1024, 768})->Unit(benchmark::kMicrosecond);
BENCHMARK(SpoutReceiverReceiveTexture)->Args({384, 480})->Args({1024, 768})->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (!glfwInit()) {
        std::fprintf(stderr, "bench_spout: no display (run under xvfb-run)\n");
        return 1;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(64, 64, "bench_spout", nullptr, nullptr);
    if (!window) {
        std::fprintf(stderr, "bench_spout: no OpenGL 4.3 core context\n");
        glfwTerminate();
        return 1;
    }
    glfwMakeContextCurrent(window);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
