#pragma once
// The geometric and filter decisions of a presented frame: source rectangle, letterbox viewport and which
// shaders draw it. Kept apart from the Direct3D calls so that they can be checked on their own.

#include <windows.h>
#include <d3d11.h>

#include <cstdint>

namespace kelvane::d3d8 {

// The single-pass pixel shaders a frame can be drawn with.
enum class PresentShader { Point, Bilinear, Lanczos, Downscale };

struct FilterChoice {
    PresentShader shader = PresentShader::Bilinear;  // the single pass (also the fallback of the FSR path)
    bool fsr = false;                                // EASU then RCAS instead of the single pass
    bool downscale = false;
    bool identity = false;
};

// The part of a width x height image to show: all of it without a rectangle; a given one clamped into the
// image, at least 1 x 1.
RECT ClampSourceRect(const RECT* sourceRect, uint32_t width, uint32_t height);

// The largest viewport of the source's aspect ratio centred in an outputWidth x outputHeight target (pillarbox or
// letterbox bars); not rounded.
D3D11_VIEWPORT ComputeLetterboxViewport(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t outputWidth,
                                        uint32_t outputHeight);

// scalingFilter: 0 point, 1 bilinear, 2 lanczos, 3 fsr. fsrShadersExist: both FSR shaders were created.
FilterChoice ChooseFilter(uint32_t sourceWidth, uint32_t sourceHeight, const D3D11_VIEWPORT& viewport,
                          int scalingFilter, bool fsrShadersExist);

// Sync interval and flags of the swap chain's Present: V-Sync waits for one vertical blank and never tears;
// without V-Sync the frame goes out at once, tearing where the system allows it.
struct PresentMode {
    UINT syncInterval = 0;
    UINT flags = 0;
};
PresentMode ChoosePresentMode(bool vsync, bool tearingSupported);

}  // namespace kelvane::d3d8
