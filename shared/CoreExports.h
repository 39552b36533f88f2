#pragma once
// The core's exports for the renderer. The renderer never links against the core: it finds the loaded core
// module and binds these names with GetProcAddress, so the names and the calling convention (cdecl, plain
// undecorated names) are the contract between the two libraries.
#include <cstdint>

#include "SharedState.h"

namespace kelvane {

// Filled by VarnKelvane_GetReplacement: top-down A8R8G8B8 pixels, rows of exactly width * 4 bytes,
// owned by the core until the process ends.
struct ReplacementImage {
    int32_t width;
    int32_t height;
    const uint32_t* pixels;
};

using SharedFn = SharedState*(__cdecl*)();
using GetReplacementFn = int32_t(__cdecl*)(int32_t tag, ReplacementImage* out);
using ReloadSettingsFn = void(__cdecl*)();
using SetEngineStringFn = void(__cdecl*)(const char* section, const char* key, const char* value);

}  // namespace kelvane

extern "C" {
kelvane::SharedState* __cdecl VarnKelvane_Shared();
int32_t __cdecl VarnKelvane_GetReplacement(int32_t tag, kelvane::ReplacementImage* out);
void __cdecl VarnKelvane_ReloadSettings();
void __cdecl VarnKelvane_SetEngineString(const char* section, const char* key, const char* value);
}
