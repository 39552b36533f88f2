// Steps, added to the display host's:
//   tick [N]                 GUI controller N (default 0) ticks
//   menu CLASS COUNT [N]     controller N shows a page of CLASS as its menu, COUNT menus open; "menu none" closes
//   control RIGHT            a control reaching to RIGHT is added to controller 0's page
//   destroy [N]              the engine destroys controller N
//   reuse [N]                the engine destroys controller N and puts another object into its memory
//   input                    the engine's input update (the game window taken to the front first, unless a
//                            step put it in the background)
//   key KEY ACTION DELTA     a key event for controller 0 ("key null" passes null key and action)
//   postrender               controller 0 draws its menus
//   cursor X Y               the user moves the mouse to this point of the real client area
//   gamecursor NAME          the game confines, moves and captures the cursor; reports what came of it
//   freeclip                 the game frees the cursor (ClipCursor(null)); reports the result
//   clipwatch                from now on the cursor's confinements are followed, and the core's GetClipCursor
//                            answers with the one in force, as Windows does (Wine answers with the whole screen)
//   otherclip L T R B        another program confines the cursor to this screen rectangle
//   clipreport NAME          the confinement in force ("none" when the cursor is free)
//   corefails FUNCTION|none  the core's calls of user32's GetCursorPos or ScreenToClient fail from now on / work
//   cursormessage NAME       the system asks the game window for its cursor; reports the answer
//   gamesetcursor NAME       the game sets its own cursor (the cross); reports which cursor is in force
//   hidecursor N             the game hides its cursor N times over
//   sharedbackbuffer W H     the renderer publishes a back buffer of W x H
//   overlay 0|1              the renderer's overlay closes / opens
//   background / front       another window takes the foreground / the game window takes it back
//   menureport NAME          one line of readings
//   movie NAME FILE          the engine opens FILE in its video player, plays it and asks for its status twice
//   movieopen FILE           the engine only opens FILE in its video player
//   moviesound NAME          the engine opens the movie sound
//   moviecopy NAME W H       the engine copies a movie frame of W x H to the screen (and presents it)
//   tickrate NAME RATE       the engine's tick-rate limit is RATE; reports what the engine is told
//   pixels NAME X Y [X Y...] a screenshot; the colour at each point of the real client area
#include "MenuSteps.h"

#include <cstdlib>

#include <vector>

#include "engine/GuiController.h"
#include "engine/VideoPlayer.h"
#include "engine/ViewportModel.h"
#include "engine/WindowsViewport.h"
#include "shared/SharedState.h"
#include "tests/support/ImportPatch.h"
#include "tests/support/Screenshot.h"

using namespace standin;

kelvane::SharedState* MenuHostShared(const MenuHostContext& context) {
    using SharedFn = kelvane::SharedState*(__cdecl*)();
    auto shared =
        context.core != nullptr
            ? reinterpret_cast<SharedFn>(reinterpret_cast<void*>(GetProcAddress(context.core, "VarnKelvane_Shared")))
            : nullptr;
    return shared != nullptr ? shared() : nullptr;
}

UObject* MenuHostController(int index) {
    auto controller = ExportOf<GuiControllerFn>("GUI.dll", "StandInGuiController");
    return controller != nullptr ? controller(index) : nullptr;
}

namespace {

kelvane::SharedState* Shared(const MenuHostContext& context) { return MenuHostShared(context); }
UObject* Controller(int index) { return MenuHostController(index); }

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The user's mouse: sent input, since the game's SetCursorPos may be held back. The sent position is
// corrected until the cursor is there (the normalised coordinates round).
void MoveMouseTo(const MenuHostContext& context, int x, int y) {
    WINDOWINFO info{};
    info.cbSize = sizeof(info);
    GetWindowInfo(context.window, &info);
    const int screenX = info.rcClient.left + x;
    const int screenY = info.rcClient.top + y;
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    double targetX = screenX, targetY = screenY;
    for (int attempt = 0; attempt < 6; ++attempt) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dx = static_cast<LONG>((targetX + 0.5) * 65535.0 / (width - 1));
        input.mi.dy = static_cast<LONG>((targetY + 0.5) * 65535.0 / (height - 1));
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        SendInput(1, &input, sizeof(input));
        POINT now{};
        for (int wait = 0; wait < 50; ++wait) {
            Pump();
            GetCursorPos(&now);
            if (now.x == screenX && now.y == screenY) return;
            Sleep(10);
        }
        targetX += screenX - now.x;
        targetY += screenY - now.y;
    }
}

POINT CursorInClient(const MenuHostContext& context) {
    POINT cursor{};
    GetCursorPos(&cursor);
    WINDOWINFO info{};
    info.cbSize = sizeof(info);
    GetWindowInfo(context.window, &info);
    return {cursor.x - info.rcClient.left, cursor.y - info.rcClient.top};
}

bool CursorShowing() {
    CURSORINFO info{};
    info.cbSize = sizeof(info);
    return GetCursorInfo(&info) && (info.flags & CURSOR_SHOWING) != 0;
}

HWND g_otherWindow = nullptr;
// Set while a step put another window in front on purpose.
bool g_inBackground = false;

void TakeForeground(HWND window) {
    for (int attempt = 0; attempt < 50 && GetForegroundWindow() != window; ++attempt) {
        SetForegroundWindow(window);
        Pump();
        Sleep(10);
    }
}

void OtherWindowTakesForeground() {
    if (g_otherWindow == nullptr) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"OtherProgramWindow";
        RegisterClassExW(&windowClass);
        g_otherWindow = CreateWindowExW(0, L"OtherProgramWindow", L"Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50,
                                        200, 150, nullptr, nullptr, windowClass.hInstance, nullptr);
    }
    TakeForeground(g_otherWindow);
}

// The cursor's confinement as the system holds it, followed through user32's calls of win32u.
struct Confinement {
    bool set = false;
    RECT rect{};
};
Confinement g_confinement;
using ClipFn = BOOL(WINAPI*)(const RECT*);
ClipFn g_systemClip = nullptr;

BOOL WINAPI FollowedClip(const RECT* rect) {
    const BOOL result = g_systemClip(rect);
    if (result) g_confinement = {rect != nullptr, rect != nullptr ? *rect : RECT{}};
    return result;
}

BOOL WINAPI ReportedClip(RECT* rect) {
    if (rect == nullptr) return FALSE;
    if (g_confinement.set) {
        *rect = g_confinement.rect;
    } else {
        const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
        *rect = {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    }
    return TRUE;
}

void WatchConfinements(const MenuHostContext& context) {
    static kelvane::test::ImportPatch follow("win32u.dll", "NtUserClipCursor", reinterpret_cast<void*>(&FollowedClip),
                                             GetModuleHandleA("user32.dll"));
    static kelvane::test::ImportPatch report("user32.dll", "GetClipCursor", reinterpret_cast<void*>(&ReportedClip),
                                             context.core);
    g_systemClip = reinterpret_cast<ClipFn>(follow.Original());
    if (!follow.Patched() || !report.Patched()) std::fprintf(context.out, "clipwatch: not patched\n");
}

// Another program's confinement: made past the core's patch of ClipCursor, which serves this whole process.
void OtherProgramConfines(const std::string& rest) {
    RECT rect{};
    std::sscanf(rest.c_str(), "%ld %ld %ld %ld", &rect.left, &rect.top, &rect.right, &rect.bottom);
    if (auto clip = ExportOf<ClipFn>("win32u.dll", "NtUserClipCursor"); clip != nullptr && clip(&rect))
        g_confinement = {true, rect};
}

void ClipReport(const MenuHostContext& context, const std::string& name) {
    const RECT& r = g_confinement.rect;
    if (g_confinement.set)
        std::fprintf(context.out, "%s: clip=%ld,%ld,%ld,%ld\n", name.c_str(), r.left, r.top, r.right, r.bottom);
    else
        std::fprintf(context.out, "%s: clip=none\n", name.c_str());
    std::fflush(context.out);
}

// As where another desktop has the input: the system cannot say where the cursor is.
BOOL WINAPI FailingGetCursorPos(POINT*) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}
BOOL WINAPI FailingScreenToClient(HWND, POINT*) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

void CoreCallsFail(const MenuHostContext& context, const std::string& function) {
    static kelvane::test::ImportPatch* patch = nullptr;
    delete patch;
    patch = nullptr;
    void* failing = function == "GetCursorPos"     ? reinterpret_cast<void*>(&FailingGetCursorPos)
                    : function == "ScreenToClient" ? reinterpret_cast<void*>(&FailingScreenToClient)
                                                   : nullptr;
    if (failing == nullptr) return;
    patch = new kelvane::test::ImportPatch("user32.dll", function.c_str(), failing, context.core);
    if (!patch->Patched()) std::fprintf(context.out, "corefails: the core does not import %s\n", function.c_str());
}

// Under Wine a confinement shows as the cursor being brought into the rectangle at once.
void GameCursorCalls(const MenuHostContext& context, const std::string& name) {
    POINT before{};
    GetCursorPos(&before);
    RECT confine{before.x + 40, before.y + 40, before.x + 50, before.y + 50};
    const BOOL clipped = ClipCursor(&confine);
    POINT afterClip{};
    GetCursorPos(&afterClip);
    const BOOL moved = SetCursorPos(afterClip.x - 17, afterClip.y - 11);
    POINT afterMove{};
    GetCursorPos(&afterMove);
    const HWND previousCapture = SetCapture(context.window);
    const HWND capture = GetCapture();
    std::fprintf(context.out,
                 "%s: clipCursor=%d confined=%d setCursorPos=%d cursorMoved=%d captureResult=%d "
                 "captured=%d\n",
                 name.c_str(), clipped, afterClip.x != before.x || afterClip.y != before.y ? 1 : 0, moved,
                 afterMove.x != afterClip.x || afterMove.y != afterClip.y ? 1 : 0,
                 previousCapture == context.window ? 1 : 0, capture == context.window ? 1 : 0);
    std::fflush(context.out);
    ReleaseCapture();
}

void MenuReport(const MenuHostContext& context, const std::string& name) {
    UObject* controller = Controller(0);
    void* menu = controller ? FieldAt<void*>(controller, kControllerActiveMenu) : nullptr;
    const GuiControllerRecord* gui = ExportOf<GuiControllerRecordFn>("GUI.dll", "StandInGuiRecord")();
    const WindowsViewportRecord* view = ExportOf<ViewportRecordFn>("WinDrv.dll", "StandInViewportRecord")();
    const kelvane::SharedState* shared = Shared(context);
    const POINT cursor = CursorInClient(context);
    std::fprintf(context.out,
                 "%s: showing=%d cursor=%ld,%ld mouse=%d,%d previous=%d,%d flags=0x%x ticks=%d moved=%d "
                 "movedTo=%g,%g keyEvents=%d key=%d action=%d keyDelta=%g keyMouse=%d,%d postRenders=%d "
                 "postRenderMenuFlags=0x%x inputUpdates=%d inputEvents=%d eventKey=0x%x eventAction=%d "
                 "eventDelta=%g cursorMessages=%d mainMenuShown=%d foreground=%d menuFlags=0x%x\n",
                 name.c_str(), CursorShowing() ? 1 : 0, cursor.x, cursor.y,
                 controller ? FieldAt<int32_t>(controller, kControllerMouseX) : -1,
                 controller ? FieldAt<int32_t>(controller, kControllerMouseY) : -1,
                 controller ? FieldAt<int32_t>(controller, kControllerPreviousMouseX) : -1,
                 controller ? FieldAt<int32_t>(controller, kControllerPreviousMouseY) : -1,
                 controller ? FieldAt<uint32_t>(controller, kControllerFlags) : 0u, gui->ticks, gui->mouseMovedCalls,
                 gui->mouseMovedX, gui->mouseMovedY, gui->keyEvents, gui->lastKey, gui->lastAction, gui->lastKeyDelta,
                 gui->keyMouseX, gui->keyMouseY, gui->postRenders, gui->menuFlagsInPostRender, view->inputUpdates,
                 view->inputEvents, view->lastEventKey, view->lastEventAction, view->lastEventDelta,
                 view->cursorMessages, shared ? shared->mainMenuShown : -1,
                 GetForegroundWindow() == context.window ? 1 : 0, menu ? FieldAt<uint32_t>(menu, kMenuFlags) : 0u);
    std::fflush(context.out);
}

void MovieStep(const MenuHostContext& context, const std::string& rest) {
    using OpenFn = int32_t(STANDIN_THISCALL*)(void*, const char*);
    using PlayFn = void(STANDIN_THISCALL*)(void*);
    using StatusFn = uint32_t(STANDIN_THISCALL*)(void*);
    char name[64] = {}, file[200] = {};
    std::sscanf(rest.c_str(), "%63s %199s", name, file);
    static uint8_t device[0x100] = {};
    const VideoPlayerRecord* record = ExportOf<VideoPlayerRecordFn>("WinDrv.dll", "StandInVideoPlayerRecord")();
    const VideoPlayerRecord before = *record;
    const int32_t opened = ExportOf<OpenFn>("WinDrv.dll", "?Open@UPCVideoPlayerDevice@@UAEHPBD@Z")(device, file);
    ExportOf<PlayFn>("WinDrv.dll", "?Play@UPCVideoPlayerDevice@@UAEXXZ")(device);
    auto status = ExportOf<StatusFn>("WinDrv.dll", "?uiGetStatus@UPCVideoPlayerDevice@@UAEIXZ");
    const uint32_t first = status(device);
    const uint32_t second = status(device);
    std::fprintf(context.out, "%s: open=%d status=%u status2=%u opened=%d played=%d statusAsked=%d\n", name, opened,
                 first, second, record->opens - before.opens, record->plays - before.plays,
                 record->statusCalls - before.statusCalls);
    std::fflush(context.out);
}

void MovieCopyStep(const MenuHostContext& context, const std::string& rest) {
    using CopyFn = void(STANDIN_THISCALL*)(void*, int32_t, int32_t, int32_t, int32_t);
    char name[64] = {};
    int width = 0, height = 0;
    std::sscanf(rest.c_str(), "%63s %d %d", name, &width, &height);
    kelvane::SharedState* shared = Shared(context);
    if (shared == nullptr) return;
    ExportOf<SetSharedStateFn>("D3DDrv.dll", "StandInSetSharedState")(shared);
    const float before = shared->movieAspect;
    const DWORD start = GetTickCount();
    static uint8_t device[0x100] = {};
    ExportOf<CopyFn>("D3DDrv.dll", "?Video_CopyTexToScreen@UD3DRenderDevice@@UAEXHHHH@Z")(device, width, height, 7, 9);
    const MovieCopyRecord* record = ExportOf<MovieCopyRecordFn>("D3DDrv.dll", "StandInMovieCopyRecord")();
    const DWORD stamp = record->tickStampDuringCopy;
    std::fprintf(context.out, "%s: before=%.7g during=%.7g after=%.7g stampNow=%d copies=%d\n", name, before,
                 record->aspectDuringCopy, shared->movieAspect,
                 stamp != 0 && stamp - start <= GetTickCount() - start ? 1 : 0, record->copies);
    std::fflush(context.out);
    Pump();
}

void PixelsStep(const MenuHostContext& context, const std::string& rest) {
    std::vector<std::string> words;
    size_t start = 0;
    while (start < rest.size()) {
        const size_t space = rest.find(' ', start);
        const std::string word = rest.substr(start, space == std::string::npos ? std::string::npos : space - start);
        if (!word.empty()) words.push_back(word);
        if (space == std::string::npos) break;
        start = space + 1;
    }
    if (words.empty()) return;
    // What was presented last reaches the virtual display a moment later.
    for (int wait = 0; wait < 10; ++wait) {
        Pump();
        Sleep(30);
    }
    std::vector<unsigned char> rgb;
    int width = 0, height = 0;
    bool taken = false;
    // The X tools fail now and then when another program's window goes away while they read the screen.
    for (int attempt = 0; attempt < 5 && !taken; ++attempt) taken = kelvane::test::Screenshot(rgb, width, height);
    if (!taken) {
        std::fprintf(context.out, "%s: no screenshot\n", words[0].c_str());
        return;
    }
    WINDOWINFO info{};
    info.cbSize = sizeof(info);
    GetWindowInfo(context.window, &info);
    std::fprintf(context.out, "%s:", words[0].c_str());
    for (size_t i = 1; i + 1 < words.size(); i += 2) {
        const long x = info.rcClient.left + std::strtol(words[i].c_str(), nullptr, 10);
        const long y = info.rcClient.top + std::strtol(words[i + 1].c_str(), nullptr, 10);
        if (x < 0 || y < 0 || x >= width || y >= height) {
            std::fprintf(context.out, " %s,%s=outside", words[i].c_str(), words[i + 1].c_str());
            continue;
        }
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        std::fprintf(context.out, " %s,%s=%d,%d,%d", words[i].c_str(), words[i + 1].c_str(), p[0], p[1], p[2]);
    }
    std::fprintf(context.out, "\n");
    std::fflush(context.out);
}

}  // namespace

bool RunMenuStep(const std::string& verb, const std::string& rest, const MenuHostContext& context) {
    using TickFn = void(STANDIN_THISCALL*)(UObject*, float);
    using PostRenderFn = void(STANDIN_THISCALL*)(UObject*, void*);
    using KeyEventFn = int32_t(STANDIN_THISCALL*)(UObject*, uint8_t*, uint8_t*, float);
    using UpdateInputFn = void(STANDIN_THISCALL*)(void*, int32_t);
    if (verb == "tick") {
        auto tick = ExportOf<TickFn>("GUI.dll", "?NativeTick@UGUIController@@UAEXM@Z");
        tick(Controller(std::atoi(rest.c_str())), 0.016f);
    } else if (verb == "menu") {
        char pageClass[64] = {};
        int count = 0, index = 0;
        std::sscanf(rest.c_str(), "%63s %d %d", pageClass, &count, &index);
        const std::string page = pageClass;
        ExportOf<GuiOpenMenuFn>("GUI.dll", "StandInGuiOpenMenu")(Controller(index),
                                                                 page == "none" ? nullptr : pageClass, count);
    } else if (verb == "control") {
        UObject* page = FieldAt<UObject*>(Controller(0), kControllerActivePage);
        ExportOf<GuiAddControlFn>("GUI.dll", "StandInGuiAddControl")(page, std::strtof(rest.c_str(), nullptr));
    } else if (verb == "destroy") {
        ExportOf<GuiDestroyControllerFn>("GUI.dll", "StandInGuiDestroyController")(Controller(std::atoi(rest.c_str())));
    } else if (verb == "reuse") {
        ExportOf<GuiReuseControllerFn>("GUI.dll", "StandInGuiReuseController")(Controller(std::atoi(rest.c_str())));
    } else if (verb == "input") {
        // A window of another program on the shared desktop may have taken the foreground meanwhile.
        if (!g_inBackground) TakeForeground(context.window);
        ExportOf<UpdateInputFn>("WinDrv.dll", "?UpdateInput@UWindowsViewport@@UAEXH@Z")(context.viewport, 0);
    } else if (verb == "key") {
        auto keyEvent = ExportOf<KeyEventFn>("GUI.dll", "?NativeKeyEvent@UGUIController@@UAEHAAE0M@Z");
        int key = 0, action = 0;
        float delta = 0.0f;
        if (rest == "null") {
            keyEvent(Controller(0), nullptr, nullptr, 1.0f);
        } else {
            std::sscanf(rest.c_str(), "%i %i %f", &key, &action, &delta);
            uint8_t keyByte = static_cast<uint8_t>(key), actionByte = static_cast<uint8_t>(action);
            keyEvent(Controller(0), &keyByte, &actionByte, delta);
        }
    } else if (verb == "postrender") {
        ExportOf<PostRenderFn>("GUI.dll", "?NativePostRender@UGUIController@@UAEXPAVUCanvas@@@Z")(Controller(0),
                                                                                                  nullptr);
    } else if (verb == "cursor") {
        int x = 0, y = 0;
        std::sscanf(rest.c_str(), "%d %d", &x, &y);
        MoveMouseTo(context, x, y);
    } else if (verb == "gamecursor") {
        GameCursorCalls(context, rest);
    } else if (verb == "freeclip") {
        std::fprintf(context.out, "%s: freed=%d\n", rest.c_str(), ClipCursor(nullptr));
        std::fflush(context.out);
    } else if (verb == "clipwatch") {
        WatchConfinements(context);
    } else if (verb == "otherclip") {
        OtherProgramConfines(rest);
    } else if (verb == "clipreport") {
        ClipReport(context, rest);
    } else if (verb == "corefails") {
        CoreCallsFail(context, rest);
    } else if (verb == "cursormessage") {
        const WindowsViewportRecord* view = ExportOf<ViewportRecordFn>("WinDrv.dll", "StandInViewportRecord")();
        const int32_t seenBefore = view->cursorMessages;
        SetCursor(nullptr);
        const LRESULT result = SendMessageW(context.window, WM_SETCURSOR, reinterpret_cast<WPARAM>(context.window),
                                            MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        std::fprintf(context.out, "%s: result=%ld arrow=%d engineSaw=%d\n", rest.c_str(), static_cast<long>(result),
                     GetCursor() == LoadCursorW(nullptr, IDC_ARROW) ? 1 : 0, view->cursorMessages - seenBefore);
        std::fflush(context.out);
    } else if (verb == "gamesetcursor") {
        const HCURSOR own = LoadCursorW(nullptr, IDC_CROSS);
        SetCursor(own);
        const HCURSOR now = GetCursor();
        std::fprintf(context.out, "%s: own=%d arrow=%d\n", rest.c_str(), now == own ? 1 : 0,
                     now == LoadCursorW(nullptr, IDC_ARROW) ? 1 : 0);
        std::fflush(context.out);
    } else if (verb == "overlay") {
        if (kelvane::SharedState* shared = Shared(context)) shared->overlayOpen = std::atoi(rest.c_str());
    } else if (verb == "background") {
        g_inBackground = true;
        OtherWindowTakesForeground();
    } else if (verb == "front") {
        g_inBackground = false;
        TakeForeground(context.window);
    } else if (verb == "hidecursor") {
        // The game hides its cursor several times over.
        for (int i = 0; i < std::atoi(rest.c_str()); ++i) ShowCursor(FALSE);
    } else if (verb == "sharedbackbuffer") {
        // The renderer publishes a smaller back buffer than the render size.
        int width = 0, height = 0;
        std::sscanf(rest.c_str(), "%d %d", &width, &height);
        if (kelvane::SharedState* shared = Shared(context)) {
            shared->backBufferWidth = width;
            shared->backBufferHeight = height;
        }
    } else if (verb == "menureport") {
        MenuReport(context, rest);
    } else if (verb == "movie") {
        MovieStep(context, rest);
    } else if (verb == "movieopen") {
        using OpenFn = int32_t(STANDIN_THISCALL*)(void*, const char*);
        static uint8_t device[0x100] = {};
        ExportOf<OpenFn>("WinDrv.dll", "?Open@UPCVideoPlayerDevice@@UAEHPBD@Z")(device, rest.c_str());
    } else if (verb == "moviesound") {
        const int32_t result = ExportOf<OpenMovieSoundFn>("WinDrv.dll", "StandInOpenMovieSound")(7);
        std::fprintf(context.out, "%s: result=%d\n", rest.c_str(), result);
        std::fflush(context.out);
    } else if (verb == "moviecopy") {
        MovieCopyStep(context, rest);
    } else if (verb == "tickrate") {
        using GetMaxTickRateFn = float(STANDIN_THISCALL*)(void*);
        char name[64] = {};
        float rate = 0.0f;
        std::sscanf(rest.c_str(), "%63s %f", name, &rate);
        ExportOf<void(__cdecl*)(float)>("Engine.dll", "StandInSetMaxTickRate")(rate);
        static uint8_t engine[0x100] = {};
        const float told = ExportOf<GetMaxTickRateFn>("Engine.dll", "?GetMaxTickRate@UGameEngine@@UAEMXZ")(engine);
        std::fprintf(context.out, "%s: rate=%.1f\n", name, told);
        std::fflush(context.out);
    } else if (verb == "pixels") {
        PixelsStep(context, rest);
    } else {
        return false;
    }
    return true;
}
