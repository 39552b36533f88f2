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

// Runs the step when it is one of these; false when the verb is not one of them.
bool RunMenuStep(const std::string& verb, const std::string& rest, const MenuHostContext& context);
