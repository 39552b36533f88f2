#include "core/MenuCursor.h"

#include "core/CanvasScaling.h"
#include "core/EngineMemory.h"
#include "core/GamepadBindings.h"
#include "core/HookToolkit.h"
#include "core/Installers.h"
#include "core/LogOnce.h"
#include "core/NativeMenu.h"
#include "core/RenderSize.h"
#include "core/WindowPlacement.h"
#include "shared/CoreExports.h"
#include "shared/Log.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace kelvane {

namespace {

// The GUI controller, its menus, pages and controls at the engine build's layout.
constexpr const char kControllerClass[] = "GUIController";
constexpr EngineField<void*> kControllerTable{0x00, "GUI controller function table", kControllerClass};
constexpr EngineField<void*> kControllerActiveMenu{0x2C, "GUI controller active menu", kControllerClass};
constexpr EngineField<int32_t> kControllerOpenMenuCount{0x40, "GUI controller open-menu count", kControllerClass};
constexpr EngineField<UObject*> kControllerActivePage{0x48, "GUI controller active page", kControllerClass};
constexpr EngineField<int32_t> kControllerMouseX{0x90, "GUI controller mouse x", kControllerClass};
constexpr EngineField<int32_t> kControllerMouseY{0x94, "GUI controller mouse y", kControllerClass};
constexpr EngineField<int32_t> kControllerPreviousMouseX{0x98, "GUI controller previous mouse x", kControllerClass};
constexpr EngineField<int32_t> kControllerPreviousMouseY{0x9C, "GUI controller previous mouse y", kControllerClass};
constexpr EngineField<uint32_t> kControllerFlags{0x110, "GUI controller flags", kControllerClass};
// An index, not an offset: entry 33 lies 33 * 4 = 132 bytes into the table, pointers being 4 bytes
// wide in this 32-bit engine.
constexpr size_t kControllerMouseMovedSlot = 33;
constexpr EngineField<uint32_t> kMenuFlags{0x38, "GUI menu flags"};
constexpr EngineField<UClass*> kPageClass{0x24, "GUI page class"};
constexpr EngineField<float> kControlRightEdge{0xA0, "GUI control right edge"};

// Key codes of the two mouse axes as NativeKeyEventDetour receives them; UpdateInputDetour sends
// the X one itself, together with kAxisAction and kAxisDelta.
constexpr uint8_t kMouseXKey = 0xE4;
constexpr uint8_t kMouseYKey = 0xE5;
constexpr int32_t kAxisAction = 4;
constexpr float kAxisDelta = 0.5f;

// Sizes the local pointer array in LargestControlRightEdge, so it also bounds how much of a page's
// control list is copied.
constexpr int32_t kMaxScannedControls = 64;
constexpr int kSeenControllerSlots = 8;
// ShowCursor moves a display count by one per call; a count this far off means the calls do not take.
constexpr int kMaxShowCursorCalls = 256;

// Decorated export names encode the parameter and return types, so the function pointer types
// below have to agree with them.
constexpr const char kNativeTickName[] = "?NativeTick@UGUIController@@UAEXM@Z";
constexpr const char kNativePostRenderName[] = "?NativePostRender@UGUIController@@UAEXPAVUCanvas@@@Z";
constexpr const char kUpdateInputName[] = "?UpdateInput@UWindowsViewport@@UAEXH@Z";
constexpr const char kNativeKeyEventName[] = "?NativeKeyEvent@UGUIController@@UAEHAAE0M@Z";
constexpr const char kCauseInputEventName[] = "?CauseInputEvent@UWindowsViewport@@QAEHHW4EInputAction@@M@Z";

using SetCursorPosFn = BOOL(WINAPI*)(int x, int y);
using ClipCursorFn = BOOL(WINAPI*)(const RECT* rect);
using SetCursorFn = HCURSOR(WINAPI*)(HCURSOR cursor);
using SetCaptureFn = HWND(WINAPI*)(HWND window);
using NativeTickFn = void(KELVANE_THISCALL*)(UObject* controller, float delta);
using NativePostRenderFn = void(KELVANE_THISCALL*)(UObject* controller, void* canvas);
using UpdateInputFn = void(KELVANE_THISCALL*)(void* viewport, int32_t value);
// The key and action arrive by reference; a null reference is possible and is passed on as it came.
using NativeKeyEventFn = int32_t(KELVANE_THISCALL*)(UObject* controller, uint8_t* key, uint8_t* action, float delta);
using CauseInputEventFn = int32_t(KELVANE_THISCALL*)(void* viewport, int32_t key, int32_t action, float delta);
using MouseMovedFn = void(KELVANE_THISCALL*)(UObject* controller, float x, float y);

// Trampolines to the unhooked functions, filled in by InstallHook. g_causeInputEvent is the
// exception: it holds the plain export address and stays null when the export is not found.
SetCursorPosFn g_setCursorPos = nullptr;
ClipCursorFn g_clipCursor = nullptr;
SetCursorFn g_setCursor = nullptr;
SetCaptureFn g_setCapture = nullptr;
NativeTickFn g_nativeTick = nullptr;
NativePostRenderFn g_nativePostRender = nullptr;
UpdateInputFn g_updateInput = nullptr;
NativeKeyEventFn g_nativeKeyEvent = nullptr;
CauseInputEventFn g_causeInputEvent = nullptr;

struct MenuCursorState {
    // Read by the cursor detours on any thread of the process; changed on the game's thread only.
    std::atomic<bool> menuCursorMode{false};
    // The position computed just before the engine's input update, kept so that axis events
    // arriving later can write the same one again.
    int32_t guiCursorX = 0;
    int32_t guiCursorY = 0;
    // The last position announced to the controller. Starting at -1 lets a first position of 0, 0
    // still count as a move.
    int32_t lastSentX = -1;
    int32_t lastSentY = -1;
    // The class for which cachedControlsOffset was looked up; the offset holds for pages of this
    // class only.
    UClass* cachedPageClass = nullptr;
    int32_t cachedControlsOffset = -1;
    // Set once the pointer was freed for a game window in the background; cleared when it is in front again.
    bool releasedInBackground = false;
};

MenuCursorState g_state;
// An engine object the core does not own. Read it through GetCurrentGUIController, which checks
// that it is still a GUI controller.
UObject* g_currentController = nullptr;
// Addresses already logged, compared but never dereferenced. Slots are not given back, so once all
// are taken a further controller goes unlogged.
UObject* g_seenControllers[kSeenControllerSlots] = {};

// The confinement this process made last (the core's own, or the game's through the patch), as the system
// reports it right after: only that one is freed for a game window in the background, never another program's.
// The patch serves every thread of the process.
struct OwnConfinement {
    std::mutex mutex;
    bool set = false;
    RECT rect{};
};
OwnConfinement g_ownConfinement;

BOOL ConfineThroughSystem(ClipCursorFn system, const RECT* rect) {
    const BOOL result = system(rect);
    if (result) {
        std::lock_guard<std::mutex> lock(g_ownConfinement.mutex);
        g_ownConfinement.set = rect != nullptr && GetClipCursor(&g_ownConfinement.rect);
    }
    return result;
}

bool IsOwnConfinementInForce() {
    RECT now{};
    if (!GetClipCursor(&now)) return false;
    std::lock_guard<std::mutex> lock(g_ownConfinement.mutex);
    return g_ownConfinement.set && EqualRect(&now, &g_ownConfinement.rect);
}

// The core's own calls skip the detours; when a hook could not be made, the system function is not patched.
BOOL SystemClipCursor(const RECT* rect) {
    return ConfineThroughSystem(g_clipCursor != nullptr ? g_clipCursor : ClipCursor, rect);
}
HCURSOR SystemSetCursor(HCURSOR cursor) { return g_setCursor != nullptr ? g_setCursor(cursor) : SetCursor(cursor); }

HCURSOR ArrowCursor() {
    // A system cursor loaded without a module is shared, so it needs no destroying and one handle
    // can be kept for good.
    static const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    return arrow;
}

bool IsGUIControllerObject(UObject* object) {
    // The class is an engine object of the game's GUI module, which is loaded before the core; looked up once.
    static UClass* const controllerClass = [] {
        // A failed lookup is kept as well: the search is not repeated and its log line appears
        // once.
        UClass* found = FindClass("GUIController");
        if (found == nullptr) Log("Engine class GUIController not found: no game menu is seen");
        return found;
    }();
    return IsObjectOfClass(object, controllerClass);
}

void NoteController(UObject* controller) {
    for (UObject* seen : g_seenControllers) {
        if (seen == controller) return;
    }
    for (UObject*& slot : g_seenControllers) {
        if (slot == nullptr) {
            slot = controller;
            int32_t menus = 0;
            ReadField(controller, kControllerOpenMenuCount, menus);
            Log("GUIController %p ticking (menus %d)", static_cast<void*>(controller), menus);
            return;
        }
    }
}

// Both signs are required: a positive open-menu count and a non-null active menu. A null
// controller or a failed read counts as no menu.
bool IsMenuOpenOn(UObject* controller) {
    int32_t menus = 0;
    void* menu = nullptr;
    return controller != nullptr && ReadField(controller, kControllerOpenMenuCount, menus) && menus > 0 &&
           ReadField(controller, kControllerActiveMenu, menu) && menu != nullptr;
}

// Clears bit 0 and keeps the other flags, so 0x13 becomes 0x12; when the flags cannot be read
// nothing is written.
void ClearMouseMovedFlag(UObject* controller) {
    uint32_t flags = 0;
    if (ReadField(controller, kControllerFlags, flags)) WriteField(controller, kControllerFlags, flags & ~1u);
}

void WriteControllerMouse(UObject* controller, int32_t x, int32_t y) {
    WriteField(controller, kControllerMouseX, x);
    WriteField(controller, kControllerMouseY, y);
}

// Calls the controller's mouse-move function through its function table. The table, the slot and
// the target address are each checked first, since a wrong pointer at any step would crash the
// game.
void AnnounceMouseMoved(UObject* controller, int32_t x, int32_t y) {
    void* table = nullptr;
    void* function = nullptr;
    const void* slot = nullptr;
    if (ReadField(controller, kControllerTable, table) && table != nullptr) {
        slot = static_cast<void* const*>(table) + kControllerMouseMovedSlot;
        if (IsReadableMemory(slot, sizeof(void*))) memcpy(&function, slot, sizeof(void*));
    }
    if (function == nullptr || !IsExecutableAddress(function)) {
        // The address is part of the text, so LogOnce writes one line per controller address
        // rather than one in total.
        LogOnce("GUIController %p has no mouse-move function: menu cursor position not announced",
                static_cast<void*>(controller));
        return;
    }
    reinterpret_cast<MouseMovedFn>(function)(controller, static_cast<float>(x), static_cast<float>(y));
}

// ShowCursor until the display count is at or above 0 (show) or below 0 (hide).
void ShowCursorUntil(bool show) {
    // ShowCursor returns the count after the change, so there is at least one call even when the
    // state is already right. From -3, showing takes three calls (-2, -1, 0); from 2, hiding takes
    // three as well (1, 0, -1).
    for (int calls = 0; calls < kMaxShowCursorCalls; ++calls) {
        const int count = ShowCursor(show ? TRUE : FALSE);
        if (show ? count >= 0 : count < 0) return;
    }
}

void EnterMenuCursorMode() {
    // The flag goes up first, so a game call that arrives during the steps below is already held
    // back.
    g_state.menuCursorMode = true;
    SystemClipCursor(nullptr);
    // SetCaptureDetour only refuses new captures; one taken before the mode began has to be
    // released here.
    ReleaseCapture();
    SystemSetCursor(LoadCursorW(nullptr, IDC_ARROW));
    ShowCursorUntil(true);
    Log("Menu: system cursor");
}

void RepairCursorVisibility() {
    CURSORINFO info{};
    info.cbSize = sizeof(info);
    // Nothing is done while the cursor shows. Without this test each input update would push the
    // display count one higher, and leaving the mode would need that many more calls to hide it.
    if (!GetCursorInfo(&info) || (info.flags & CURSOR_SHOWING) != 0) return;
    ShowCursorUntil(true);
    SystemSetCursor(ArrowCursor());
}

// A window in the background gets no confinement: the user works in another program.
void LeaveMenuCursorMode(HWND window, bool inFront) {
    // Cleared before the pointer is confined, so that the game's own cursor calls work again from
    // here on.
    g_state.menuCursorMode = false;
    ShowCursorUntil(false);
    if (window != nullptr && inFront) {
        WINDOWINFO info{};
        info.cbSize = sizeof(info);
        // rcClient is already in screen coordinates, which is what ClipCursor expects, so no
        // conversion is needed.
        if (GetWindowInfo(window, &info)) SystemClipCursor(&info.rcClient);
        Log("Menu closed: pointer captured");
    } else {
        Log("Menu closed");
    }
}

bool IsGameWindowInFront(HWND window) {
    return window != nullptr && GetForegroundWindow() == window && !IsIconic(window);
}

// Not the plain opposite of being in front: without a game window both answers are false, and
// ClipCursorDetour then lets confinement through.
bool IsGameWindowInBackground() {
    HWND window = GetGameWindow();
    return window != nullptr && !IsGameWindowInFront(window);
}

void ReleasePointerInBackground(HWND window, bool inFront) {
    if (window == nullptr || inFront) {
        g_state.releasedInBackground = false;
        return;
    }
    if (g_state.releasedInBackground) return;
    g_state.releasedInBackground = true;
    if (!IsOwnConfinementInForce()) return;
    SystemClipCursor(nullptr);
    Log("Game window in the background: pointer released");
}

// Returns 0 when the page has no readable controls, which makes MenuCoordinateScale keep its
// normal factor.
float LargestControlRightEdge(UObject* page) {
    UClass* pageClass = nullptr;
    ReadField(page, kPageClass, pageClass);
    if (pageClass != g_state.cachedPageClass) {
        g_state.cachedPageClass = pageClass;
        // A negative result is cached too, so a class without the property is not searched again
        // while its pages stay active.
        g_state.cachedControlsOffset = FindPropertyOffset(page, "Controls");
    }
    if (g_state.cachedControlsOffset < 0) return 0.0f;
    const size_t offset = static_cast<size_t>(g_state.cachedControlsOffset);
    // The engine's array is a data pointer followed directly by its element count.
    const EngineField<UObject**> controlsData{offset, "GUI page Controls data"};
    const EngineField<int32_t> controlsCount{offset + sizeof(void*), "GUI page Controls count"};
    UObject** data = nullptr;
    int32_t count = 0;
    if (!ReadField(page, controlsData, data) || !ReadField(page, controlsCount, count) || data == nullptr) return 0.0f;
    // Bounds a count read from engine memory: a negative one becomes 0 and 200 becomes 64, the
    // size of the local array.
    const int32_t scanned = std::clamp(count, 0, kMaxScannedControls);
    UObject* controls[kMaxScannedControls] = {};
    if (!IsReadableMemory(data, static_cast<size_t>(scanned) * sizeof(UObject*))) return 0.0f;
    memcpy(controls, data, static_cast<size_t>(scanned) * sizeof(UObject*));
    float largest = 0.0f;
    for (int32_t i = 0; i < scanned; ++i) {
        float right = 0.0f;
        if (controls[i] != nullptr && ReadField(controls[i], kControlRightEdge, right) && right > largest)
            largest = right;
    }
    return largest;
}

// Reports success without moving the pointer, so game code that recentres it cannot pull it away
// from the user in a menu.
BOOL WINAPI SetCursorPosDetour(int x, int y) {
    if (g_state.menuCursorMode) return TRUE;
    return g_setCursorPos(x, y);
}

BOOL WINAPI ClipCursorDetour(const RECT* rect) {
    if (rect != nullptr && (g_state.menuCursorMode || IsGameWindowInBackground())) return TRUE;
    return ConfineThroughSystem(g_clipCursor, rect);
}

// The system function is still called in menu mode, so the caller gets the real previous cursor. A
// null cursor, which would hide the pointer, is replaced by the arrow as well.
HCURSOR WINAPI SetCursorDetour(HCURSOR cursor) {
    const HCURSOR arrow = ArrowCursor();
    return g_setCursor(g_state.menuCursorMode ? arrow : cursor);
}

// Returns the window that holds the capture now and changes nothing.
HWND WINAPI SetCaptureDetour(HWND window) {
    if (g_state.menuCursorMode) return GetCapture();
    return g_setCapture(window);
}

void KELVANE_THISCALL NativeTickDetour(UObject* controller, float delta) {
    NoteController(controller);
    // Set before the engine's tick, so code running inside that tick already finds this controller
    // as the current one.
    g_currentController = controller;
    g_nativeTick(controller, delta);
    TickNativeMenu(controller);
}

// Draws with bit 0 of the active menu's flags set while menu cursor mode is on. If the mode is off
// or a field cannot be accessed, the engine draws with the flags as they are.
void KELVANE_THISCALL NativePostRenderDetour(UObject* controller, void* canvas) {
    void* menu = nullptr;
    uint32_t before = 0;
    if (!g_state.menuCursorMode || !ReadField(controller, kControllerActiveMenu, menu) || menu == nullptr ||
        !ReadField(menu, kMenuFlags, before) || !WriteField(menu, kMenuFlags, before | 1u)) {
        g_nativePostRender(controller, canvas);
        return;
    }
    g_nativePostRender(controller, canvas);
    uint32_t after = 0;
    // Only bit 0 goes back to its old value; other bits changed while drawing survive. With 0x10
    // before, the menu draws with 0x11; if drawing sets 0x20, after is 0x31 and 0x30 is written.
    if (ReadField(menu, kMenuFlags, after)) WriteField(menu, kMenuFlags, (after & ~1u) | (before & 1u));
}

int32_t KELVANE_THISCALL NativeKeyEventDetour(UObject* controller, uint8_t* key, uint8_t* action, float delta) {
    if (g_state.menuCursorMode && key != nullptr && (*key == kMouseXKey || *key == kMouseYKey)) {
        // An axis event would let the engine work from raw mouse movement, so the position is set
        // back to the stored one and the delta replaced by a fixed value.
        WriteControllerMouse(controller, g_state.guiCursorX, g_state.guiCursorY);
        ClearMouseMovedFlag(controller);
        delta = kAxisDelta;
    }
    // A key the native menu takes ends here with 1 as handled, and the engine does not see it.
    if (key != nullptr && action != nullptr && HandleNativeMenuKey(controller, *key, *action)) return 1;
    // Copied before the engine runs, because it receives both by reference and could change them.
    // A null reference is noted as 0.
    const uint8_t notedKey = key != nullptr ? *key : 0;
    const uint8_t notedAction = action != nullptr ? *action : 0;
    const int32_t result = g_nativeKeyEvent(controller, key, action, delta);
    HandleNativeMenuMouse(controller, notedKey, notedAction);
    return result;
}

void KELVANE_THISCALL UpdateInputDetour(void* viewport, int32_t value) {
    gamepad::ApplyGamepadBindings();
    EnforceRenderLimit();
    SharedState* shared = VarnKelvane_Shared();
    const bool menuOpen = IsMenuOpen();
    if (!menuOpen) shared->mainMenuShown = 0;
    const int32_t overlay = shared->overlayOpen;

    HWND window = GetGameWindow();
    const bool inFront = IsGameWindowInFront(window);
    if ((menuOpen || overlay != 0) && inFront) {
        if (!g_state.menuCursorMode) EnterMenuCursorMode();
        RepairCursorVisibility();
    } else if (g_state.menuCursorMode) {
        LeaveMenuCursorMode(window, inFront);
    }
    ReleasePointerInBackground(window, inFront);

    if (overlay != 0) return;

    if (g_state.menuCursorMode && menuOpen) {
        int32_t x = 0, y = 0;
        UObject* controller = GetCurrentGUIController();
        if (controller != nullptr && GetMenuCursorPosition(&x, &y)) {
            g_state.guiCursorX = x;
            g_state.guiCursorY = y;
            int32_t currentX = 0, currentY = 0;
            if (ReadField(controller, kControllerMouseX, currentX) &&
                ReadField(controller, kControllerMouseY, currentY)) {
                WriteField(controller, kControllerPreviousMouseX, currentX);
                WriteField(controller, kControllerPreviousMouseY, currentY);
            }
            WriteControllerMouse(controller, x, y);
        }
    }

    g_updateInput(viewport, value);

    if (!g_state.menuCursorMode || !IsMenuOpen()) return;
    UObject* controller = GetCurrentGUIController();
    int32_t x = 0, y = 0;
    if (!GetMenuCursorPosition(&x, &y)) return;
    WriteControllerMouse(controller, x, y);
    if (x == g_state.lastSentX && y == g_state.lastSentY) return;
    ClearMouseMovedFlag(controller);
    g_state.lastSentX = x;
    g_state.lastSentY = y;
    AnnounceMouseMoved(controller, x, y);
    if (g_causeInputEvent != nullptr) g_causeInputEvent(viewport, kMouseXKey, kAxisAction, kAxisDelta);
}

// A missing export is logged and its trampoline stays null; the remaining hooks are still made.
template <typename Fn>
void HookSystem(HMODULE module, const char* name, Fn detour, Fn* trampoline) {
    void* target = module != nullptr ? reinterpret_cast<void*>(GetProcAddress(module, name)) : nullptr;
    if (target == nullptr) {
        Log("Export not found: user32.dll!%s", name);
        return;
    }
    InstallHook(target, detour, trampoline, name);
}

template <typename Fn>
void HookEngine(const char* module, const char* name, Fn detour, Fn* trampoline) {
    if (void* target = FindExport(module, name)) InstallHook(target, detour, trampoline, name);
}

}  // namespace

bool IsMenuOpen() { return IsMenuOpenOn(GetCurrentGUIController()); }

bool IsMenuCursorMode() { return g_state.menuCursorMode; }

UObject* GetCurrentGUIController() {
    UObject* controller = g_currentController;
    if (controller == nullptr || IsGUIControllerObject(controller)) return controller;
    // The engine ticks it again and again; another engine build's class may never match.
    LogOnce("GUIController %p is no longer a GUI controller object: dropped", static_cast<void*>(controller));
    g_currentController = nullptr;
    return nullptr;
}

// For 2560x1440 and a UI height of 720 the scale is 1440 / 720 = 2 and the menu 1280 units wide,
// so a control edge beyond 1344 switches to 1. Taking the smaller of the two heights keeps the
// scale from falling below 1.
float MenuCoordinateScale(int32_t renderWidth, int32_t renderHeight, int32_t uiHeight, float largestRightEdge) {
    const int32_t shown = std::min(renderHeight, uiHeight);
    const float scale = uiHeight > 0 && shown > 0 ? static_cast<float>(renderHeight) / static_cast<float>(shown) : 1.0f;
    const float menuWidth = static_cast<float>(renderWidth) / scale;
    return largestRightEdge > 1.05f * menuWidth ? 1.0f : scale;
}

bool GetMenuCursorPosition(int32_t* x, int32_t* y) {
    // Where the system cannot say (another desktop has the input, the window is gone), the menu keeps the
    // position it has rather than the screen's corner.
    POINT point{};
    if (!GetCursorPos(&point)) return false;
    if (HWND window = GetGameWindow(); window != nullptr && !ScreenToClient(window, &point)) return false;
    float largest = 0.0f;
    if (UObject* controller = GetCurrentGUIController()) {
        UObject* page = nullptr;
        if (ReadField(controller, kControllerActivePage, page) && page != nullptr)
            largest = LargestControlRightEdge(page);
    }
    const RenderSize render = GetRenderSize();
    const float scale = MenuCoordinateScale(render.width, render.height, GetEffectiveUIHeight(), largest);
    *x = RoundToInt(static_cast<float>(point.x) / scale);
    *y = RoundToInt(static_cast<float>(point.y) / scale);
    return true;
}

void InstallMenuCursorHooks() {
    HMODULE user32 = GetModuleHandleA("user32.dll");
    HookSystem(user32, "SetCursorPos", SetCursorPosDetour, &g_setCursorPos);
    HookSystem(user32, "ClipCursor", ClipCursorDetour, &g_clipCursor);
    HookSystem(user32, "SetCursor", SetCursorDetour, &g_setCursor);
    HookSystem(user32, "SetCapture", SetCaptureDetour, &g_setCapture);
    HookEngine("GUI.dll", kNativeTickName, NativeTickDetour, &g_nativeTick);
    HookEngine("GUI.dll", kNativePostRenderName, NativePostRenderDetour, &g_nativePostRender);
    HookEngine("WinDrv.dll", kUpdateInputName, UpdateInputDetour, &g_updateInput);
    HookEngine("GUI.dll", kNativeKeyEventName, NativeKeyEventDetour, &g_nativeKeyEvent);
    // Looked up to be called, not hooked.
    g_causeInputEvent = reinterpret_cast<CauseInputEventFn>(FindExport("WinDrv.dll", kCauseInputEventName));
}

}  // namespace kelvane
