#pragma once
// What the stand-in game hosts share: exports of the modules they load, the stand-in engine loaded as the
// game's executable loads it, and the core's shared block.
#include <windows.h>

#include <cstdio>

#include "shared/CoreExports.h"

namespace kelvane::test {

// An export of a loaded module by name, null when either is missing.
template <typename T>
T Export(HMODULE module, const char* name) {
    return module != nullptr ? reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// The game's own engine modules come with the executable, before the core; then the engine starts. False,
// with the missing module named in out, when one cannot be loaded.
inline bool LoadStandInEngine(std::FILE* out) {
    for (const char* name : {"Core.dll", "Engine.dll", "WinDrv.dll", "Window.dll", "GUI.dll"}) {
        if (LoadLibraryA(name) == nullptr) {
            std::fprintf(out, "cannot load %s (%lu)\n", name, GetLastError());
            return false;
        }
    }
    if (auto init = Export<void (*)(const char*)>(GetModuleHandleA("Core.dll"), "StandIn_InitEngine")) init("normal");
    return true;
}

// The core's shared block, null without the core.
inline SharedState* CoreShared(HMODULE core) {
    auto shared = Export<SharedFn>(core, "VarnKelvane_Shared");
    return shared != nullptr ? shared() : nullptr;
}

}  // namespace kelvane::test
