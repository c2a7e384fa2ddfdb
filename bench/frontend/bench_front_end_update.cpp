// One update of the front end at its defaults on this machine's renderer: the two camera
// uploads (depth and infrared, 512 x 424, 16 bits), the clip and erosion passes at 512 x 424
// and the mask (two parts), amplification and output passes at 384 x 480, waited for with
// glFinish; with 4, 10, 100 and 1000 control points read from "corners.xml" (points:N), so
// that the cost of the points shows: it should grow no faster than their count, and so should
// that of the window's view, drawn with their overlays (BM_FrontEndDrawGPU). Beside it the
// same work on the processor with OpenCV: the clip through the camera-to-world matrix, the
// disc erosion as a filter with its threshold, the polygon, the perspective warps of the
// eroded clip and of the infrared image, the compositing.
//
//   xvfb-run -a build/bench/frontend/bench_front_end_update
//
// The camera looks at the test table (a tilted plane with a box, fingers and holes); the
// tracking application's background is a grey image, as after its first capture. Besides the
// wall-clock time per frame, core_ms is the processor time of the whole process per frame (the
// renderer's threads included): what a frame costs the machine however busy it is.
#include <epoxy/gl.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/resource.h>

#include <opencv2/imgproc.hpp>

#include "FilterGLSupport.h"
#include "FrontEndReference.h"
#include "GLTestContext.h"
#include "TestSupport.h"
#include "ofAppBaseWindow.h"
#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofxTactilonApp.h"

namespace {

constexpr int kWidth = 512, kHeight = 424;
constexpr int kOutW = 384, kOutH = 480;

// The world frame: the table's, a metre in front of the camera, tilted by 15 degrees.
ofMatrix4x4 worldToCamera() {
    return ofMatrix4x4::newRotationMatrix(15, 1, 0, 0) * ofMatrix4x4::newTranslationMatrix(0, 0, -1);
}

void toPixels(const cv::Mat& image, ofShortPixels& pixels) {
    pixels.allocate(size_t(image.cols), size_t(image.rows), 1);
    std::memcpy(pixels.getData(), image.data, pixels.getTotalBytes());
}

struct GpuRig {
    explicit GpuRig(int controlPoints) {
        ofSetDataPathRoot(data.path());
        // The points as an operator's file brings them: on a circle in both spaces.
        ControlPoints points;
        points.layoutCircle(controlPoints, kOutW, kOutH);
        points.save();
        current = std::make_unique<ofScopedCurrentWindow>(&window);
        tracker = std::make_shared<ofxCorvixApp>();
        front = std::make_shared<ofxTactilonApp>(tracker);
        front->setup();
        front->calibrateRequested = false; // the world frame is the rig's
        // The defaults, whatever the file held.
        front->flipH = true;
        front->flipV = false;
        front->amplify = 5;
        front->outputWidth = kOutW;
        front->outputHeight = kOutH;
        front->clipping = true;
        front->clipZero = true;
        front->minXyz = ofVec3f(-5, -5, -5);
        front->maxXyz = ofVec3f(5, 5, 5);
        front->erodeHalfWin = 5;
        front->erodeThreshold = 0.2f;
        front->w2c = worldToCamera();
        toPixels(fetest::tableDepth(1), front->kinectReader.depthPixels);
        toPixels(fetest::infraredImage(9000), front->kinectReader.irPixels);
        tracker->filterChain.bgTexture =
            filtertest::makeTexture(cv::Mat(kOutH, kOutW, CV_8U, cv::Scalar(40)));
        frame(); // allocates the output and computes the homography
        frame();
        if (front->controlPoints.src.size() != size_t(controlPoints))
            std::fprintf(stderr, "bench_front_end_update: %zu control points instead of %d\n",
                         front->controlPoints.src.size(), controlPoints);
    }
    // What the camera reader's update does with new frames, then the front end's update.
    void frame() {
        front->kinectReader.depthTexture.loadData(front->kinectReader.depthPixels);
        front->kinectReader.irTexture.loadData(front->kinectReader.irPixels);
        front->update();
        glFinish();
    }

    test::ManualClock clock{100000};
    test::TempDir data;
    ofAppNoWindow window;
    std::unique_ptr<ofScopedCurrentWindow> current;
    std::shared_ptr<ofxCorvixApp> tracker;
    std::shared_ptr<ofxTactilonApp> front;
};

// The same frame on the processor. Rays are precomputed per display pixel (with the
// horizontal mirror, display column x has the ray of its own position: the mirrored pixel's
// ray mirrored back).
struct CpuFrame {
    CpuFrame() {
        depth = fetest::tableDepth(1);
        ir = fetest::infraredImage(9000);
        background = cv::Mat(kOutH, kOutW, CV_8U, cv::Scalar(40));
        float f = float((kHeight / 2.0) / std::tan(M_PI / 6));
        rays.create(kHeight, kWidth, CV_32FC3);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                rays.at<cv::Vec3f>(y, x) = {(x - (kWidth - 1) / 2.f) / f, -(y - (kHeight - 1) / 2.f) / f,
                                            -1.f};
        ofMatrix4x4 c2w = worldToCamera().getInverse();
        c2wAffine.create(3, 4, CV_32F);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                c2wAffine.at<float>(r, c) = c2w(c == 3 ? 3 : c, r);
        int half = 5;
        disc = cv::Mat::zeros(2 * half + 1, 2 * half + 1, CV_32F);
        for (int y = -half; y <= half; ++y)
            for (int x = -half; x <= half; ++x)
                if (std::sqrt(float(x * x + y * y)) <= float(half))
                    disc.at<float>(y + half, x + half) = 1, ++discCount;
        // The default four corners, as the front end's first update lays them out.
        ControlPoints points;
        points.layoutCircle(4, kOutW, kOutH);
        homography = cv::Mat(fetest::toMatx(fetest::homographyFor(points.src, points.dst)));
        polygon = cv::Mat::zeros(kOutH, kOutW, CV_8U);
        std::vector<cv::Point> corners;
        for (const ofVec2f& p : points.dst)
            corners.push_back({int(std::lround(p.x)), int(std::lround(p.y))});
        cv::fillPoly(polygon, std::vector<std::vector<cv::Point>>{corners}, cv::Scalar(255));
    }
    void frame() {
        // Clip: the depth in display orientation, camera points, world points, the box.
        cv::flip(depth, shown, 1);
        shown.convertTo(metres, CV_32F, 0.001);
        cv::Mat d3;
        cv::merge(std::vector<cv::Mat>{metres, metres, metres}, d3);
        cv::multiply(rays, d3, camera);
        cv::transform(camera, world, c2wAffine);
        cv::inRange(world, cv::Scalar(-5, -5, -5), cv::Scalar(5, 5, 5), clip);
        clip.setTo(0, shown == 0);
        // Erosion: the share of black pixels in the disc above the threshold.
        cv::Mat black;
        cv::Mat(clip == 0).convertTo(black, CV_32F, 1.0 / 255);
        cv::filter2D(black, hits, CV_32F, disc, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
        eroded = hits <= 0.2 * discCount;
        // Mask: the polygon times the warped eroded image, the polygon alone beyond it.
        cv::warpPerspective(eroded, warpedClip, homography, {kOutW, kOutH}, cv::INTER_LINEAR,
                            cv::BORDER_CONSTANT, cv::Scalar(255));
        cv::multiply(polygon, warpedClip, mask, 1.0 / 255);
        // Amplification: the mirrored infrared image warped and scaled into 8 bits.
        cv::flip(ir, irShown, 1);
        cv::warpPerspective(irShown, warpedIr, homography, {kOutW, kOutH}, cv::INTER_LINEAR);
        warpedIr.convertTo(amplified, CV_8U, 255.0 / 65535 * 5);
        // Output: amplified inside the mask, the background outside.
        background.copyTo(output);
        amplified.copyTo(output, mask);
    }

    cv::Mat depth, ir, background, rays, c2wAffine, disc, homography, polygon;
    int discCount = 0;
    cv::Mat shown, metres, camera, world, clip, hits, eroded, warpedClip, mask, irShown, warpedIr, amplified,
        output;
};

// Processor time of the whole process (every renderer and OpenCV thread), in milliseconds:
// what a frame costs the machine, whatever else runs on it.
double processMillis() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-3;
}

template <class Rig> void measure(benchmark::State& state, Rig& rig) {
    double start = processMillis();
    for (auto _ : state)
        rig.frame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["core_ms"] = (processMillis() - start) / double(state.iterations());
}

void BM_FrontEndUpdateGPU(benchmark::State& state) {
    GpuRig rig(int(state.range(0)));
    measure(state, rig);
}

// The front end's window view drawn into a window-sized frame buffer: the camera and output
// views, the panel and each control point's overlay (its edge, its dot, its pick circle, its
// label) in both lists, so a few draws per point.
void BM_FrontEndDrawGPU(benchmark::State& state) {
    GpuRig rig(int(state.range(0)));
    ofFbo target;
    target.allocate(1024, 848, GL_RGBA8);
    for (auto _ : state) {
        target.begin();
        rig.front->draw();
        target.end();
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FrontEndFrameCPU(benchmark::State& state) {
    CpuFrame cpu;
    measure(state, cpu);
}

// From the four points of the default layout up to the most a "corners.xml" may hold.
void controlPointCounts(benchmark::internal::Benchmark* b) {
    b->ArgName("points")->Arg(4)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_FrontEndUpdateGPU)->Apply(controlPointCounts);
BENCHMARK(BM_FrontEndDrawGPU)->Apply(controlPointCounts);
BENCHMARK(BM_FrontEndFrameCPU)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// The front end needs a GL context: the tests' hidden OpenGL 4.3 core window.
int main(int argc, char** argv) {
    if (!test::GLTestContext::get()) {
        std::fprintf(stderr, "bench_front_end_update: no OpenGL 4.3 core context (run it under xvfb-run)\n");
        return 1;
    }
    ofSetLogLevel(OF_LOG_WARNING);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
