// A stand-in game for the overlay tests: loads the stand-in engine modules and the real core the way the game
// does, opens the engine's viewport window, and then runs the steps given on its command line, writing what it
// saw to overlay.txt. Every message that reaches the engine's own window procedure is recorded.
//
// Steps, separated by ';':
//   open W H FULLSCREEN        the engine opens its viewport window
//   frame [N]                  N frames (default 1): present, then handle messages
//   halves LEFT RIGHT          from now on frames are drawn in two colours (hex), left and right half
//   menu on|off|stale          on: from now on the main menu is shown: before each frame the host writes the
//                              main-menu flag and a fresh menu heartbeat into the core's shared block (as the GUI
//                              tick does); off: the flag is cleared; stale: the flag stays, the heartbeat stops
//   shared FIELD VALUE         writes one field of the shared block (mainMenuShown, menuHeartbeatAge (ms before
//                              now), movieAge (ms before now), renderWidth, renderHeight, overlayOpen)
//   key VK [repeat] [sys]      posts a key-down (WM_SYSKEYDOWN with sys) of the virtual key, with the repeat bit
//                              when asked, and handles messages; keyup VK posts its key-up
//   tap VK                     key-down, a frame, key-up, a frame (the overlay's library takes one change a frame)
//   post MSG WPARAM LPARAM     posts a message (numbers in decimal or 0x hex) and handles messages
//   mouse X Y                  the pointer moves to this point of the client area (cursor and WM_MOUSEMOVE)
//   down X Y / up X Y          left button down / up at this point of the client area (cursor moves there first)
//   dblclick X Y               a left double-click message at this point
//   click X Y                  the pointer moves there, the button goes down and up, each a few frames apart (the
//                              overlay's library takes one change of the pointer or a button per frame)
//   drag X1 Y1 X2 Y2           the same with the pointer moving from the first point to the second, held down
//   (at the end)               "end: focusLost=N": how often the window lost the focus after it opened
//   report NAME                one line: overlayOpen and the messages the engine's procedure received since
//                              the last report ("msg:wparam" in hex)
//   pixels NAME X Y [X Y...]   a screenshot; the colour at each point of the real client area
//   snap FILE                  the whole screenshot as a binary PPM file, and one line: where the real client
//                              area lies in it ("FILE: origin=X,Y")
//   wheel X Y CLICKS           the pointer moves to this point of the client area, then one WM_MOUSEWHEEL of
//                              CLICKS notches (negative: towards the player) and a few frames
//   clickitem FX LABEL         a click on the overlay's control of this label (its identifier, such as ##mode, or
//                              its text), at FX of its width from its left edge and halfway down; the rows are
//                              scrolled with the wheel until it is wholly in sight
//   dragitem FX1 FX2 LABEL     the same as a drag from FX1 to FX2 of its width; holditem the same without letting go
//   item NAME LABEL            one line: whether the control was found and its rectangle in sight
//   blur                       the game window is told it lost the focus (WM_KILLFOCUS)
//   keepopen                   from now on the game's close request is recorded but does not close the window
//   cursor cross|NAME          sets the cross cursor, or one line: whether the arrow cursor is set
//   footer NAME                one line: how many pixels of the footer's line, left of Close, show the restart
//                              notice's red
//   recorder ok|fail           the renderer's CreateProcessW is redirected to a recorder that writes its
//                              arguments to process.txt and succeeds (without starting anything) or fails
//   gameini SECTION KEY VALUE  writes a key of the game's Varn.ini
//   ini SECTION KEY VALUE      writes a key of the settings file behind everyone's back (as the core does)
//   reload                     the core's settings reload, as its menu rows trigger it
//   chdir NAME                 makes a sub-folder (UTF-8 name; '+' stands for ';', which separates steps) and makes
//                              it the current directory
#include <windows.h>

#include <shellapi.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/RenderDevice.h"
#include "engine/ViewportModel.h"
#include "engine/WindowsViewport.h"
#include "shared/SharedState.h"
#include "tests/support/Screenshot.h"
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
HMODULE g_winDrv = nullptr;
HMODULE g_d3dDrv = nullptr;
void* g_viewport = nullptr;
bool g_menuShown = false;
std::string g_messages;
bool g_recorderSucceeds = true;
bool g_halves = false;
// Focus changes after the window opened: another program's window that takes the foreground makes the
// overlay's library drop the keys and buttons it holds, so a test repeats such a run.
int g_focusLost = 0;
uint32_t g_left = 0, g_right = 0;

kelvane::SharedState* Shared() { return CoreShared(g_core); }

HWND GameWindow() { return g_viewport != nullptr ? FieldAt<HWND>(g_viewport, kViewportWindow) : nullptr; }

void __cdecl ObserveMessage(UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_KILLFOCUS || (message == WM_ACTIVATEAPP && wParam == FALSE)) ++g_focusLost;
    // Only input and the close request: the rest (paint, sizing, activation) is window management.
    const bool input = (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
                       (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_SETCURSOR ||
                       message == WM_CLOSE;
    if (!input) return;
    char entry[32];
    std::snprintf(entry, sizeof(entry), "%s%x:%x", g_messages.empty() ? "" : ",", message,
                  static_cast<unsigned>(wParam));
    g_messages += entry;
}

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Frame() {
    if (kelvane::SharedState* shared = Shared(); shared && g_menuShown) {
        shared->mainMenuShown = 1;
        shared->menuHeartbeat = GetTickCount();
    }
    if (g_halves) {
        if (auto present = Export<PresentHalvesFn>(g_d3dDrv, "StandInPresentHalves")) present(g_left, g_right);
    } else if (auto present = Export<PresentFrameFn>(g_d3dDrv, "StandInPresentFrame")) {
        present(0xFF336699u);
    }
    Pump();
}

// The real client area's origin on the screen (the core rescales the client functions for the game window).
POINT ClientOrigin() {
    WINDOWINFO info{};
    info.cbSize = sizeof(info);
    GetWindowInfo(GameWindow(), &info);
    return POINT{info.rcClient.left, info.rcClient.top};
}

void PlaceCursor(int x, int y) {
    const POINT origin = ClientOrigin();
    SetCursorPos(origin.x + x, origin.y + y);
}

void Post(UINT message, WPARAM wParam, LPARAM lParam) {
    PostMessageW(GameWindow(), message, wParam, lParam);
    Pump();
}

LPARAM KeyLParam(UINT vk, bool repeat, bool up, bool alt) {
    LPARAM lParam = 1 | (static_cast<LPARAM>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16);
    if (alt) lParam |= 1 << 29;
    if (repeat || up) lParam |= 1 << 30;
    if (up) lParam |= static_cast<LPARAM>(1u << 31);
    return lParam;
}

BOOL WINAPI RecordingCreateProcessW(const wchar_t* application, wchar_t* commandLine, SECURITY_ATTRIBUTES*,
                                    SECURITY_ATTRIBUTES*, BOOL inherit, DWORD flags, void* environment,
                                    const wchar_t* directory, STARTUPINFOW* startup, PROCESS_INFORMATION* process) {
    // Beside the executable: the current directory may have been changed by a step.
    wchar_t path[MAX_PATH * 2] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    std::wstring record(path);
    record = record.substr(0, record.find_last_of(L'\\') + 1) + L"process.txt";
    if (FILE* file = _wfopen(record.c_str(), L"ab")) {
        // UTF-8, one field a line.
        auto write = [file](const wchar_t* text) {
            const std::wstring value = text ? text : L"<null>";
            const int length = WideCharToMultiByte(CP_UTF8, 0, value.c_str(), -1, nullptr, 0, nullptr, nullptr);
            std::string bytes(length > 0 ? length - 1 : 0, '\0');
            WideCharToMultiByte(CP_UTF8, 0, value.c_str(), -1, bytes.data(), length, nullptr, nullptr);
            std::fprintf(file, "%s\n", bytes.c_str());
        };
        write(application);
        write(commandLine);
        std::fprintf(file, "inherit=%d flags=0x%lx environment=%s directory=%s cb=%lu\n", inherit, flags,
                     environment ? "set" : "null", directory ? "set" : "null", startup ? startup->cb : 0ul);
        std::fclose(file);
    }
    if (!g_recorderSucceeds) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // Real handles, so that the caller's CloseHandle calls succeed.
    process->hProcess = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    process->hThread = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    process->dwProcessId = 4660;
    process->dwThreadId = 4661;
    return TRUE;
}

// Points a module's import of kernel32's CreateProcessW at the recorder.
bool RedirectCreateProcess(HMODULE module) {
    auto* base = reinterpret_cast<uint8_t*>(module);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    bool redirected = false;
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (size_t i = 0; d->OriginalFirstThunk && names[i].u1.AddressOfData; ++i) {
            if (IMAGE_SNAP_BY_ORDINAL(names[i].u1.Ordinal)) continue;
            const char* name = reinterpret_cast<const char*>(
                reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names[i].u1.AddressOfData)->Name);
            if (std::strcmp(name, "CreateProcessW") != 0) continue;
            DWORD protection = 0;
            VirtualProtect(&slots[i].u1.Function, sizeof(void*), PAGE_READWRITE, &protection);
            slots[i].u1.Function = reinterpret_cast<uintptr_t>(&RecordingCreateProcessW);
            VirtualProtect(&slots[i].u1.Function, sizeof(void*), protection, &protection);
            redirected = true;
        }
    }
    return redirected;
}

// Clicks and keys go to the overlay only as they would with the game in front; a window of another program in
// front counts as a lost focus, so that the test repeats the run.
void TakeForeground() {
    SetForegroundWindow(GameWindow());
    Pump();
    if (GetForegroundWindow() != GameWindow()) ++g_focusLost;
}

unsigned long Number(const std::string& text) { return std::strtoul(text.c_str(), nullptr, 0); }

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    for (const std::string& word : Split(text, ' '))
        if (!word.empty()) words.push_back(word);
    return words;
}

bool Screen(std::vector<unsigned char>& rgb, int& width, int& height) {
    // The X tools fail now and then when another program's window goes away while they read the screen.
    for (int attempt = 0; attempt < 5; ++attempt)
        if (kelvane::test::Screenshot(rgb, width, height)) return true;
    return false;
}

// The pointer goes to the first point and the left button down, moves to the second point when dragging, and
// goes up there unless the button is to stay held; each change a few frames apart (the overlay's library takes
// one change of the pointer or a button per frame).
void Gesture(int x, int y, int x2, int y2, bool drag, bool release) {
    TakeForeground();
    auto frames = [](int count) {
        for (int i = 0; i < count; ++i) Frame();
    };
    PlaceCursor(x, y);
    Post(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    frames(2);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    frames(2);
    for (int step = 1; drag && step <= 4; ++step) {
        const int px = x + (x2 - x) * step / 4, py = y + (y2 - y) * step / 4;
        PlaceCursor(px, py);
        Post(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(px, py));
        frames(2);
    }
    if (!release) return;
    Post(WM_LBUTTONUP, 0, MAKELPARAM(x2, y2));
    frames(3);
}

void Wheel(int x, int y, int notches) {
    TakeForeground();
    PlaceCursor(x, y);
    Post(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    Frame();
    const POINT origin = ClientOrigin();
    // The wheel message carries screen coordinates.
    Post(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<short>(notches * WHEEL_DELTA)),
         MAKELPARAM(origin.x + x, origin.y + y));
    for (int i = 0; i < 3; ++i) Frame();
}

// A control of the overlay's last frame as the renderer's item probe wrote it: its whole rectangle and the part
// of it that is not clipped away.
struct ItemRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float fullY0 = 0, fullY1 = 0;
};

std::wstring ItemsFile() {
    wchar_t path[MAX_PATH * 2] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    std::wstring file(path);
    return file.substr(0, file.find_last_of(L'\\') + 1) + L"items.txt";
}

bool FindItem(const std::string& label, ItemRect& rect) {
    FILE* file = _wfopen(ItemsFile().c_str(), L"rb");
    if (file == nullptr) return false;
    char line[512];
    bool found = false;
    while (!found && std::fgets(line, sizeof(line), file)) {
        char* tab = std::strchr(line, '\t');
        if (tab == nullptr || std::string(line, tab) != label) continue;
        float fx0, fx1;
        found = std::sscanf(tab + 1, "%f %f %f %f\t%f %f %f %f", &fx0, &rect.fullY0, &fx1, &rect.fullY1, &rect.x0,
                            &rect.y0, &rect.x1, &rect.y1) == 8;
    }
    std::fclose(file);
    return found;
}

// Finds a control by its label, scrolling the rows with the wheel until it is wholly in sight.
bool RevealItem(const std::string& label, ItemRect& rect) {
    Frame();
    for (int attempt = 0; attempt < 16; ++attempt) {
        const bool found = FindItem(label, rect);
        // Most of it in sight: the items of a drop-down list reach into its padding, which clips them a little.
        if (found && rect.x1 > rect.x0 && rect.y1 - rect.y0 >= 0.6f * (rect.fullY1 - rect.fullY0)) return true;
        ItemRect window;
        if (!FindItem("Quellor", window)) return false;
        // Towards the control when its place is known, else down the rows first and then up.
        const bool below = found ? rect.fullY1 > rect.y1 || rect.fullY0 > (window.y0 + window.y1) / 2 : attempt < 8;
        Wheel(static_cast<int>((window.x0 + window.x1) / 2), static_cast<int>((window.y0 + window.y1) / 2),
              below ? -1 : 1);
    }
    return false;
}

// In front of every other window procedure once "keepopen" ran: the game's close request is recorded and dropped,
// so that the window stays for what follows a restart request.
WNDPROC g_keptProc = nullptr;
LRESULT CALLBACK KeepOpenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        ObserveMessage(message, wParam, lParam);
        return 0;
    }
    return CallWindowProcW(g_keptProc, window, message, wParam, lParam);
}

void RunStep(const std::vector<std::string>& w) {
    if (w.empty()) return;
    const std::string& verb = w[0];
    auto arg = [&](size_t i) { return i < w.size() ? w[i] : std::string("0"); };
    auto has = [&](const char* word) {
        for (size_t i = 1; i < w.size(); ++i)
            if (w[i] == word) return true;
        return false;
    };
    const int x = static_cast<int>(std::strtol(arg(1).c_str(), nullptr, 10));
    const int y = static_cast<int>(std::strtol(arg(2).c_str(), nullptr, 10));
    if (verb == "open") {
        g_viewport = Export<OpenViewportFn>(g_winDrv, "StandInOpenViewport")(x, y, static_cast<int>(Number(arg(3))));
        Pump();
    } else if (verb == "frame") {
        const int count = w.size() > 1 ? x : 1;
        for (int i = 0; i < count; ++i) Frame();
    } else if (verb == "halves") {
        g_halves = true;
        g_left = static_cast<uint32_t>(std::strtoul(arg(1).c_str(), nullptr, 16));
        g_right = static_cast<uint32_t>(std::strtoul(arg(2).c_str(), nullptr, 16));
    } else if (verb == "menu") {
        g_menuShown = arg(1) == "on";
        if (kelvane::SharedState* shared = Shared(); shared && arg(1) == "off") shared->mainMenuShown = 0;
    } else if (verb == "shared") {
        kelvane::SharedState* shared = Shared();
        if (shared == nullptr) return;
        const std::string& field = arg(1);
        const long value = std::strtol(arg(2).c_str(), nullptr, 10);
        if (field == "mainMenuShown")
            shared->mainMenuShown = value;
        else if (field == "menuHeartbeatAge")
            shared->menuHeartbeat = GetTickCount() - static_cast<uint32_t>(value);
        else if (field == "movieAge")
            shared->movieTickStamp = GetTickCount() - static_cast<uint32_t>(value);
        else if (field == "renderWidth")
            shared->renderWidth = value;
        else if (field == "renderHeight")
            shared->renderHeight = value;
        else if (field == "overlayOpen")
            shared->overlayOpen = value;
    } else if (verb == "key" || verb == "keyup") {
        const UINT vk = static_cast<UINT>(Number(arg(1)));
        const bool sys = has("sys");
        const bool up = verb == "keyup";
        const UINT message = up ? (sys ? WM_SYSKEYUP : WM_KEYUP) : (sys ? WM_SYSKEYDOWN : WM_KEYDOWN);
        Post(message, vk, KeyLParam(vk, has("repeat"), up, sys));
    } else if (verb == "tap") {
        TakeForeground();
        const UINT vk = static_cast<UINT>(Number(arg(1)));
        Post(WM_KEYDOWN, vk, KeyLParam(vk, false, false, false));
        Frame();
        Post(WM_KEYUP, vk, KeyLParam(vk, false, true, false));
        Frame();
    } else if (verb == "post") {
        Post(static_cast<UINT>(Number(arg(1))), Number(arg(2)), static_cast<LPARAM>(Number(arg(3))));
    } else if (verb == "mouse") {
        PlaceCursor(x, y);
        Post(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    } else if (verb == "down" || verb == "up" || verb == "dblclick") {
        PlaceCursor(x, y);
        const UINT message = verb == "down" ? WM_LBUTTONDOWN : verb == "up" ? WM_LBUTTONUP : WM_LBUTTONDBLCLK;
        Post(message, verb == "up" ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
    } else if (verb == "click" || verb == "drag") {
        const bool drag = verb == "drag";
        const int x2 = drag ? static_cast<int>(std::strtol(arg(3).c_str(), nullptr, 10)) : x;
        const int y2 = drag ? static_cast<int>(std::strtol(arg(4).c_str(), nullptr, 10)) : y;
        Gesture(x, y, x2, y2, drag, true);
    } else if (verb == "wheel") {
        Wheel(x, y, static_cast<int>(std::strtol(arg(3).c_str(), nullptr, 10)));
    } else if (verb == "blur") {
        // A focus loss the steps make themselves: not one of the disturbances a run is repeated for.
        const int before = g_focusLost;
        Post(WM_KILLFOCUS, 0, 0);
        g_focusLost = before;
    } else if (verb == "keepopen") {
        g_keptProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(GameWindow(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&KeepOpenProc)));
    } else if (verb == "cursor") {
        // "cursor cross" sets the cross; "cursor NAME" reports whether the arrow is set.
        if (arg(1) == "cross") {
            SetCursor(LoadCursorW(nullptr, IDC_CROSS));
            return;
        }
        std::fprintf(g_out, "%s: arrow=%d\n", arg(1).c_str(), GetCursor() == LoadCursorW(nullptr, IDC_ARROW) ? 1 : 0);
        std::fflush(g_out);
    } else if (verb == "footer") {
        // The footer's text stands on the line of the Close button, between the window's left edge and it.
        ItemRect window, close;
        std::vector<unsigned char> rgb;
        int width = 0, height = 0;
        for (int i = 0; i < 8; ++i) Frame();  // under load the screen shows a frame some presents late
        if (!FindItem("Quellor", window) || !FindItem("Close", close) || !Screen(rgb, width, height)) {
            std::fprintf(g_out, "%s: red=-1\n", arg(1).c_str());
            std::fflush(g_out);
            return;
        }
        const POINT origin = ClientOrigin();
        int red = 0;
        const float middle = (close.y0 + close.y1) / 2, half = (close.y1 - close.y0) * 0.3f;
        for (int py = static_cast<int>(middle - half); py <= static_cast<int>(middle + half); ++py)
            for (int px = static_cast<int>(window.x0) + 8; px < static_cast<int>(close.x0) - 4; ++px) {
                const long sx = origin.x + px, sy = origin.y + py;
                if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;
                const unsigned char* c = &rgb[(static_cast<size_t>(sy) * width + sx) * 3];
                red += c[0] > 150 && c[1] < 90 && c[2] < 90;
            }
        std::fprintf(g_out, "%s: red=%d\n", arg(1).c_str(), red);
        std::fflush(g_out);
    } else if (verb == "clickitem" || verb == "dragitem" || verb == "holditem" || verb == "item") {
        // The label is the rest of the step, after the fractions of the control's width to point at.
        const bool item = verb == "item";
        const size_t fractions = verb == "clickitem" ? 1 : item ? 0 : 2;
        std::string label;
        for (size_t i = 1 + fractions + (item ? 1 : 0); i < w.size(); ++i) label += (label.empty() ? "" : " ") + w[i];
        ItemRect rect;
        const bool found = RevealItem(label, rect);
        if (item) {
            std::fprintf(g_out, "%s: found=%d x0=%.1f y0=%.1f x1=%.1f y1=%.1f\n", arg(1).c_str(), found ? 1 : 0,
                         rect.x0, rect.y0, rect.x1, rect.y1);
            std::fflush(g_out);
            return;
        }
        if (!found) {
            std::fprintf(g_out, "missing item: %s\n", label.c_str());
            std::fflush(g_out);
            return;
        }
        auto at = [&](const std::string& fraction) {
            return static_cast<int>(
                std::lround(rect.x0 + std::strtod(fraction.c_str(), nullptr) * (rect.x1 - rect.x0)));
        };
        const int y0 = static_cast<int>(std::lround((rect.y0 + rect.y1) / 2.0f));
        const int x1 = at(arg(1));
        Gesture(x1, y0, fractions == 2 ? at(arg(2)) : x1, y0, fractions == 2, verb != "holditem");
    } else if (verb == "report") {
        const kelvane::SharedState* shared = Shared();
        std::fprintf(g_out, "%s: overlayOpen=%d window=%d messages=[%s]\n", arg(1).c_str(),
                     shared ? shared->overlayOpen : -1, IsWindow(GameWindow()) ? 1 : 0, g_messages.c_str());
        std::fflush(g_out);
        g_messages.clear();
    } else if (verb == "pixels" || verb == "snap") {
        std::vector<unsigned char> rgb;
        int width = 0, height = 0;
        if (!Screen(rgb, width, height)) {
            std::fprintf(g_out, "%s: no screenshot\n", arg(1).c_str());
            return;
        }
        if (verb == "snap") {
            if (FILE* file = std::fopen(arg(1).c_str(), "wb")) {
                std::fprintf(file, "P6\n%d %d\n255\n", width, height);
                std::fwrite(rgb.data(), 1, rgb.size(), file);
                std::fclose(file);
            }
            const POINT origin = ClientOrigin();
            std::fprintf(g_out, "%s: origin=%ld,%ld\n", arg(1).c_str(), origin.x, origin.y);
            std::fflush(g_out);
            return;
        }
        const POINT origin = ClientOrigin();
        std::fprintf(g_out, "%s:", arg(1).c_str());
        for (size_t i = 2; i + 1 < w.size(); i += 2) {
            const long px = origin.x + std::strtol(w[i].c_str(), nullptr, 10);
            const long py = origin.y + std::strtol(w[i + 1].c_str(), nullptr, 10);
            if (px < 0 || py < 0 || px >= width || py >= height) {
                std::fprintf(g_out, " %s,%s=outside", w[i].c_str(), w[i + 1].c_str());
                continue;
            }
            const unsigned char* p = &rgb[(static_cast<size_t>(py) * width + px) * 3];
            std::fprintf(g_out, " %s,%s=%u,%u,%u", w[i].c_str(), w[i + 1].c_str(), p[0], p[1], p[2]);
        }
        std::fprintf(g_out, "\n");
        std::fflush(g_out);
    } else if (verb == "recorder") {
        g_recorderSucceeds = arg(1) != "fail";
        const bool redirected = RedirectCreateProcess(GetModuleHandleW(L"d3d8.dll"));
        std::fprintf(g_out, "recorder: redirected=%d\n", redirected ? 1 : 0);
        std::fflush(g_out);
    } else if (verb == "gameini" || verb == "ini") {
        WritePrivateProfileStringA(arg(1).c_str(), arg(2).c_str(), arg(3).c_str(),
                                   verb == "gameini" ? ".\\Varn.ini" : ".\\Kelvane\\VarnKelvane.ini");
    } else if (verb == "chdir") {
        std::string name = arg(1);
        for (size_t i = 2; i < w.size(); ++i) name += " " + w[i];
        for (char& c : name)
            if (c == '+') c = ';';
        const int length = MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, nullptr, 0);
        std::wstring wide(length > 0 ? length - 1 : 0, L'\0');
        MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, wide.data(), length);
        CreateDirectoryW(wide.c_str(), nullptr);
        std::fprintf(g_out, "chdir: ok=%d\n", SetCurrentDirectoryW(wide.c_str()) ? 1 : 0);
        std::fflush(g_out);
    } else if (verb == "reload") {
        if (auto reload = Export<void(__cdecl*)()>(g_core, "VarnKelvane_ReloadSettings")) reload();
        Pump();
    } else {
        std::fprintf(g_out, "unknown step: %s\n", verb.c_str());
    }
}

}  // namespace

int main() {
    // The renderer's item probe writes where the overlay's controls lie beside the executable.
    SetEnvironmentVariableW(L"KELVANE_OVERLAY_ITEMS", ItemsFile().c_str());
    g_out = std::fopen("overlay.txt", "w");
    if (g_out == nullptr) return 3;
    if (!LoadStandInEngine(g_out)) return 4;
    g_winDrv = GetModuleHandleA("WinDrv.dll");
    if (auto observe = Export<ObserveMessagesFn>(g_winDrv, "StandInObserveMessages")) observe(ObserveMessage);
    g_core = LoadLibraryA("dinput8.dll");
    g_d3dDrv = LoadLibraryA("D3DDrv.dll");
    if (g_d3dDrv == nullptr) {
        std::fprintf(g_out, "cannot load the render device (%lu)\n", GetLastError());
        return 5;
    }
    // The steps arrive as UTF-8 through the wide command line (the narrow one loses what the code page lacks).
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::string script;
    for (int i = 1; i < count; ++i) {
        const int length = WideCharToMultiByte(CP_UTF8, 0, arguments[i], -1, nullptr, 0, nullptr, nullptr);
        std::string argument(length > 0 ? length - 1 : 0, '\0');
        WideCharToMultiByte(CP_UTF8, 0, arguments[i], -1, argument.data(), length, nullptr, nullptr);
        script += (i > 1 ? " " : "") + argument;
    }
    LocalFree(arguments);
    for (const std::string& step : Split(script, ';')) {
        const std::vector<std::string> words = Words(step);
        RunStep(words);
        if (!words.empty() && words[0] == "open") g_focusLost = 0;  // the window's own activation
    }
    std::fprintf(g_out, "end: focusLost=%d\n", g_focusLost);
    std::fclose(g_out);
    return 0;
}
