#pragma once

namespace kelvane {

// True while a game menu is open (a GUI controller with an open, active menu).
bool IsMenuOpen();
// True while the menu cursor is shown in place of the game's own.
bool IsMenuCursorMode();

} // namespace kelvane
