#pragma once

#include <windows.h>

#include <cstdint>

namespace kelvane {

struct RenderSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const RenderSize&) const = default;
};

// Everything the render-size rule depends on, so that the rule itself stays a pure function.
struct RenderSizeInputs {
    int32_t fixedWidth = 0;   // RenderWidth; a fixed size when both are positive
    int32_t fixedHeight = 0;  // RenderHeight
    int32_t clientWidth = 0;  // the real client area of the game window
    int32_t clientHeight = 0;
    float aspectRatio = 0.0f;  // 0 = the client's own
    int32_t scalePercent = 100;
    int32_t backBufferWidth = 0;  // 0 = no back buffer known, no cap
    int32_t backBufferHeight = 0;
};

// Nearest integer, halves away from zero. Saturates instead of overflowing and maps NaN to 0, so that no
// absurd aspect ratio or size ever reaches an out-of-range float-to-integer conversion.
int32_t RoundToInt(float value);

RenderSize ComputeRenderSizeFrom(const RenderSizeInputs& inputs);

// Where the render image lands when it is fitted, centred, into the real client area.
struct RenderFit {
    float shownWidth;
    float shownHeight;
    float offsetX;
    float offsetY;
};
RenderFit ComputeRenderFit(int32_t clientWidth, int32_t clientHeight, int32_t renderWidth, int32_t renderHeight);

void MapRenderPointToClientFrom(int32_t clientWidth, int32_t clientHeight, int32_t renderWidth, int32_t renderHeight,
                                int32_t& x, int32_t& y);
void MapClientPointToRenderFrom(int32_t clientWidth, int32_t clientHeight, int32_t renderWidth, int32_t renderHeight,
                                int32_t& x, int32_t& y);

// The render size of the settings and the game window at the given percentage, capped to the renderer's
// back buffer unless the cap is suspended (see ApplyRenderSize).
RenderSize ComputeRenderSize(int32_t scalePercent);
// The same without the back-buffer cap: the size the engine would ask the renderer for.
RenderSize ComputeUncappedRenderSize(int32_t scalePercent);

void UpdateRenderSize();
void ApplyRenderSize();
void EnforceRenderLimit();

RenderSize GetRenderSize();
void MapRenderPointToClient(int32_t& x, int32_t& y);
void MapClientPointToRender(int32_t& x, int32_t& y);

// The game window's client size as the system reports it, bypassing the patched GetClientRect; 0 x 0 without a
// game window.
RenderSize GetRealClientSize();
// The system's GetClientRect as it behaves without our patch (the window hooks hold its trampoline).
BOOL RealGetClientRect(HWND window, RECT* rect);

}  // namespace kelvane
