#pragma once
// How well the touches tactilon sends match what happened on the table: the sensor's ground
// truth against the TUIO frames a client received, both on CLOCK_MONOTONIC.
//
// Matching in time: a TUIO frame is judged against the newest truth frame taken before the
// frame arrived. Within one main-loop iteration the front end takes the camera frame and
// draws the output image before the tracking window turns that image into the bundle, and
// the next frame is only taken in the next iteration, so the newest frame older than the
// bundle is the one it shows. (The arrival is the kernel's time of receipt, so a listener
// that reads late does not shift frames onto newer truth.)
//
// Matching in space, per judged frame: the truth's touching fingertips and the blobs, both
// in output pixels (OutputMapping), are paired nearest first, one to one, within the match
// radius. A blob left over is a false touch: on a hovering fingertip when one lies within the
// radius, elsewhere (the palm, noise) otherwise.
//
// A stroke's touch is judged from its touch-down, the first truth frame in which it touches
// inside the view (the control polygon, a few pixels in from its edge), until it lifts or
// leaves the view:
//   - detection: found when a blob is paired with it in a frame judged against the
//     touch-down frame or one of the next `detectionFrames` frames the program took;
//   - identity: the identifiers of its paired blobs, in order; each change is a switch;
//   - position error: the distance of every pair, in output pixels.
// Latency: for every judged frame, its arrival minus the time of its truth frame. Frame
// rates: the tracking window's from the judged frames' arrivals (one bundle per update;
// gaps in "fseq" are bundles lost on the way), the front end's from the truth frames it took
// (never above the sensor's own rate; gaps in the sensor's counter are frames it missed).
// Percentiles are nearest-rank.

#include <cstddef>
#include <string>
#include <vector>

#include "OutputMapping.h"
#include "TruthFile.h"
#include "TuioCapture.h"

namespace touchquality {

struct MetricsOptions {
    double matchRadius = 12;   // output pixels: about two fingertips wide
    int detectionFrames = 2;   // frames after the touch-down in which it must have been found
    double skipSeconds = 0;    // the truth's first seconds (start-up, background capture) are not judged
    double truthEndSlack = 1;  // frames arriving this long after the last truth frame are not judged
};

struct Summary {
    size_t count = 0;
    double mean = 0, median = 0, p95 = 0, max = 0;
};

Summary summarize(std::vector<double> values);

// Something worth a look: a missed or late touch-down, a false touch, an identity switch.
struct Incident {
    double time = 0; // seconds since the first truth frame
    std::string what;
};

struct TouchReport {
    size_t tuioFrames = 0;   // received
    size_t judgedFrames = 0; // matched to a truth frame in the judged span
    size_t truthFrames = 0;  // taken by the program in the judged span
    double seconds = 0;      // from the first judged frame to the last

    int detectionFrames = 2; // the window "found in time" was judged by (MetricsOptions)
    size_t touchDowns = 0, foundInTime = 0, foundLater = 0, neverFound = 0;
    size_t falseTouches = 0, falseOnHover = 0, falseElsewhere = 0;
    Summary positionError; // output pixels
    size_t strokes = 0, strokesKeptId = 0, idSwitches = 0;
    Summary latencyMs;
    double trackingFps = 0, frontEndFps = 0;
    size_t lostTuioFrames = 0, skippedSensorFrames = 0;

    std::vector<Incident> incidents;
};

TouchReport evaluate(const std::vector<TruthFrame>& truth, const std::vector<ReceivedFrame>& tuio,
                     const OutputMapping& mapping, const MetricsOptions& options = {});

// The report as a table of two columns, one line per measure.
std::string formatReport(const TouchReport& report);
std::string formatIncidents(const TouchReport& report);

} // namespace touchquality
