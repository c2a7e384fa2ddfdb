/*
 * Works out on the processor the images that the front end's graphics passes should produce, so
 * that tests can compare them pixel by pixel. clipImage maps each display pixel through the flips
 * to a camera pixel, turns its depth into a world point and tests it against the box; erodeImage
 * counts black pixels in a disc; warpImage sends each output pixel centre back through the inverse
 * homography and samples bilinearly; polygonImage applies the even-odd rule to pixel centres. Each
 * result carries an `unsure` mask of pixels within kFaceMargin or kEdgeMargin of a decision, which
 * the tests skip. tableDepth and infraredImage make the input frames.
 */
#include "FrontEndReference.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace fetest {

namespace {

// Frame size used only by tableDepth and infraredImage.
constexpr int kWidth = 512;
constexpr int kHeight = 424;
// How close to a face of the box (metres) or to an edge (pixels) the card may decide either way.
constexpr double kFaceMargin = 1e-4;
// A pixel centre closer than this, in pixels, to a quad or polygon edge is marked unsure.
constexpr double kEdgeMargin = 0.02;

// Rows and columns of the 3 x 3 homography in the 4 x 4 layout (z is left out).
constexpr int kSlot[3] = {0, 1, 3};

// Coordinates are in pixel-centre space, where pixel i's centre sits at i + 0.5, so subtracting
// 0.5 gives index space. Example: x = 0.5 gives x0 = 0 and fx = 0, exactly pixel 0; x = 0.2 gives
// x0 = -1, which the clamp turns into pixel 0, so samples past an edge repeat the edge pixel.
float bilinear(const cv::Mat& image, double x, double y) {
    x -= 0.5, y -= 0.5;
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    double fx = x - x0, fy = y - y0;
    auto at = [&](int px, int py) {
        px = std::clamp(px, 0, image.cols - 1), py = std::clamp(py, 0, image.rows - 1);
        return double(image.at<float>(py, px));
    };
    double top = at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx;
    double bottom = at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx;
    return float(top * (1 - fy) + bottom * fy);
}

// Projects p onto the line through a and b and clamps t to [0, 1], so the distance is to the
// nearest point of the segment; a zero-length segment gives the distance to a.
double segmentDistance(const ofVec2f& p, const ofVec2f& a, const ofVec2f& b) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Even-odd crossing test: each edge runs from polygon[j] to polygon[i] and is counted when it
// crosses the horizontal ray to the right of p. The first condition leaves out horizontal edges,
// so the division never has b.y == a.y.
bool insidePolygon(const ofVec2f& p, const std::vector<ofVec2f>& polygon) {
    bool inside = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const ofVec2f &a = polygon[i], &b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

} // namespace

// The 4 x 4 is read transposed (h(r, c) from m(kSlot[c], kSlot[r])), so the x translation h(0, 2)
// comes from m(3, 0) and the w row h(2, ·) from column 3.
cv::Matx33d toMatx(const ofMatrix4x4& m) {
    cv::Matx33d h;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            h(r, c) = m(kSlot[c], kSlot[r]);
    return h;
}

ofMatrix4x4 fromMatx(const cv::Matx33d& h) {
    ofMatrix4x4 m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m(kSlot[c], kSlot[r]) = float(h(r, c));
    return m;
}

// Only the first four points of each vector are read.
ofMatrix4x4 homographyFor(const std::vector<ofVec2f>& src, const std::vector<ofVec2f>& dst) {
    cv::Point2f from[4], to[4];
    for (int i = 0; i < 4; ++i)
        from[i] = {src[size_t(i)].x, src[size_t(i)].y}, to[i] = {dst[size_t(i)].x, dst[size_t(i)].y};
    cv::Matx33d h = cv::getPerspectiveTransform(from, to);
    // The graphics pipeline draws only where w > 0: the sign that gives every source point a
    // positive w, for a quad that the mapping keeps in one piece.
    double w[4];
    for (int i = 0; i < 4; ++i)
        w[i] = h(2, 0) * from[i].x + h(2, 1) * from[i].y + h(2, 2);
    // Mixed signs would mean the line sent to infinity cuts the quad, and no single sign could fix
    // it.
    CV_Assert((w[0] > 0) == (w[1] > 0) && (w[0] > 0) == (w[2] > 0) && (w[0] > 0) == (w[3] > 0));
    // Negating h leaves every mapped point unchanged, because the factor cancels in the division,
    // but it flips the sign of w.
    return fromMatx(w[0] > 0 ? h : -h);
}

ofVec2f mapPoint(const cv::Matx33d& h, const ofVec2f& p) {
    cv::Vec3d q = h * cv::Vec3d(p.x, p.y, 1);
    return ofVec2f(float(q[0] / q[2]), float(q[1] / q[2]));
}

// Every pixel of `image` is written in the loop, so leaving it uninitialised is harmless; `unsure`
// starts at zero.
Decided clipImage(const cv::Mat& depth, const ClipSettings& s) {
    Decided out{cv::Mat(depth.size(), CV_8U), cv::Mat::zeros(depth.size(), CV_8U)};
    const int w = depth.cols, h = depth.rows;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Display pixel (x, y) shows camera pixel (col, row).
            int col = s.flipH ? w - 1 - x : x, row = s.flipV ? h - 1 - y : y;
            uint16_t d = depth.at<uint16_t>(row, col);
            if (d == 0) {
                out.image.at<uint8_t>(y, x) = s.clipZero ? 0 : 255;
                continue;
            }
            // Depth is converted from millimetres to metres.
            ofVec3f p = worldPoint(col, row, w, h, d * 0.001, s.c2w, s.flipH, s.flipV);
            // The smallest signed distance to any of the six faces: it is non-negative only inside
            // the box or on a face, so a point exactly on a face counts as inside.
            double margin = std::min(
                {p.x - s.min.x, s.max.x - p.x, p.y - s.min.y, s.max.y - p.y, p.z - s.min.z, s.max.z - p.z});
            out.image.at<uint8_t>(y, x) = margin >= 0 ? 255 : 0;
            if (std::abs(margin) < kFaceMargin)
                out.unsure.at<uint8_t>(y, x) = 255;
        }
    return out;
}

// `count` is the number of disc pixels. Example: halfWin = 1 keeps the centre and its four
// neighbours (the diagonals are √2 > 1 away), giving count = 5.
cv::Mat erodeImage(const cv::Mat& clip, int halfWin, float threshold) {
    cv::Mat disc = cv::Mat::zeros(2 * halfWin + 1, 2 * halfWin + 1, CV_32F);
    int count = 0;
    for (int y = -halfWin; y <= halfWin; ++y)
        for (int x = -halfWin; x <= halfWin; ++x)
            if (std::sqrt(float(x * x + y * y)) <= float(halfWin))
                disc.at<float>(y + halfWin, x + halfWin) = 1, ++count;
    cv::Mat black, hits;
    cv::Mat(clip == 0).convertTo(black, CV_32F, 1.0 / 255);
    // Correlating the 0/1 black mask with the disc sums the black pixels under it;
    // BORDER_REPLICATE repeats edge pixels beyond the frame. With halfWin 1 and threshold 0.5,
    // three black pixels give 3/5 = 0.6 > 0.5, so the output is 0.
    cv::filter2D(black, hits, CV_32F, disc, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
    cv::Mat out(clip.size(), CV_8U);
    for (int i = 0; i < int(clip.total()); ++i)
        out.at<uint8_t>(i) = hits.at<float>(i) / float(count) > threshold ? 0 : 255;
    return out;
}

Warped warpImage(const cv::Mat& image, const ofMatrix4x4& homography, cv::Size size, float outside) {
    Warped out{cv::Mat(size, CV_32F, cv::Scalar(outside)), cv::Mat::zeros(size, CV_8U),
               cv::Mat::zeros(size, CV_8U)};
    const cv::Matx33d h = toMatx(homography);
    // The image drawn is where the point mapping puts it, whatever factor (and sign) the
    // matrix carries. That holds for an image that the mapping keeps in one piece, with the
    // line it sends to infinity outside: w of one sign at its four corners.
    int positive = 0;
    // The image's corners at its own size, on its outer edges rather than at pixel centres.
    for (cv::Vec3d corner : {cv::Vec3d(0, 0, 1), cv::Vec3d(image.cols, 0, 1), cv::Vec3d(0, image.rows, 1),
                             cv::Vec3d(image.cols, image.rows, 1)})
        positive += (h * corner)[2] > 0;
    CV_Assert(positive == 0 || positive == 4);
    const cv::Matx33d inverse = h.inv();
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            // Each output pixel centre is mapped back into source coordinates.
            cv::Vec3d s = inverse * cv::Vec3d(x + 0.5, y + 0.5, 1);
            if (s[2] == 0)
                continue; // the image of a point at infinity
            double sx = s[0] / s[2], sy = s[1] / s[2];
            // The distance from the source point to the nearest image edge, negative outside, so
            // centres just outside an edge are flagged unsure as well.
            double margin = std::min({sx, image.cols - sx, sy, image.rows - sy});
            if (std::abs(margin) < kEdgeMargin)
                out.unsure.at<uint8_t>(y, x) = 255;
            if (margin < 0)
                continue;
            out.covered.at<uint8_t>(y, x) = 255;
            out.value.at<float>(y, x) = bilinear(image, sx, sy);
        }
    return out;
}

Decided polygonImage(const std::vector<ofVec2f>& polygon, cv::Size size) {
    Decided out{cv::Mat::zeros(size, CV_8U), cv::Mat::zeros(size, CV_8U)};
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            ofVec2f centre(x + 0.5f, y + 0.5f);
            if (insidePolygon(centre, polygon))
                out.image.at<uint8_t>(y, x) = 255;
            // The modulo closes the polygon with the edge from the last point to the first.
            for (size_t i = 0; i < polygon.size(); ++i)
                if (segmentDistance(centre, polygon[i], polygon[(i + 1) % polygon.size()]) < kEdgeMargin)
                    out.unsure.at<uint8_t>(y, x) = 255;
        }
    return out;
}

cv::Mat mirrored(const cv::Mat& image, bool flipH, bool flipV) {
    // Even without a flip the result is an independent copy.
    if (!flipH && !flipV)
        return image.clone();
    cv::Mat out;
    // OpenCV flip codes: -1 flips both ways, 1 mirrors left to right, 0 turns upside down.
    cv::flip(image, out, flipH && flipV ? -1 : flipH ? 1 : 0);
    return out;
}

// The table rises 0.3 mm per column and 0.5 mm per row from 1000 mm at (256, 212): pixel (0, 0)
// gets 817 mm and pixel (511, 423) gets 1182 mm.
cv::Mat tableDepth(unsigned seed) {
    cv::Mat depth(kHeight, kWidth, CV_16U);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            depth.at<uint16_t>(y, x) = uint16_t(1000 + 0.3 * (x - 256) + 0.5 * (y - 212));
    // A box and three fingers standing on the table.
    depth(cv::Rect(300, 150, 80, 70)) -= 40;
    for (cv::Point finger : {cv::Point(150, 120), cv::Point(260, 300), cv::Point(420, 330)}) {
        cv::Mat mask = cv::Mat::zeros(depth.size(), CV_8U);
        cv::circle(mask, finger, 6, cv::Scalar(255), cv::FILLED);
        // The mask limits the 15 mm subtraction to each finger's filled circle of radius 6.
        cv::subtract(depth, cv::Scalar(15), depth, mask);
    }
    // Holes: scattered pixels, a small cluster and the left edge.
    cv::RNG rng(seed);
    // 217088 / 100 = 2170 random draws, of which some may land on the same pixel.
    for (int i = 0; i < kWidth * kHeight / 100; ++i)
        depth.at<uint16_t>(rng.uniform(0, kHeight), rng.uniform(0, kWidth)) = 0;
    depth(cv::Rect(200, 60, 9, 7)) = 0;
    // The first three columns, over the full height.
    depth(cv::Rect(0, 0, 3, kHeight)) = 0;
    return depth;
}

// The brightness factor runs from 1.0 at x = 0, where the cosine is 1, down to 0.3 at x = 511,
// where the cosine is -1, so it falls from left to right.
cv::Mat infraredImage(int peak) {
    cv::Mat ir(kHeight, kWidth, CV_16U);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ir.at<uint16_t>(y, x) =
                uint16_t(peak * (0.3 + 0.5 * (1 - x / 511.0) + 0.2 * (0.5 + 0.5 * std::cos(y / 40.0))));
    return ir;
}

} // namespace fetest
