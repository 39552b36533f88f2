#pragma once
// The rows of the settings window: four tabs, each row editing one field of the renderer's settings in place.
// A committed change saves the file and tells the core through the callback bundle.

#include <cstdint>
#include <functional>
#include <string>

namespace kelvane::d3d8 {

// How the page reaches the rest of the system; built by the settings window for one frame. Each slot may be
// empty, and the page calls a slot only when it is set.
struct OverlayPageCallbacks {
    std::function<void(bool restart)> settingsChanged;
    std::function<void(const char* section, const char* key, const char* value)> setEngineString;
    std::function<std::string(const char* section, const char* key, const char* fallback)> readGameIniString;
    std::function<bool(int32_t& width, int32_t& height)> queryRenderSize;
};

// Draws the tab bar at the layout cursor and the selected tab's rows below it, in a region that ends at the
// window-local y rowsBottom and scrolls by itself when they do not fit.
void DrawSettingsPage(const OverlayPageCallbacks& callbacks, float rowsBottom);

// The core's render size; false (outputs untouched) without the core.
bool QueryRenderSize(int32_t& width, int32_t& height);

// The page's arithmetic. The nearest multiple of 5 (remainders 0 to 2 fall, 3 and 4 rise).
int SnapToFive(int value);
// The HUD size in percent that a UI height stands for (100 for none), and back.
int HudPercentFor(int32_t uiHeight);
int32_t UIHeightForPercent(int percent);
// The horizontal angle that a 4:3 field of view becomes at this aspect (degrees).
float FovAngleAtAspect(float fovAt4By3, float aspect);
// What the FOV row stores for a slider value: 0 (the game's own) within half a degree of 85.
float StoredFov(float sliderValue);

}  // namespace kelvane::d3d8
