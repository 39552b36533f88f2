#pragma once
// The row of five flags over the game's main menu, one per text language of the game. A click writes the
// language into the game's INI file (through the core) and the settings file, and restarts the game, which reads
// its text language only at start-up.

#include <windows.h>

#include <cstdint>
#include <string>

struct ImDrawList;

namespace kelvane::d3d8 {

struct LanguageEntry {
    const char* code;         // the game's INI value
    const char* displayName;  // UTF-8
};

constexpr int kLanguageCount = 5;
// In the order of the flags from the left; the index is the language's index everywhere.
extern const LanguageEntry LanguageTable[kLanguageCount];

// Index of the entry whose code equals the text (ASCII letters compared without case), or -1.
int FindLanguage(const char* code);

// What decides whether the strip shows on a frame, gathered so that the rule can be checked on its own.
struct LanguageStripConditions {
    bool sharedStatePresent;
    int32_t mainMenuShown;
    uint32_t menuHeartbeat;
    uint32_t movieTickStamp;
    bool overlayOpen;
    int32_t renderWidth;
    uint32_t now;  // GetTickCount()
};
bool LanguageStripRule(const LanguageStripConditions& conditions);

bool IsLanguageStripVisible();

struct FlagRect {
    float x0, y0, x1, y1;
};
// The flag's rectangle on a display of W x H for a game image of the given render size.
FlagRect LanguageFlagRect(int index, float displayWidth, float displayHeight, int32_t renderWidth,
                          int32_t renderHeight);
int HitTestLanguageFlagFor(float x, float y, float displayWidth, float displayHeight, int32_t renderWidth,
                           int32_t renderHeight);

// The same with the render size from the core's shared block (called only while the strip is visible).
void GetLanguageFlagRect(int index, float displayWidth, float displayHeight, float min[2], float max[2]);
int HitTestLanguageFlag(float x, float y, float displayWidth, float displayHeight);

void DrawLanguageStrip(float displayWidth, float displayHeight, float mouseX, float mouseY);
void DrawLanguageFlag(ImDrawList* drawList, int index, float x0, float y0, float x1, float y1);
void SelectLanguageFromStrip(int index, HWND gameWindow);

// One key of the game's own Varn.ini beside the executable; the default when the key or the file is missing.
std::string ReadGameIniString(const char* section, const char* key, const char* fallback);

// The game's current text language as the strip shows it: read at start, changed only by the strip's own selection.
const std::string& GameLanguage();
bool LanguageRestarting();

// The core's VarnKelvane_SetEngineString, when the core is loaded.
void CallSetEngineString(const char* section, const char* key, const char* value);

}  // namespace kelvane::d3d8
