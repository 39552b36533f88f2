// The core's exports for the renderer: the shared state block and two services.
#include "../shared/CoreExports.h"

#include "../shared/Log.h"
#include "../shared/Settings.h"
#include "CoreSettingsSave.h"
#include "EngineConfig.h"
#include "WindowPlacement.h"

namespace kelvane {

namespace {
SharedState g_sharedState = kInitialSharedState;
}

}  // namespace kelvane

using namespace kelvane;

extern "C" {

SharedState* __cdecl VarnKelvane_Shared() { return &g_sharedState; }

void __cdecl VarnKelvane_ReloadSettings() {
    LoadCoreSettings();
    ReapplyWindowMode();
    Log("Settings reloaded");
}

void __cdecl VarnKelvane_SetEngineString(const char* section, const char* key, const char* value) {
    SetEngineString(section, key, value);
}

}  // extern "C"
