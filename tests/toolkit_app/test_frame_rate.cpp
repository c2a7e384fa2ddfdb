/*
 * Checks how ofFrameRateLimiter::waitAfterFrame turns a target rate and the time a frame ends, in
 * microseconds, into the wait before the next frame starts.
 */
#include <gtest/gtest.h>

#include "ofFrameRateLimiter.h"

TEST(FrameRateLimiter, FramesStartOnePeriodApart) {
    ofFrameRateLimiter limiter;
    // 30 per second: 33333.3 microseconds a frame, each frame taking 10 ms.
    EXPECT_EQ(limiter.waitAfterFrame(30, 1'000'000), 0u) << "the first frame sets the schedule";
    // Frame 2 is due at 1'033'333.3, so the wait is 1'033'333.3 - 1'010'000, which rounds to
    // 23'333.
    EXPECT_EQ(limiter.waitAfterFrame(30, 1'010'000), 23'333u);
    // Frame 3 is due at 1'066'666.7, so the wait of 23'333.7 rounds up to 23'334.
    EXPECT_EQ(limiter.waitAfterFrame(30, 1'043'333), 23'334u); // frame 3 starts at 1'066'667
    EXPECT_EQ(limiter.waitAfterFrame(30, 1'066'667 + 5'000), 28'333u);
}

TEST(FrameRateLimiter, LateFramesStartANewScheduleWithoutABurst) {
    ofFrameRateLimiter limiter;
    limiter.waitAfterFrame(50, 0); // 20 ms a frame
    EXPECT_EQ(limiter.waitAfterFrame(50, 70'000), 0u) << "50 ms late: no wait";
    EXPECT_EQ(limiter.waitAfterFrame(50, 75'000), 15'000u) << "the next start is 20 ms after the late one";
}

TEST(FrameRateLimiter, NoLimitMeansNoWait) {
    ofFrameRateLimiter limiter;
    for (double fps : {0.0, -5.0})
        for (uint64_t t : {0u, 10u, 20u})
            EXPECT_EQ(limiter.waitAfterFrame(fps, t), 0u);
    EXPECT_EQ(limiter.waitAfterFrame(1000, 100), 0u) << "a new schedule after the limit came back";
    // The schedule restarted at 100, so the next start is 1100, which is 800 after 300.
    EXPECT_EQ(limiter.waitAfterFrame(1000, 300), 800u);
    EXPECT_EQ(limiter.waitAfterFrame(2, 1100), 500'000u) << "a new rate applies from the last start";
}
