// What one frame costs the processor after the read-back: the contour search on contact
// images of the two usual sizes, one tracking step, and encoding and sending the TUIO frame.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <opencv2/imgproc.hpp>

#include "BlobTracker.h"
#include "ContourFinder.h"
#include "ofUtils.h"
#include "ofxOscPacket.h"
#include "qvTUIO.h"

namespace {

// A contact image with n fingertip-sized discs (radius 7 to 10 pixels) on a grid, so that
// they never merge, slightly off the grid's centres.
cv::Mat contacts(int width, int height, int n, int shift = 0) {
    cv::Mat image = cv::Mat::zeros(height, width, CV_8UC1);
    int columns = 8;
    int rows = (n + columns - 1) / columns;
    cv::RNG rng(7);
    for (int i = 0; i < n; ++i) {
        int cx = width * (2 * (i % columns) + 1) / (2 * columns) + rng.uniform(-3, 4) + shift;
        int cy = height * (2 * (i / columns) + 1) / (2 * std::max(rows, 1)) + rng.uniform(-3, 4);
        cv::circle(image, {cx, cy}, rng.uniform(7, 11), cv::Scalar(255), cv::FILLED);
    }
    return image;
}

// The toolkit's clock, moved on by one frame at 60 Hz whenever asked.
struct FrameClock {
    uint64_t micros = 1000000;
    FrameClock() {
        ofSetTimeSource([this] { return micros; });
    }
    ~FrameClock() { ofSetTimeSource(nullptr); }
    void next() { micros += 16667; }
};

// A UDP socket on the loopback that takes the sent frames (and drops what it cannot hold).
struct Sink {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    int port = 0;
    Sink() {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~Sink() { close(fd); }
};

void BM_ExtractBlobs(benchmark::State& state) {
    cv::Mat image = contacts(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    ContourFinder finder;
    for (auto _ : state)
        benchmark::DoNotOptimize(finder.extractBlobs(image));
    state.counters["blobs"] = double(finder.blobs.size());
}
BENCHMARK(BM_ExtractBlobs)
    ->ArgNames({"w", "h", "touches"})
    ->ArgsProduct({{384}, {480}, {0, 10, 40}})
    ->ArgsProduct({{1024}, {768}, {0, 10, 40}})
    ->Unit(benchmark::kMicrosecond);

// Two finders whose blobs move a little between frames, as touches do.
struct MovingTouches {
    ContourFinder finders[2];
    MovingTouches(int width, int height, int n) {
        for (int f = 0; f < 2; ++f) {
            cv::Mat image = contacts(width, height, n, f * 2);
            finders[f].maxSize = 300;
            finders[f].extractBlobs(image);
        }
    }
    ContourFinder& at(int64_t frame) { return finders[frame & 1]; }
};

void BM_TrackingStep(benchmark::State& state) {
    FrameClock clock;
    int n = int(state.range(0));
    // 200 touches need a larger image to stay apart.
    MovingTouches touches(n > 40 ? 1024 : 384, n > 40 ? 768 : 480, n);
    BlobTracker tracker;
    int64_t frame = 0;
    for (auto _ : state) {
        clock.next();
        tracker.track(&touches.at(frame++));
    }
    state.counters["tracked"] = double(tracker.getBlobs().size());
}
BENCHMARK(BM_TrackingStep)->ArgName("touches")->Arg(10)->Arg(40)->Arg(200)->Unit(benchmark::kMicrosecond);

std::map<int, qvBlob> trackedBlobs(int n) {
    FrameClock clock;
    MovingTouches touches(384, 480, n);
    BlobTracker tracker;
    for (int64_t frame = 0; frame < 3; ++frame) {
        clock.next();
        tracker.track(&touches.at(frame));
    }
    return tracker.getBlobMap();
}

void BM_EncodeFrame(benchmark::State& state) {
    std::map<int, qvBlob> blobs = trackedBlobs(int(state.range(0)));
    std::vector<char> bytes;
    int frame = 0;
    for (auto _ : state) {
        TuioFrame packed = qvTUIO::encodeProfile("2Dblb", blobs, ++frame, 384, 480, false, false, {0, 0, 1, 1});
        for (const auto& bundle : packed.bundles)
            benchmark::DoNotOptimize(ofxOscEncode(bundle, bytes));
    }
}
BENCHMARK(BM_EncodeFrame)->ArgName("touches")->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

void BM_SendFrame(benchmark::State& state) {
    std::map<int, qvBlob> blobs = trackedBlobs(int(state.range(0)));
    Sink sink;
    qvTUIO tuio;
    tuio.portText = std::to_string(sink.port);
    tuio.setSize(384, 480);
    tuio.setup();
    for (auto _ : state)
        tuio.send2Dblb(blobs);
}
BENCHMARK(BM_SendFrame)->ArgName("touches")->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

// The whole CPU side of one frame at 384 x 480 with 20 touches.
void BM_Frame384x480(benchmark::State& state) {
    FrameClock clock;
    cv::Mat images[2] = {contacts(384, 480, 20), contacts(384, 480, 20, 2)};
    ContourFinder finder;
    BlobTracker tracker;
    Sink sink;
    qvTUIO tuio;
    tuio.portText = std::to_string(sink.port);
    tuio.setSize(384, 480);
    tuio.setup();
    int64_t frame = 0;
    for (auto _ : state) {
        clock.next();
        finder.extractBlobs(images[frame++ & 1]);
        tracker.track(&finder);
        tuio.send2Dblb(tracker.getBlobMap());
    }
    state.counters["tracked"] = double(tracker.getBlobs().size());
}
BENCHMARK(BM_Frame384x480)->Unit(benchmark::kMicrosecond);

} // namespace
