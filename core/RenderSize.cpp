#include "core/RenderSize.h"

#include "core/WindowPlacement.h"
#include "shared/Log.h"
#include "shared/Settings.h"
#include "shared/CoreExports.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace kelvane {

namespace {

constexpr int32_t kMinRenderWidth = 320;
constexpr int32_t kMinRenderHeight = 240;
constexpr int32_t kMaxRenderSide = 8192;

// Set while the engine is being told a size larger than the current back buffer, so that the sizes it reads
// back during that (the viewport resize and the device's SetRes) are not capped by the buffer it is about to
// replace.
int g_capSuspended = 0;

// A size the engine was told that the back buffer did not follow, and the capped size that held instead: while
// both still apply, telling the engine the larger size again would only cost a second device reset.
struct RememberedCap {
    RenderSize wanted;
    RenderSize held;
} g_rememberedCap;

// The last "Render size" line, so that a size applied again and again is logged once.
struct LoggedRenderSize {
    int32_t width = -1, height = -1, clientWidth = -1, clientHeight = -1;
} g_lastLogged;

int32_t RoundClamped(float value, int32_t low, int32_t high) {
    if (!(value >= static_cast<float>(low)))  // NaN too
        return low;
    if (value > static_cast<float>(high)) return high;
    return RoundToInt(value);
}

RenderSizeInputs GatherInputs(int32_t scalePercent, bool capped) {
    const Settings& settings = GetSettings();
    RenderSizeInputs in;
    in.fixedWidth = settings.RenderWidth;
    in.fixedHeight = settings.RenderHeight;
    const RenderSize client = GetRealClientSize();
    in.clientWidth = client.width;
    in.clientHeight = client.height;
    in.aspectRatio = settings.AspectRatio;
    in.scalePercent = scalePercent;
    if (capped && g_capSuspended == 0) {
        const SharedState* shared = VarnKelvane_Shared();
        in.backBufferWidth = shared->backBufferWidth;
        in.backBufferHeight = shared->backBufferHeight;
    }
    return in;
}

void StoreRenderSize(RenderSize size) {
    WindowManagerState& state = GetWindowManagerState();
    state.renderWidth = size.width;
    state.renderHeight = size.height;
    SharedState* shared = VarnKelvane_Shared();
    shared->renderWidth = size.width;
    shared->renderHeight = size.height;
}

void SendRenderSizeToEngine(RenderSize size) {
    StoreRenderSize(size);
    const WindowManagerState& state = GetWindowManagerState();
    if (state.previousWindowProc == nullptr) return;
    const LPARAM packed = static_cast<LPARAM>((static_cast<uint32_t>(size.width) & 0xFFFFu) |
                                              ((static_cast<uint32_t>(size.height) & 0xFFFFu) << 16));
    CallWindowProcA(state.previousWindowProc, state.gameWindow, WM_SIZE, SIZE_RESTORED, packed);
}

}  // namespace

int32_t RoundToInt(float value) {
    constexpr float kLimit = 1073741824.0f;  // 2^30: far beyond any pixel coordinate, far from overflow
    if (std::isnan(value)) return 0;
    if (value >= kLimit) return 1 << 30;
    if (value <= -kLimit) return -(1 << 30);
    return static_cast<int32_t>(std::lround(value));
}

RenderSize ComputeRenderSizeFrom(const RenderSizeInputs& in) {
    float w;
    float h;
    if (in.fixedWidth > 0 && in.fixedHeight > 0) {
        w = static_cast<float>(in.fixedWidth);
        h = static_cast<float>(in.fixedHeight);
    } else {
        const int32_t cw = std::max(in.clientWidth, 1);
        const int32_t ch = std::max(in.clientHeight, 1);
        const float clientAspect = static_cast<float>(cw) / static_cast<float>(ch);
        const float a = in.aspectRatio > 0.0f ? in.aspectRatio : clientAspect;
        if (clientAspect > a) {
            w = a * static_cast<float>(ch);
            h = static_cast<float>(ch);
        } else {
            w = static_cast<float>(cw);
            h = static_cast<float>(cw) / a;
        }
        const float s = static_cast<float>(in.scalePercent) / 100.0f;
        w *= s;
        h *= s;
    }
    if (in.backBufferWidth > 0 && in.backBufferHeight > 0) {
        const float f =
            std::min({1.0f, static_cast<float>(in.backBufferWidth) / w, static_cast<float>(in.backBufferHeight) / h});
        w *= f;
        h *= f;
    }
    RenderSize size;
    size.width = RoundClamped(w, kMinRenderWidth, kMaxRenderSide) & ~1;
    size.height = RoundClamped(h, kMinRenderHeight, kMaxRenderSide) & ~1;
    return size;
}

RenderFit ComputeRenderFit(int32_t clientWidth, int32_t clientHeight, int32_t renderWidth, int32_t renderHeight) {
    const float cw = static_cast<float>(std::max(clientWidth, 1));
    const float ch = static_cast<float>(std::max(clientHeight, 1));
    const float r = static_cast<float>(renderWidth) / static_cast<float>(std::max(renderHeight, 1));
    RenderFit fit;
    if (cw / ch > r) {
        fit.shownWidth = r * ch;
        fit.shownHeight = ch;
    } else {
        fit.shownWidth = cw;
        fit.shownHeight = cw / r;
    }
    fit.offsetX = (cw - fit.shownWidth) * 0.5f;
    fit.offsetY = (ch - fit.shownHeight) * 0.5f;
    return fit;
}

void MapRenderPointToClientFrom(int32_t clientWidth, int32_t clientHeight, int32_t renderWidth, int32_t renderHeight,
                                int32_t& x, int32_t& y) {
    const RenderFit fit = ComputeRenderFit(clientWidth, clientHeight, renderWidth, renderHeight);
    const float rw = static_cast<float>(std::max(renderWidth, 1));
    const float rh = static_cast<float>(std::max(renderHeight, 1));
    x = RoundToInt(static_cast<float>(x) * fit.shownWidth / rw + fit.offsetX);
    y = RoundToInt(static_cast<float>(y) * fit.shownHeight / rh + fit.offsetY);
}

void MapClientPointToRenderFrom(int32_t clientWidth, int32_t clientHeight, int32_t renderWidth, int32_t renderHeight,
                                int32_t& x, int32_t& y) {
    const RenderFit fit = ComputeRenderFit(clientWidth, clientHeight, renderWidth, renderHeight);
    x = RoundToInt((static_cast<float>(x) - fit.offsetX) * static_cast<float>(renderWidth) / fit.shownWidth);
    y = RoundToInt((static_cast<float>(y) - fit.offsetY) * static_cast<float>(renderHeight) / fit.shownHeight);
}

RenderSize GetRealClientSize() {
    RenderSize size;
    HWND window = GetGameWindow();
    if (window == nullptr) return size;
    RECT rect{};
    if (RealGetClientRect(window, &rect)) {
        size.width = rect.right;
        size.height = rect.bottom;
    }
    return size;
}

RenderSize ComputeRenderSize(int32_t scalePercent) { return ComputeRenderSizeFrom(GatherInputs(scalePercent, true)); }

RenderSize ComputeUncappedRenderSize(int32_t scalePercent) {
    return ComputeRenderSizeFrom(GatherInputs(scalePercent, false));
}

void UpdateRenderSize() { StoreRenderSize(ComputeRenderSize(GetSettings().RenderScale)); }

void ApplyRenderSize() {
    HWND window = GetGameWindow();
    if (window == nullptr || IsIconic(window)) return;
    const int32_t percent = GetSettings().RenderScale;
    RenderSize size = ComputeRenderSize(percent);
    const RenderSize wanted = ComputeUncappedRenderSize(percent);
    if (size != wanted && g_rememberedCap.wanted == wanted && g_rememberedCap.held == size) {
        SendRenderSizeToEngine(size);
    } else if (size != wanted) {
        // The back buffer is the one the engine made for an earlier, smaller size. Capping to it would keep the
        // render size from ever growing with the window, since the engine only remakes its device at the size
        // it is told. Tell it the size the window wants; the renderer's back buffer follows when the engine
        // resets its device. Only if it did not follow does the cap apply, and it is remembered.
        ++g_capSuspended;
        SendRenderSizeToEngine(wanted);
        --g_capSuspended;
        size = ComputeRenderSize(percent);
        if (size != wanted) {
            g_rememberedCap = {wanted, size};
            SendRenderSizeToEngine(size);
        }
    } else {
        SendRenderSizeToEngine(size);
    }
    const RenderSize client = GetRealClientSize();
    if (size.width != g_lastLogged.width || size.height != g_lastLogged.height ||
        client.width != g_lastLogged.clientWidth || client.height != g_lastLogged.clientHeight) {
        g_lastLogged = {size.width, size.height, client.width, client.height};
        Log("Render size %ldx%ld (window client %ldx%ld)", static_cast<long>(size.width),
            static_cast<long>(size.height), static_cast<long>(client.width), static_cast<long>(client.height));
    }
}

void EnforceRenderLimit() {
    const WindowManagerState& state = GetWindowManagerState();
    if (state.gameWindow == nullptr || state.inSizeMove) return;
    const SharedState* shared = VarnKelvane_Shared();
    if (shared->backBufferWidth <= 0) return;
    if (state.renderWidth > shared->backBufferWidth || state.renderHeight > shared->backBufferHeight) ApplyRenderSize();
}

RenderSize GetRenderSize() {
    const WindowManagerState& state = GetWindowManagerState();
    return {state.renderWidth, state.renderHeight};
}

void MapRenderPointToClient(int32_t& x, int32_t& y) {
    const RenderSize client = GetRealClientSize();
    const RenderSize render = GetRenderSize();
    MapRenderPointToClientFrom(client.width, client.height, render.width, render.height, x, y);
}

void MapClientPointToRender(int32_t& x, int32_t& y) {
    const RenderSize client = GetRealClientSize();
    const RenderSize render = GetRenderSize();
    MapClientPointToRenderFrom(client.width, client.height, render.width, render.height, x, y);
}

}  // namespace kelvane
