#pragma once
// Finds the blobs of a binary contact image: OpenCV's contour search, then one qvBlob per
// contour whose area lies strictly inside the operator's window (Min Size squared to Max Size
// squared), measured with its minimum-area rectangle, bounding rectangle, perimeter, centroid
// and at most its first 1024 points.
//
// Parameters, group "Contour Finder": "Min Size" (5, 0..300) and "Max Size" (50, 0..300), in
// pixels, squared for the area window; "Hole" (false): false searches outer contours only,
// true every contour, inner ones as blobs of their own (never marked as holes).
//
// findContours() reads a texture back into contourReadbackPixels and searches that buffer in
// place; it needs the renderer and is defined in the graphics library, with the read-back
// (ContourReadback.h). extractBlobs() is the search itself on an 8-bit one-channel image; any
// other image gives no blobs and an error.
// Each search replaces blobs; the contour buffers are reused from frame to frame. The image is
// read once to find the bands of rows that hold foreground; OpenCV then searches only those
// (cut to their columns), so the cost follows the touches more than the image size.

#include <vector>

#include <opencv2/core.hpp>

#include "ofParameterGroup.h"
#include "ofPixels.h"
#include "qvBlob.h"

class ofTexture;

// The image the contour finder searches: the last read-back of the contact texture.
extern ofPixels contourReadbackPixels;

class ContourFinder {
public:
    ContourFinder();

    ofParameterGroup& getParameters() { return group; }

    // Reads the texture back and searches it; returns blobs.size().
    int findContours(const ofTexture& texture);
    // Searches an 8-bit one-channel image; returns blobs.size(). The image is not changed.
    int extractBlobs(cv::Mat& image);

    std::vector<qvBlob> blobs; // the last search's blobs, in OpenCV's contour order
    ofParameter<int> minSize;
    ofParameter<int> maxSize;
    ofParameter<bool> findHoles;

private:
    void findBands(const cv::Mat& image);
    cv::Rect columnsUsed(const cv::Mat& image, int top, int bottom);

    ofParameterGroup group;
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    // Reused from search to search: where the foreground lies, and one band's contours.
    std::vector<cv::Rect> bands;
    std::vector<std::vector<cv::Point>> bandContours;
    std::vector<uchar> columnMask;
};
