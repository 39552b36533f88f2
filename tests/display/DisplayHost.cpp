// A stand-in game for the display tests: loads the stand-in engine modules and the core the way the game does,
// opens the engine's viewport window and then runs the steps given on its command line, writing what the
// window, the engine, the render device and the shared state show after each "report" step to display.txt.
//
// Steps, separated by ';':
//   open W H FULLSCREEN        the engine opens its viewport window and asks for that size
//   frame                      the game draws and presents one frame, then handles its messages
//   pump                       handles pending messages
//   report NAME                writes one line of readings
//   move X Y W H               the user drags the window to this outer rectangle (a move/size loop)
//   setpos X Y W H             the window is placed outside any move/size loop
//   altenter [repeat]          Alt+Enter pressed (repeat: a key repeat of a held key)
//   click X Y                  a left click at this point of the real client area
//   console TEXT               a console command typed into the engine's console
//   canvas NAME [KIND]         draws the UI canvas once and reports its sizes, portal state and cameras;
//                              KIND hands the engine functions odd objects (see OddObjects)
//   reslist NAME               reports the engine's resolution list
//   close                      closes the window
//   minimize / restore         minimises or restores the window
//   setres W H FULLSCREEN [KIND]  the engine sets its render device's mode itself (as at a device reset)
//   updatesize W H             the engine updates its viewport's size and offset
//   points NAME X Y            maps the engine's point (X, Y) to the screen and back with the window functions
//   ini SECTION KEY VALUE      writes one key of the settings file
//   reload                     the renderer's settings reload (VarnKelvane_ReloadSettings)
//   style HEX                  the engine sets its window's style
//   blitflags N                sets the window viewport's field at 0x1A4
//   sizing NAME EDGE L T R B   the user drags an edge (WMSZ_ value) to this outer rectangle; reports the result
//   addskew N                  the engine's FArray::Add answers N more than the first added element's index
//   maxbackbuffer W H          the render device makes no back buffer larger than W x H
//   wmsize                     the game window receives a WM_SIZE for its current client size
//   generation NAME            reports the settings generation of the core's shared block
//   and the menu, movie and tick steps of MenuSteps.cpp
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "MenuSteps.h"
#include "NativeMenuSteps.h"
#include "engine/EngineViewport.h"
#include "engine/RenderDevice.h"
#include "engine/ViewportModel.h"
#include "engine/WindowsViewport.h"
#include "shared/SharedState.h"
#include "tests/support/StandInGame.h"
#include "tests/support/TextSplit.h"

using namespace standin;
using kelvane::test::CoreShared;
using kelvane::test::Export;
using kelvane::test::LoadStandInEngine;
using kelvane::test::Split;

namespace {

FILE* g_out = nullptr;
HMODULE g_core = nullptr;
HMODULE g_engine = nullptr;
HMODULE g_winDrv = nullptr;
HMODULE g_d3dDrv = nullptr;
void* g_viewport = nullptr;

kelvane::SharedState* Shared() { return CoreShared(g_core); }

HWND GameWindow() { return g_viewport != nullptr ? FieldAt<HWND>(g_viewport, kViewportWindow) : nullptr; }

// An engine object of size bytes whose next byte is no-access memory, holding a copy of the first size bytes
// of source (when given); readOnly leaves its bytes readable only. Never freed: the run is short.
void* GuardedObject(size_t size, const void* source, bool readOnly) {
    const size_t page = 4096;
    const size_t pages = (size + page - 1) / page;
    auto* block =
        static_cast<uint8_t*>(VirtualAlloc(nullptr, (pages + 1) * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (block == nullptr) return nullptr;
    DWORD old = 0;
    VirtualProtect(block + pages * page, page, PAGE_NOACCESS, &old);
    uint8_t* object = block + pages * page - size;
    if (source != nullptr) std::memcpy(object, source, size);
    if (readOnly) VirtualProtect(block, pages * page, PAGE_READONLY, &old);
    return object;
}

// The objects a canvas pass or a mode change hands to the engine, by KIND:
//   (none)            the game's viewport and a canvas of the engine's size
//   shortviewport     a copy of the viewport that ends before its width field
//   readonlyviewport  a copy of the whole viewport in read-only memory
//   shortcanvas       a canvas that ends before its integer size and viewport fields
struct OddObjects {
    void* viewport;
    size_t canvasSize;
};

OddObjects MakeOddObjects(const std::string& kind) {
    if (kind == "shortviewport") return {GuardedObject(kViewportWidth, g_viewport, false), kCanvasSize};
    if (kind == "readonlyviewport") return {GuardedObject(kViewportSize, g_viewport, true), kCanvasSize};
    if (kind == "shortcanvas") return {g_viewport, kCanvasWidth};
    return {g_viewport, kCanvasSize};
}

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Frame() {
    if (auto present = Export<PresentFrameFn>(g_d3dDrv, "StandInPresentFrame")) present(0xFF336699u);
    Pump();
}

void Report(const std::string& name) {
    HWND window = GameWindow();
    WINDOWINFO info{};
    info.cbSize = sizeof(info);
    if (window != nullptr) GetWindowInfo(window, &info);
    RECT engineClient{};
    if (window != nullptr) GetClientRect(window, &engineClient);  // as the engine sees it
    const WindowsViewportRecord* view = Export<ViewportRecordFn>(g_winDrv, "StandInViewportRecord")();
    const RenderDeviceRecord* device = Export<RenderDeviceRecordFn>(g_d3dDrv, "StandInRenderDeviceRecord")();
    const EngineViewportRecord* engine = Export<EngineViewportRecordFn>(g_engine, "StandInEngineViewportRecord")();
    const kelvane::SharedState* shared = Shared();
    std::fprintf(g_out,
                 "%s: window=%ld,%ld,%ld,%ld client=%ldx%ld style=0x%08lx exstyle=0x%08lx iconic=%d "
                 "engineClient=%ldx%ld viewport=%dx%d resize=%dx%d resizeFlags=%u resizeCalls=%d "
                 "sizeMsgs=%d sizeMsg=%dx%d update=%dx%d clicks=%d click=%d,%d systemKeys=%d "
                 "setRes=%dx%d setResFull=%d setResCalls=%d device=%d deviceBackBuffer=%dx%d "
                 "render=%dx%d sharedBackBuffer=%dx%d uiDepth=%d exec=%d lastExec=[%s] unrecognized=%d "
                 "console=[%s]\n",
                 name.c_str(), info.rcWindow.left, info.rcWindow.top, info.rcWindow.right - info.rcWindow.left,
                 info.rcWindow.bottom - info.rcWindow.top, info.rcClient.right - info.rcClient.left,
                 info.rcClient.bottom - info.rcClient.top, info.dwStyle, info.dwExStyle,
                 window != nullptr && IsIconic(window) ? 1 : 0, engineClient.right, engineClient.bottom,
                 g_viewport ? FieldAt<int32_t>(g_viewport, kViewportWidth) : 0,
                 g_viewport ? FieldAt<int32_t>(g_viewport, kViewportHeight) : 0, view->resizeWidth, view->resizeHeight,
                 view->resizeFlags, view->resizeCalls, view->sizeMessages, view->sizeWidth, view->sizeHeight,
                 view->updateWidth, view->updateHeight, view->clicks, view->clickX, view->clickY, view->systemKeys,
                 device->setResWidth, device->setResHeight, device->setResFullscreen, device->setResCalls,
                 device->deviceCreated, device->backBufferWidth, device->backBufferHeight,
                 shared ? shared->renderWidth : -1, shared ? shared->renderHeight : -1,
                 shared ? shared->backBufferWidth : -1, shared ? shared->backBufferHeight : -1,
                 shared ? shared->uiDrawDepth : -1, engine->execCalls, engine->lastExec, engine->unrecognized,
                 engine->consoleOutput);
    std::fflush(g_out);
}

// The UI pass of one frame: canvas, canvas utility, a portal with a camera inside, and the world camera.
struct PortalReadings {
    int32_t depth;
    float scale;
    float cameraFOV;
};

void CanvasPass(const std::string& name, const OddObjects& objects) {
    using UpdateFn = void(STANDIN_THISCALL*)(void*);
    using UtilInitFn = void(STANDIN_THISCALL*)(void*, void*, void*, int32_t);
    using PortalFn = void(STANDIN_THISCALL*)(void*, void*, void*);
    using CameraFn = void*(STANDIN_THISCALL*)(void*, void*, void*, EngineVector, EngineRotator, float);
    auto update = Export<UpdateFn>(g_engine, "?Update@UCanvas@@UAEXXZ");
    auto utilInit = Export<UtilInitFn>(g_engine, "?vInit@FCanvasUtil@@QAEXPAVUViewport@@PAVFRenderInterface@@H@Z");
    auto portal = Export<PortalFn>(g_engine, "?execDrawPortal@UCanvas@@QAEXAAUFFrame@@QAX@Z");
    auto camera =
        Export<CameraFn>(g_engine, "??0FCameraSceneNode@@QAE@PAVUViewport@@PAVAActor@@VFVector@@VFRotator@@M@Z");
    uint8_t canvasBytes[kCanvasSize] = {};
    void* canvas = canvasBytes;
    if (objects.canvasSize < kCanvasSize)
        canvas = GuardedObject(objects.canvasSize, nullptr, false);
    else
        FieldAt<void*>(canvas, kCanvasViewport) = objects.viewport;
    uint8_t util[kCanvasUtilSize] = {};
    update(canvas);
    utilInit(util, objects.viewport, nullptr, 0);
    const int32_t viewportW = FieldAt<int32_t>(g_viewport, kViewportWidth);
    const int32_t viewportH = FieldAt<int32_t>(g_viewport, kViewportHeight);

    struct Context {
        CameraFn camera;
        void* viewport;
        PortalReadings readings;
    } context{camera, objects.viewport, {}};
    PortalFrame frame{[](void* raw) {
                          auto* c = static_cast<Context*>(raw);
                          const kelvane::SharedState* shared = Shared();
                          c->readings.depth = shared ? shared->uiDrawDepth : -1;
                          c->readings.scale = shared ? shared->uiScale : -1.0f;
                          uint8_t node[kCameraSize] = {};
                          c->camera(node, c->viewport, nullptr, EngineVector{}, EngineRotator{}, 85.0f);
                          c->readings.cameraFOV = FieldAt<float>(node, kCameraFOV);
                      },
                      &context};
    portal(canvas, &frame, nullptr);
    uint8_t worldCamera[kCameraSize] = {};
    camera(worldCamera, objects.viewport, nullptr, EngineVector{1, 2, 3}, EngineRotator{4, 5, 6}, 85.0f);
    const kelvane::SharedState* shared = Shared();
    std::fprintf(g_out,
                 "%s: canvasClip=%.2fx%.2f canvas=%dx%d util=%dx%d viewportAfter=%dx%d portalDepth=%d "
                 "portalScale=%.3f portalFOV=%.2f depthAfter=%d worldFOV=%.2f\n",
                 name.c_str(), FieldAt<float>(canvas, kCanvasClipWidth), FieldAt<float>(canvas, kCanvasClipHeight),
                 objects.canvasSize < kCanvasSize ? -1 : FieldAt<int32_t>(canvas, kCanvasWidth),
                 objects.canvasSize < kCanvasSize ? -1 : FieldAt<int32_t>(canvas, kCanvasHeight),
                 FieldAt<int32_t>(util, kCanvasUtilWidth), FieldAt<int32_t>(util, kCanvasUtilHeight), viewportW,
                 viewportH, context.readings.depth, context.readings.scale, context.readings.cameraFOV,
                 shared ? shared->uiDrawDepth : -1, FieldAt<float>(worldCamera, kCameraFOV));
    std::fflush(g_out);
}

void ResolutionList(const std::string& name) {
    using GetAvailableResFn = void(STANDIN_THISCALL*)(void*, void*);
    auto getAvailable =
        Export<GetAvailableResFn>(g_d3dDrv, "?GetAvailableRes@UD3DRenderDevice@@UAEXAAV?$TArray@UFResInfo@@@@@Z");
    auto device = Export<void*(__cdecl*)()>(g_d3dDrv, "StandInRenderDevice");
    FArray list{};
    getAvailable(device(), &list);
    std::fprintf(g_out, "%s:", name.c_str());
    const auto* data = static_cast<const int32_t*>(list.Data);
    for (int32_t i = 0; i < list.Num; ++i) std::fprintf(g_out, " %dx%d", data[i * 2], data[i * 2 + 1]);
    std::fprintf(g_out, "\n");
    std::fflush(g_out);
}

void ClientPointToScreen(int x, int y, POINT& screen) {
    WINDOWINFO info{};
    info.cbSize = sizeof(info);
    GetWindowInfo(GameWindow(), &info);
    screen.x = info.rcClient.left + x;
    screen.y = info.rcClient.top + y;
}

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void RunStep(const std::string& step) {
    const size_t space = step.find(' ');
    const std::string verb = step.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : Trim(step.substr(space + 1));
    int a = 0, b = 0, c = 0, d = 0;
    if (verb == "open") {
        std::sscanf(rest.c_str(), "%d %d %d", &a, &b, &c);
        g_viewport = Export<OpenViewportFn>(g_winDrv, "StandInOpenViewport")(a, b, c);
        Pump();
    } else if (verb == "frame") {
        Frame();
    } else if (verb == "pump") {
        Pump();
    } else if (verb == "report") {
        Report(rest);
    } else if (verb == "move" || verb == "setpos") {
        std::sscanf(rest.c_str(), "%d %d %d %d", &a, &b, &c, &d);
        HWND window = GameWindow();
        if (verb == "move") SendMessageW(window, WM_ENTERSIZEMOVE, 0, 0);
        SetWindowPos(window, nullptr, a, b, c, d, SWP_NOZORDER | SWP_NOACTIVATE);
        if (verb == "move") SendMessageW(window, WM_EXITSIZEMOVE, 0, 0);
        Pump();
    } else if (verb == "altenter") {
        LPARAM lParam = (1 << 29) | 0x1C0001;  // Alt held, scan code of Enter, one press
        if (rest == "repeat") lParam |= 1 << 30;
        SendMessageW(GameWindow(), WM_SYSKEYDOWN, VK_RETURN, lParam);
        SendMessageW(GameWindow(), WM_SYSCHAR, 13, lParam);
        Pump();
    } else if (verb == "click") {
        std::sscanf(rest.c_str(), "%d %d", &a, &b);
        POINT screen{};
        ClientPointToScreen(a, b, screen);
        SetCursorPos(screen.x, screen.y);
        SendMessageW(GameWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a, b));
        SendMessageW(GameWindow(), WM_LBUTTONUP, 0, MAKELPARAM(a, b));
    } else if (verb == "console") {
        Export<ConsoleCommandFn>(g_engine, "StandInConsoleCommand")(g_viewport, rest.c_str());
        Pump();
    } else if (verb == "canvas") {
        char name[64] = {}, kind[64] = {};
        std::sscanf(rest.c_str(), "%63s %63s", name, kind);
        CanvasPass(name, MakeOddObjects(kind));
    } else if (verb == "reslist") {
        ResolutionList(rest);
    } else if (verb == "close") {
        SendMessageW(GameWindow(), WM_CLOSE, 0, 0);
        Pump();
    } else if (verb == "minimize") {
        ShowWindow(GameWindow(), SW_MINIMIZE);
        Pump();
    } else if (verb == "restore") {
        ShowWindow(GameWindow(), SW_RESTORE);
        Pump();
    } else if (verb == "blitflags") {
        std::sscanf(rest.c_str(), "%d", &a);
        FieldAt<int32_t>(g_viewport, kViewportBlitFlags) = a;
    } else if (verb == "setres") {
        char kind[64] = {};
        std::sscanf(rest.c_str(), "%d %d %d %63s", &a, &b, &c, kind);
        using SetResFn = int32_t(STANDIN_THISCALL*)(void*, void*, int32_t, int32_t, int32_t);
        auto setRes = Export<SetResFn>(g_d3dDrv, "?SetRes@UD3DRenderDevice@@UAEHPAVUViewport@@HHH@Z");
        auto device = Export<void*(__cdecl*)()>(g_d3dDrv, "StandInRenderDevice");
        setRes(device(), MakeOddObjects(kind).viewport, a, b, c);
    } else if (verb == "updatesize") {
        std::sscanf(rest.c_str(), "%d %d", &a, &b);
        using UpdateFn = void(STANDIN_THISCALL*)(void*, int32_t, int32_t);
        Export<UpdateFn>(g_winDrv, "?UpdateSizeAndOffset@UWindowsViewport@@UAEXHH@Z")(g_viewport, a, b);
    } else if (verb == "points") {
        char name[64] = {};
        std::sscanf(rest.c_str(), "%63s %d %d", name, &a, &b);
        WINDOWINFO info{};
        info.cbSize = sizeof(info);
        GetWindowInfo(GameWindow(), &info);
        POINT viaClientToScreen{a, b};
        ClientToScreen(GameWindow(), &viaClientToScreen);
        POINT viaMap{a, b};
        MapWindowPoints(GameWindow(), HWND_DESKTOP, &viaMap, 1);
        POINT back = viaMap;
        ScreenToClient(GameWindow(), &back);
        POINT backViaMap = viaMap;
        MapWindowPoints(HWND_DESKTOP, GameWindow(), &backViaMap, 1);
        // Screen points are given relative to the real client area's origin.
        std::fprintf(g_out, "%s: toScreen=%ld,%ld mapped=%ld,%ld back=%ld,%ld backMapped=%ld,%ld\n", name,
                     viaClientToScreen.x - info.rcClient.left, viaClientToScreen.y - info.rcClient.top,
                     viaMap.x - info.rcClient.left, viaMap.y - info.rcClient.top, back.x, back.y, backViaMap.x,
                     backViaMap.y);
        std::fflush(g_out);
    } else if (verb == "generation") {
        const kelvane::SharedState* shared = Shared();
        std::fprintf(g_out, "%s: generation=%d\n", rest.c_str(), shared ? shared->settingsGeneration : -1);
        std::fflush(g_out);
    } else if (verb == "ini") {
        char section[64] = {}, key[64] = {}, value[128] = {};
        std::sscanf(rest.c_str(), "%63s %63s %127s", section, key, value);
        WritePrivateProfileStringA(section, key, value, ".\\Kelvane\\VarnKelvane.ini");
    } else if (verb == "reload") {
        if (auto reload = Export<void(__cdecl*)()>(g_core, "VarnKelvane_ReloadSettings")) reload();
        Pump();
    } else if (verb == "style") {
        const unsigned long style = std::strtoul(rest.c_str(), nullptr, 16);
        SetWindowLongA(GameWindow(), GWL_STYLE, static_cast<LONG>(style));
        Pump();
    } else if (verb == "sizing") {
        char name[64] = {};
        int edge = 0;
        RECT rect{};
        std::sscanf(rest.c_str(), "%63s %d %ld %ld %ld %ld", name, &edge, &rect.left, &rect.top, &rect.right,
                    &rect.bottom);
        const LRESULT result = SendMessageW(GameWindow(), WM_SIZING, edge, reinterpret_cast<LPARAM>(&rect));
        std::fprintf(g_out, "%s: result=%ld rect=%ld,%ld,%ld,%ld\n", name, static_cast<long>(result), rect.left,
                     rect.top, rect.right, rect.bottom);
        std::fflush(g_out);
    } else if (verb == "addskew") {
        std::sscanf(rest.c_str(), "%d", &a);
        Export<void(__cdecl*)(int32_t)>(GetModuleHandleA("Core.dll"), "StandIn_SetArrayAddSkew")(a);
    } else if (verb == "maxbackbuffer") {
        std::sscanf(rest.c_str(), "%d %d", &a, &b);
        Export<void(__cdecl*)(int32_t, int32_t)>(g_d3dDrv, "StandInLimitBackBuffer")(a, b);
    } else if (verb == "wmsize") {
        RECT client{};
        GetClientRect(GameWindow(), &client);
        SendMessageW(GameWindow(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
        Pump();
    } else if (RunMenuStep(verb, rest, {g_out, g_viewport, GameWindow(), g_core})) {
    } else if (RunNativeMenuStep(verb, rest, {g_out, g_viewport, GameWindow(), g_core})) {
    } else if (!verb.empty()) {
        std::fprintf(g_out, "unknown step: %s\n", step.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    g_out = std::fopen("display.txt", "w");
    if (g_out == nullptr) return 3;
    if (!LoadStandInEngine(g_out)) return 4;
    g_engine = GetModuleHandleA("Engine.dll");
    g_winDrv = GetModuleHandleA("WinDrv.dll");
    g_core = LoadLibraryA("dinput8.dll");
    // The engine loads its render device later, as configured.
    g_d3dDrv = LoadLibraryA("D3DDrv.dll");
    if (g_core == nullptr || g_d3dDrv == nullptr) {
        std::fprintf(g_out, "cannot load the core or the render device (%lu)\n", GetLastError());
        return 5;
    }
    std::string script;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) script += ' ';
        script += argv[i];
    }
    for (const std::string& step : Split(script, ';')) RunStep(Trim(step));
    std::fclose(g_out);
    return 0;
}
