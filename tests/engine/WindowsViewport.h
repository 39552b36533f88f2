#pragma once
// The stand-in WinDrv's viewport window: what the engine learned about its window, for tests to read back.
#include <windows.h>

#include <cstdint>

namespace standin {

struct WindowsViewportRecord {
    int32_t resizeCalls;
    uint32_t resizeFlags;  // flags the engine's ResizeViewport received last
    int32_t resizeWidth;   // size it received last
    int32_t resizeHeight;
    int32_t sizeMessages;  // WM_SIZE messages that reached the engine's window procedure
    int32_t sizeWidth;     // the size the last one carried
    int32_t sizeHeight;
    int32_t updateWidth;  // the size UpdateSizeAndOffset received last
    int32_t updateHeight;
    int32_t clicks;  // left-button presses the engine saw
    int32_t clickX;  // where the engine found the cursor then, in its client coordinates
    int32_t clickY;
    int32_t systemKeys;      // WM_SYSKEYDOWN / WM_SYSCHAR that reached the engine
    int32_t cursorMessages;  // WM_SETCURSOR that reached the engine (it hides the cursor over its window)
    int32_t inputUpdates;    // UpdateInput calls: the engine read its input devices
    int32_t inputEvents;     // CauseInputEvent calls
    int32_t lastEventKey;    // the last of them
    int32_t lastEventAction;
    float lastEventDelta;
};

// Exported by WinDrv.dll (plain names) for hosts and tests.
using OpenViewportFn = void*(__cdecl*)(int32_t width, int32_t height, int32_t fullscreen);
using ViewportRecordFn = WindowsViewportRecord*(__cdecl*)();
// Called with every message that reaches the engine's own window procedure, before it handles it.
using MessageObserverFn = void(__cdecl*)(UINT message, WPARAM wParam, LPARAM lParam);
using ObserveMessagesFn = void(__cdecl*)(MessageObserverFn observer);

}  // namespace standin
