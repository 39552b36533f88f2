/*
 * Turns a frame-rate setting into a usable rate and moves the frame deadline on by one interval.
 */
#include "FramePacing.h"

namespace kelvane::d3d8 {

int ResolvePacingRate(int maxFps, int refreshRate) {
    int fps = maxFps;
    if (fps == 1) fps = refreshRate > 1 ? refreshRate : kFallbackRefreshRate;
    if (fps <= 0 || fps > kMaxPacedFrameRate) fps = kMaxPacedFrameRate;
    return fps;
}

int64_t AdvancePacingDeadline(int64_t nextDeadline, int64_t now, int64_t interval) {
    int64_t base = nextDeadline;
    // With interval 100 and deadline 1000, now 1400 gives 1100 but now 1401 gives 1501.
    if (nextDeadline == 0 || now - nextDeadline > 4 * interval) base = now;
    return base + interval;
}

}  // namespace kelvane::d3d8
