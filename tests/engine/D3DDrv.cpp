// Stand-in D3DDrv.dll: the engine's Direct3D render device. The game loads it late, after the core started.
#include <windows.h>

#include "StandInCore.h"

using namespace standin;

// SetRes and GetAvailableRes: RenderDevice.cpp.

// The movie frame copy: MovieCopy.cpp.

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) StandIn_Journal("D3DDrv.dll attached");
    if (reason == DLL_PROCESS_DETACH) StandIn_Journal("D3DDrv.dll detached");
    return TRUE;
}
