// Stand-in Window.dll: the engine's window framework. The core only records it at start-up.
#include <windows.h>

#include "StandInCore.h"

extern "C" STANDIN_HOOKABLE int32_t StandIn_WindowVersion() { return 1; }

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
