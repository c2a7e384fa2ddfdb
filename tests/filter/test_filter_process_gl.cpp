// The chain's run on frames: background capture and learning, the switches, the published
// textures, against the processor's run of the same chain.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "CpuFilterChain.h"
#include "CpuFilters.h"
#include "FilterGLSupport.h"
#include "ProcessFiltersGPU.h"
#include "ofAppBaseWindow.h"

namespace {

using filtertest::makeTexture;
using filtertest::readRed;

// Frame size used by every test; the circles and rectangle drawn in touched lie inside it.
const int W = 40, H = 30;

// A textured background: noise around a gradient, as a camera sees a surface.
cv::Mat scene(unsigned seed) {
    // Each pixel is 60 + x + y plus 0 to 5 of noise, so values stay between 60 and 60 + 39 + 29 +
    // 5 = 133.
    cv::Mat image(H, W, CV_8UC3);
    cv::RNG rng(seed);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            image.at<cv::Vec3b>(y, x) = cv::Vec3b::all(uchar(60 + x + y + rng.uniform(0, 6)));
    return image;
}

// The scene with bright fingertips (and, when asked, a dark patch).
cv::Mat touched(const cv::Mat& background, bool darkPatch = false) {
    cv::Mat image = background.clone();
    // Fingertips at 230 and 210 are brighter than any scene pixel, and the patch at 10 is darker
    // than any, which the inverse test relies on.
    cv::circle(image, {10, 9}, 3, cv::Scalar::all(230), cv::FILLED);
    cv::circle(image, {28, 20}, 4, cv::Scalar::all(210), cv::FILLED);
    if (darkPatch)
        cv::rectangle(image, {24, 3}, {33, 9}, cv::Scalar::all(10), cv::FILLED);
    return image;
}

cv::Mat zeros() { return cv::Mat::zeros(H, W, CV_32F); }

// Pairs a GPU chain with the processor chain over a windowless app made current. nextFrame fires
// the draw event, which the tests use to move the GPU chain to a new frame number.
class ChainRun : public filtertest::FilterGLTest {
protected:
    void SetUp() override {
        filtertest::FilterGLTest::SetUp();
        current = std::make_unique<ofScopedCurrentWindow>(&window);
        gpu = std::make_unique<ProcessFiltersGPU>();
    }
    // The chain is destroyed before its window stops being current, the reverse of SetUp.
    void TearDown() override {
        gpu.reset();
        current.reset();
        filtertest::FilterGLTest::TearDown();
    }
    // One call on both chains, with the GPU chain's switches copied to the processor's.
    void run(const cv::Mat& frame) {
        // The brace list fills ChainSwitches by field order, so any field added to or reordered in
        // that struct must be mirrored here.
        cpu.switches = {gpu->flipVertical,    gpu->flipHorizontal, gpu->subtractBg,     gpu->dynamicSubtract,
                        gpu->subtractSpeed,   gpu->blobsPresent,   gpu->smoothEnable,   gpu->smooth,
                        gpu->highpassEnable,  gpu->highpassBlur,   gpu->highpassNoise,  gpu->amplifyEnable,
                        gpu->amplify,         gpu->inverse,        gpu->dynamicThreshold, gpu->dynamicThresholdSize,
                        gpu->imageThreshold};
        // The GPU chain gets the frame as an RGB8 texture, while the processor chain reads the
        // same bytes.
        gpu->process(makeTexture(frame));
        cpu.process(frame);
        EXPECT_GL_OK();
    }
    void nextFrame() { window.events().notifyDraw(); }
    // cv::Mat indexes row first, so (x, y) becomes at(y, x).
    float at(const ofTexture& texture, int x, int y) { return readRed(texture).at<float>(y, x); }

    ofAppNoWindow window;
    std::unique_ptr<ofScopedCurrentWindow> current;
    std::unique_ptr<ProcessFiltersGPU> gpu;
    cpuref::FilterChain cpu;
};

// The first call finds no background and captures the frame, so the difference and the result are
// zero on that call and on the ones after.
TEST_F(ChainRun, AStaticSceneShowsNoContactFromTheFirstCallOn) {
    cv::Mat still = scene(1);
    for (int i = 0; i < 3; ++i, nextFrame()) {
        run(still);
        EXPECT_TRUE(filtertest::near(readRed(gpu->resultTexture), zeros(), 0)) << "call " << i;
    }
    // The captured background equals the processor's flipped grey frame on the 8-bit grid.
    EXPECT_TRUE(filtertest::storedAs(readRed(gpu->rawTexture), cpu.flipped));
    EXPECT_TRUE(filtertest::storedAs(readRed(gpu->bgTexture), cpu.flipped));
}

struct SwitchCase {
    const char* label;
    std::function<void(Filters&)> set;
};
std::ostream& operator<<(std::ostream& out, const SwitchCase& c) { return out << c.label; }

class ChainSwitches : public ChainRun, public ::testing::WithParamInterface<SwitchCase> {};

// The first call captures the background and the next frame brings fingertips and a dark patch.
// Stored 8-bit images must match by rounding, float stages to 1e-5, and the binary result exactly.
TEST_P(ChainSwitches, EveryStageImageMatchesTheProcessorsChain) {
    GetParam().set(*gpu);
    cv::Mat background = scene(2);
    run(background);
    nextFrame();
    run(touched(background, true));
    EXPECT_TRUE(filtertest::storedAs(readRed(gpu->rawTexture), cpu.flipped));
    EXPECT_TRUE(filtertest::storedAs(readRed(gpu->bgTexture), cpu.background));
    EXPECT_TRUE(filtertest::near(readRed(gpu->fgTexture), cpu.foreground, 1e-5));
    EXPECT_TRUE(filtertest::near(readRed(gpu->highpassTexture), cpu.highpass, 1e-5));
    EXPECT_TRUE(filtertest::near(readRed(gpu->amplifyTexture), cpu.amplified, 1e-5));
    EXPECT_TRUE(filtertest::near(readRed(gpu->resultTexture), cpu.result, 0));
    // Guards against two all-zero results matching trivially.
    EXPECT_GT(cv::countNonZero(cpu.result), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, ChainSwitches,
    ::testing::Values(SwitchCase{"defaults", [](Filters&) {}},
                      SwitchCase{"dynamic_threshold", [](Filters& f) { f.dynamicThreshold = true; }},
                      SwitchCase{"inverse", [](Filters& f) { f.inverse = true; }},
                      SwitchCase{"mirrored", [](Filters& f) { f.flipVertical = true, f.flipHorizontal = true; }},
                      SwitchCase{"smoothing_off", [](Filters& f) { f.smoothEnable = false; }},
                      SwitchCase{"all_enables_off",
                                 [](Filters& f) { f.smoothEnable = false, f.highpassEnable = false, f.amplifyEnable = false; }},
                      SwitchCase{"highpass_off", [](Filters& f) { f.highpassEnable = false; }}));

TEST_F(ChainRun, InverseShowsWhatIsDarkerThanTheBackground) {
    cv::Mat background = scene(3), frame = touched(background, true);
    run(background);
    run(frame);
    // Without inverse, the brighter fingertip passes and the darker patch clamps to 0; with
    // inverse, background minus frame reverses both.
    EXPECT_EQ(at(gpu->result, 10, 9), 1.0f); // a fingertip
    EXPECT_EQ(at(gpu->result, 28, 6), 0.0f); // the dark patch
    gpu->inverse = true;
    run(frame);
    EXPECT_EQ(at(gpu->result, 10, 9), 0.0f);
    EXPECT_EQ(at(gpu->result, 28, 6), 1.0f);
}

TEST_F(ChainRun, WithTheEnablesOffTheStageImagesAreThePlainDifference) {
    // The comma operator sets all three switches in one statement.
    gpu->smoothEnable = false, gpu->highpassEnable = false, gpu->amplifyEnable = false;
    cv::Mat background = scene(4);
    run(background);
    nextFrame();
    run(touched(background));
    // With every enable off, foreground, highpass and amplified must all equal this one stored
    // difference.
    cv::Mat difference = cpuref::store8(cpuref::difference(cpu.flipped, cpu.background));
    for (const ofTexture* published : {&gpu->fgTexture, &gpu->highpassTexture, &gpu->amplifyTexture})
        EXPECT_TRUE(filtertest::storedAs(readRed(*published), difference));
}

// The detail pass renders into the subtraction stage, which with smoothing off also made the
// foreground it reads: the foreground must come through intact.
TEST_F(ChainRun, WithSmoothingOffTheHighpassReadsTheForegroundIntact) {
    gpu->smoothEnable = false;
    cv::Mat background = scene(5);
    run(background);
    nextFrame();
    run(touched(background));
    cv::Mat foreground = readRed(gpu->fgTexture);
    // Read after the whole run, the foreground must still be the plain stored difference and not
    // the detail rendered later into the same stage.
    EXPECT_TRUE(filtertest::storedAs(foreground, cpuref::store8(cpuref::difference(cpu.flipped, cpu.background))));
    // The high-pass of what the foreground shows, computed from that image alone.
    cv::Mat blurred = cpuref::boxMean(cpuref::boxMean(foreground, 10, 0), 0, 10);
    // The detail is stored on the 8-bit grid and then blurred with half size 3, the noise default.
    cv::Mat detail = cpuref::store8(cpuref::difference(foreground, blurred));
    cv::Mat expected = cpuref::boxMean(cpuref::boxMean(detail, 3, 0), 0, 3);
    EXPECT_TRUE(filtertest::near(readRed(gpu->highpassTexture), expected, 1e-5));
    EXPECT_GT(cv::countNonZero(expected), 0);
}

// rate is the learn rate expected at the default speed 1 for that blobsPresent value.
struct LearnCase {
    const char* label;
    bool blobsPresent;
    double rate;
};
std::ostream& operator<<(std::ostream& out, const LearnCase& c) { return out << c.label; }

class Learning : public ChainRun, public ::testing::WithParamInterface<LearnCase> {};

TEST_P(Learning, MovesTheBackgroundTowardsTheFrameWithin16BitPrecision) {
    gpu->dynamicSubtract = true;
    gpu->blobsPresent = GetParam().blobsPresent;
    cv::Mat background = scene(6), frame = touched(background, true);
    run(background); // captures: nothing to learn from yet
    // The captured accumulator is the 16-bit store of the captured 8-bit background.
    cv::Mat captured = readRed(gpu->backgroundAccum);
    run(frame);
    EXPECT_FLOAT_EQ(gpu->learnFilter->getParameter<float>("fLearnRate").get(), float(GetParam().rate));

    cv::Mat grey = cpuref::store8(cpuref::greyMirrored(cpuref::toUnit(frame), false, false));
    // One learning step: accumulator + (frame - accumulator) * rate, the same as frame * rate +
    // accumulator * (1 - rate).
    cv::Mat expected = captured + (grey - captured) * GetParam().rate;
    cv::Mat learnt = readRed(gpu->backgroundAccum);
    // 0.52 of a 16-bit step allows for the store's half-step rounding plus a little float error.
    EXPECT_TRUE(filtertest::near(learnt, expected, 0.52 / 65535));
    EXPECT_TRUE(filtertest::storedAs(readRed(gpu->background), learnt));
    // At the with_blobs rate, the fingertip at (10, 9) rises from about 73/255 to 230/255. That is
    // a move of about 0.0001 * 0.62 ≈ 6e-5, roughly 4 steps of 1/65535, so it clears the bound.
    EXPECT_GT(cv::norm(learnt, captured, cv::NORM_INF), 2.0 / 65535); // it did move
}

INSTANTIATE_TEST_SUITE_P(Rates, Learning,
                         ::testing::Values(LearnCase{"without_blobs", false, 0.001}, LearnCase{"with_blobs", true, 0.0001}));

// At the without-blobs factor, speed 1000 gives a rate of 1000 * 0.001 = 1. Each learnt background
// is then the frame itself, and the result stays empty.
TEST_F(ChainRun, LearningAtSpeed1000TakesEachFrameAsTheBackground) {
    gpu->dynamicSubtract = true;
    gpu->subtractSpeed = 1000.0f;
    cv::Mat background = scene(7);
    run(background);
    for (const cv::Mat& frame : {touched(background), touched(background, true), background}) {
        nextFrame();
        run(frame);
        EXPECT_TRUE(filtertest::near(readRed(gpu->resultTexture), zeros(), 0));
        EXPECT_TRUE(filtertest::storedAs(readRed(gpu->bgTexture), cpu.flipped));
    }
}

TEST_F(ChainRun, ARequestedCaptureMakesTheFrameTheBackground) {
    cv::Mat background = scene(8), frame = touched(background);
    run(background);
    nextFrame();
    run(frame);
    EXPECT_GT(cv::countNonZero(readRed(gpu->resultTexture)), 0);
    // The request recaptures on this call, so the frame with fingertips becomes the background and
    // the result clears.
    gpu->subtractBg = true;
    nextFrame();
    run(frame);
    gpu->subtractBg = false; // a one-shot request: the caller resets it
    EXPECT_TRUE(filtertest::near(readRed(gpu->resultTexture), zeros(), 0));
    EXPECT_TRUE(filtertest::storedAs(readRed(gpu->bgTexture), cpu.flipped));
    nextFrame();
    run(frame);
    // Once the request is reset, the captured background stays, so the same frame still shows
    // nothing.
    EXPECT_TRUE(filtertest::near(readRed(gpu->resultTexture), zeros(), 0));
}

GLuint idOf(const ofTexture& texture) { return texture.getTextureData().textureID; }

// lastFrame starts at -1. Within one frame number the published bgTexture keeps the captured
// texture while a learning step moves background to another stage, and resultTexture still follows
// result.
TEST_F(ChainRun, PublishesOncePerFrameNumber) {
    EXPECT_EQ(gpu->lastFrame, -1);
    EXPECT_TRUE(gpu->isEmpty(gpu->resultTexture));
    cv::Mat background = scene(9), frame = touched(background);
    run(background);
    EXPECT_EQ(gpu->lastFrame, 0);
    GLuint capturedBg = idOf(gpu->bgTexture);
    EXPECT_EQ(capturedBg, idOf(gpu->background));

    // A learning step within the same frame number moves the background to another stage.
    gpu->dynamicSubtract = true;
    gpu->subtractSpeed = 1000.0f;
    run(frame);
    EXPECT_NE(idOf(gpu->background), capturedBg);
    EXPECT_EQ(idOf(gpu->bgTexture), capturedBg);
    EXPECT_EQ(idOf(gpu->resultTexture), idOf(gpu->result)); // shares the re-rendered result

    // On a new frame number, every published texture shares the GL texture of its working stage
    // image again.
    nextFrame();
    run(frame);
    EXPECT_EQ(gpu->lastFrame, 1);
    EXPECT_EQ(idOf(gpu->bgTexture), idOf(gpu->background));
    for (auto [published, working] : {std::pair{&gpu->rawTexture, &gpu->flipped}, {&gpu->fgTexture, &gpu->foreground},
                                      {&gpu->highpassTexture, &gpu->highpass}, {&gpu->amplifyTexture, &gpu->amplified},
                                      {&gpu->resultTexture, &gpu->result}})
        EXPECT_EQ(idOf(*published), idOf(*working));
}

} // namespace
