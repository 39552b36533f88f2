// Stand-in WinDrv.dll: the engine's Windows viewport.
#include <windows.h>

#include "StandInCore.h"

using namespace standin;

// UWindowsViewport::ResizeViewport(flags, width, height) -> success.
extern "C" STANDIN_THISCALL STANDIN_HOOKABLE int32_t UWindowsViewport_ResizeViewport(UObject* self, uint32_t flags,
                                                                                   int32_t width, int32_t height) {
    StandIn_Journal("UWindowsViewport::ResizeViewport flags=0x%x %dx%d", flags, width, height);
    return 1;
}

// UWindowsViewport::UpdateSizeAndOffset(width, height).
extern "C" STANDIN_THISCALL STANDIN_HOOKABLE void UWindowsViewport_UpdateSizeAndOffset(UObject* self, int32_t width,
                                                                                     int32_t height) {
    StandIn_Journal("UWindowsViewport::UpdateSizeAndOffset %dx%d", width, height);
}

// Calls the two functions WinDrv.dll imports from Core.dll, one bound by name, one by ordinal only, so that a
// redirected import slot shows in the journal.
extern "C" STANDIN_HOOKABLE void StandIn_CallImports() {
    StandIn_Journal("WinDrv imports named=%d ordinal=%d", StandIn_NamedImport(), StandIn_OrdinalImport());
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
