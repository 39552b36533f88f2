#pragma once
// The stand-in GUI.dll's menu controller, its menus, pages and controls: the fields the core reads and writes
// sit at the game's offsets; the record is what the controller received, for tests to read back. Page classes
// of their own are added in new files of GUI.dll and shown through StandInGuiOpenMenu.
#include <cstdint>

#include "EngineLayout.h"

namespace standin {

// UGUIController.
constexpr size_t kControllerSize = 0x140;
constexpr size_t kControllerActiveMenu = 0x2C;     // the menu on top, null when none
constexpr size_t kControllerOpenMenuCount = 0x40;  // int32
constexpr size_t kControllerActivePage = 0x48;     // the page whose controls are laid out
constexpr size_t kControllerMouseX = 0x90;         // int32, and the previous position at 0x98, 0x9C
constexpr size_t kControllerMouseY = 0x94;
constexpr size_t kControllerPreviousMouseX = 0x98;
constexpr size_t kControllerPreviousMouseY = 0x9C;
constexpr size_t kControllerFlags = 0x110;     // uint32; bit 0: the mouse moved on its own
constexpr int kControllerMouseMovedSlot = 33;  // virtual (float x, float y)
constexpr int kControllerSlots = 40;

// A menu (the controller's active menu).
constexpr size_t kMenuFlags = 0x38;  // uint32
// A control: its right edge in the page's layout units.
constexpr size_t kControlRightEdge = 0xA0;  // float
// Every object of the GUI classes is at least this large, so that the control bounds above are its own.
constexpr uint32_t kGuiObjectMinSize = 0xB0;

struct GuiControllerRecord {
    int32_t ticks;
    float lastTickDelta;
    int32_t postRenders;
    uint32_t menuFlagsInPostRender;  // the active menu's flags while the engine drew it
    int32_t keyEvents;
    int32_t lastKey;  // -1 for a null reference
    int32_t lastAction;
    float lastKeyDelta;
    int32_t keyMouseX;  // the controller's mouse when the key event reached the engine
    int32_t keyMouseY;
    int32_t mouseMovedCalls;  // slot 33
    float mouseMovedX;
    float mouseMovedY;
};

// Exported by GUI.dll (plain names) for hosts and tests.
// The controller of that index (0..15), made on first use.
using GuiControllerFn = UObject*(__cdecl*)(int32_t index);
// Opens a menu of pageClass (a GUI page class name) on the controller, openMenus its open-menu count; a null
// or empty class name closes every menu. Returns the page.
using GuiOpenMenuFn = UObject*(__cdecl*)(UObject* controller, const char* pageClass, int32_t openMenus);
// Appends a control reaching to rightEdge to the page's "Controls".
using GuiAddControlFn = void(__cdecl*)(UObject* page, float rightEdge);
// The engine destroys the controller: its memory is given back to the system.
using GuiDestroyControllerFn = void(__cdecl*)(UObject* controller);
// The engine destroys the controller and puts an object of another class into the same memory (its
// open-menu count and active menu look like an open menu, its mouse fields read -7).
using GuiReuseControllerFn = void(__cdecl*)(UObject* controller);
using GuiControllerRecordFn = GuiControllerRecord*(__cdecl*)();

}  // namespace standin
