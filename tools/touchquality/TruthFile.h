#pragma once
// The simulated sensor's ground truth, as the running program writes it to the file named by
// TACTILON_SENSOR_TRUTH: a CSV file with the header line
//
//   frame,time,stroke,state,px,py,x,y,z
//
// and one row per fingertip per frame that the camera reader took (a frame without
// fingertips has one row with an empty stroke). time is CLOCK_MONOTONIC seconds when the
// frame was taken; px, py the contact point in pixels of the raw, unmirrored camera image
// (pixel centres at whole numbers); x, y, z that point in metres in camera coordinates.
//
// The file may still be growing while it is read: a last line without its line break is a
// row being written and is left out. Anything else that does not fit the format is refused
// with the line number and the reason.

#include <istream>
#include <string>
#include <vector>

namespace touchquality {

struct TruthTip {
    long stroke = 0;       // the same from touch-down to lift-off, never reused
    bool touching = false; // "touch"; false for "hover"
    double px = 0, py = 0; // raw camera pixels
    double x = 0, y = 0, z = 0;
};

struct TruthFrame {
    long frame = 0;   // the sensor's frame counter
    double time = 0;  // CLOCK_MONOTONIC seconds
    std::vector<TruthTip> tips;
};

// Reads the whole stream. False with `error` set (and `frames` untouched) when the text is
// not a truth file.
bool readTruth(std::istream& in, std::vector<TruthFrame>& frames, std::string& error);
bool readTruthFile(const std::string& path, std::vector<TruthFrame>& frames, std::string& error);

} // namespace touchquality
