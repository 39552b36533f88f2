#pragma once
// The game's video and look pages in the stand-in GUI.dll, the script functions their rows use, and the
// engine's own handling of a click on a page (layout, focus, checkbox). Tests build pages through the plain
// exports below; the property layout sits in the objects as EngineLayout.h describes.
#include <cstdint>

#include "EngineLayout.h"

namespace standin {

constexpr int32_t kMenuOwner = 0x90;   // component: the page it was initialised into
constexpr int32_t kBoundsLeft = 0x98;  // component: float left, top, right, bottom from the last layout pass
constexpr int32_t kBoundsTop = 0x9C;
constexpr int32_t kBoundsRight = 0xA0;
constexpr int32_t kBoundsBottom = 0xA4;
constexpr int32_t kComponentInstanceSize = 0xB0;

// GUI controller: the page that ticks, keys and clicks refer to, and the mouse position.
namespace menu_controller {
constexpr int32_t kActivePage = 0x48;
constexpr int32_t kMouseX = 0x90;
constexpr int32_t kMouseY = 0x94;
}  // namespace menu_controller

// The look page's labels: a fixed array of "VarnLabel" structs of 28 bytes stored in the page, followed by a
// guard word that no write may reach.
constexpr int32_t kKeyNamesCount = 12;
constexpr int32_t kLabelSize = 28;
constexpr uint32_t kGuardWord = 0xA5A5A5A5u;

void DefineMenuPageClasses();
// Appends a copy of text to a combo's "Items" (an array of engine strings) at that offset.
void AppendComboItem(UObject* combo, int32_t itemsOffset, const char* text);

}  // namespace standin

#ifdef STANDIN_BUILDING_GUI
#define STANDIN_GUI_API extern "C"  // exported through GUI.def
#else
#define STANDIN_GUI_API extern "C" __declspec(dllimport)
#endif

// A page as the game builds it: "video" (its five controls, the 4th the resolution combo, the 5th the
// defaults button; count other than 5 adds or drops controls before those two), "video-swapped" (the
// resolution combo 3rd), "look" (count alias rows, two more controls, then the invert-mouse checkbox),
// "main" (the main menu page). Null for another kind.
STANDIN_GUI_API standin::UObject* StandIn_NewMenuPage(const char* kind, int32_t count);
// The engine's layout pass over a page: every control's bounds from its Win* fields (fractions of the
// 640 x 480 layout when at most 1).
STANDIN_GUI_API void StandIn_LayoutPage(standin::UObject* page);
// The engine's own handling of a left click at the controller's mouse position on its active page: the
// clicked visible control takes the focus and a checkbox toggles. Returns the control or null.
STANDIN_GUI_API standin::UObject* StandIn_ClickPage(standin::UObject* controller);
// Where a page's fixed label array starts and where the guard word after it lies (byte offsets).
STANDIN_GUI_API int32_t StandIn_KeyNamesOffset();
STANDIN_GUI_API int32_t StandIn_GuardOffset();
