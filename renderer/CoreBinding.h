#pragma once
// Finds the core library among the modules already loaded in the process. The core is loaded under the
// DirectInput runtime's file name, and once it has loaded the system's own dinput8.dll as well, a lookup by
// that name may find the system copy; so the module is the loaded "dinput8.dll" that exports
// VarnKelvane_Shared. Nothing is ever loaded here.
#include <windows.h>

namespace kelvane::d3d8 {

// The core's module, or null when no loaded dinput8.dll exports VarnKelvane_Shared. The first call logs whether
// the core was found, and later calls log again only when the answer changes.
HMODULE FindCoreModule();

// An export of a loaded module as a function pointer of the given type, or null.
template <typename Function>
Function ProcAddress(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace kelvane::d3d8
