// The front end's shader texts, rendered as its passes render them (a texture quad through
// the program into a three-channel 8-bit frame buffer) and compared with the processor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "CameraWorldPoint.h"
#include "FilterGLSupport.h"
#include "ShaderLoader.h"
#include "TestSupport.h"
#include "ofFbo.h"
#include "ofGraphics.h"
#include "ofMatrix4x4.h"

namespace {

using filtertest::makeTexture;
using filtertest::randomImage;
using filtertest::readRgb;
using test::worldPoint;

// Loads one front-end shader, then draws one texture through it into a GL_RGB8 frame buffer of the
// texture's size and reads the result back as three float channels.
class FrontEndShader : public filtertest::FilterGLTest {
protected:
    // Built as the front end builds them, from the folder of its application source.
    void load(const std::string& frag) {
        test::LogCapture log;
        std::string caller = std::string(TACTILON_SOURCE_DIR) + "/ofxtactilonapp/src/ofxtactilonapp.cpp";
        // An ASSERT inside this helper returns only from load, so a failed load leaves the test
        // running on an unusable shader.
        ASSERT_TRUE(loadShaderProgram(shader, caller, "shaders/pass.vert", frag, ""));
        ASSERT_EQ(log.count(OF_LOG_ERROR, "ofShader"), 0u);
    }
    // The front end samples its inputs with linear filtering, clamped to the edge.
    ofTexture input(const cv::Mat& image) {
        ofTexture texture = makeTexture(image);
        texture.setTextureMinMagFilter(GL_LINEAR, GL_LINEAR);
        texture.setTextureWrap(GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
        return texture;
    }
    // Each call allocates a fresh frame buffer and clears it to black, so no earlier render can
    // leak into the result.
    cv::Mat render(const ofTexture& drawn, const std::function<void()>& uniforms) {
        int w = int(drawn.getWidth()), h = int(drawn.getHeight());
        ofFbo fbo;
        fbo.allocate(w, h, GL_RGB8);
        fbo.begin();
        ofClear(0, 0, 0, 0);
        shader.begin();
        // Runs after shader.begin because ofShader's uniform setters act on the program that is
        // bound.
        uniforms();
        drawn.draw(0, 0, w, h);
        shader.end();
        fbo.end();
        EXPECT_GL_OK();
        return readRgb(fbo.getTexture());
    }

    ofShader shader;
};

// Repeats one channel into three, for comparing against the three-channel read-back.
cv::Mat grey(const cv::Mat& red) {
    cv::Mat rgb;
    cv::merge(std::vector<cv::Mat>{red, red, red}, rgb);
    return rgb;
}

// [SECTION] Depth clip

struct Box {
    ofVec3f min, max;
};

// flipH and flipV are passed to both the shader and worldPoint; clipZero chooses whether
// zero-depth pixels come out 0 or 1.
struct ClipCase {
    const char* label;
    bool flipH, flipV, clipZero;
};
std::ostream& operator<<(std::ostream& out, const ClipCase& c) { return out << c.label; }

class DepthClipper : public FrontEndShader, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(DepthClipper, KeepsWhatLiesInTheWorldBox) {
    const ClipCase& c = GetParam();
    load("shaders/depth_clipper.frag");
    const int w = 32, h = 24;
    // Depths of 0.4 to 1.6 m with holes.
    cv::Mat depth = randomImage(w, h, CV_16UC1, 31);
    for (int i = 0; i < w * h; ++i)
        depth.at<uint16_t>(i) = i % 7 == 0 ? 0 : uint16_t(400 + depth.at<uint16_t>(i) % 1200);
    // A 20-degree rotation about x combined with a translation, so the box test is not done in
    // camera axes.
    ofMatrix4x4 c2w = ofMatrix4x4::newRotationMatrix(20, 1, 0, 0) * ofMatrix4x4::newTranslationMatrix(0.1f, 0.9f, 0.2f);
    // A box around the middle half of the points on each axis.
    std::vector<float> axes[3];
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            if (uint16_t d = depth.at<uint16_t>(row, col)) {
                ofVec3f p = worldPoint(col, row, w, h, d * 0.001, c2w, c.flipH, c.flipV);
                axes[0].push_back(p.x), axes[1].push_back(p.y), axes[2].push_back(p.z);
            }
    Box box;
    for (int a = 0; a < 3; ++a) {
        std::sort(axes[a].begin(), axes[a].end());
        box.min[a] = axes[a][axes[a].size() / 4];
        box.max[a] = axes[a][axes[a].size() * 3 / 4];
    }

    cv::Mat out = render(input(depth), [&] {
        shader.setUniformMatrix4f("c2w", c2w);
        shader.setUniform3f("min_xyz", box.min);
        shader.setUniform3f("max_xyz", box.max);
        shader.setUniform1i("flip_h", c.flipH);
        shader.setUniform1i("flip_v", c.flipV);
        shader.setUniform1i("clip_zero", c.clipZero);
    });

    int inside = 0, checked = 0;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            uint16_t d = depth.at<uint16_t>(row, col);
            float v = out.at<cv::Vec3f>(row, col)[0];
            if (d == 0) {
                EXPECT_EQ(v, c.clipZero ? 0.0f : 1.0f) << col << ", " << row;
                continue;
            }
            ofVec3f p = worldPoint(col, row, w, h, d * 0.001, c2w, c.flipH, c.flipV);
            // Signed distance to the nearest face: positive inside, negative outside, near zero on
            // a face.
            float margin = std::min({p.x - box.min.x, box.max.x - p.x, p.y - box.min.y, box.max.y - p.y,
                                     p.z - box.min.z, box.max.z - p.z});
            if (std::abs(margin) < 1e-4f)
                continue; // on a face to within float precision
            ++checked;
            inside += margin > 0;
            EXPECT_EQ(v, margin > 0 ? 1.0f : 0.0f) << col << ", " << row << " margin " << margin;
        }
    // Because each axis is cut separately, fewer than half the points fall inside; both bounds
    // only demand that neither class is tiny.
    EXPECT_GT(inside, 20);          // the box holds a fair share of the points...
    EXPECT_LT(inside, checked - 20); // ...and leaves out a fair share
}

INSTANTIATE_TEST_SUITE_P(Flips, DepthClipper,
                         ::testing::Values(ClipCase{"plain", false, false, true}, ClipCase{"flip_h", true, false, true},
                                           ClipCase{"flip_v_zero_kept", false, true, false},
                                           ClipCase{"both_zero_kept", true, true, false}));

TEST_F(FrontEndShader, APointOnAFaceOfTheBoxIsInside) {
    load("shaders/depth_clipper.frag");
    // c2w without its linear part sends every point to its translation, exactly.
    ofMatrix4x4 c2w(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0.25f, -0.75f, 1);
    cv::Mat depth(4, 4, CV_16UC1, cv::Scalar(1000));
    auto clip = [&](ofVec3f min, ofVec3f max) {
        return render(input(depth), [&] {
                   shader.setUniformMatrix4f("c2w", c2w);
                   shader.setUniform3f("min_xyz", min);
                   shader.setUniform3f("max_xyz", max);
               })
            .at<cv::Vec3f>(1, 1)[0];
    };
    // A box shrunk to the point itself still holds it, so both bounds must be inclusive.
    EXPECT_EQ(clip({0.5f, 0.25f, -0.75f}, {0.5f, 0.25f, -0.75f}), 1.0f);
    // The point lies on the x minimum, y maximum and z maximum faces and counts as inside.
    EXPECT_EQ(clip({0.5f, 0.0f, -1.0f}, {1.0f, 0.25f, -0.75f}), 1.0f);
    // The y minimum 0.26 lies just above the point's 0.25, so it is outside.
    EXPECT_EQ(clip({0.5f, 0.26f, -1.0f}, {1.0f, 0.5f, -0.5f}), 0.0f);
}

// [SECTION] Erosion

// Black where more than threshold of the disc's pixels are black (border pixels repeat).
cv::Mat erodeReference(const cv::Mat& binary, int halfWin, double threshold) {
    // The disc holds the offsets with dx² + dy² ≤ halfWin², and coordinates are clamped to the
    // edge as GL_CLAMP_TO_EDGE samples; with halfWin 5 that is 81 pixels, and with halfWin 0 only
    // the centre.
    cv::Mat out(binary.size(), CV_32F);
    for (int y = 0; y < binary.rows; ++y)
        for (int x = 0; x < binary.cols; ++x) {
            int count = 0, hits = 0;
            for (int dy = -halfWin; dy <= halfWin; ++dy)
                for (int dx = -halfWin; dx <= halfWin; ++dx) {
                    if (std::sqrt(double(dx * dx + dy * dy)) > halfWin)
                        continue;
                    ++count;
                    int sx = std::clamp(x + dx, 0, binary.cols - 1), sy = std::clamp(y + dy, 0, binary.rows - 1);
                    hits += binary.at<uchar>(sy, sx) == 0;
                }
            // Strictly greater: with threshold 1.0 the fraction can never exceed it, so that case
            // expects all white.
            out.at<float>(y, x) = double(hits) / count > threshold ? 0.0f : 1.0f;
        }
    return out;
}

struct ErodeCase {
    const char* label;
    int halfWin;
    float threshold;
};
std::ostream& operator<<(std::ostream& out, const ErodeCase& c) { return out << c.label; }

class Erode : public FrontEndShader, public ::testing::WithParamInterface<ErodeCase> {};

TEST_P(Erode, CountsTheBlackPixelsOfTheDisc) {
    load("shaders/erode.frag");
    cv::Mat binary = randomImage(30, 22, CV_8UC1, 41);
    // Every value becomes 0 or 255, with bytes of 70 or less turning black.
    binary = (binary > 70) / 255 * 255; // about a quarter black
    cv::Mat out = render(input(binary), [&] {
        shader.setUniform1i("half_win", GetParam().halfWin);
        shader.setUniform1f("threshold", GetParam().threshold);
    });
    cv::Mat red;
    // Only the red channel is compared with the reference.
    cv::extractChannel(out, red, 0);
    EXPECT_TRUE(filtertest::near(red, erodeReference(binary, GetParam().halfWin, GetParam().threshold), 0));
}

INSTANTIATE_TEST_SUITE_P(Discs, Erode,
                         ::testing::Values(ErodeCase{"default_5_0_2", 5, 0.2f}, ErodeCase{"centre_only", 0, 0.5f},
                                           ErodeCase{"radius_3_half", 3, 0.5f}, ErodeCase{"threshold_1_all_white", 4, 1.0f}));

TEST_F(FrontEndShader, ErosionTurnsAWhitePixelBlackFromSeventeenOfItsEightyOneAndFillsALoneHole) {
    load("shaders/erode.frag");
    // Blackens blackAround disc pixels in scan order around (10, 10), skipping the centre, and
    // returns the centre's output with radius 5 and threshold 0.2.
    auto centreAfter = [&](int blackAround) {
        // blackAround of the disc's other pixels black, the centre white.
        cv::Mat image(21, 21, CV_8UC1, cv::Scalar(255));
        int placed = 0;
        for (int dy = -5; dy <= 5 && placed < blackAround; ++dy)
            for (int dx = -5; dx <= 5 && placed < blackAround; ++dx)
                if ((dx || dy) && dx * dx + dy * dy <= 25)
                    image.at<uchar>(10 + dy, 10 + dx) = 0, ++placed;
        return render(input(image), [&] {
                   shader.setUniform1i("half_win", 5);
                   shader.setUniform1f("threshold", 0.2f);
               })
            .at<cv::Vec3f>(10, 10)[0];
    };
    // 16 of 81 is about 0.198, not above 0.2, so white; 17 of 81 is about 0.210, so black.
    EXPECT_EQ(centreAfter(16), 1.0f);
    EXPECT_EQ(centreAfter(17), 0.0f);

    cv::Mat image(21, 21, CV_8UC1, cv::Scalar(255));
    // 1 of 81 is about 0.012, far below 0.2, so the black centre comes out white and the hole is
    // filled.
    image.at<uchar>(10, 10) = 0; // a lone hole: 1 of 81
    cv::Mat out = render(input(image), [&] {
        shader.setUniform1i("half_win", 5);
        shader.setUniform1f("threshold", 0.2f);
    });
    EXPECT_EQ(out.at<cv::Vec3f>(10, 10)[0], 1.0f);
}

// [SECTION] Mask, amplification, depth colours

TEST_F(FrontEndShader, MaskTakesTheForegroundWhereverTheMaskIsNotZero) {
    load("shaders/mask.frag");
    cv::Mat fg = randomImage(20, 14, CV_8UC1, 51), bg = randomImage(20, 14, CV_8UC1, 52);
    cv::Mat mask = randomImage(20, 14, CV_8UC1, 53);
    for (int i = 0; i < mask.rows * mask.cols; ++i)
        mask.at<uchar>(i) = i % 3 == 0 ? 0 : i % 3 == 1 ? 1 : mask.at<uchar>(i);
    ofTexture fgTex = input(fg), bgTex = input(bg), maskTex = input(mask);
    cv::Mat out = render(fgTex, [&] {
        // Three samplers on units 0 to 2; the foreground texture is also the one drawn.
        shader.setUniformTexture("fg_tex", fgTex, 0);
        shader.setUniformTexture("bg_tex", bgTex, 1);
        shader.setUniformTexture("mask_tex", maskTex, 2);
    });
    cv::Mat expected(fg.size(), CV_32F);
    for (int i = 0; i < fg.rows * fg.cols; ++i)
        expected.at<float>(i) = (mask.at<uchar>(i) > 0 ? fg.at<uchar>(i) : bg.at<uchar>(i)) / 255.0f;
    EXPECT_TRUE(filtertest::storedAs(out, grey(expected)));
}

TEST_F(FrontEndShader, AmplifyScalesTheInfraredImage) {
    load("shaders/amplify.frag");
    // Dividing by 40 caps values at 1638, so after scaling by 50 the largest reach about 1.25 and
    // saturate in the 8-bit target.
    cv::Mat ir = randomImage(20, 14, CV_16UC1, 61) / 40; // up to 1638 of 65535
    cv::Mat out = render(input(ir), [&] { shader.setUniform1f("scale", 50.0f); });
    cv::Mat red;
    ir.convertTo(red, CV_32F, 50.0 / 65535.0);
    cv::Mat zero = cv::Mat::zeros(red.size(), CV_32F), expected;
    // Only red carries the scaled value; green and blue must be 0.
    cv::merge(std::vector<cv::Mat>{red, zero, zero}, expected);
    EXPECT_TRUE(filtertest::storedAs(out, expected));
}

// Fully saturated, full-value HSV to RGB with hue in turns: each channel is |frac(h + k) × 6 − 3|
// − 1 clamped to 0 to 1; hue 0 gives 3 − 1 = 2 for red (clamped to 1) and 1 − 1 = 0 for green and
// blue, that is (1, 0, 0).
cv::Vec3f hsvColour(double hue) {
    cv::Vec3f rgb;
    const double k[3] = {1.0, 2.0 / 3.0, 1.0 / 3.0};
    for (int c = 0; c < 3; ++c) {
        double h = hue + k[c];
        double p = std::abs((h - std::floor(h)) * 6.0 - 3.0);
        rgb[c] = float(std::clamp(p - 1.0, 0.0, 1.0));
    }
    return rgb;
}

TEST_F(FrontEndShader, DepthViewerColoursByDistanceAndBlacksOutHoles) {
    load("shaders/depth_viewer.frag");
    // Dividing by 4 caps depths at 16383 mm; the hue passes 1 from about 14.9 m on and wraps
    // through floor.
    cv::Mat depth = randomImage(20, 14, CV_16UC1, 71) / 4; // up to 16 m, so the hue wraps
    depth.at<uint16_t>(0, 0) = 0;
    depth.at<uint16_t>(0, 1) = 10000; // 10 m: hue 0.67
    depth.at<uint16_t>(0, 2) = 1;     // just above 0 m: red
    cv::Mat out = render(input(depth), [] {});
    cv::Mat expected(depth.size(), CV_32FC3);
    for (int i = 0; i < depth.rows * depth.cols; ++i) {
        double metres = depth.at<uint16_t>(i) * 0.001;
        // A hole is pure black; any other depth has hue metres / 10 × 0.67, so 10 m gives 0.67.
        expected.at<cv::Vec3f>(i) = metres == 0 ? cv::Vec3f(0, 0, 0) : hsvColour(metres / 10.0 * 0.67);
    }
    EXPECT_TRUE(filtertest::storedAs(out, expected));
    EXPECT_EQ(out.at<cv::Vec3f>(0, 0), cv::Vec3f(0, 0, 0));
    // 1 mm gives a hue of about 0.00007, close enough to 0 that red is exactly 1.
    EXPECT_EQ(out.at<cv::Vec3f>(0, 2)[0], 1.0f);
}

} // namespace
