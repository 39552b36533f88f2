// The menu cursor is not built yet: no game menu is ever seen as open, and the game's own cursor stays.
#include "core/MenuCursor.h"

namespace kelvane {

bool IsMenuOpen() { return false; }
bool IsMenuCursorMode() { return false; }

} // namespace kelvane
