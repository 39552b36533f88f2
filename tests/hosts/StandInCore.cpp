// A stand-in for the core library in renderer tests: it is copied into the game folder as dinput8.dll and offers
// the four exports the renderer binds, over one SharedState block that the host program sets from its script.
#include <windows.h>

#include "shared/CoreExports.h"

namespace {
kelvane::SharedState g_sharedState = kelvane::kInitialSharedState;
volatile LONG g_reloadCount = 0;
}  // namespace

extern "C" {

__declspec(dllexport) kelvane::SharedState* __cdecl VarnKelvane_Shared() { return &g_sharedState; }

__declspec(dllexport) int32_t __cdecl VarnKelvane_GetReplacement(int32_t, kelvane::ReplacementImage*) { return 0; }

__declspec(dllexport) void __cdecl VarnKelvane_ReloadSettings() { InterlockedIncrement(&g_reloadCount); }

__declspec(dllexport) void __cdecl VarnKelvane_SetEngineString(const char*, const char*, const char*) {}

// For the host: how often the renderer asked the core to reload its settings.
__declspec(dllexport) LONG __cdecl StandInCore_ReloadCount() { return g_reloadCount; }
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}
