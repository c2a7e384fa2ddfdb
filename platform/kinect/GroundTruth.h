#pragma once
// What really happened in a frame of the simulated sensor, for tests and tools to compare the
// tracked touches with.
//
// Each fingertip of an extended finger of a hand in view is listed, touching or hovering.
// Its point is the tip's contact point: the lowest point of the fingertip, which lies on the
// table while it touches (the camera sees the top of the tip above it, about 12 mm higher,
// and the finger rising behind it). Coordinates are those of CameraModel.h: pixels of the raw,
// unmirrored image (pixel (i, j) centred on (i, j)), camera points in metres with x right,
// y up in the raw image and z towards the viewer.
//
// A stroke is one touch from touch-down to lift-off; its number is the same in every frame
// of the touch and is never given to another touch, also not in later loops of the scene.
//
// The CSV form, one row per fingertip per frame, "frame,time,stroke,state,px,py,x,y,z":
// the sensor's frame counter, a time in seconds (the caller's choice: CLOCK_MONOTONIC when a
// running program took the frame), the stroke (empty while hovering), "touch" or "hover",
// the pixel position and the camera point. A frame without a fingertip has one row with
// only its frame and time.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ofVec2f.h"
#include "ofVec3f.h"

namespace kinect {

enum class TipState { Touch, Hover };

struct Fingertip {
    int hand = 0;   // index of the hand in the scene's script
    int finger = 0; // 0 thumb, 1 index, 2 middle, 3 ring, 4 little
    TipState state = TipState::Hover;
    int64_t stroke = 0; // from 1 while touching, 0 while hovering
    ofVec2f pixel;      // contact point in raw image pixels
    ofVec3f camera;     // contact point in camera coordinates (metres)
    float height = 0;   // contact point above the table, millimetres (0 while touching)
    float radius = 0;   // half the fingertip's width, millimetres
};

struct FrameTruth {
    int64_t frame = 0;     // the sensor's frame counter
    double sensorTime = 0; // seconds of the toolkit clock at which the frame is due
    std::vector<Fingertip> tips;
};

// Writes ground truth rows to a CSV file, each line written out as it is made.
//
// The path is the operator's, opened by TrustedFolder::openOutput (TrustedFolder.h says what it
// takes), so nothing planted at the name can make the program write into another file; what it
// refuses is refused with the reason. A FIFO that no process reads is refused at once instead
// of holding start-up, and the file is written without waiting, so
// a reader that falls behind loses whole lines instead of holding the frame loop. (A reader
// that goes away raises SIGPIPE, which the program ignores.) The first write that fails (a
// full disk, a file-size limit, /dev/full, a FIFO's reader behind) is logged once under
// "kinect"; the writes go on.
class TruthCsv {
public:
    TruthCsv() = default;
    ~TruthCsv();
    TruthCsv(const TruthCsv&) = delete;
    TruthCsv& operator=(const TruthCsv&) = delete;

    // Creates (or empties) the file and writes the header line; false when it cannot, with
    // the reason in failure().
    bool open(const std::string& path);
    bool isOpen() const { return fd >= 0; }
    // False when a line of it could not be written.
    bool write(const FrameTruth& truth, double time);
    // Why the file could not be opened or the last write failed.
    const std::string& failure() const { return why; }

    static const char* header() { return "frame,time,stroke,state,px,py,x,y,z"; }

private:
    bool writeLine(const std::string& line);

    int fd = -1;
    std::string path;
    std::string why;
    bool failureSaid = false;
};

// Seconds of CLOCK_MONOTONIC, the clock other processes can compare with.
double monotonicSeconds();

} // namespace kinect
