/*
 * Finds the outlines of the non-zero regions in an 8-bit, one-channel image and turns each outline
 * whose area is in range into a measured qvBlob. extractBlobs first drops the last call's blobs,
 * contours and hierarchy, then checks the image type. It narrows the search to the rectangle that
 * holds foreground, runs OpenCV's contour search there and keeps the outlines whose area lies
 * strictly between the squared minimum and maximum sizes. The three settings live in one named
 * parameter group that a panel can show.
 */
#include "ContourFinder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <opencv2/imgproc.hpp>

#include "ofLog.h"
#include "ofMath.h"

// Buffer for the contact image's read-back. The image that is searched points into it without a
// copy, so it must stay allocated and unresized while extractBlobs runs.
ofPixels contourReadbackPixels;

namespace {

// Longer contours keep only their first 1024 points; nPts records how many were kept.
constexpr size_t maxBlobPoints = 1024;

bool rowHasForeground(const uchar* row, int width) {
    // Word-wise first: contact images are mostly black, so most rows end here quickly.
    int x = 0;
    // memcpy reads eight bytes at any alignment. For a row 13 wide, bytes 0 to 7 are tested as one
    // word and bytes 8 to 12 one at a time.
    for (; x + 8 <= width; x += 8) {
        uint64_t word;
        std::memcpy(&word, row + x, 8);
        if (word)
            return true;
    }
    for (; x < width; ++x)
        if (row[x])
            return true;
    return false;
}

// The smallest rectangle holding every non-zero pixel; empty when there is none. Searching
// only there gives the same contours as searching the whole image, because outside it there
// is nothing but background, which the contour search pads around any image anyway.
cv::Rect foregroundBounds(const cv::Mat& image) {
    int top = 0, bottom = image.rows;
    while (top < bottom && !rowHasForeground(image.ptr<uchar>(top), image.cols))
        ++top;
    while (bottom > top && !rowHasForeground(image.ptr<uchar>(bottom - 1), image.cols))
        --bottom;
    if (top == bottom)
        return {};
    std::vector<uchar> columns(size_t(image.cols), 0);
    for (int y = top; y < bottom; ++y) {
        const uchar* row = image.ptr<uchar>(y);
        for (int x = 0; x < image.cols; ++x)
            columns[size_t(x)] |= row[x];
    }
    int left = 0, right = image.cols;
    // Both scans end, because top < bottom here means at least one column holds a non-zero byte.
    while (!columns[size_t(left)])
        ++left;
    while (!columns[size_t(right - 1)])
        --right;
    return {left, top, right - left, bottom - top};
}

qvBlob measure(const std::vector<cv::Point>& contour, float area) {
    qvBlob blob;
    blob.id = -1;
    cv::Rect bounds = cv::boundingRect(contour);
    blob.boundingRect.set(float(bounds.x), float(bounds.y), float(bounds.width), float(bounds.height));
    cv::RotatedRect box = cv::minAreaRect(contour);
    blob.box.set(box.center.x, box.center.y, box.size.width, box.size.height);
    // minAreaRect gives its angle in degrees; the blob stores radians.
    blob.angle = ofDegToRad(box.angle);
    blob.area = std::fabs(area);
    blob.length = float(cv::arcLength(contour, true));
    cv::Moments m = cv::moments(contour, false);
    // A contour that is a point or a line has zero area moment, so its first point stands in for
    // the centroid.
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

    // RETR_LIST also returns hole outlines, as separate contours; RETR_EXTERNAL returns only the
    // outermost ones.
    int mode = findHoles ? cv::RETR_LIST : cv::RETR_EXTERNAL;
    cv::Rect bounds = foregroundBounds(image);
    if (bounds.empty())
        return 0;
    // The offset moves the points from the sub-image back into whole-image coordinates.
    cv::findContours(image(bounds), contours, hierarchy, mode, cv::CHAIN_APPROX_SIMPLE, bounds.tl());

    // In 64 bits: the sizes are not clamped, and a stored value may be far outside 0..300.
    const float minArea = float(int64_t(minSize.get()) * minSize.get());
    const float maxArea = float(int64_t(maxSize.get()) * maxSize.get());
    for (const auto& contour : contours) {
        float area = float(cv::contourArea(contour, false));
        // The bounds are exclusive. With Min Size 5 and Max Size 50, an area of 25 is dropped, 26
        // is kept, and 2500 is dropped.
        if (minArea < area && area < maxArea)
            blobs.push_back(measure(contour, area));
    }
    return int(blobs.size());
}
