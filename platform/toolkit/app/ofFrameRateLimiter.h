#pragma once
// The wait that keeps a window at its frame-rate limit.
//
// Frames start one period (1 / fps) apart: after a frame that ended early, the loop waits
// until the next start; after one that ended late, the next frame starts at once and the
// schedule begins anew from there, so a slow frame is not followed by a burst of fast ones.
// A limit of 0 or less means no wait. Pure arithmetic on the times given (microseconds on any
// steady clock); the window's loop does the sleeping.

#include <cstdint>

class ofFrameRateLimiter {
public:
    // The microseconds to wait after a frame that ended at `nowMicros`.
    uint64_t waitAfterFrame(double fps, uint64_t nowMicros);

private:
    bool started = false;
    double nextStart = 0; // when the frame that the next call ends began
};
