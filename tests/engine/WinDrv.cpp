// Stand-in WinDrv.dll: the engine's Windows viewport.
#include <windows.h>

#include "StandInCore.h"

using namespace standin;

// The viewport window and its sizing functions: WindowsViewport.cpp.

// Calls the two functions WinDrv.dll imports from Core.dll, one bound by name, one by ordinal only, so that a
// redirected import slot shows in the journal.
extern "C" STANDIN_HOOKABLE void StandIn_CallImports() {
    StandIn_Journal("WinDrv imports named=%d ordinal=%d", StandIn_NamedImport(), StandIn_OrdinalImport());
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
