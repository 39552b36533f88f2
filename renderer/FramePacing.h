#pragma once
// The rules of the presenter's frame pacer, apart from the clock so they can be checked on their own.

#include <cstdint>

namespace kelvane::d3d8 {

// The highest paced rate; a MaxFPS of 0 ("Off") paces here too.
constexpr int kMaxPacedFrameRate = 160;
// The rate used when MaxFPS asks for the monitor's refresh rate and that cannot be read.
constexpr int kFallbackRefreshRate = 60;

// The rate to pace at for a MaxFPS setting. MaxFPS 1 means "the monitor's refresh rate": refreshRate is that
// rate, or 0 when it could not be read. The system reports 0 or 1 for "the display's default rate"; neither is
// a usable rate, so both count as unreadable.
int ResolvePacingRate(int maxFps, int refreshRate);

// The next frame deadline, in counter ticks. nextDeadline is the previous one (0 before the first frame). A
// frame late by up to 4 intervals keeps the chain, so the following frames catch up without waiting; later
// than that (a loading screen) the chain restarts from now.
int64_t AdvancePacingDeadline(int64_t nextDeadline, int64_t now, int64_t interval);

}  // namespace kelvane::d3d8
