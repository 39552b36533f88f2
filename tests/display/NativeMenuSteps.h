#pragma once
// The display host's steps for the game's video, look and main menu pages with the core's menu rows.
#include <string>

#include "MenuSteps.h"

// Runs the step when it is one of these; false when the verb is not one of them.
bool RunNativeMenuStep(const std::string& verb, const std::string& rest, const MenuHostContext& context);
