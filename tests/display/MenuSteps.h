#pragma once
// The display host's steps for the game's menus, its movies and its frame loop: the GUI controller's ticks,
// key events and drawing, the engine's input update, the game's own cursor calls, the renderer's overlay
// flag, the video player, the movie frame copy and the tick-rate limit.
#include <windows.h>

#include <cstdio>
#include <string>

struct MenuHostContext {
    FILE* out;
    void* viewport;
    HWND window;
    HMODULE core;
};

namespace kelvane {
struct SharedState;
}
namespace standin {
struct UObject;
}

// An export of a loaded module by name, null when either is missing.
template <typename T>
T ExportOf(const char* module, const char* name) {
    HMODULE handle = GetModuleHandleA(module);
    return handle != nullptr ? reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(handle, name))) : nullptr;
}
// The core's shared state block, and the stand-in engine's GUI controller of that index (null when missing).
kelvane::SharedState* MenuHostShared(const MenuHostContext& context);
standin::UObject* MenuHostController(int index);

// Runs the step when it is one of these; false when the verb is not one of them.
bool RunMenuStep(const std::string& verb, const std::string& rest, const MenuHostContext& context);
