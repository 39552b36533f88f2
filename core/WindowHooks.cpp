/*
 * Puts the core's render size between the engine and the real game window. The window-creation
 * detour recognises the game window, records it in the shared window state and routes its messages
 * to GameWindowProc. From then on client-size queries answer with the render size, point
 * conversions translate between render and client pixels, and the engine's viewport and device
 * calls get the render size in place of their own numbers, without fullscreen. The resolution list
 * and the SETRES command use the same preset sizes, so a size picked from the list can be
 * recognised as a render scale when it comes back as a command.
 */
#include "core/WindowHooks.h"

#include "core/CoreSettingsSave.h"
#include "core/EngineObjects.h"
#include "core/GameWindowProc.h"
#include "core/HookToolkit.h"
#include "core/Installers.h"
#include "core/LogOnce.h"
#include "core/ViewportSize.h"
#include "core/WindowPlacement.h"
#include "shared/Log.h"
#include "shared/Settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kelvane {

namespace {

using CreateWindowExAFn = HWND(WINAPI*)(DWORD, LPCSTR, LPCSTR, DWORD, int, int, int, int, HWND, HMENU, HINSTANCE,
                                        LPVOID);
using GetClientRectFn = BOOL(WINAPI*)(HWND, LPRECT);
using PointFn = BOOL(WINAPI*)(HWND, LPPOINT);
using MapWindowPointsFn = int(WINAPI*)(HWND, HWND, LPPOINT, UINT);

using ResizeViewportFn = int32_t(KELVANE_THISCALL*)(void* viewport, uint32_t flags, int32_t width, int32_t height);
using ViewportExecFn = int32_t(KELVANE_THISCALL*)(void* viewport, const char* command, void* output);
using UpdateSizeAndOffsetFn = void(KELVANE_THISCALL*)(void* viewport, int32_t width, int32_t height);
using SetResFn = int32_t(KELVANE_THISCALL*)(void* device, void* viewport, int32_t width, int32_t height,
                                            int32_t fullscreen);
using GetAvailableResFn = void(KELVANE_THISCALL*)(void* device, void* list);

// The detours reach the original functions through these pointers, which are null until their hook
// is installed. Calling the hooked function by its own name inside a detour would enter the detour
// again.
CreateWindowExAFn g_createWindowExA = nullptr;
GetClientRectFn g_getClientRect = nullptr;
PointFn g_screenToClient = nullptr;
PointFn g_clientToScreen = nullptr;
MapWindowPointsFn g_mapWindowPoints = nullptr;
ResizeViewportFn g_resizeViewport = nullptr;
ViewportExecFn g_viewportExec = nullptr;
UpdateSizeAndOffsetFn g_updateSizeAndOffset = nullptr;
SetResFn g_setRes = nullptr;
GetAvailableResFn g_getAvailableRes = nullptr;

constexpr const char kResizeViewportName[] = "?ResizeViewport@UWindowsViewport@@UAEHKHH@Z";
constexpr const char kViewportExecName[] = "?Exec@UViewport@@UAEHPBDAAVFOutputDevice@@@Z";
constexpr const char kUpdateSizeAndOffsetName[] = "?UpdateSizeAndOffset@UWindowsViewport@@UAEXHH@Z";
constexpr const char kSetResName[] = "?SetRes@UD3DRenderDevice@@UAEHPAVUViewport@@HHH@Z";
constexpr const char kGetAvailableResName[] = "?GetAvailableRes@UD3DRenderDevice@@UAEXAAV?$TArray@UFResInfo@@@@@Z";

// The engine's dynamic array of resolutions: {data pointer, int32 count, int32 capacity}.
constexpr EngineField<uint8_t*> kResolutionListData{0, "resolution list data"};
constexpr EngineField<int32_t> kResolutionListCount{4, "resolution list count"};

// Without the null test, a null window handle would count as the game window for as long as none
// is attached.
bool IsGameWindow(HWND window) {
    HWND game = GetGameWindow();
    return game != nullptr && window == game;
}

const char* ModeName() { return IsWindowedMode() ? "windowed" : "borderless"; }

// Both must be positive; one alone counts as no fixed size, the same rule DecideSetRes applies.
bool FixedRenderSizeSet() {
    const Settings& settings = GetSettings();
    return settings.RenderWidth > 0 && settings.RenderHeight > 0;
}

// The preset sizes as the engine would get them. The back-buffer cap is left out: the buffer is the one made for
// the current size, and a larger preset chosen from the list makes the engine remake it.
void ComputePresetSizes(RenderSize (&sizes)[kRenderScalePresetCount]) {
    for (int i = 0; i < kRenderScalePresetCount; ++i) sizes[i] = ComputeUncappedRenderSize(RenderScalePresets[i]);
}

// The original runs first, so messages sent during creation still go to the window's own
// procedure. Only the first matching window is attached; later ones are left alone while
// gameWindow is set.
HWND WINAPI CreateWindowExADetour(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                                  int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    HWND window =
        g_createWindowExA(exStyle, className, windowName, style, x, y, width, height, parent, menu, instance, param);
    WindowManagerState& state = GetWindowManagerState();
    if (window != nullptr && state.gameWindow == nullptr) {
        char name[128] = {};
        // Asks the window itself for its class name, because the className argument may be an atom
        // instead of a string.
        GetClassNameA(window, name, sizeof(name));
        name[sizeof(name) - 1] = '\0';
        // A substring test, so a class name with something before or after this text matches as
        // well.
        if (std::strstr(name, "WWindowsViewportWindow") != nullptr) {
            // Recorded before the procedure is swapped, so the state already names the window when
            // GameWindowProc can first be entered. SetWindowLongA returns the former procedure,
            // which is kept in previousWindowProc. The cast to LONG relies on 32-bit pointers.
            state.gameWindow = window;
            state.previousWindowProc = reinterpret_cast<WNDPROC>(
                SetWindowLongA(window, GWL_WNDPROC, static_cast<LONG>(reinterpret_cast<LONG_PTR>(GameWindowProc))));
            Log("Game window %p attached (DPI %u)", static_cast<void*>(window), WindowDpi(window));
        }
    }
    return window;
}

// A minimised window goes to the system, which reports an empty client area for it; answering with
// the render size would hide that. A null rect goes there too, so the caller gets the system's own
// failure.
BOOL WINAPI GetClientRectDetour(HWND window, LPRECT rect) {
    if (rect != nullptr && IsGameWindow(window) && !IsIconic(window)) {
        const RenderSize render = GetRenderSize();
        *rect = RECT{0, 0, render.width, render.height};
        return TRUE;
    }
    return g_getClientRect(window, rect);
}

// The system converts first, since the mapping expects real client pixels. With a 960x540 image
// filling a 1920x1080 client area, a screen point at client 960,540 comes out as 480,270. A failed
// conversion is not mapped.
BOOL WINAPI ScreenToClientDetour(HWND window, LPPOINT point) {
    const BOOL result = g_screenToClient(window, point);
    if (result && point != nullptr && IsGameWindow(window)) {
        int32_t x = point->x, y = point->y;
        MapClientPointToRender(x, y);
        point->x = x;
        point->y = y;
    }
    return result;
}

// The reverse order of ScreenToClientDetour: the point comes in render pixels and must be in real
// client pixels before the system adds the window's position.
BOOL WINAPI ClientToScreenDetour(HWND window, LPPOINT point) {
    if (point != nullptr && IsGameWindow(window)) {
        int32_t x = point->x, y = point->y;
        MapRenderPointToClient(x, y);
        point->x = x;
        point->y = y;
    }
    return g_clientToScreen(window, point);
}

// Maps points before the system call when they leave the game window and after it when they enter.
// With the game window on both sides nothing is scaled, since the points start and end in render
// pixels. A rectangle passed as two points has each corner mapped on its own.
int WINAPI MapWindowPointsDetour(HWND from, HWND to, LPPOINT points, UINT count) {
    HWND game = GetGameWindow();
    if (game != nullptr && points != nullptr && count > 0 && from == game && to != game) {
        for (UINT i = 0; i < count; ++i) {
            int32_t x = points[i].x, y = points[i].y;
            MapRenderPointToClient(x, y);
            points[i].x = x;
            points[i].y = y;
        }
    }
    // The returned offset is the system's own, in real pixels, and takes no account of the
    // scaling.
    const int result = g_mapWindowPoints(from, to, points, count);
    if (game != nullptr && points != nullptr && count > 0 && to == game && from != game) {
        for (UINT i = 0; i < count; ++i) {
            int32_t x = points[i].x, y = points[i].y;
            MapClientPointToRender(x, y);
            points[i].x = x;
            points[i].y = y;
        }
    }
    return result;
}

// The width and height the engine asks for are not used; the original gets the render size. The
// viewport is recorded before the original runs, so code reached from inside that call already
// finds it in the state.
int32_t KELVANE_THISCALL ResizeViewportDetour(void* viewport, uint32_t flags, int32_t width, int32_t height) {
    WindowManagerState& state = GetWindowManagerState();
    state.currentViewport = viewport;
    if (flags & 1u) Log("Engine requested fullscreen \xE2\x80\x93 handled by Varn Kelvane (%s)", ModeName());
    // Bit 0 is the fullscreen request. It is cleared before the original sees the flags; the other
    // bits pass through.
    flags &= ~1u;
    // The render size depends on the client area, so it is refreshed only once there is a game
    // window to measure.
    if (state.gameWindow != nullptr) UpdateRenderSize();
    const RenderSize render = GetRenderSize();
    const int32_t result = g_resizeViewport(viewport, flags, render.width, render.height);
    // A resize that our own placement causes (its size message reaches the engine) must not place again.
    if (state.gameWindow != nullptr && !state.placed && state.ownChangeDepth == 0) ApplyWindowMode();
    return result;
}

// Once the game window exists the size passed in is ignored, so the viewport cannot drift from the
// size the other detours report. Before that, the call passes through unchanged.
void KELVANE_THISCALL UpdateSizeAndOffsetDetour(void* viewport, int32_t width, int32_t height) {
    if (GetGameWindow() != nullptr) {
        UpdateRenderSize();
        const RenderSize render = GetRenderSize();
        g_updateSizeAndOffset(viewport, render.width, render.height);
    } else {
        g_updateSizeAndOffset(viewport, width, height);
    }
}

int32_t KELVANE_THISCALL SetResDetour(void* device, void* viewport, int32_t width, int32_t height, int32_t fullscreen) {
    // With no game window yet the requested size stands, but fullscreen is already refused.
    if (GetGameWindow() == nullptr) return g_setRes(device, viewport, width, height, 0);
    UpdateRenderSize();
    const RenderSize render = GetRenderSize();
    // The engine asks again at every device reset; one line per distinct request is enough.
    if (width != render.width || height != render.height || fullscreen != 0)
        LogOnce("SetRes %dx%d%s -> %ldx%ld", width, height, fullscreen != 0 ? " fullscreen" : "",
                static_cast<long>(render.width), static_cast<long>(render.height));
    // Written before the device call, so that the viewport's own fields and the size given to the
    // device agree while the original runs. If the write fails, the device still gets the render
    // size.
    WriteViewportSize(viewport, render.width, render.height);
    return g_setRes(device, viewport, render.width, render.height, 0);
}

// Replaces the renderer's list of display modes with the core's sizes, written into the engine's
// own array through the engine's array functions. When any of the needed parts is missing, the
// original fills the list instead.
void KELVANE_THISCALL GetAvailableResDetour(void* device, void* list) {
    const EngineArrayEmptyFn arrayEmpty = EngineArrayEmpty();
    const EngineArrayAddFn arrayAdd = EngineArrayAdd();
    if (GetGameWindow() == nullptr || list == nullptr || arrayEmpty == nullptr || arrayAdd == nullptr) {
        g_getAvailableRes(device, list);
        return;
    }
    UpdateRenderSize();
    RenderSize presets[kRenderScalePresetCount];
    ComputePresetSizes(presets);
    const ResolutionList sizes = BuildResolutionList(FixedRenderSizeSet(), presets, GetRenderSize());
    auto* array = static_cast<EngineArray*>(list);
    // The 8 is the size of one entry, two 32-bit integers, and must be the same in all the array
    // calls and offsets below.
    arrayEmpty(array, 8, 0);
    const int32_t first = arrayAdd(array, sizes.count, 8);
    // The engine's array after Add: the entries from the index it returned on must be there and writable.
    uint8_t* data = nullptr;
    int32_t count = 0;
    // Guards the raw writes below: with 5 sizes and a count of 5 afterwards, only a first index of
    // 0 leaves room for all of them.
    if (!ReadField(list, kResolutionListData, data) || !ReadField(list, kResolutionListCount, count) || first < 0 ||
        first > count - sizes.count ||
        !IsWritableMemory(data + static_cast<size_t>(first) * 8, static_cast<size_t>(sizes.count) * 8)) {
        LogOnce("Resolution list: FArray::Add gave entry %d of %d, not room for %d: the engine's list is kept", first,
                count, sizes.count);
        // Takes the added entries out again, so the original does not start from a list holding
        // unwritten ones.
        arrayEmpty(array, 8, 0);
        g_getAvailableRes(device, list);
        return;
    }
    // Entry i goes 8 * (first + i) bytes into the buffer: with first 0, the third size starts at
    // byte 16.
    for (int i = 0; i < sizes.count; ++i) {
        const int32_t pair[2] = {sizes.entries[i].width, sizes.entries[i].height};
        memcpy(data + static_cast<size_t>(first + i) * 8, pair, sizeof(pair));
    }
}

int32_t KELVANE_THISCALL ViewportExecDetour(void* viewport, const char* command, void* output) {
    // Compares six characters and ignores case, so "setres 1280x720" is caught. So is a longer
    // word such as "SETRESX", which the size parser then refuses. Every other command goes on to
    // the engine.
    if (command != nullptr && _strnicmp(command, "SETRES", 6) == 0) return HandleSetResCommand(command);
    return g_viewportExec(viewport, command, output);
}

// Kept apart from the other hooks because it has to wait for D3DDrv.dll; InstallWindowHooks passes
// it on as a callback.
void InstallRenderDeviceHooks() {
    if (void* target = FindExport("D3DDrv.dll", kSetResName))
        InstallHook(target, reinterpret_cast<void*>(SetResDetour), reinterpret_cast<void**>(&g_setRes), kSetResName);
    if (void* target = FindExport("D3DDrv.dll", kGetAvailableResName))
        InstallHook(target, reinterpret_cast<void*>(GetAvailableResDetour),
                    reinterpret_cast<void**>(&g_getAvailableRes), kGetAvailableResName);
}

// Detour and trampoline share the type Fn, so a mismatch between the two fails to compile; after
// the casts to void* nothing would notice it.
template <typename Fn>
void HookUser32(HMODULE user32, const char* name, Fn detour, Fn* trampoline) {
    InstallHook(reinterpret_cast<void*>(GetProcAddress(user32, name)), reinterpret_cast<void*>(detour),
                reinterpret_cast<void**>(trampoline), name);
}

}  // namespace

// For code that needs the true client area: once the hook is in, GetClientRect by name answers
// with the render size, and a render size computed from that would feed on itself. Before
// installation the plain call is still the system's.
BOOL RealGetClientRect(HWND window, RECT* rect) {
    return g_getClientRect != nullptr ? g_getClientRect(window, rect) : GetClientRect(window, rect);
}

// Different scales can round to the same size, and the current size is often a preset too, so
// duplicates are dropped here.
void AddUniqueResolution(ResolutionList& list, int32_t width, int32_t height) {
    for (int i = 0; i < list.count; ++i)
        if (list.entries[i].width == width && list.entries[i].height == height) return;
    // Holds eight entries at most; a further one is left out without notice.
    if (list.count < 8) list.entries[list.count++] = RenderSize{width, height};
}

// With a fixed size set the presets are left out and the list holds the current size alone. The
// current size is added in either case, so the list is not empty and GetAvailableResDetour has at
// least one entry to add.
ResolutionList BuildResolutionList(bool fixedSize, const RenderSize (&presetSizes)[kRenderScalePresetCount],
                                   RenderSize current) {
    ResolutionList list;
    if (!fixedSize)
        for (const RenderSize& size : presetSizes) AddUniqueResolution(list, size.width, size.height);
    AddUniqueResolution(list, current.width, current.height);
    // Sorts by width alone. Being stable, it keeps equal widths in the order they were added,
    // presets before the current size. Presets 1440x810 and 1920x1080 with a current 1600x900 give
    // 1440, 1600, 1920.
    std::stable_sort(list.entries, list.entries + list.count,
                     [](const RenderSize& a, const RenderSize& b) { return a.width < b.width; });
    return list;
}

// Leading blanks and a sign are accepted by strtol, the separator must be a lower-case x, and text
// after the second number is ignored: " 1280x720x32" gives 1280 and 720. The outputs are written
// only on success. Range checks are left to the caller.
bool ParseSetResSize(const char* text, int32_t& width, int32_t& height) {
    // The pattern " %dx%d", read with strtol so that an absurd number saturates instead of overflowing.
    const auto readNumber = [](const char*& p, int32_t& out) {
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(p, &end, 10);
        if (end == p) return false;
        // Keeps the cast in range where long is wider than 32 bits; on Windows strtol has already
        // saturated to the same limits.
        out = static_cast<int32_t>(std::clamp<long>(value, -2147483647L - 1, 2147483647L));
        p = end;
        return true;
    };
    if (text == nullptr) return false;
    const char* p = text;
    int32_t w = 0, h = 0;
    if (!readNumber(p, w) || *p != 'x') return false;
    ++p;
    if (!readNumber(p, h)) return false;
    width = w;
    height = h;
    return true;
}

// Turns a requested size into settings without touching any global state. A fixed size in force
// stays fixed and just takes the new numbers. Otherwise a size equal to a preset selects that
// scale, and any other new size becomes a fixed one. If the 50 percent preset is 960x540, asking
// for 960x540 sets the scale to 50, while 1000x600 sets a fixed size and keeps the scale.
SetResSettings DecideSetRes(int32_t width, int32_t height, SetResSettings current, RenderSize currentRender,
                            const RenderSize (&presetSizes)[kRenderScalePresetCount]) {
    SetResSettings result = current;
    const bool differs = width != currentRender.width || height != currentRender.height;
    if (current.renderWidth > 0 && current.renderHeight > 0) {
        if (differs) {
            result.renderWidth = width;
            result.renderHeight = height;
        }
        return result;
    }
    // Tried before differs is looked at, so a preset's size stores its scale even when it is
    // already the size shown. The first of several equal presets wins.
    for (int i = 0; i < kRenderScalePresetCount; ++i) {
        if (presetSizes[i].width == width && presetSizes[i].height == height) {
            result.renderScale = RenderScalePresets[i];
            return result;
        }
    }
    if (differs) {
        result.renderWidth = width;
        result.renderHeight = height;
    }
    return result;
}

// The caller must have matched the six letters of SETRES: the text is read from the seventh
// character on without another check.
int HandleSetResCommand(const char* command) {
    int32_t width = 0, height = 0;
    // Also turns away zero and negative numbers, which the parser lets through; 320x240 itself is
    // accepted.
    if (!ParseSetResSize(command + 6, width, height) || width < 320 || height < 240) {
        Log("%s: not a size of at least 320x240, nothing changed", command);
    } else {
        Settings& settings = GetSettings();
        RenderSize presets[kRenderScalePresetCount];
        ComputePresetSizes(presets);
        const SetResSettings before{settings.RenderScale, settings.RenderWidth, settings.RenderHeight};
        const SetResSettings after = DecideSetRes(width, height, before, GetRenderSize(), presets);
        // Compares scale and fixed size together, so a command that changes nothing does not write
        // the settings again.
        if (after == before) {
            Log("%s: already the render size in force, nothing changed", command);
        } else {
            settings.RenderScale = after.renderScale;
            settings.RenderWidth = after.renderWidth;
            settings.RenderHeight = after.renderHeight;
            SaveCoreSettings();
            Log("%s -> render scale %d%%, fixed %dx%d", command, settings.RenderScale, settings.RenderWidth,
                settings.RenderHeight);
        }
    }
    // Reached on every path, a refused command included. It comes after the settings are stored,
    // so that it works from the new values.
    ApplyRenderSize();
    // Always handled: a command reported as not handled goes on to the engine's own SETRES, an exclusive mode
    // change behind the core's back.
    return 1;
}

// Has to run before the engine creates its viewport window: attachment happens inside the
// CreateWindowExA detour, which does not see windows made earlier.
void InstallWindowHooks() {
    // The system's window functions jump into this library from now on for every caller in the process, and
    // hooks are never removed: the library must stay loaded even if the game frees it.
    HMODULE self = nullptr;
    // Any address inside the library identifies it, so the function's own is used. The pin flag
    // holds the library until the process ends, and the handle returned in self is not needed.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&InstallWindowHooks)), &self);
    HMODULE user32 = GetModuleHandleA("user32.dll");
    HookUser32(user32, "CreateWindowExA", CreateWindowExADetour, &g_createWindowExA);
    HookUser32(user32, "GetClientRect", GetClientRectDetour, &g_getClientRect);
    HookUser32(user32, "ScreenToClient", ScreenToClientDetour, &g_screenToClient);
    HookUser32(user32, "ClientToScreen", ClientToScreenDetour, &g_clientToScreen);
    HookUser32(user32, "MapWindowPoints", MapWindowPointsDetour, &g_mapWindowPoints);
    // An export that is not found leaves out this one hook; the others are still installed.
    if (void* target = FindExport("WinDrv.dll", kResizeViewportName))
        InstallHook(target, reinterpret_cast<void*>(ResizeViewportDetour), reinterpret_cast<void**>(&g_resizeViewport),
                    kResizeViewportName);
    if (void* target = FindExport("Engine.dll", kViewportExecName))
        InstallHook(target, reinterpret_cast<void*>(ViewportExecDetour), reinterpret_cast<void**>(&g_viewportExec),
                    kViewportExecName);
    if (void* target = FindExport("WinDrv.dll", kUpdateSizeAndOffsetName))
        InstallHook(target, reinterpret_cast<void*>(UpdateSizeAndOffsetDetour),
                    reinterpret_cast<void**>(&g_updateSizeAndOffset), kUpdateSizeAndOffsetName);
    // The renderer's library may not be loaded yet, so its two hooks are handed over to be
    // installed once it is.
    RunWhenModuleLoaded("D3DDrv.dll", InstallRenderDeviceHooks);
}

}  // namespace kelvane
