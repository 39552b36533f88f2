#pragma once
// The menu cursor: while a game menu or the renderer's overlay is open and the game window is in front, the
// system's arrow cursor is shown and free to leave the window, the game's own cursor calls are ignored, and the
// game's menu controller is given the cursor's position in its own coordinates.
#include <cstdint>

#include "core/EngineObjects.h"

namespace kelvane {

// True while a game menu is open (a live GUI controller with an open, active menu).
bool IsMenuOpen();
// True while the menu cursor is shown in place of the game's own.
bool IsMenuCursorMode();

// The controller that ticked last, or null. A controller that is no longer a live GUI controller object of the
// engine is dropped here and null returned (logged once per controller address).
UObject* GetCurrentGUIController();

// The system cursor in the active menu's coordinates; false, with x and y untouched, when the system cannot say
// where the cursor is (GetCursorPos or ScreenToClient failed).
bool GetMenuCursorPosition(int32_t* x, int32_t* y);

// The factor between render pixels and menu units: render height over the UI height in force (1 without one),
// and 1 when the active page's controls reach beyond 1.05 times the menu width (a page laid out in render
// pixels). largestRightEdge is the largest right edge of the page's controls, 0 when none.
float MenuCoordinateScale(int32_t renderWidth, int32_t renderHeight, int32_t uiHeight, float largestRightEdge);

}  // namespace kelvane
