// The core's exports for the renderer: the shared state block and two services.
#include "../shared/CoreExports.h"

#include "../shared/Log.h"
#include "../shared/Settings.h"
#include "EngineConfig.h"

namespace kelvane {

// Places the game window and recomputes the render size under the current settings. The window feature
// defines it; without that feature there is no window to place.
__attribute__((weak)) void ReapplyWindowMode() {}

namespace {
SharedState g_sharedState = {0, 1.0f, 0, 0.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // as kInitialSharedState
}

}  // namespace kelvane

using namespace kelvane;

extern "C" {

SharedState* __cdecl VarnKelvane_Shared() { return &g_sharedState; }

void __cdecl VarnKelvane_ReloadSettings() {
    LoadSettings(GetSettings());
    ReapplyWindowMode();
    Log("Settings reloaded");
}

void __cdecl VarnKelvane_SetEngineString(const char* section, const char* key, const char* value) {
    SetEngineString(section, key, value);
}

}  // extern "C"
