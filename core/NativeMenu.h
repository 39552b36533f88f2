#pragma once
// The rows the core adds to the game's video and look pages, as the GUI controller's patches drive them:
// after every controller tick, and before and after every key event it receives.
#include <cstdint>

#include "../shared/Settings.h"
#include "EngineObjects.h"

namespace kelvane {

// Injects the rows when one of the two pages becomes active, keeps them and the settings in step, and
// publishes for the renderer whether the main menu page is showing and when the GUI last ticked.
void TickNativeMenu(UObject* controller);
// Before the engine sees a key event; true when the event is consumed and the engine must not see it.
bool HandleNativeMenuKey(UObject* controller, uint8_t key, uint8_t action);
// After the engine handled a key event (key and action as they were before): a click on a row.
void HandleNativeMenuMouse(UObject* controller, uint8_t key, uint8_t action);

// The settings as the core loaded them at start-up (copied on the first call, which the core's start-up
// makes right after loading them); rows that take effect only after a restart compare against it.
const Settings& GetStartupSettings();

}  // namespace kelvane
