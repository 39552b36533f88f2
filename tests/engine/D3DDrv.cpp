// Stand-in D3DDrv.dll: the engine's Direct3D render device. The game loads it late, after the core started.
#include <windows.h>

#include "StandInCore.h"

using namespace standin;

// SetRes and GetAvailableRes: RenderDevice.cpp.

// UD3DRenderDevice::Video_CopyTexToScreen(four 32-bit values).
extern "C" STANDIN_THISCALL STANDIN_HOOKABLE void UD3DRenderDevice_Video_CopyTexToScreen(UObject* self, int32_t a,
                                                                                       int32_t b, int32_t c,
                                                                                       int32_t d) {
    StandIn_Journal("UD3DRenderDevice::Video_CopyTexToScreen %d %d %d %d", a, b, c, d);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) StandIn_Journal("D3DDrv.dll attached");
    if (reason == DLL_PROCESS_DETACH) StandIn_Journal("D3DDrv.dll detached");
    return TRUE;
}
