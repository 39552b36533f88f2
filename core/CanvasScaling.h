#pragma once

#include <cstdint>

namespace kelvane {

// The UI height in force for the given settings value: 0 (no UI scaling) when it is not above 0, 600 while a
// game menu is open, else the setting.
int32_t EffectiveUIHeightFor(int32_t uiHeightSetting, bool menuOpen);
int32_t GetEffectiveUIHeight();

// The size a viewport of width x height shows the UI at: as high as the UI height in force (never higher than
// the viewport) and as wide as the viewport's aspect ratio gives.
void ScaleToUIHeightFor(int32_t uiHeight, int32_t width, int32_t height, float* outWidth, float* outHeight);
void ScaleToUIHeight(int32_t width, int32_t height, float* outWidth, float* outHeight);

// The factor between UI units and render pixels published for portal draws.
float PortalUIScale(int32_t viewportHeight, int32_t uiHeight);

// Whether a viewport of this size is the one the engine renders the game into.
bool ViewportMatchesRenderSize(int32_t width, int32_t height);

}  // namespace kelvane
