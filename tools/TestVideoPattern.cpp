/*
 * Draws and writes the test scene. discCentre puts each disc on its own circular path, read from a
 * small table. drawFrame paints a grey ramp and then the discs at those centres, scaled to the
 * requested size. writeVideo first checks the extension and that a file can be made at the path,
 * then hands each frame to OpenCV's Motion-JPEG writer. Centres are computed in kWidth x kHeight
 * pixels and scaled only when drawn, so tests can compare tracking with discCentre directly.
 */
#include "TestVideoPattern.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <numbers>
#include <unistd.h>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

namespace testvideo {

namespace {

// One disc's circle: its centre and radius in pixels, its starting angle in radians, and +1 or -1
// for the sense in which the angle advances.
struct Path {
    float centreX, centreY, radius, phase, direction;
};

constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;
// The circles are centred at (110,130), (274,240) and (110,350), each of radius 50, with starting
// angles a third of a turn apart; the middle one runs the other way.
constexpr Path kPaths[kDiscs] = {
    {110, 130, 50, 0.0f, 1.0f},
    {274, 240, 50, kTurn / 3, -1.0f},
    {110, 350, 50, 2 * kTurn / 3, 1.0f},
};

// Sub-pixel drawing: cv::circle takes fixed-point coordinates with this many fraction bits.
constexpr int kShift = 4;

// The system's reason why no file can be made at `path` ("No such file or directory", "Is a
// directory", ...), found by making it; empty when it can. A file made here is removed again.
std::string cannotCreate(const std::string& path) {
    std::error_code ec;
    const bool existed = std::filesystem::exists(path, ec);
    // O_CREAT without O_TRUNC opens an existing file but leaves its contents alone.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0)
        return std::strerror(errno);
    close(fd);
    // Only a file this probe made is removed, so a file already at `path` survives it.
    if (!existed)
        std::filesystem::remove(path, ec);
    return "";
}

} // namespace

Point discCentre(int disc, int frame, int frames) {
    const Path& p = kPaths[std::clamp(disc, 0, kDiscs - 1)];
    // A length below 1 counts as 1, which avoids dividing by zero; every frame then sits at its
    // starting angle.
    frames = std::max(frames, 1);
    // The double modulo maps any frame, negative ones included, into [0, frames). With 90 frames,
    // frame -1 becomes 89. Disc 1 at frame 0 has angle 2π/3, giving a centre of about (249,
    // 283.3).
    float angle = p.phase + p.direction * kTurn * float(((frame % frames) + frames) % frames) / float(frames);
    return {p.centreX + p.radius * std::cos(angle), p.centreY + p.radius * std::sin(angle)};
}

cv::Mat drawFrame(int frame, int frames, cv::Size size) {
    cv::Mat image(size, CV_8UC3);
    for (int x = 0; x < size.width; ++x) {
        // The ramp runs from 16 at column 0 to 40 at the last column; with 384 columns, column 191
        // gets 16 + 24*191/383 = 27 in integer arithmetic. The max keeps a one-column image from
        // dividing by zero.
        int level = kBackgroundLeft + (kBackgroundRight - kBackgroundLeft) * x / std::max(size.width - 1, 1);
        image.col(x).setTo(cv::Scalar::all(level));
    }
    const float sx = float(size.width) / kWidth, sy = float(size.height) / kHeight;
    // The radius scales by the smaller factor, so the discs stay round in a frame of another
    // aspect ratio.
    const float radius = kDiscRadius * std::min(sx, sy);
    for (int disc = 0; disc < kDiscs; ++disc) {
        Point c = discCentre(disc, frame, frames);
        // Coordinates are scaled by 2^kShift = 16 for cv::circle's fixed point; an x of 249.0
        // becomes 3984.
        cv::Point fixed(int(std::lround(c.x * sx * (1 << kShift))), int(std::lround(c.y * sy * (1 << kShift))));
        cv::circle(image, fixed, int(std::lround(radius * (1 << kShift))), cv::Scalar::all(kDiscLevel), cv::FILLED,
                   cv::LINE_AA, kShift);
    }
    return image;
}

bool writeVideo(const std::string& path, int frames, std::string* why) {
    auto fail = [why](const std::string& reason) {
        if (why)
            *why = reason;
        return false;
    };
    // OpenCV's own Motion-JPEG writer makes AVI files only, and says nothing when it refuses.
    std::string extension = std::filesystem::path(path).extension().string();
    // Lowercasing lets ".AVI" pass as well.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (extension != ".avi")
        return fail("only AVI files (.avi) can be written");
    // Probing first gives the system's own reason, since the writer would fail silently.
    if (std::string problem = cannotCreate(path); !problem.empty())
        return fail(problem);
    const cv::Size size(kWidth, kHeight);
    cv::VideoWriter writer(path, cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), kFps, size);
    if (!writer.isOpened())
        return fail("OpenCV's Motion-JPEG writer cannot open it");
    for (int frame = 0; frame < frames; ++frame)
        writer.write(drawFrame(frame, frames, size));
    return true;
}

} // namespace testvideo
