/*
 * Helpers for the filter tests that move images between OpenCV matrices and OpenGL textures and
 * compare the results. makeTexture picks a GL storage layout from the matrix type and uploads
 * tightly packed rows. readRed and readRgb read mip level 0 back as floats. storedAs and near both
 * go through one comparison that lists where the values differ. FilterGLTest::SetUp turns off
 * openFrameworks' rectangle textures, so the textures it makes are ordinary 2D ones.
 */
#include "FilterGLSupport.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <stdexcept>

namespace filtertest {

namespace {

struct Layout {
    GLint internalFormat;
    GLenum format;
    GLenum type;
};

// Only these five matrix types have a layout; any other type, such as CV_16UC3, throws.
Layout layoutOf(const cv::Mat& image) {
    switch (image.type()) {
    case CV_8UC1: return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
    case CV_8UC3: return {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE};
    case CV_8UC4: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case CV_16UC1: return {GL_R16, GL_RED, GL_UNSIGNED_SHORT};
    case CV_32FC1: return {GL_R32F, GL_RED, GL_FLOAT};
    }
    throw std::invalid_argument("no texture layout for this image type");
}

cv::Mat readChannels(const ofTexture& texture, GLenum format, int type) {
    const ofTextureData& data = texture.getTextureData();
    cv::Mat out(int(texture.getHeight()), int(texture.getWidth()), type);
    glBindTexture(data.textureTarget, data.textureID);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Always read as GL_FLOAT, so the caller passes a float matrix type; normalized formats come
    // back scaled to 0..1, so an 8-bit 200 reads as about 0.784.
    glGetTexImage(data.textureTarget, 0, format, GL_FLOAT, out.data);
    glBindTexture(data.textureTarget, 0);
    return out;
}

// The first pixels that differ, to say where a comparison failed.
::testing::AssertionResult compare(const cv::Mat& actual, const cv::Mat& reference, double steps, double tolerance) {
    if (actual.size() != reference.size() || actual.channels() != reference.channels())
        return ::testing::AssertionFailure() << "sizes or channels differ: " << actual.size() << " x "
                                             << actual.channels() << " against " << reference.size() << " x "
                                             << reference.channels();
    std::ostringstream where;
    int wrong = 0;
    const int channels = actual.channels();
    for (int y = 0; y < actual.rows; ++y)
        for (int x = 0; x < actual.cols; ++x)
            for (int c = 0; c < channels; ++c) {
                double a = actual.ptr<float>(y)[x * channels + c];
                double r = reference.ptr<float>(y)[x * channels + c];
                // With steps, the comparison is on the stored integer scale: the reference is
                // clamped to [0,1], both values are scaled, and they must agree within half a step
                // plus slack. For steps 255, r 0.5 gives 127.5 and a 128/255 gives 128; the
                // difference of 0.5 passes.
                bool ok = steps > 0 ? std::abs(a * steps - std::clamp(r, 0.0, 1.0) * steps) <= 0.5 + 1e-2
                                    : std::abs(a - r) <= tolerance;
                // Every mismatch is counted, but only the first five are listed.
                if (!ok && ++wrong <= 5)
                    where << " (" << x << ", " << y << ", channel " << c << "): " << a << " against " << r << ";";
            }
    if (wrong == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " values differ:" << where.str();
}

} // namespace

void FilterGLTest::SetUp() {
    test::GLTest::SetUp();
    ofDisableArbTex();
}

ofTexture makeTexture(const cv::Mat& image) {
    Layout layout = layoutOf(image);
    // A non-continuous matrix, such as a region of a larger one, is cloned so its rows lie end to
    // end. Unpack alignment 1 then stops GL from expecting rows padded to four bytes, for example
    // a 3-pixel 8-bit row.
    cv::Mat packed = image.isContinuous() ? image : image.clone();
    ofTexture texture;
    texture.allocate(packed.cols, packed.rows, layout.internalFormat);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    texture.loadData(packed.data, packed.cols, packed.rows, layout.format, layout.type);
    return texture;
}

cv::Mat readRed(const ofTexture& texture) { return readChannels(texture, GL_RED, CV_32FC1); }
cv::Mat readRgb(const ofTexture& texture) { return readChannels(texture, GL_RGB, CV_32FC3); }

cv::Mat randomImage(int width, int height, int type, unsigned seed) {
    cv::Mat image(height, width, type);
    cv::RNG rng(seed);
    // The upper bound is exclusive, which covers the full 8- and 16-bit ranges and gives [0,1) for
    // floats.
    double top = CV_MAT_DEPTH(type) == CV_16U ? 65536 : CV_MAT_DEPTH(type) == CV_32F ? 1 : 256;
    rng.fill(image, cv::RNG::UNIFORM, 0, top);
    return image;
}

cv::Mat uniformImage(int width, int height, int type, double value) {
    return cv::Mat(height, width, type, cv::Scalar::all(value));
}

::testing::AssertionResult storedAs(const cv::Mat& actual, const cv::Mat& reference, double steps) {
    // The zero tolerance is unused unless steps is 0, in which case the values must match exactly.
    return compare(actual, reference, steps, 0);
}

::testing::AssertionResult near(const cv::Mat& actual, const cv::Mat& reference, double tolerance) {
    return compare(actual, reference, 0, tolerance);
}

} // namespace filtertest
