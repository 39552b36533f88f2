// The pacer's rate and deadline rules.
#include <gtest/gtest.h>

#include "renderer/FramePacing.h"

using namespace kelvane::d3d8;

namespace {

TEST(FramePacing, RateFromMaxFps) {
    struct Case {
        int maxFps;
        int refresh;  // what the monitor reports; 0 = unreadable
        int expected;
    };
    const Case cases[] = {
        {0, 60, 160},  // "Off" still paces, at the highest rate
        {-5, 60, 160}, {-1, 144, 160}, {161, 60, 160}, {1000, 60, 160}, {160, 60, 160},
        {2, 60, 2},    {60, 144, 60},  {144, 60, 144}, {1, 144, 144},  // the monitor's rate
        {1, 240, 160},                                                 // ... capped like any other
        {1, 0, 60},                                                    // unreadable: 60
        {1, 1, 60},  // the system's "default rate" values are no rate at all
        {1, 59, 59},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolvePacingRate(c.maxFps, c.refresh), c.expected) << c.maxFps << " / " << c.refresh;
}

TEST(FramePacing, FirstFrameWaitsOneInterval) { EXPECT_EQ(AdvancePacingDeadline(0, 5000, 100), 5100); }

TEST(FramePacing, LateFramesKeepTheChainUpToFourIntervals) {
    const int64_t interval = 100;
    // On time: the chain goes on from the last deadline, not from now.
    EXPECT_EQ(AdvancePacingDeadline(1000, 990, interval), 1100);
    EXPECT_EQ(AdvancePacingDeadline(1000, 1000, interval), 1100);
    // Three intervals late: the deadline stays on the chain and lies in the past, so the frame does not wait and
    // the following frames catch up.
    int64_t deadline = AdvancePacingDeadline(1000, 1300, interval);
    EXPECT_EQ(deadline, 1100);
    deadline = AdvancePacingDeadline(deadline, 1310, interval);
    EXPECT_EQ(deadline, 1200);
    deadline = AdvancePacingDeadline(deadline, 1320, interval);
    EXPECT_EQ(deadline, 1300);
    deadline = AdvancePacingDeadline(deadline, 1330, interval);
    EXPECT_EQ(deadline, 1400);  // caught up: this one waits again
    // Exactly four intervals late still keeps the chain; a tick more restarts it from now.
    EXPECT_EQ(AdvancePacingDeadline(1000, 1400, interval), 1100);
    EXPECT_EQ(AdvancePacingDeadline(1000, 1401, interval), 1501);
    // A long stall (a loading screen): from now.
    EXPECT_EQ(AdvancePacingDeadline(1000, 100000, interval), 100100);
}

}  // namespace
