/*
 * Walks the modules loaded in the process and returns the first one that has both the expected
 * file name and the expected export. The search runs afresh at each call and keeps no module
 * handle; only the last logged outcome is remembered.
 */
#include "CoreBinding.h"

#include <psapi.h>

#include <vector>

#include "../shared/Log.h"

namespace kelvane::d3d8 {

namespace {

bool IsDirectInputModule(HMODULE module) {
    wchar_t path[MAX_PATH * 2] = {};
    DWORD length = GetModuleFileNameW(module, path, DWORD(std::size(path)));
    // A path that does not fit comes back cut off with the length equal to the buffer size, and
    // its last part could not be relied on.
    if (length == 0 || length >= std::size(path)) return false;
    const wchar_t* name = path;
    for (const wchar_t* c = path; *c; ++c) {
        if (*c == L'\\' || *c == L'/') name = c + 1;
    }
    return lstrcmpiW(name, L"dinput8.dll") == 0;
}

HMODULE SearchLoadedModules() {
    HANDLE process = GetCurrentProcess();
    std::vector<HMODULE> modules(256);
    for (;;) {
        DWORD needed = 0;
        if (!EnumProcessModules(process, modules.data(), DWORD(modules.size() * sizeof(HMODULE)), &needed)) {
            return nullptr;
        }
        size_t count = needed / sizeof(HMODULE);
        // EnumProcessModules reports the bytes needed for all modules. With 300 modules the first
        // pass has room for 256, so the list grows to 316 and is asked for again; the 16 spare
        // places allow for modules loaded in between.
        if (count <= modules.size()) {
            modules.resize(count);
            break;
        }
        modules.resize(count + 16);
    }
    for (HMODULE module : modules) {
        if (IsDirectInputModule(module) && GetProcAddress(module, "VarnKelvane_Shared")) return module;
    }
    return nullptr;
}

}  // namespace

HMODULE FindCoreModule() {
    // -1: nothing logged yet; 0: last logged "not found"; 1: last logged "found". Game thread only.
    static int lastLogged = -1;
    HMODULE core = SearchLoadedModules();
    int found = core ? 1 : 0;
    if (found != lastLogged) {
        lastLogged = found;
        if (core) {
            wchar_t path[MAX_PATH * 2] = {};
            GetModuleFileNameW(core, path, DWORD(std::size(path)));
            Log("Core library found: %ls", path);
        } else {
            Log("Core library not loaded: UI scaling, movie letterbox, settings reload and replacement textures "
                "are off");
        }
    }
    return core;
}

}  // namespace kelvane::d3d8
