/*
 * Computes each frame's wait so frame starts stay one period apart, restarting the schedule after
 * a late frame or a limit of zero.
 */
#include "ofFrameRateLimiter.h"

uint64_t ofFrameRateLimiter::waitAfterFrame(double fps, uint64_t nowMicros) {
    double now = double(nowMicros);
    if (fps <= 0) {
        started = false;
        return 0;
    }
    if (!started) {
        started = true;
        nextStart = now;
        return 0;
    }
    double target = nextStart + 1e6 / fps;
    if (now >= target) {
        nextStart = now;
        return 0;
    }
    nextStart = target;
    // Rounded to whole microseconds: at 60 fps, a frame ending 10000 µs after nextStart waits 6667
    // µs.
    return uint64_t(target - now + 0.5);
}
