#pragma once
// Images for the filter GL tests: textures made from OpenCV matrices, read back into them,
// and comparisons with the processor references.

#include <gtest/gtest.h>

#include <string>

#include <opencv2/core.hpp>

#include "GLTestContext.h"
#include "ofTexture.h"

namespace filtertest {

// The filter stages sample 2-D textures with normalised coordinates, so every test program
// turns the toolkit's rectangle-texture mode off, as the tracking application does.
class FilterGLTest : public test::GLTest {
protected:
    void SetUp() override;
};

// CV_8UC1/3/4 -> GL_R8/RGB8/RGBA8, CV_16UC1 -> GL_R16, CV_32FC1 -> GL_R32F; row 0 first.
ofTexture makeTexture(const cv::Mat& image);
// Level 0 of a texture as values from 0 to 1: the red channel (CV_32F), or red, green and
// blue (CV_32FC3).
cv::Mat readRed(const ofTexture& texture);
cv::Mat readRgb(const ofTexture& texture);

// Random bytes of the given type, the same for the same seed.
cv::Mat randomImage(int width, int height, int type, unsigned seed);
// An image of one value.
cv::Mat uniformImage(int width, int height, int type, double value);

// Every pixel of an 8-bit (or 16-bit, steps 65535) target holds what rounding the reference
// value gives; where the reference lies within a hair of half a step either neighbour passes.
::testing::AssertionResult storedAs(const cv::Mat& actual, const cv::Mat& reference, double steps = 255.0);
// Every pixel within tolerance of the reference.
::testing::AssertionResult near(const cv::Mat& actual, const cv::Mat& reference, double tolerance);

} // namespace filtertest
