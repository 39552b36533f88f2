#pragma once

#include <windows.h>

#include <cstdint>

namespace kelvane {

// The window manager's state. Touched only on the game's thread.
struct WindowManagerState {
    HWND gameWindow = nullptr;
    WNDPROC previousWindowProc = nullptr;
    void* currentViewport = nullptr;
    bool inSizeMove = false;
    bool placed = false;
    int32_t ownChangeDepth = 0;
    int32_t renderWidth = 800;
    int32_t renderHeight = 600;
};

WindowManagerState& GetWindowManagerState();

HWND GetGameWindow();
void* GetCurrentViewport();

bool IsWindowedMode();

// Pure style rules.
uint32_t ComputeWindowStyleFor(bool windowed, uint32_t style);
uint32_t ComputeWindowExStyle(uint32_t exStyle);
uint32_t ComputeWindowStyle(uint32_t style);

// Default client size on a work area when no size is saved.
struct ClientSize {
    int32_t width;
    int32_t height;
};
ClientSize ComputeDefaultClientSize(int32_t workWidth, int32_t workHeight, float aspectRatio);

struct WindowRectInputs {
    bool windowed = false;
    RECT monitor{};
    RECT work{};
    int32_t windowWidth = 0;  // saved client size
    int32_t windowHeight = 0;
    int32_t windowX = -1;  // saved outer position
    int32_t windowY = -1;
    float aspectRatio = 0.0f;
    RECT frame{};  // the empty client rectangle widened by the windowed frame
    // Tells whether a rectangle is visible on any monitor; null = do not check.
    bool (*isOnAnyMonitor)(const RECT&) = nullptr;
};
RECT ComputeWindowRectFrom(const WindowRectInputs& inputs);

RECT ComputeWindowRect();

void ConstrainSizingRectFrom(uint32_t edge, RECT& rect, float aspectRatio, int32_t frameWidth, int32_t frameHeight);
void ConstrainSizingRect(uint32_t edge, RECT* rect);

void SaveWindowedPlacement();
void ApplyWindowMode();
void ReapplyWindowMode();

BOOL CALLBACK FindNthMonitorProc(HMONITOR monitor, HDC dc, RECT* rect, LPARAM context);

// The window's DPI from GetDpiForWindow, on systems that have it; 96 without it or without a window.
UINT WindowDpi(HWND window);

// The frame that the windowed style adds around a client area at the window's DPI.
RECT ComputeWindowedFrame(HWND window);

}  // namespace kelvane
