#pragma once
// The test scene: bright discs moving slowly over a dark, fixed background, as the tracking
// pipeline sees a hand's fingertips. tactilon-make-test-video writes it as a video and
// tactilon-send publishes it live; tests compare what the pipeline tracks with discCentre.
//
// Defaults: 384 x 480 pixels, 30 frames per second, 90 frames (3 s). Each of the 3 discs
// (radius 16 px, grey 230) runs once round its own circle of radius 50 px per 90 frames, so
// the scene loops without a jump and a disc moves about 3.5 px per frame; the circles keep
// the discs more than 60 px apart. The background is a fixed horizontal ramp from grey 16
// to 40. Frames of another size or length scale the same scene.

#include <string>

#include <opencv2/core.hpp>

namespace testvideo {

constexpr int kWidth = 384;
constexpr int kHeight = 480;
constexpr int kFps = 30;
constexpr int kFrames = 90;
constexpr int kDiscs = 3;
constexpr float kDiscRadius = 16.0f;
constexpr int kDiscLevel = 230;
constexpr int kBackgroundLeft = 16;
constexpr int kBackgroundRight = 40;

struct Point {
    float x = 0, y = 0;
};

// Centre of a disc (0 .. kDiscs-1) at a frame, in pixels of a kWidth x kHeight frame; the
// path repeats every `frames` frames.
Point discCentre(int disc, int frame, int frames = kFrames);

// The frame as 8-bit BGR, scaled to `size` (the disc centres and radius scale with it).
cv::Mat drawFrame(int frame, int frames = kFrames, cv::Size size = cv::Size(kWidth, kHeight));

// Writes `frames` frames of the scene at kWidth x kHeight and kFps as a Motion-JPEG AVI,
// which OpenCV encodes by itself (no codec package needed). False when it cannot be written,
// with the reason in `why` when given (only .avi files; the system's reason for a path where
// no file can be made).
bool writeVideo(const std::string& path, int frames = kFrames, std::string* why = nullptr);

} // namespace testvideo
