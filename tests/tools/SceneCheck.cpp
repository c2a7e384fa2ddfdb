/*
 * Locates the test scene's bright discs in a grayscale image and scores them against the known
 * disc centres from testvideo. findDiscs thresholds the image and keeps the centroids of large
 * blobs. worstDiscError pairs each scene disc with its nearest found disc and keeps the largest
 * distance. closestSceneFrame tries every frame and picks the one with the smallest such error.
 */
#include "SceneCheck.h"

#include <cmath>
#include <limits>

#include <opencv2/imgproc.hpp>

namespace test {

std::vector<testvideo::Point> findDiscs(const cv::Mat& gray) {
    cv::Mat bright, labels, stats, centroids;
    cv::threshold(gray, bright, 128, 255, cv::THRESH_BINARY);
    int n = cv::connectedComponentsWithStats(bright, labels, stats, centroids, 8, CV_32S);
    std::vector<testvideo::Point> found;
    // Label 0 is the background, so counting starts at 1, and blobs smaller than 100 pixels are
    // skipped.
    for (int i = 1; i < n; ++i)
        if (stats.at<int>(i, cv::CC_STAT_AREA) >= 100)
            found.push_back({float(centroids.at<double>(i, 0)), float(centroids.at<double>(i, 1))});
    return found;
}

double worstDiscError(const std::vector<testvideo::Point>& found, int frame, int frames, double sx, double sy) {
    // A wrong number of blobs gives infinity, so such a frame can never win in closestSceneFrame.
    if (found.size() != size_t(testvideo::kDiscs))
        return std::numeric_limits<double>::infinity();
    double worst = 0;
    for (int disc = 0; disc < testvideo::kDiscs; ++disc) {
        testvideo::Point c = testvideo::discCentre(disc, frame, frames);
        double best = std::numeric_limits<double>::infinity();
        for (auto& f : found)
            best = std::min(best, std::hypot(f.x - c.x * sx, f.y - c.y * sy));
        worst = std::max(worst, best);
    }
    return worst;
}

int closestSceneFrame(const std::vector<testvideo::Point>& found, int frames) {
    int best = -1;
    double bestError = std::numeric_limits<double>::infinity();
    for (int frame = 0; frame < frames; ++frame) {
        double e = worstDiscError(found, frame, frames);
        // The strict < keeps the earliest frame on a tie. When every error is infinite, the result
        // stays -1.
        if (e < bestError)
            bestError = e, best = frame;
    }
    return best;
}

} // namespace test
