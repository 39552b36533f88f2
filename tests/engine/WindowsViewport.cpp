// The stand-in engine's viewport window (WinDrv): a window of the engine's viewport class whose procedure
// turns size messages into viewport resizes, and the two viewport sizing functions the engine exports.
#include "WindowsViewport.h"

#include "StandInCore.h"
#include "ViewportModel.h"

#include <cstdio>

namespace standin {
namespace {

WindowsViewportRecord g_record;
void* g_viewport = nullptr;

using SetResFn = int32_t(STANDIN_THISCALL*)(void* device, void* viewport, int32_t width, int32_t height,
                                            int32_t fullscreen);
using RenderDeviceFn = void*(__cdecl*)();

}  // namespace
}  // namespace standin

using namespace standin;

extern "C" {

STANDIN_HOOKABLE int32_t STANDIN_THISCALL UWindowsViewport_ResizeViewport(void* viewport, uint32_t flags, int32_t width,
                                                                          int32_t height) {
    StandIn_Journal("UWindowsViewport::ResizeViewport flags=0x%x %dx%d", flags, width, height);
    ++g_record.resizeCalls;
    g_record.resizeFlags = flags;
    g_record.resizeWidth = width;
    g_record.resizeHeight = height;
    FieldAt<int32_t>(viewport, kViewportWidth) = width;
    FieldAt<int32_t>(viewport, kViewportHeight) = height;
    // The engine (re)sets its render device's mode for the new size; the device lives in D3DDrv once loaded.
    if (HMODULE d3dDrv = GetModuleHandleA("D3DDrv.dll")) {
        auto setRes = reinterpret_cast<SetResFn>(
            reinterpret_cast<void*>(GetProcAddress(d3dDrv, "?SetRes@UD3DRenderDevice@@UAEHPAVUViewport@@HHH@Z")));
        auto device =
            reinterpret_cast<RenderDeviceFn>(reinterpret_cast<void*>(GetProcAddress(d3dDrv, "StandInRenderDevice")));
        if (setRes != nullptr && device != nullptr)
            return setRes(device(), viewport, width, height, (flags & 1u) ? 1 : 0);
    }
    return 1;
}

STANDIN_HOOKABLE void STANDIN_THISCALL UWindowsViewport_UpdateSizeAndOffset(void* viewport, int32_t width,
                                                                            int32_t height) {
    StandIn_Journal("UWindowsViewport::UpdateSizeAndOffset %dx%d", width, height);
    g_record.updateWidth = width;
    g_record.updateHeight = height;
    FieldAt<int32_t>(viewport, kViewportWidth) = width;
    FieldAt<int32_t>(viewport, kViewportHeight) = height;
}

}  // extern "C"

namespace {

MessageObserverFn g_messageObserver = nullptr;

LRESULT CALLBACK ViewportWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_messageObserver != nullptr) g_messageObserver(message, wParam, lParam);
    switch (message) {
    case WM_SIZE:
        ++g_record.sizeMessages;
        g_record.sizeWidth = LOWORD(lParam);
        g_record.sizeHeight = HIWORD(lParam);
        if (wParam != SIZE_MINIMIZED && g_viewport != nullptr)
            UWindowsViewport_ResizeViewport(g_viewport, 0, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_LBUTTONDOWN: {
        // The engine takes the cursor from the system and makes it relative to its window.
        POINT cursor{};
        GetCursorPos(&cursor);
        ScreenToClient(window, &cursor);
        ++g_record.clicks;
        g_record.clickX = cursor.x;
        g_record.clickY = cursor.y;
        return 0;
    }
    case WM_SYSKEYDOWN:
    case WM_SYSCHAR:
        ++g_record.systemKeys;
        return 0;
    case WM_SETCURSOR:
        ++g_record.cursorMessages;
        SetCursor(nullptr);
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

extern "C" {

// Opens the engine's viewport window the way the engine does at start: the window first, then a viewport
// resize to the size the game's configuration asks for.
void* __cdecl StandInOpenViewport(int32_t width, int32_t height, int32_t fullscreen) {
    if (g_viewport != nullptr) return g_viewport;
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = ViewportWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = "WWindowsViewportWindow";
    RegisterClassExA(&windowClass);
    HWND window = CreateWindowExA(0, "WWindowsViewportWindow", "Varn", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width,
                                  height, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (window == nullptr) return nullptr;
    g_viewport = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, kViewportSize);
    FieldAt<HWND>(g_viewport, kViewportWindow) = window;
    UWindowsViewport_ResizeViewport(g_viewport, fullscreen ? 1u : 0u, width, height);
    return g_viewport;
}

WindowsViewportRecord* __cdecl StandInViewportRecord() { return &g_record; }

void __cdecl StandInObserveMessages(MessageObserverFn observer) { g_messageObserver = observer; }

// UWindowsViewport::UpdateInput(flag): the engine reads its input devices and turns them into key events.
STANDIN_HOOKABLE void STANDIN_THISCALL UWindowsViewport_UpdateInput(void* viewport, int32_t flag) {
    ++g_record.inputUpdates;
    StandIn_Journal("UWindowsViewport::UpdateInput %d", flag);
}

// UWindowsViewport::CauseInputEvent(key, action, delta) -> handled.
STANDIN_HOOKABLE int32_t STANDIN_THISCALL UWindowsViewport_CauseInputEvent(void* viewport, int32_t key, int32_t action,
                                                                           float delta) {
    ++g_record.inputEvents;
    g_record.lastEventKey = key;
    g_record.lastEventAction = action;
    g_record.lastEventDelta = delta;
    StandIn_Journal("UWindowsViewport::CauseInputEvent key=0x%x action=%d delta=%g", key, action, delta);
    return 1;
}

}  // extern "C"
