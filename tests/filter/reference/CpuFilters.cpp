#include "CpuFilters.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace cpuref {

namespace {

// Values read from 8-bit images are k / 255 only to float precision; a value within this
// margin of the threshold (far below one 8-bit step) counts as equal to it.
constexpr double tie = 1.0 / 1024.0;

cv::Mat storeOnGrid(const cv::Mat& values, double steps) {
    cv::Mat out(values.size(), CV_32F);
    for (int y = 0; y < values.rows; ++y)
        for (int x = 0; x < values.cols; ++x) {
            double v = std::clamp(double(values.at<float>(y, x)), 0.0, 1.0);
            out.at<float>(y, x) = float(std::round(v * steps) / steps);
        }
    return out;
}

// Sums over the box in double, with zeros beyond the border, so both the sum and the count
// of texels that exist come out exact for the sizes the tests use.
cv::Mat boxSum(const cv::Mat& values, int halfX, int halfY) {
    cv::Mat sum;
    cv::boxFilter(values, sum, CV_64F, cv::Size(2 * halfX + 1, 2 * halfY + 1), cv::Point(-1, -1), false,
                  cv::BORDER_CONSTANT);
    return sum;
}

cv::Mat boxCount(cv::Size size, int halfX, int halfY) {
    return boxSum(cv::Mat::ones(size, CV_64F), halfX, halfY);
}

} // namespace

cv::Mat toUnit(const cv::Mat& bytes) {
    cv::Mat out;
    bytes.convertTo(out, CV_32F, 1.0 / 255.0);
    return out;
}

cv::Mat store8(const cv::Mat& values) { return storeOnGrid(values, 255.0); }
cv::Mat store16(const cv::Mat& values) { return storeOnGrid(values, 65535.0); }

cv::Mat toBytes(const cv::Mat& values) {
    cv::Mat out;
    store8(values).convertTo(out, CV_8U, 255.0);
    return out;
}

cv::Mat greyMirrored(const cv::Mat& rgb, bool vertical, bool horizontal) {
    std::vector<cv::Mat> channels;
    cv::split(rgb, channels);
    cv::Mat grey = 0.299 * channels[0] + 0.587 * channels[1] + 0.114 * channels[2];
    if (vertical && horizontal)
        cv::flip(grey, grey, -1);
    else if (vertical)
        cv::flip(grey, grey, 0);
    else if (horizontal)
        cv::flip(grey, grey, 1);
    return grey;
}

cv::Mat boxMean(const cv::Mat& values, int halfX, int halfY) {
    cv::Mat mean;
    cv::divide(boxSum(values, halfX, halfY), boxCount(values.size(), halfX, halfY), mean);
    mean.convertTo(mean, CV_32F);
    return mean;
}

cv::Mat difference(const cv::Mat& a, const cv::Mat& b) { return a - b; }

cv::Mat amplify(const cv::Mat& values, int amp) {
    cv::Mat v = values * 255.0;
    cv::Mat squared = v.mul(v);
    return squared * (double(amp) / 128.0 / 255.0);
}

cv::Mat threshold(const cv::Mat& values, int threshold) {
    cv::Mat out(values.size(), CV_32F);
    for (int y = 0; y < values.rows; ++y)
        for (int x = 0; x < values.cols; ++x)
            out.at<float>(y, x) = double(values.at<float>(y, x)) * 255.0 > threshold + tie ? 1.0f : 0.0f;
    return out;
}

int adaptiveBlockSide(int threshold) { return (std::max(3, threshold) / 2) * 2 + 1; }

cv::Mat adaptiveThreshold(const cv::Mat& values, int threshold, int offset) {
    int half = adaptiveBlockSide(threshold) / 2;
    cv::Mat sum = boxSum(values, half, half), count = boxCount(values.size(), half, half);
    cv::Mat out(values.size(), CV_32F);
    for (int y = 0; y < values.rows; ++y)
        for (int x = 0; x < values.cols; ++x) {
            double n = count.at<double>(y, x);
            // On the 0 to 255 scale and multiplied by the count, an 8-bit image compares integers.
            double above = (double(values.at<float>(y, x)) * n - sum.at<double>(y, x)) * 255.0;
            out.at<float>(y, x) = above > (offset + tie) * n ? 1.0f : 0.0f;
        }
    return out;
}

} // namespace cpuref
