/*
 * Stateless calculations for one presented frame. The letterbox viewport computed from the source
 * size is what the filter choice measures that same size against, so both must be given the same
 * source dimensions; sync interval and flags depend on neither.
 */
#include "FramePresentation.h"

#include <algorithm>

namespace kelvane::d3d8 {

RECT ClampSourceRect(const RECT* sourceRect, uint32_t width, uint32_t height) {
    const LONG w = static_cast<LONG>(width);
    const LONG h = static_cast<LONG>(height);
    if (!sourceRect) return RECT{0, 0, w, h};
    RECT r;
    // Left and top stop one short of the edge, leaving room for one texel; width and height must
    // be at least 1, as std::clamp needs ordered bounds. In a 640-wide image, 700 to 800 becomes
    // 639 to 640.
    r.left = std::clamp<LONG>(sourceRect->left, 0, w - 1);
    r.top = std::clamp<LONG>(sourceRect->top, 0, h - 1);
    r.right = std::clamp<LONG>(sourceRect->right, r.left + 1, w);
    r.bottom = std::clamp<LONG>(sourceRect->bottom, r.top + 1, h);
    return r;
}

D3D11_VIEWPORT ComputeLetterboxViewport(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t outputWidth,
                                        uint32_t outputHeight) {
    const float wo = static_cast<float>(outputWidth);
    const float ho = static_cast<float>(outputHeight);
    const float aspect = static_cast<float>(sourceWidth) / static_cast<float>(sourceHeight);
    D3D11_VIEWPORT v = {};
    // Output wider than the source: height limits the size. 640x480 in 1920x1080 gives 1440x1080
    // at x 240.
    if (wo / ho > aspect) {
        v.Width = ho * aspect;
        v.Height = ho;
    } else {
        v.Width = wo;
        v.Height = wo / aspect;
    }
    v.TopLeftX = (wo - v.Width) * 0.5f;
    v.TopLeftY = (ho - v.Height) * 0.5f;
    v.MinDepth = 0.0f;
    v.MaxDepth = 1.0f;
    return v;
}

FilterChoice ChooseFilter(uint32_t sourceWidth, uint32_t sourceHeight, const D3D11_VIEWPORT& viewport,
                          int scalingFilter, bool fsrShadersExist) {
    const float sw = static_cast<float>(sourceWidth);
    const float sh = static_cast<float>(sourceHeight);
    FilterChoice c;
    // More than 1% larger than the viewport: a plain filter would skip source texels, so average them.
    c.downscale = sw > viewport.Width * 1.01f || sh > viewport.Height * 1.01f;
    // Rounded to nearest because the viewport is fractional and float error may leave a 1:1 fit
    // slightly off.
    c.identity = static_cast<uint32_t>(viewport.Width + 0.5f) == sourceWidth &&
                 static_cast<uint32_t>(viewport.Height + 0.5f) == sourceHeight;
    // Downscaling is tested first, so it overrides even the point setting.
    if (c.downscale)
        c.shader = PresentShader::Downscale;
    else if (c.identity || scalingFilter == 0)
        c.shader = PresentShader::Point;
    else if (scalingFilter == 2)
        c.shader = PresentShader::Lanczos;
    else
        c.shader = PresentShader::Bilinear;
    c.fsr = scalingFilter == 3 && !c.downscale && !c.identity && fsrShadersExist;
    return c;
}

PresentMode ChoosePresentMode(bool vsync, bool tearingSupported) {
    constexpr UINT kPresentAllowTearing = 0x200;  // DXGI_PRESENT_ALLOW_TEARING
    PresentMode mode;
    mode.syncInterval = vsync ? 1 : 0;
    // DXGI accepts the tearing flag only with sync interval 0.
    mode.flags = (!vsync && tearingSupported) ? kPresentAllowTearing : 0;
    return mode;
}

}  // namespace kelvane::d3d8
