#pragma once

#include <windows.h>

namespace kelvane {

// The subclass procedure of the game window.
LRESULT CALLBACK GameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Alt+Enter: windowed <-> borderless, saved.
void ToggleWindowedMode();

}  // namespace kelvane
