#include "ofVideoPlayer.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofUtils.h"

namespace {

constexpr const char* kModule = "ofVideoPlayer";
// Rate used when a file states none (or an absurd one).
constexpr double kDefaultFps = 30;

// The decoder reads the one file it is handed and nothing that file names. FFmpeg would open,
// by name, whatever an HLS playlist, a concat list, a DASH manifest or an image sequence
// lists: a video of another user in a folder anyone can write, or a FIFO that leaves the main
// thread waiting in the decoder for ever. So only these containers are demuxed, none of which
// opens a file of its own (a QuickTime file's references to other files stay off), and only
// through the file protocol; any other kind of file is refused before it is read as one.
// FFmpeg's own lines are silenced: they would print names out of the file unescaped, and the
// player says in its own line why a file is not played.
constexpr const char* kDecoderOptions = "protocol_whitelist;file"
                                        "|format_whitelist;avi,mov,matroska,mpegts,mpeg,ogg,flv,asf"
                                        "|enable_drefs;0";
constexpr const char* kDecoderQuiet = "-8"; // AV_LOG_QUIET

// OpenCV's FFmpeg backend takes its options from the environment at each open. They are set
// before main, while no other thread can read the environment, and replace any the user
// set: no setting may let the decoder open further files.
const bool decoderOptionsSet = [] {
    return ::setenv("OPENCV_FFMPEG_CAPTURE_OPTIONS", kDecoderOptions, 1) == 0 &&
           ::setenv("OPENCV_FFMPEG_LOGLEVEL", kDecoderQuiet, 1) == 0;
}();

// Why the decoder refused the file at fd, for the user: lists of other files are named as such.
std::string refusal(int fd) {
    char head[16] = {};
    const ssize_t n = ::pread(fd, head, sizeof head, 0);
    auto begins = [&](const char* word) {
        return n >= ssize_t(std::strlen(word)) && std::memcmp(head, word, std::strlen(word)) == 0;
    };
    if (begins("#EXTM3U"))
        return "a playlist (HLS), not a video file: only a video file itself is played";
    if (begins("ffconcat"))
        return "a list of files (ffconcat), not a video file: only a video file itself is played";
    return "not a video that can be played";
}

} // namespace

struct ofVideoPlayer::Decoder {
    cv::VideoCapture capture;
    cv::Mat frame;
};

ofVideoPlayer::ofVideoPlayer() = default;
ofVideoPlayer::~ofVideoPlayer() = default;

bool ofVideoPlayer::load(const std::string& path) {
    close();
    auto next = std::make_unique<Decoder>();
    const std::string file = ofToDataPath(path);
    if (path.empty())
        return fail(path, "no file given"), false;
    // The decoder would wait for ever on a FIFO and read a device without end: only a regular
    // file is handed to it, opened by the rules of every file of the program, and the decoder
    // reads the very file that was checked, through its descriptor.
    std::string problem;
    const int fd = ofOpenFile(file, problem, "a video file");
    if (fd < 0)
        return fail(path, problem), false;
    if (!decoderOptionsSet) {
        ::close(fd);
        return fail(path, "the decoder cannot be held to this one file"), false;
    }
    const bool opened = next->capture.open("/proc/self/fd/" + std::to_string(fd), cv::CAP_FFMPEG) &&
                        next->capture.isOpened();
    const std::string why = opened ? "" : refusal(fd);
    ::close(fd);
    if (!opened)
        return fail(path, why), false;
    if (!next->capture.read(next->frame) || next->frame.empty())
        return fail(path, "no frame can be decoded"), false;

    lastFailedPath.reset();
    decoder = std::move(next);
    moviePath = path;
    double rate = decoder->capture.get(cv::CAP_PROP_FPS);
    fps = (rate > 0 && rate <= 1000) ? rate : kDefaultFps;
    double count = decoder->capture.get(cv::CAP_PROP_FRAME_COUNT);
    frameCount = (count >= 1 && count < 1e9) ? int(count) : 0;
    currentFrame = 0;
    keepFrame();
    frameNew = true;
    return true;
}

void ofVideoPlayer::fail(const std::string& path, const std::string& why) {
    // A name relative to the data folder is reported with the file it stands for, so the
    // user sees where the player looked.
    std::string message = "cannot load \"" + ofPrintableText(path) + "\"";
    const std::string tried = ofToDataPath(path, true);
    if (!path.empty() && tried != path)
        message += " (looked for \"" + ofPrintableText(tried) + "\")";
    // The reason may name the folder of the path, which came from the settings as well.
    message += ": " + ofPrintableText(why);
    // Callers may retry a failing load every frame: say it once per path.
    if (path == lastFailedPath)
        ofLogVerbose(kModule) << message;
    else
        ofLogError(kModule) << message;
    lastFailedPath = path;
}

void ofVideoPlayer::close() {
    decoder.reset();
    moviePath.clear();
    playing = false;
    frameNew = false;
    frameCount = 0;
    currentFrame = -1;
    pixels.clear();
    texture.clear();
    textureStale = false;
}

void ofVideoPlayer::setLoopState(ofLoopType state) {
    if (state == OF_LOOP_PALINDROME) {
        ofLogWarning(kModule) << "palindrome looping is not supported; the video loops from its start";
        state = OF_LOOP_NORMAL;
    }
    loopState = state == OF_LOOP_NONE ? OF_LOOP_NONE : OF_LOOP_NORMAL;
}

void ofVideoPlayer::play() {
    if (!isLoaded())
        return;
    playing = true;
    // Resume from the frame shown: the clock is set back by the time it took to reach it.
    playStartMicros = ofGetElapsedTimeMicros() - uint64_t(std::llround(currentFrame * 1e6 / fps));
}

void ofVideoPlayer::stop() { playing = false; }

bool ofVideoPlayer::isLoaded() const { return decoder != nullptr; }

void ofVideoPlayer::update() {
    frameNew = false;
    if (!isLoaded() || !playing)
        return;
    advanceTo(targetFrame());
}

// The frame the clock has reached since play(), wrapped or held at the end as the loop
// state says (when the length is known).
int64_t ofVideoPlayer::targetFrame() {
    uint64_t now = ofGetElapsedTimeMicros();
    uint64_t elapsed = now > playStartMicros ? now - playStartMicros : 0;
    // The small epsilon keeps a time of exactly n frame periods on frame n despite rounding.
    int64_t target = int64_t(std::floor(double(elapsed) * fps / 1e6 + 1e-6));
    if (frameCount > 0 && target >= frameCount) {
        if (loopState == OF_LOOP_NORMAL)
            return target % frameCount;
        playing = false;
        return frameCount - 1;
    }
    return target;
}

void ofVideoPlayer::advanceTo(int64_t target) {
    if (target == currentFrame)
        return;
    if (target < currentFrame && !rewind())
        return;
    while (currentFrame < target) {
        // Frames that are skipped are only grabbed; the one to show is decoded.
        bool last = currentFrame + 1 == target;
        bool ok = last ? decoder->capture.read(decoder->frame) && !decoder->frame.empty()
                       : decoder->capture.grab();
        if (ok) {
            ++currentFrame;
            continue;
        }
        if (currentFrame < 0) {
            ofLogError(kModule) << "cannot decode \"" << ofPrintableText(moviePath) << "\" any more";
            playing = false;
            return;
        }
        // The stream ended before the count the file claimed (or no count was given): the
        // frames seen so far are the video. Start again towards the wrapped target.
        frameCount = currentFrame + 1;
        target = targetFrame();
        if (!rewind())
            return;
    }
    keepFrame();
    frameNew = true;
}

// Back to before the first frame; a file that cannot be read again stops the player.
bool ofVideoPlayer::rewind() {
    if (decoder->capture.set(cv::CAP_PROP_POS_FRAMES, 0)) {
        currentFrame = -1;
        return true;
    }
    ofLogError(kModule) << "cannot restart \"" << ofPrintableText(moviePath) << "\"";
    playing = false;
    return false;
}

ofTexture& ofVideoPlayer::getTexture() {
    if (textureStale && pixels.isAllocated()) {
        texture.loadData(pixels); // (re)allocates as GL_RGB8 when empty or of another size
        textureStale = false;
    }
    return texture;
}

void ofVideoPlayer::keepFrame() {
    const cv::Mat& frame = decoder->frame;
    pixels.allocate(size_t(frame.cols), size_t(frame.rows), 3);
    cv::Mat rgb(frame.rows, frame.cols, CV_8UC3, pixels.getData());
    if (frame.channels() == 1)
        cv::cvtColor(frame, rgb, cv::COLOR_GRAY2RGB);
    else if (frame.channels() == 4)
        cv::cvtColor(frame, rgb, cv::COLOR_BGRA2RGB);
    else
        cv::cvtColor(frame, rgb, cv::COLOR_BGR2RGB);
    textureStale = true;
}
