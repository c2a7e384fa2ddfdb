#pragma once
// The front end's passes worked out on the processor, pixel for pixel as the graphics card
// draws them: pixel centres, bilinear sampling clamped to the edge, texture quads warped
// through the homography. Each result comes with the pixels where the card may rightly decide
// either way (a point on a face of the box, a pixel centre on an edge), for the tests to skip.

#include <vector>

#include <opencv2/core.hpp>

#include "CameraWorldPoint.h"
#include "ofMatrix4x4.h"
#include "ofVec2f.h"
#include "ofVec3f.h"

namespace fetest {

// The homography in the front end's 4 x 4 layout and as the 3 x 3 matrix for column vectors.
cv::Matx33d toMatx(const ofMatrix4x4& homography);
ofMatrix4x4 fromMatx(const cv::Matx33d& h);
// The homography that takes the four source points onto the four destination points, with
// the sign that gives each source point a positive w, so that the graphics pipeline draws it.
ofMatrix4x4 homographyFor(const std::vector<ofVec2f>& src, const std::vector<ofVec2f>& dst);
// (x, y) through a 3 x 3 homography.
ofVec2f mapPoint(const cv::Matx33d& h, const ofVec2f& p);

// The world point of camera pixel (col, row), shared with the shader suites.
using test::worldPoint;

struct ClipSettings {
    ofMatrix4x4 c2w;
    ofVec3f min, max;
    bool flipH = false, flipV = false, clipZero = true;
};

// An 8-bit image and the pixels (255 in `unsure`) that the card may decide either way.
struct Decided {
    cv::Mat image;
    cv::Mat unsure;
};

// The depth image (16-bit millimetres) clipped to the world box, in display orientation:
// 255 inside, 0 outside; a pixel without depth 0 with "Clip Zero", else 255.
Decided clipImage(const cv::Mat& depth, const ClipSettings& settings);
// 0 where more than `threshold` of the disc of radius halfWin holds black pixels, else 255.
cv::Mat erodeImage(const cv::Mat& clip, int halfWin, float threshold);

// An image (CV_32F) drawn at its own size through the homography into an image of `size`,
// where the point mapping puts it (the matrix's sign plays no part): where the quad covers a
// pixel centre, the bilinear sample there; elsewhere `outside`.
// `covered` is 255 where the quad covers the centre; `unsure` marks centres on its edge.
struct Warped {
    cv::Mat value;
    cv::Mat covered;
    cv::Mat unsure;
};
Warped warpImage(const cv::Mat& image, const ofMatrix4x4& homography, cv::Size size, float outside = 0.f);

// 255 where a pixel centre lies inside the polygon (even-odd rule); centres on an edge unsure.
Decided polygonImage(const std::vector<ofVec2f>& polygon, cv::Size size);

// The image as the display shows it: mirrored left to right and/or upside down.
cv::Mat mirrored(const cv::Mat& image, bool flipH, bool flipV);

// A depth frame (CV_16U, 512 x 424, millimetres): a tilted table about a metre away with a
// box and a few fingers on it, holes (0) scattered over it.
cv::Mat tableDepth(unsigned seed);
// An infrared frame (CV_16U, 512 x 424): a smooth pattern, brighter in the middle, that shows
// which way round it is drawn (its left half is brighter than its right).
cv::Mat infraredImage(int peak);

} // namespace fetest
