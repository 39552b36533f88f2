#pragma once
// The pad's bindings: the engine is made to read joysticks, and after every map load and every input
// initialisation the pad's fixed bindings are sent to it as console commands, at the next input update and
// only while a pad is connected.

namespace kelvane::gamepad {

// The console commands, in the order they are sent.
extern const char* const GamepadBindingCommands[20];

// Runs at the start of every engine input update: sends the bindings once when a map load or an input
// initialisation asked for them since the last update.
void ApplyGamepadBindings();

}  // namespace kelvane::gamepad
