#pragma once
// The stand-in game's steps for the pad's bindings (GamepadSteps.cpp).
#include <string>

// Runs the step when the verb is one of these; false otherwise.
bool RunGamepadStep(const std::string& verb, const std::string& rest);
