#pragma once

#include <cstdint>

namespace kelvane {

// The horizontal field of view for a viewport of width x height: the engine's FOV, meant for 4:3, widened (or
// narrowed) so that the vertical view stays that of 4:3, and scaled to the user's FOV setting when it is above 0.
float ComputeCorrectedFOV(float engineFOV, int32_t width, int32_t height, float settingFOV);

// Whether the engine's FOV is corrected at all for this camera.
bool ShouldCorrectFOV(float engineFOV, int32_t viewportHeight, int32_t uiDrawDepth);

}  // namespace kelvane
