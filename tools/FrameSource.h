#pragma once
// Where tactilon-send takes its frames from: the moving test scene, a video file (looped) or
// a folder of images (in name order, looped). Every source yields 8-bit BGR frames.

#include <memory>
#include <string>

#include <opencv2/core.hpp>

namespace tools {

class FrameSource {
public:
    virtual ~FrameSource() = default;
    // The next frame; an empty Mat when the source has nothing more (it cannot be read).
    virtual cv::Mat next() = 0;
    // The source's own frame rate, or 0 when it has none.
    virtual double frameRate() const { return 0; }
};

// The test scene at that size.
std::unique_ptr<FrameSource> makePatternSource(cv::Size size);
// A video file or a folder of images; null with a message in `error` when it cannot be read.
std::unique_ptr<FrameSource> openFrameSource(const std::string& path, std::string& error);

} // namespace tools
