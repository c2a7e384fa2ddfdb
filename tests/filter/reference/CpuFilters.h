#pragma once
// The filter chain's passes computed on the processor with OpenCV, as references for the GL
// tests and the benchmarks.
//
// Images are CV_32F with values from 0 to 1, as the shaders see them. What a pass writes into
// an 8- or 16-bit frame buffer is rounded to that buffer's grid with store8 / store16; R32F
// buffers keep the value. Box means leave out the taps beyond the border (the mean shrinks to
// the texels that exist), computed as a sum over the box divided by the count of texels in it.

#include <opencv2/core.hpp>

namespace cpuref {

// Bytes (any channel count) to values from 0 to 1.
cv::Mat toUnit(const cv::Mat& bytes);
// What an 8- or 16-bit single-channel target keeps of a value: clamped and rounded.
cv::Mat store8(const cv::Mat& values);
cv::Mat store16(const cv::Mat& values);
// Values on the 8-bit grid back to bytes.
cv::Mat toBytes(const cv::Mat& values);

// 0.299 r + 0.587 g + 0.114 b of an RGB(A) image (values 0 to 1), mirrored as asked.
cv::Mat greyMirrored(const cv::Mat& rgb, bool vertical, bool horizontal);
// Mean of the (2 halfX + 1) x (2 halfY + 1) box around each pixel, shrinking at the borders.
cv::Mat boxMean(const cv::Mat& values, int halfX, int halfY);
// a - b (may be negative; a store clamps it).
cv::Mat difference(const cv::Mat& a, const cv::Mat& b);
// v * v * amp / 128 on the 0 to 255 scale.
cv::Mat amplify(const cv::Mat& values, int amp);
// 1 where the value is above threshold / 255, else 0.
cv::Mat threshold(const cv::Mat& values, int threshold);
// 1 where the value is above the mean of its block (odd side from threshold, at least 3) by
// more than offset / 255, else 0.
cv::Mat adaptiveThreshold(const cv::Mat& values, int threshold, int offset);
// The block side that the adaptive threshold derives from its "threshold".
int adaptiveBlockSide(int threshold);

} // namespace cpuref
