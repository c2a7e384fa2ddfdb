#include "CpuFilters.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

namespace cpuref {

namespace {

// Values read from 8-bit images are k / 255 only to float precision; a value within this
// margin of the threshold (far below one 8-bit step) counts as equal to it.
constexpr double tie = 1.0 / 1024.0;

// Clamped and rounded to the grid of an 8- or 16-bit target, back as values.
cv::Mat storeOnGrid(const cv::Mat& values, int depth, double steps) {
    cv::Mat stored, out;
    values.convertTo(stored, depth, steps);
    stored.convertTo(out, CV_32F, 1.0 / steps);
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

// How many texels of the box around each pixel lie inside the image: a product of the
// counts along each axis.
cv::Mat boxCount(cv::Size size, int halfX, int halfY) {
    auto inside = [](int at, int half, int length) {
        return double(std::min(at + half, length - 1) - std::max(at - half, 0) + 1);
    };
    cv::Mat count(size, CV_64F);
    for (int y = 0; y < size.height; ++y) {
        double rows = inside(y, halfY, size.height);
        double* c = count.ptr<double>(y);
        for (int x = 0; x < size.width; ++x)
            c[x] = rows * inside(x, halfX, size.width);
    }
    return count;
}

} // namespace

cv::Mat toUnit(const cv::Mat& bytes) {
    cv::Mat out;
    bytes.convertTo(out, CV_32F, 1.0 / 255.0);
    return out;
}

cv::Mat store8(const cv::Mat& values) { return storeOnGrid(values, CV_8U, 255.0); }
cv::Mat store16(const cv::Mat& values) { return storeOnGrid(values, CV_16U, 65535.0); }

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
    cv::Mat out;
    cv::threshold(values, out, (threshold + tie) / 255.0, 1.0, cv::THRESH_BINARY);
    return out;
}

int adaptiveBlockSide(int threshold) { return (std::max(3, threshold) / 2) * 2 + 1; }

cv::Mat adaptiveThreshold(const cv::Mat& values, int threshold, int offset) {
    int half = adaptiveBlockSide(threshold) / 2;
    cv::Mat sum = boxSum(values, half, half), count = boxCount(values.size(), half, half);
    cv::Mat out(values.size(), CV_32F);
    for (int y = 0; y < values.rows; ++y) {
        const float* v = values.ptr<float>(y);
        const double *s = sum.ptr<double>(y), *n = count.ptr<double>(y);
        float* o = out.ptr<float>(y);
        // On the 0 to 255 scale and multiplied by the count, an 8-bit image compares integers.
        for (int x = 0; x < values.cols; ++x)
            o[x] = (double(v[x]) * n[x] - s[x]) * 255.0 > (offset + tie) * n[x] ? 1.0f : 0.0f;
    }
    return out;
}

} // namespace cpuref
