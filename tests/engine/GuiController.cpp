// The stand-in GUI.dll's menu controller: the engine's native tick, drawing and key handling of its menus,
// which record what they received, and the plain exports a host uses to open menus and destroy controllers.
#include <windows.h>

#include <cstring>
#include <initializer_list>

#include "GuiController.h"
#include "MenuPages.h"
#include "StandInCore.h"
#include "ViewportModel.h"

using namespace standin;

namespace {

GuiControllerRecord g_record;
UObject* g_controllers[16] = {};
void* g_controllerTable[kControllerSlots];

using ArrayAddFn = int32_t(STANDIN_THISCALL*)(FArray* array, int32_t count, int32_t elementSize);

// The virtual functions of the controller that the core has no business calling.
STANDIN_THISCALL void UnexpectedVirtual(UObject*) {
    StandIn_Journal("GUIController unexpected virtual call");
    ExitProcess(3);
}

STANDIN_THISCALL void MouseMoved(UObject* self, float x, float y) {
    ++g_record.mouseMovedCalls;
    g_record.mouseMovedX = x;
    g_record.mouseMovedY = y;
    StandIn_Journal("UGUIController::MouseMoved %g %g", x, y);
}

void* const* ControllerTable() {
    if (g_controllerTable[0] == nullptr) {
        for (void*& slot : g_controllerTable) slot = reinterpret_cast<void*>(&UnexpectedVirtual);
        g_controllerTable[kControllerMouseMovedSlot] = reinterpret_cast<void*>(&MouseMoved);
    }
    return g_controllerTable;
}

}  // namespace

extern "C" {

// UGUIController::NativeTick(delta seconds).
STANDIN_THISCALL STANDIN_HOOKABLE void UGUIController_NativeTick(UObject* self, float delta) {
    ++g_record.ticks;
    g_record.lastTickDelta = delta;
    StandIn_Journal("UGUIController::NativeTick %g", delta);
}

// UGUIController::NativePostRender(canvas): draws the menus.
STANDIN_THISCALL STANDIN_HOOKABLE void UGUIController_NativePostRender(UObject* self, void* canvas) {
    ++g_record.postRenders;
    void* menu = FieldAt<void*>(self, kControllerActiveMenu);
    g_record.menuFlagsInPostRender = menu ? FieldAt<uint32_t>(menu, kMenuFlags) : 0;
    StandIn_Journal("UGUIController::NativePostRender menuFlags=0x%x", g_record.menuFlagsInPostRender);
}

// UGUIController::NativeKeyEvent(key&, action&, delta) -> handled.
STANDIN_THISCALL STANDIN_HOOKABLE int32_t UGUIController_NativeKeyEvent(UObject* self, uint8_t* key, uint8_t* action,
                                                                        float delta) {
    ++g_record.keyEvents;
    g_record.lastKey = key ? *key : -1;
    g_record.lastAction = action ? *action : -1;
    g_record.lastKeyDelta = delta;
    g_record.keyMouseX = FieldAt<int32_t>(self, kControllerMouseX);
    g_record.keyMouseY = FieldAt<int32_t>(self, kControllerMouseY);
    StandIn_Journal("UGUIController::NativeKeyEvent key=%d action=%d delta=%g mouse=%d,%d", g_record.lastKey,
                    g_record.lastAction, delta, g_record.keyMouseX, g_record.keyMouseY);
    // A left click on the active page: the clicked control takes the focus, a checkbox toggles.
    if (g_record.lastKey == 0x01 && g_record.lastAction == 1) StandIn_ClickPage(self);
    return 0;
}

UObject* __cdecl StandInGuiController(int32_t index) {
    if (index < 0 || index >= 16) return nullptr;
    if (g_controllers[index] == nullptr) {
        // Whole pages of their own, so that a destroyed controller leaves no readable memory behind.
        auto* controller =
            static_cast<UObject*>(VirtualAlloc(nullptr, kControllerSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        controller->VTable = const_cast<void**>(ControllerTable());
        controller->Name.Index = StandIn_Name("GUIController");
        controller->Class = StandIn_FindClass("GUIController");
        g_controllers[index] = controller;
    }
    return g_controllers[index];
}

UObject* __cdecl StandInGuiOpenMenu(UObject* controller, const char* pageClass, int32_t openMenus) {
    UClass* menuClass = pageClass && *pageClass ? StandIn_FindClass(pageClass) : nullptr;
    UObject* page = menuClass ? StandIn_NewObject(menuClass, "OpenedMenu") : nullptr;
    FieldAt<UObject*>(controller, kControllerActiveMenu) = page;
    FieldAt<UObject*>(controller, kControllerActivePage) = page;
    FieldAt<int32_t>(controller, kControllerOpenMenuCount) = page ? openMenus : 0;
    // The engine marks a menu's first mouse position as its own.
    if (page) FieldAt<uint32_t>(controller, kControllerFlags) |= 0x101u;
    StandIn_Journal("GUIController menu %s (menus %d)", page ? pageClass : "closed", page ? openMenus : 0);
    return page;
}

void __cdecl StandInGuiAddControl(UObject* page, float rightEdge) {
    const int32_t offset = StandIn_PropertyOffset(page, "Controls");
    auto add = reinterpret_cast<ArrayAddFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("Core.dll"), "?Add@FArray@@QAEHHH@Z")));
    UClass* controlClass = StandIn_FindClass("GUIComponent");
    if (offset < 0 || add == nullptr || controlClass == nullptr) return;
    UObject* control = StandIn_NewObject(controlClass, "LaidOutControl");
    FieldAt<float>(control, kControlRightEdge) = rightEdge;
    FArray& controls = FieldAt<FArray>(page, size_t(offset));
    const int32_t index = add(&controls, 1, sizeof(UObject*));
    static_cast<UObject**>(controls.Data)[index] = control;
}

void __cdecl StandInGuiDestroyController(UObject* controller) {
    for (UObject*& slot : g_controllers)
        if (slot == controller) slot = nullptr;
    StandIn_Journal("GUIController destroyed");
    VirtualFree(controller, 0, MEM_RELEASE);
}

void __cdecl StandInGuiReuseController(UObject* controller) {
    // The engine destroyed the controller and put another object into its memory.
    StandIn_Journal("GUIController memory reused");
    memset(controller, 0, kControllerSize);
    controller->Name.Index = StandIn_Name("ReusedMemory");
    controller->Class = StandIn_FindClass("GUIPage");
    FieldAt<void*>(controller, kControllerActiveMenu) = controller;
    FieldAt<int32_t>(controller, kControllerOpenMenuCount) = 3;
    FieldAt<int32_t>(controller, kControllerMouseX) = -7;
    FieldAt<int32_t>(controller, kControllerMouseY) = -7;
}

GuiControllerRecord* __cdecl StandInGuiRecord() { return &g_record; }

}  // extern "C"

// Gives every GUI class room for the bounds the engine lays out, once the classes exist.
void RaiseGuiInstanceSizes() {
    for (const char* name : {"GUIComponent", "GUIMultiComponent", "GUIPage", "VarnMenu", "VarnComboControl",
                             "VarnCheckBoxControl", "VarnButton"}) {
        UClass* c = StandIn_FindClass(name);
        if (c && c->InstanceSize < kGuiObjectMinSize) c->InstanceSize = kGuiObjectMinSize;
    }
}
