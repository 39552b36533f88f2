#pragma once
// The core's own saves of the settings file (the window placement, Alt+Enter, the SETRES command, the menu
// rows). The renderer writes the same file from its own instance (the overlay, the language strip), and the core
// does not see those writes until it reloads; so a save of the core writes only the keys that changed in the
// core since it last loaded or saved the file, and tells the renderer when it changed one that the renderer reads.

namespace kelvane {

// Loads the core's settings from the file and takes them as what the file holds, as far as the core knows.
void LoadCoreSettings();

// Writes the keys of the core's settings that differ from what the core last loaded or saved; true when one of
// them is a key the renderer reads.
bool WriteChangedCoreSettings();

// WriteChangedCoreSettings, then, when a key the renderer reads changed, the settings generation goes up, so that
// the renderer reloads its own settings at its next frame.
void SaveCoreSettings();

}  // namespace kelvane
