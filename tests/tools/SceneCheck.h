#pragma once
// Finds the bright discs of the test scene in an image, so tests can compare what a video,
// a sender or the pipeline delivers with the scene's known disc paths.

#include <vector>

#include <opencv2/core.hpp>

#include "TestVideoPattern.h"

namespace test {

// Centroids of the bright blobs (level above 128, at least 100 pixels) of an 8-bit
// one-channel image, in pixel coordinates (pixel centres at integers).
std::vector<testvideo::Point> findDiscs(const cv::Mat& gray);

// The largest distance between a disc of the scene at that frame (scaled by sx, sy) and the
// nearest disc found; infinity when the number of discs differs.
double worstDiscError(const std::vector<testvideo::Point>& found, int frame, int frames = testvideo::kFrames,
                      double sx = 1, double sy = 1);

// The frame of the scene (0 .. frames-1) whose discs lie closest to those found.
int closestSceneFrame(const std::vector<testvideo::Point>& found, int frames = testvideo::kFrames);

} // namespace test
