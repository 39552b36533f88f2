#pragma once
// The six DirectInput 8 entry points the game imports, forwarded to the system's DirectInput 8 runtime.
#include <windows.h>

namespace kelvane {

// The system's dinput8.dll, loaded on first use (once per process; a failure is remembered), or null.
HMODULE LoadSystemDInput8();

}  // namespace kelvane
