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

void DrawSettingsPage(const OverlayPageCallbacks& callbacks);

// The core's render size; false (outputs untouched) without the core.
bool QueryRenderSize(int32_t& width, int32_t& height);

} // namespace kelvane::d3d8
