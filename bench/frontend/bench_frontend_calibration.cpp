// One surface calibration of the front end on a full 512 x 424 depth frame: every pixel tested
// against the source polygon, the least-squares plane through the samples inside it (some
// 90000 for the default four corners), the mid-points and the world-to-camera matrix; with 4,
// 10, 100 and 1000 control points laid out on the default circle (points:N), since the
// polygon test of every pixel walks every edge.
//
//   build/bench/frontend/bench_frontend_calibration
//
// The frame is a plane tilted 20 degrees, 1.2 m away, with a hole every 97 pixels. The
// calibration's console lines go to /dev/null while it is timed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "ofxTactilonApp.h"

namespace {

ofShortPixels tiltedPlane() {
    ofShortPixels pixels;
    pixels.allocate(512, 424, 1);
    const double f = 212 / std::tan(M_PI / 6), tilt = 20 * M_PI / 180;
    for (int y = 0; y < 424; ++y)
        for (int x = 0; x < 512; ++x) {
            const double ry = -(y - 211.5) / f;
            const double t = 1.2 * std::cos(tilt) / (std::cos(tilt) - std::sin(tilt) * ry);
            pixels.at(size_t(x), size_t(y)) = (x * 424 + y) % 97 ? static_cast<unsigned short>(t * 1000) : 0;
        }
    return pixels;
}

// Standard output into /dev/null while it lives.
struct QuietStdout {
    QuietStdout() : saved(::dup(1)) {
        std::fflush(stdout);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::close(null);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        ::dup2(saved, 1);
        ::close(saved);
    }
    int saved;
};

void BM_AutoCalibrate(benchmark::State& state) {
    ofxTactilonApp app(nullptr);
    app.setupParams();
    app.controlPoints.layoutCircle(int(state.range(0)), 384, 480);
    app.computeHomography();
    const ofShortPixels depth = tiltedPlane();
    {
        QuietStdout quiet;
        for (auto _ : state) {
            app.autoCalibrate(depth);
            benchmark::DoNotOptimize(app.w2c);
        }
    }
    state.SetLabel("512 x 424");
}
BENCHMARK(BM_AutoCalibrate)
    ->ArgName("points")
    ->Arg(4)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);

} // namespace
