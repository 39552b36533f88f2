// Installers of features that are not built yet: each does nothing.
#include "Installers.h"
#include "MenuCursor.h"

namespace kelvane {

void InstallIntroSkipHooks() {}
void InstallTickRateHooks() {}
void InstallMovieHooks() {}

// The native menu rows that the menu cursor patches call: not built yet.
void TickNativeMenu(UObject*) {}
bool HandleNativeMenuKey(UObject*, uint8_t, uint8_t) { return false; }
void HandleNativeMenuMouse(UObject*, uint8_t, uint8_t) {}

}  // namespace kelvane
