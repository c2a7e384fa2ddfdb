#include "ContourFinder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <opencv2/imgproc.hpp>

#include "ofLog.h"
#include "ofMath.h"

ofPixels contourReadbackPixels;

namespace {

constexpr size_t maxBlobPoints = 1024;

bool rowHasForeground(const uchar* row, int width) {
    // 64 bytes at a time without a branch inside, which the compiler turns into vector code;
    // contact images are mostly black, so most rows are read to their end.
    int x = 0;
    for (; x + 64 <= width; x += 64) {
        uint64_t any = 0;
        for (int i = 0; i < 64; i += 8) {
            uint64_t word;
            std::memcpy(&word, row + x + i, 8);
            any |= word;
        }
        if (any)
            return true;
    }
    for (; x < width; ++x)
        if (row[x])
            return true;
    return false;
}

// Below this many empty rows between two runs of foreground a second contour search costs
// more than searching the empty rows along with them.
constexpr int bandGapRows = 32;

qvBlob measure(const std::vector<cv::Point>& contour, float area) {
    qvBlob blob;
    blob.id = -1;
    cv::Rect bounds = cv::boundingRect(contour);
    blob.boundingRect.set(float(bounds.x), float(bounds.y), float(bounds.width), float(bounds.height));
    cv::RotatedRect box = cv::minAreaRect(contour);
    blob.box.set(box.center.x, box.center.y, box.size.width, box.size.height);
    blob.angle = ofDegToRad(box.angle);
    blob.area = std::fabs(area);
    blob.length = float(cv::arcLength(contour, true));
    cv::Moments m = cv::moments(contour, false);
    if (m.m00 > 0)
        blob.centroid.set(float(m.m10 / m.m00), float(m.m01 / m.m00), 0);
    else
        blob.centroid.set(float(contour[0].x), float(contour[0].y), 0);
    size_t n = std::min(contour.size(), maxBlobPoints);
    blob.pts.reserve(n);
    for (size_t i = 0; i < n; ++i)
        blob.pts.emplace_back(float(contour[i].x), float(contour[i].y), 0.f);
    blob.nPts = int32_t(n);
    return blob;
}

} // namespace

ContourFinder::ContourFinder() {
    group.setName("Contour Finder");
    minSize.set("Min Size", 5, 0, 300);
    maxSize.set("Max Size", 50, 0, 300);
    findHoles.set("Hole", false);
    group.add(minSize);
    group.add(maxSize);
    group.add(findHoles);
}

// The image's foreground in horizontal bands: runs of rows with foreground, split where at
// least bandGapRows empty rows lie between them, each cut to the columns its foreground uses.
// A contour never crosses an empty row, so searching the bands finds every contour of the
// whole image, while the empty rest of a contact image is only read once, here.
void ContourFinder::findBands(const cv::Mat& image) {
    bands.clear();
    int y = 0;
    while (y < image.rows) {
        while (y < image.rows && !rowHasForeground(image.ptr<uchar>(y), image.cols))
            ++y;
        if (y == image.rows)
            break;
        int top = y, bottom = y + 1, gap = 0;
        for (++y; y < image.rows && gap < bandGapRows; ++y) {
            if (rowHasForeground(image.ptr<uchar>(y), image.cols))
                bottom = y + 1, gap = 0;
            else
                ++gap;
        }
        y = bottom;
        bands.push_back(columnsUsed(image, top, bottom));
    }
}

cv::Rect ContourFinder::columnsUsed(const cv::Mat& image, int top, int bottom) {
    columnMask.assign(size_t(image.cols), 0);
    uchar* mask = columnMask.data();
    for (int y = top; y < bottom; ++y) {
        const uchar* row = image.ptr<uchar>(y);
        for (int x = 0; x < image.cols; ++x)
            mask[x] |= row[x];
    }
    int left = 0, right = image.cols;
    while (!mask[left])
        ++left;
    while (!mask[right - 1])
        --right;
    return {left, top, right - left, bottom - top};
}

int ContourFinder::extractBlobs(cv::Mat& image) {
    blobs.clear();
    contours.clear();
    hierarchy.clear();
    if (image.empty())
        return 0;
    if (image.type() != CV_8UC1) {
        ofLogError("ContourFinder") << "cannot search an image of OpenCV type " << image.type()
                                    << ", only 8-bit images of one channel";
        return 0;
    }

    int mode = findHoles ? cv::RETR_LIST : cv::RETR_EXTERNAL;
    findBands(image);
    // OpenCV lists the contours of an image from the last found to the first, so the bands
    // from the bottom up give the same order as one search of the whole image.
    for (auto band = bands.rbegin(); band != bands.rend(); ++band) {
        cv::findContours(image(*band), bandContours, hierarchy, mode, cv::CHAIN_APPROX_SIMPLE, band->tl());
        for (auto& contour : bandContours)
            contours.push_back(std::move(contour));
    }

    // In 64 bits: the sizes are not clamped, and a stored value may be far outside 0..300.
    const float minArea = float(int64_t(minSize.get()) * minSize.get());
    const float maxArea = float(int64_t(maxSize.get()) * maxSize.get());
    for (const auto& contour : contours) {
        float area = float(cv::contourArea(contour, false));
        if (minArea < area && area < maxArea)
            blobs.push_back(measure(contour, area));
    }
    return int(blobs.size());
}
