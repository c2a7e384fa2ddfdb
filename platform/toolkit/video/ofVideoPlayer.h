#pragma once
// Plays a video file frame by frame against the toolkit's elapsed-time clock, decoding with
// OpenCV (cv::VideoCapture over FFmpeg).
//
//   ofVideoPlayer player;
//   if (player.load("test.avi")) { player.setLoopState(OF_LOOP_NORMAL); player.play(); }
//   player.update();                       // once per frame
//   player.getTexture().draw(...);         // the current frame
//
// Paths are resolved against the data folder; getMoviePath returns the path as given. A
// loaded player always holds a decoded frame (load decodes the first one). update() shows the
// frame that the time since play() reaches at the video's own frame rate (30 when the file
// gives none), skipping frames when updates come late; frames are decoded in order, so the
// cost per update is one decode when it keeps up. OF_LOOP_NORMAL starts again after the
// last frame; OF_LOOP_NONE stops there; OF_LOOP_PALINDROME is not supported and loops like
// OF_LOOP_NORMAL (with a warning). Frames are 8-bit RGB; the texture (RGB8) is uploaded on
// demand when getTexture is called with a GL context current, and is unallocated while no
// video is loaded.
// Only the checked file itself is decoded, and only as a plain container (AVI, MP4/MOV,
// Matroska/WebM, MPEG-TS/PS, Ogg, FLV, ASF): a playlist or a list of other files (HLS, ffconcat,
// DASH) is refused, so that the decoder opens nothing it names.
// Failures: a missing or undecodable file makes load return false with an error under
// "ofVideoPlayer" that names the path as given and the file it stands for in the data folder
// (logged once per path; repeats of the same failure only at verbose level,
// since callers may retry every frame) and leaves the player unloaded.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ofPixels.h"
#include "ofTexture.h"

enum ofLoopType {
    OF_LOOP_NONE = 0x01,
    OF_LOOP_PALINDROME = 0x02,
    OF_LOOP_NORMAL = 0x03,
};

class ofVideoPlayer {
public:
    ofVideoPlayer();
    ~ofVideoPlayer();
    ofVideoPlayer(const ofVideoPlayer&) = delete;
    ofVideoPlayer& operator=(const ofVideoPlayer&) = delete;

    bool load(const std::string& path);
    void close();
    void setLoopState(ofLoopType state);
    ofLoopType getLoopState() const { return loopState; }

    // Playback starts (or resumes) from the current frame; stop keeps the current frame.
    void play();
    void stop();
    void update();

    bool isLoaded() const;
    bool isPlaying() const { return playing; }
    // Whether the last update moved to another frame.
    bool isFrameNew() const { return frameNew; }
    const std::string& getMoviePath() const { return moviePath; }

    const ofPixels& getPixels() const { return pixels; }
    // The current frame as an RGB8 texture, uploaded here when the frame changed (so the
    // caller's GL context must be current); unallocated while no video is loaded.
    ofTexture& getTexture();
    float getWidth() const { return float(pixels.getWidth()); }
    float getHeight() const { return float(pixels.getHeight()); }
    // Index of the frame shown (0 first), -1 when nothing is loaded.
    int getCurrentFrame() const { return currentFrame; }
    // The number of frames: the file's own count until the end of the stream shows the real
    // one; 0 when neither is known.
    int getTotalNumFrames() const { return frameCount; }

private:
    struct Decoder;

    void fail(const std::string& path, const std::string& why);
    int64_t targetFrame();
    void advanceTo(int64_t target);
    bool rewind();
    void keepFrame();

    std::unique_ptr<Decoder> decoder;
    std::string moviePath;
    std::optional<std::string> lastFailedPath;
    ofLoopType loopState = OF_LOOP_NORMAL;
    bool playing = false;
    bool frameNew = false;
    double fps = 30;
    int frameCount = 0;
    int currentFrame = -1;
    uint64_t playStartMicros = 0;
    ofPixels pixels;
    ofTexture texture;
    bool textureStale = false;
};
