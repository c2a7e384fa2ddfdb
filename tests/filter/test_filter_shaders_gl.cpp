// Each shader of the chain, run through a filter stage on small images and compared with the
// same pass computed on the processor.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "CpuFilters.h"
#include "FilterGLSupport.h"
#include "TestSupport.h"
#include "imagefiltergpu.h"

namespace {

using filtertest::makeTexture;
using filtertest::randomImage;
using filtertest::readRed;
using filtertest::uniformImage;

// Every random and uniform input is W by H; only ramp has another size (16 by 16).
const int W = 23, H = 17;

// One parameterised case: a fragment shader path, the stage's output format, an optional uniform
// setter, one or two input generators and a processor reference that receives the inputs already
// scaled to what the shader samples.
struct ShaderCase {
    const char* label;
    const char* frag;
    GLint format;
    // May be null, in which case the stage keeps whatever values its parameters start with; the
    // test checks for this before calling it.
    std::function<void(ImageFilterGPU&)> uniforms;
    // When input2 is empty the stage gets a default ofTexture as its second input, and the
    // reference gets an empty Mat as its second argument.
    std::function<cv::Mat()> input, input2; // input2 may be empty
    // The reference, from the input values (0 to 1) as the shader sees them.
    std::function<cv::Mat(const cv::Mat&, const cv::Mat&)> reference;
};
// gtest prints a parameter through this operator, so the label names the case in failure output.
std::ostream& operator<<(std::ostream& out, const ShaderCase& c) { return out << c.label; }

// Each byte value 0 to 255 appears exactly once, in row-major order, so pixel (r, c) holds 16r +
// c; for example (1, 4) holds 20, which makes the threshold cases test every level.
cv::Mat ramp() {
    cv::Mat image(16, 16, CV_8UC1);
    for (int i = 0; i < 256; ++i)
        image.at<uchar>(i / 16, i % 16) = uchar(i);
    return image;
}

// The literal's type picks T, so set("threshold", 20) asks the stage's pool for an int parameter
// and set("fLearnRate", 0.25f) for a float one; name is captured as a pointer, which is sound here
// because every caller passes a string literal.
template <class T>
std::function<void(ImageFilterGPU&)> set(const char* name, T value) {
    return [=](ImageFilterGPU& stage) { stage.getParameter<T>(name) = value; };
}
std::function<void(ImageFilterGPU&)> both(std::function<void(ImageFilterGPU&)> a,
                                          std::function<void(ImageFilterGPU&)> b) {
    // The comma operator runs a before b, so the two setters apply in the order given.
    return [=](ImageFilterGPU& stage) { a(stage), b(stage); };
}

// Inputs are generated lazily from a fixed seed, so each case gets the same image on every run and
// distinct seeds give the cases distinct content; flat gives every pixel the same value.
std::function<cv::Mat()> bytes(int type, unsigned seed) { return [=] { return randomImage(W, H, type, seed); }; }
std::function<cv::Mat()> flat(int type, double value) { return [=] { return uniformImage(W, H, type, value); }; }

// v selects the vertical mirror and h the horizontal one, matching bVerticalMirror and
// bHorizontalMirror in the flip cases.
cv::Mat flipRef(const cv::Mat& in, bool v, bool h) { return cpuref::greyMirrored(in, v, h); }

class ChainShader : public filtertest::FilterGLTest, public ::testing::WithParamInterface<ShaderCase> {};

// Builds the stage, sets its uniforms, renders the inputs, then compares the stage's red channel
// with the reference computed from the same inputs.
TEST_P(ChainShader, MatchesTheProcessorReference) {
    const ShaderCase& c = GetParam();
    // Created before the stage, so errors logged while the shader compiles and links at
    // construction are counted.
    test::LogCapture log;
    ImageFilterGPU stage("shaders/pass.vert", c.frag, c.format);
    // ASSERT ends the case here, so a shader that failed to build is reported as such instead of
    // as a wrong image.
    ASSERT_EQ(log.count(OF_LOG_ERROR, "ofShader"), 0u);
    if (c.uniforms)
        c.uniforms(stage);

    cv::Mat in = c.input(), in2 = c.input2 ? c.input2() : cv::Mat();
    ofTexture tex = makeTexture(in), tex2 = in2.empty() ? ofTexture() : makeTexture(in2);
    ofTexture out = stage.apply(tex, tex2);
    EXPECT_GL_OK();

    // Maps stored values onto the 0 to 1 range the shader samples: 16-bit divides by 65535, 8-bit
    // by 255, floats stay as they are; for example an 8-bit 51 becomes 0.2. The second input uses
    // the first input's scale, which is right here because each case gives both inputs the same
    // type.
    double scale = in.depth() == CV_16U ? 1.0 / 65535.0 : in.depth() == CV_32F ? 1.0 : 1.0 / 255.0;
    cv::Mat values, values2;
    in.convertTo(values, CV_MAKETYPE(CV_32F, in.channels()), scale);
    if (!in2.empty())
        in2.convertTo(values2, CV_MAKETYPE(CV_32F, in2.channels()), scale);
    // A one-channel texture samples as red with zero green and blue, so the reference gets a
    // three-channel image of that shape and its grey weighting sees only red.
    if (values.channels() == 1 && std::string(c.frag) == "shaders/flip.frag") {
        cv::Mat zero = cv::Mat::zeros(values.size(), CV_32F);
        cv::merge(std::vector<cv::Mat>{values.clone(), zero, zero}, values);
    }
    cv::Mat expected = c.reference(values, values2);
    // A float target is compared within 2e-6; the 16-bit and 8-bit targets are checked with
    // storedAs on a grid of 65535 or 255 levels.
    if (c.format == GL_R32F)
        EXPECT_TRUE(filtertest::near(readRed(out), expected, 2e-6));
    else
        EXPECT_TRUE(filtertest::storedAs(readRed(out), expected, c.format == GL_R16 ? 65535.0 : 255.0));
}

using cpuref::boxMean;

// Learn rates 0 and 1 pin down which input is weighted by fLearnRate: 0 must return the second
// input and 1 the first, and 0.25 must give a quarter of the first plus three quarters of the
// second. A darker first frame subtracts to 0 rather than wrapping. half_kernel 40 exceeds the
// 17-row height. In the adaptive cases the labels give the block side each "threshold" value is
// meant to yield (20 to 21, 4 to 5, 3 and 0 to 3), while the reference gets the raw values. A flat
// image equals its local mean everywhere, so the expected black output requires a strict
// comparison even with offset 0.
INSTANTIATE_TEST_SUITE_P(
    Shaders, ChainShader,
    ::testing::Values(
        // Grey weights and the mirrors.
        ShaderCase{"flip_none", "shaders/flip.frag", GL_R8, nullptr, bytes(CV_8UC3, 1), nullptr,
                   [](auto& a, auto&) { return flipRef(a, false, false); }},
        ShaderCase{"flip_vertical", "shaders/flip.frag", GL_R8, set("bVerticalMirror", true), bytes(CV_8UC3, 2),
                   nullptr, [](auto& a, auto&) { return flipRef(a, true, false); }},
        ShaderCase{"flip_horizontal", "shaders/flip.frag", GL_R8, set("bHorizontalMirror", true),
                   bytes(CV_8UC4, 3), nullptr, [](auto& a, auto&) { return flipRef(a, false, true); }},
        ShaderCase{"flip_both", "shaders/flip.frag", GL_R8,
                   both(set("bVerticalMirror", true), set("bHorizontalMirror", true)), bytes(CV_8UC3, 4), nullptr,
                   [](auto& a, auto&) { return flipRef(a, true, true); }},
        ShaderCase{"flip_one_channel_reads_red", "shaders/flip.frag", GL_R8, nullptr, bytes(CV_8UC1, 5), nullptr,
                   [](auto& a, auto&) { return flipRef(a, false, false); }},
        // The running background average.
        ShaderCase{"learn_rate_0_keeps_tex2", "shaders/addWeighted.frag", GL_R16, set("fLearnRate", 0.0f),
                   bytes(CV_16UC1, 6), bytes(CV_16UC1, 7), [](auto&, auto& b) { return b; }},
        ShaderCase{"learn_rate_1_takes_tex", "shaders/addWeighted.frag", GL_R16, set("fLearnRate", 1.0f),
                   bytes(CV_16UC1, 8), bytes(CV_16UC1, 9), [](auto& a, auto&) { return a; }},
        ShaderCase{"learn_rate_quarter", "shaders/addWeighted.frag", GL_R16, set("fLearnRate", 0.25f),
                   bytes(CV_8UC1, 10), bytes(CV_8UC1, 11),
                   [](auto& a, auto& b) { return cv::Mat(a * 0.25 + b * 0.75); }},
        // Differences: an 8-bit target keeps what is brighter.
        ShaderCase{"subtract", "shaders/subtract.frag", GL_R8, nullptr, bytes(CV_8UC1, 12), bytes(CV_8UC1, 13),
                   [](auto& a, auto& b) { return cpuref::difference(a, b); }},
        ShaderCase{"subtract_darker_frame_is_0", "shaders/subtract.frag", GL_R8, nullptr, flat(CV_8UC1, 90),
                   flat(CV_8UC1, 200), [](auto& a, auto&) { return cv::Mat(cv::Mat::zeros(a.size(), CV_32F)); }},
        ShaderCase{"subtract_floats", "shaders/subtract.frag", GL_R8, nullptr, bytes(CV_32FC1, 14),
                   bytes(CV_32FC1, 15), [](auto& a, auto& b) { return cpuref::difference(a, b); }},
        // Box means that shrink at the borders.
        ShaderCase{"blur_h_2", "shaders/blur_h.frag", GL_R32F, set("half_kernel", 2), bytes(CV_8UC1, 16), nullptr,
                   [](auto& a, auto&) { return boxMean(a, 2, 0); }},
        ShaderCase{"blur_v_3", "shaders/blur_v.frag", GL_R32F, set("half_kernel", 3), bytes(CV_32FC1, 17), nullptr,
                   [](auto& a, auto&) { return boxMean(a, 0, 3); }},
        ShaderCase{"blur_h_0_is_identity", "shaders/blur_h.frag", GL_R32F, set("half_kernel", 0),
                   bytes(CV_8UC1, 18), nullptr, [](auto& a, auto&) { return a; }},
        ShaderCase{"blur_v_wider_than_image", "shaders/blur_v.frag", GL_R32F, set("half_kernel", 40),
                   bytes(CV_8UC1, 19), nullptr, [](auto& a, auto&) { return boxMean(a, 0, 40); }},
        // Amplification saturates the 8-bit target.
        ShaderCase{"amplify_300_ramp", "shaders/amplify.frag", GL_R8, set("highpassAmp", 300), ramp, nullptr,
                   [](auto& a, auto&) { return cpuref::amplify(a, 300); }},
        ShaderCase{"amplify_17_floats", "shaders/amplify.frag", GL_R8, set("highpassAmp", 17), bytes(CV_32FC1, 21),
                   nullptr, [](auto& a, auto&) { return cpuref::amplify(a, 17); }},
        // Strict thresholds.
        ShaderCase{"threshold_20_ramp", "shaders/threshold.frag", GL_R8, set("threshold", 20), ramp, nullptr,
                   [](auto& a, auto&) { return cpuref::threshold(a, 20); }},
        ShaderCase{"threshold_0_ramp", "shaders/threshold.frag", GL_R8, set("threshold", 0), ramp, nullptr,
                   [](auto& a, auto&) { return cpuref::threshold(a, 0); }},
        ShaderCase{"threshold_254_ramp", "shaders/threshold.frag", GL_R8, set("threshold", 254), ramp, nullptr,
                   [](auto& a, auto&) { return cpuref::threshold(a, 254); }},
        ShaderCase{"threshold_77_floats", "shaders/threshold.frag", GL_R8, set("threshold", 77), bytes(CV_32FC1, 22),
                   nullptr, [](auto& a, auto&) { return cpuref::threshold(a, 77); }},
        // Mean adaptive threshold: block side from "threshold", offset "threshSize".
        ShaderCase{"adaptive_block_21_offset_7", "shaders/adaptiveThreshold.frag", GL_R8,
                   both(set("threshold", 20), set("threshSize", 7)), bytes(CV_8UC1, 23), nullptr,
                   [](auto& a, auto&) { return cpuref::adaptiveThreshold(a, 20, 7); }},
        ShaderCase{"adaptive_block_3_offset_0", "shaders/adaptiveThreshold.frag", GL_R8,
                   both(set("threshold", 3), set("threshSize", 0)), bytes(CV_8UC1, 24), nullptr,
                   [](auto& a, auto&) { return cpuref::adaptiveThreshold(a, 3, 0); }},
        ShaderCase{"adaptive_block_5_offset_2", "shaders/adaptiveThreshold.frag", GL_R8,
                   both(set("threshold", 4), set("threshSize", 2)), bytes(CV_8UC1, 25), nullptr,
                   [](auto& a, auto&) { return cpuref::adaptiveThreshold(a, 4, 2); }},
        ShaderCase{"adaptive_block_3_from_0_floats", "shaders/adaptiveThreshold.frag", GL_R8,
                   both(set("threshold", 0), set("threshSize", 1)), bytes(CV_32FC1, 26), nullptr,
                   [](auto& a, auto&) { return cpuref::adaptiveThreshold(a, 0, 1); }},
        ShaderCase{"adaptive_uniform_is_black", "shaders/adaptiveThreshold.frag", GL_R8,
                   both(set("threshold", 20), set("threshSize", 0)), flat(CV_8UC1, 77), nullptr,
                   [](auto& a, auto&) { return cv::Mat(cv::Mat::zeros(a.size(), CV_32F)); }}));

} // namespace
