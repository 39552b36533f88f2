#pragma once
// The live side of the native menu rows: the state of each page the rows were put into, and the injection
// that recognises the game's video and look pages and creates one engine control per row.
#include <cstdint>
#include <string>
#include <vector>

#include "../shared/Settings.h"
#include "EngineObjects.h"
#include "MenuRowTable.h"

namespace kelvane {

struct MenuRow {
    const MenuRowSpec* spec = nullptr;
    UObject* control = nullptr;  // owned by the engine
    MenuValueList values;        // a combo's value texts as built at creation
    int32_t shownIndex = -1;     // last written to or taken from the control; -1 = fill from the settings
    // The row's settings fields as Escape and Backspace bring them back: the values the page found when it
    // became active, moved along by changes made elsewhere. Exact values, not the nearest entry's.
    Settings revertSettings;
};

struct NativeMenuState {
    UObject* window = nullptr;
    int32_t language = MenuLanguageEnglish;
    std::vector<MenuRow> rows;
    std::vector<UObject*> mainControls;      // video page: the main sub-page in display order
    std::vector<UObject*> advancedControls;  // video page: the advanced sub-page in display order
    bool advancedShown = false;
    std::string savedTitle;  // video page: its title before injection
    // The core's settings after the last sync: a row whose fields differ from these was changed elsewhere.
    Settings seenSettings;
    UObject* pageClass = nullptr;  // the window's class at injection: another class there means another object
};

// The state of the page that was last made current (an empty state when none is).
NativeMenuState& CurrentNativeMenu();
// True when the state has rows and its window's "Controls" hold the control of every one.
bool ControlsHoldRows(const NativeMenuState& state);
// Makes the state of that window current (and its most recently used); false when the window has none.
bool SelectNativeMenu(UObject* window);

// Builds the page's rows into a new state for the window, made current; logs the outcome. A failure leaves
// no state for the window and no control in its "Controls", and concerns that page only. At most a few
// pages keep states: the states of pages that are gone are dropped first, then the least recently used
// page other than this one gives its rows back.
bool InjectMenuRows(UObject* controller, UObject* window);
bool BuildVideoPage(UObject* controller, UObject* window);
bool BuildLookPage(UObject* controller, UObject* window);
// Creates one control at the video page's geometry and appends it to the sub-page list.
bool AddVideoRowControl(UObject* controller, UObject* window, float scale, const MenuRowSpec& spec,
                        std::vector<UObject*>& list);
// Creates and initialises one control of the row's class and records its row in the current state; the
// caller adds it to the window's "Controls". Null when it cannot be made.
UObject* CreateMenuRowControl(UObject* controller, UObject* window, const MenuRowSpec& spec, float x, float y, float w,
                              float h);

// The interaction's side, used by the injection: shows the main or the advanced sub-page of the video page.
void ShowVideoSubPage(bool advanced);

}  // namespace kelvane
