/*
 * Checks the processor references on tiny images whose results are worked out by hand. It covers
 * box means shrinking at the border, strict fixed and adaptive thresholds, the block side derived
 * from the threshold, and how amplify and the 8-bit store round and clamp.
 */
#include <gtest/gtest.h>

#include "CpuFilters.h"

// The processor references the GL tests compare against, checked on hand-computed values.
namespace {

TEST(CpuReference, BoxMeanShrinksToTheTexelsInsideTheImage) {
    cv::Mat row = (cv::Mat_<float>(1, 6) << 1, 2, 3, 4, 5, 6);
    // With halfX 2 the box at x = 0 reaches only x = 0 to 2, so its mean divides by 3, not 5.
    cv::Mat mean = cpuref::boxMean(row, 2, 0);
    EXPECT_FLOAT_EQ(mean.at<float>(0, 0), (1 + 2 + 3) / 3.0f);
    EXPECT_FLOAT_EQ(mean.at<float>(0, 1), (1 + 2 + 3 + 4) / 4.0f);
    EXPECT_FLOAT_EQ(mean.at<float>(0, 2), (1 + 2 + 3 + 4 + 5) / 5.0f);
    EXPECT_FLOAT_EQ(mean.at<float>(0, 5), (4 + 5 + 6) / 3.0f);
}

TEST(CpuReference, ThresholdsAreStrict) {
    cv::Mat values = cpuref::toUnit((cv::Mat_<uchar>(1, 3) << 20, 21, 19));
    cv::Mat fixed = cpuref::threshold(values, 20);
    EXPECT_EQ(fixed.at<float>(0, 0), 0.0f);
    EXPECT_EQ(fixed.at<float>(0, 1), 1.0f);
    EXPECT_EQ(fixed.at<float>(0, 2), 0.0f);
    // Block 3 around the middle pixel: mean 20, so 21 exceeds it by 1 and no more.
    cv::Mat adaptive = cpuref::adaptiveThreshold(values, 3, 0);
    EXPECT_EQ(adaptive.at<float>(0, 1), 1.0f);
    EXPECT_EQ(cpuref::adaptiveThreshold(values, 3, 1).at<float>(0, 1), 0.0f);
    // The side is max(3, t) forced odd: 20 gives 10 * 2 + 1 = 21, 4 gives 5, and 0 is lifted to 3.
    EXPECT_EQ(cpuref::adaptiveBlockSide(20), 21);
    EXPECT_EQ(cpuref::adaptiveBlockSide(3), 3);
    EXPECT_EQ(cpuref::adaptiveBlockSide(4), 5);
    EXPECT_EQ(cpuref::adaptiveBlockSide(0), 3);
}

TEST(CpuReference, AmplifyAndStoresFollowTheTargets) {
    // On the 0 to 255 scale, 10 gives 100 * 300 / 128 = 234.375, stored as 234; 11 gives 121 * 300
    // / 128 ≈ 283.6, clamped to 255.
    cv::Mat amplified = cpuref::toBytes(cpuref::amplify(cpuref::toUnit((cv::Mat_<uchar>(1, 3) << 10, 11, 0)), 300));
    EXPECT_EQ(amplified.at<uchar>(0, 0), 234);
    EXPECT_EQ(amplified.at<uchar>(0, 1), 255);
    EXPECT_EQ(amplified.at<uchar>(0, 2), 0);
    cv::Mat negative = (cv::Mat_<float>(1, 1) << -0.5f);
    EXPECT_EQ(cpuref::store8(negative).at<float>(0, 0), 0.0f);
    cv::Mat red = (cv::Mat_<cv::Vec3f>(1, 1) << cv::Vec3f(1, 0, 0));
    // Pure red keeps only the 0.299 weight: 0.299 * 255 = 76.245, which rounds to 76.
    EXPECT_EQ(cpuref::toBytes(cpuref::greyMirrored(red, false, false)).at<uchar>(0, 0), 76);
}

} // namespace
