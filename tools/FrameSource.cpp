/*
 * Implements three FrameSource kinds behind two factories: a drawn test pattern cycling through
 * testvideo::kFrames frames, a video read through the FFmpeg backend that reopens at its end, and
 * a sorted list of image files read in turn. openFrameSource picks a folder or a file by what the
 * path is on disk, and it returns null with a message in error when nothing usable is found.
 * next() returns an empty Mat once a source can yield nothing.
 */
#include "FrameSource.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "TestVideoPattern.h"

namespace fs = std::filesystem;

namespace tools {

namespace {

class PatternSource : public FrameSource {
public:
    explicit PatternSource(cv::Size size) : size(size) {}
    // The modulo loops the pattern: with kFrames of 100, the call after frame 99 draws frame 0
    // again.
    cv::Mat next() override { return testvideo::drawFrame(frame++ % testvideo::kFrames, testvideo::kFrames, size); }
    double frameRate() const override { return testvideo::kFps; }

private:
    cv::Size size;
    int frame = 0;
};

class VideoSource : public FrameSource {
public:
    explicit VideoSource(std::string path) : path(std::move(path)) {}
    bool open() { return capture.open(path, cv::CAP_FFMPEG) && capture.isOpened(); }
    cv::Mat next() override {
        cv::Mat frame;
        if (capture.read(frame) && !frame.empty())
            return frame;
        // End of the video: start it again; a file that yields nothing even then is done.
        capture.release();
        // Reopening starts the file from its first frame; if even that frame cannot be read, the
        // empty Mat tells the caller the source is done.
        if (open() && capture.read(frame) && !frame.empty())
            return frame;
        return {};
    }
    double frameRate() const override { return capture.get(cv::CAP_PROP_FPS); }

private:
    std::string path;
    cv::VideoCapture capture;
};

class ImageFolderSource : public FrameSource {
public:
    explicit ImageFolderSource(std::vector<std::string> files) : files(std::move(files)) {}
    cv::Mat next() override {
        // Unreadable files are skipped; a folder where none can be read is done.
        for (size_t tried = 0; tried < files.size(); ++tried) {
            cv::Mat image = cv::imread(files[index], cv::IMREAD_COLOR);
            index = (index + 1) % files.size();
            if (!image.empty())
                return image;
        }
        return {};
    }

private:
    std::vector<std::string> files;
    size_t index = 0;
};

bool isImageFile(const fs::path& path) {
    std::string ext = path.extension().string();
    // The extension is lower-cased first, so ".PNG" and ".Jpg" match too.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* known : {".png", ".jpg", ".jpeg", ".bmp", ".tif", ".tiff", ".pgm", ".ppm"})
        if (ext == known)
            return true;
    return false;
}

} // namespace

std::unique_ptr<FrameSource> makePatternSource(cv::Size size) { return std::make_unique<PatternSource>(size); }

std::unique_ptr<FrameSource> openFrameSource(const std::string& path, std::string& error) {
    std::error_code ec;
    // The error_code forms never throw; a path that cannot be examined counts as neither a
    // directory nor a regular file.
    if (fs::is_directory(path, ec)) {
        std::vector<std::string> files;
        for (auto& entry : fs::directory_iterator(path, ec))
            if (entry.is_regular_file(ec) && isImageFile(entry.path()))
                files.push_back(entry.path().string());
        // directory_iterator gives no fixed order, so sorting the full paths gives name order.
        std::sort(files.begin(), files.end());
        if (files.empty()) {
            error = "no images in \"" + path + "\"";
            return nullptr;
        }
        return std::make_unique<ImageFolderSource>(std::move(files));
    }
    if (!fs::is_regular_file(path, ec)) {
        error = "no file \"" + path + "\"";
        return nullptr;
    }
    auto video = std::make_unique<VideoSource>(path);
    if (!video->open()) {
        error = "cannot play \"" + path + "\"";
        return nullptr;
    }
    return video;
}

} // namespace tools
