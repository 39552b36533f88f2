#pragma once
// Intro skipping: with SkipIntro on, the game's intro movies (known by the start of their file names) are
// never opened, and the engine is told they have finished.

namespace kelvane {

// True when the file name's base name (after the last backslash or slash) starts with one of the intro
// movies' prefixes, letter case ignored (ASCII letters only: the bytes of other code pages stay as they are).
bool IsIntroMovie(const char* fileName);

}  // namespace kelvane
