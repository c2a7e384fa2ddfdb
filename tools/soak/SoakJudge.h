#pragma once
// What a soak run measured and whether it passed: memory flat after start-up, the frame rate
// holding, every frame received.
//
// Start-up (the first `warmupSeconds`) is left out of the memory and frame-rate checks: shader
// compilation, the first frames' allocations, the renderer's caches and the background capture
// all happen there. After it:
// - memory: the resident size of the last window (median of its samples) may exceed that of
//   the first window after start-up by at most `memoryToleranceKiB`;
// - frame rate: frames received per window; the median of the last third of the windows must
//   be at least `rateShare` of the median of the first third, and no window may be without
//   a frame. Speed itself is not judged (a loaded machine is slower all along), only whether
//   it holds;
// - frames: none lost and none incomplete.

#include <cstdint>
#include <string>
#include <vector>

#include "FrameLedger.h"

namespace soak {

struct Sample {
    double seconds = 0;   // since the program was started
    int64_t rssKiB = 0;   // VmRSS
    int64_t received = 0; // frames received so far
};

struct Limits {
    double warmupSeconds = 30;
    double windowSeconds = 10;
    int64_t memoryToleranceKiB = 16 * 1024;
    double rateShare = 0.5;
};

struct Check {
    std::string name;
    bool passed = false;
    std::string detail;
};

struct Figures {
    int64_t rssStartKiB = 0, rssBaselineKiB = 0, rssEndKiB = 0, rssMaxKiB = 0;
    double rssSlopeKiBPerHour = 0;                                 // least-squares slope after start-up
    double rateEarly = 0, rateLate = 0, rateMin = 0, rateMean = 0; // frames a second
    int windows = 0;
};

struct Judgement {
    Figures figures;
    std::vector<Check> checks;
    bool passed() const;
};

Judgement judge(const std::vector<Sample>& samples, const FrameCounts& frames, const Limits& limits);

// Resident memory of a process from /proc/<pid>/status, in KiB; -1 when it cannot be read.
int64_t residentKiB(int pid);

} // namespace soak
