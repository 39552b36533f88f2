/*
 * Shrinks the engine's UI to a chosen height while the game keeps its render size. Three detours
 * on Engine.dll exports share one gate: a UI height above 0 and a readable viewport that matches
 * the render size. When the gate fails, the engine's own behaviour stands. One detour resizes the
 * canvas after the engine's update, one gives the engine a reduced viewport size during a call,
 * and one publishes a scale in the shared state around portal draws. Each reads the UI height once
 * and passes it on, so a single value governs the whole call.
 */
#include "core/CanvasScaling.h"

#include "core/HookToolkit.h"
#include "core/Installers.h"
#include "core/MenuCursor.h"
#include "core/RenderSize.h"
#include "core/ViewportSize.h"
#include "shared/CoreExports.h"
#include "shared/Log.h"
#include "shared/Settings.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

namespace kelvane {

namespace {

using CanvasUpdateFn = void(KELVANE_THISCALL*)(void* canvas);
using CanvasUtilInitFn = void(KELVANE_THISCALL*)(void* util, void* viewport, void* renderInterface, int32_t flag);
using ExecDrawPortalFn = void(KELVANE_THISCALL*)(void* canvas, void* frame, void* result);

// The detours call through these without a null check, so each must be set before its detour can
// first run.
CanvasUpdateFn g_canvasUpdate = nullptr;
CanvasUtilInitFn g_canvasUtilInit = nullptr;
ExecDrawPortalFn g_execDrawPortal = nullptr;

// The decorated names also encode the signatures, and the function types above must agree with
// them: a thiscall callee removes its own stack arguments, so a wrong count would corrupt the
// caller's stack.
constexpr const char kCanvasUpdateName[] = "?Update@UCanvas@@UAEXXZ";
constexpr const char kCanvasUtilInitName[] = "?vInit@FCanvasUtil@@QAEXPAVUViewport@@PAVFRenderInterface@@H@Z";
constexpr const char kExecDrawPortalName[] = "?execDrawPortal@UCanvas@@QAEXAAUFFrame@@QAX@Z";

constexpr EngineField<float> kCanvasClipWidth{0x3C, "canvas clip width"};
constexpr EngineField<float> kCanvasClipHeight{0x40, "canvas clip height"};
constexpr EngineField<int32_t> kCanvasWidth{0x64, "canvas width"};
constexpr EngineField<int32_t> kCanvasHeight{0x68, "canvas height"};
constexpr EngineField<void*> kCanvasViewport{0x74, "canvas viewport"};

// An unreadable canvas and a canvas without a viewport both give null, so callers have one case to
// handle.
void* CanvasViewport(void* canvas) {
    void* viewport = nullptr;
    return ReadField(canvas, kCanvasViewport, viewport) ? viewport : nullptr;
}

int32_t g_mismatchLines = 0;

// Whether the viewport is the game's; a mismatch is logged, at most three times per process.
bool MatchesOrLog(int32_t width, int32_t height) {
    if (ViewportMatchesRenderSize(width, height)) return true;
    if (g_mismatchLines < 3) {
        ++g_mismatchLines;
        const RenderSize render = GetRenderSize();
        Log("Viewport %dx%d != render %ldx%ld", width, height, static_cast<long>(render.width),
            static_cast<long>(render.height));
    }
    return false;
}

// The size of the canvas's viewport when UI scaling acts on it: a UI height in force, a readable viewport of
// the render size.
bool ScaledViewport(void* canvasViewport, int32_t uiHeight, int32_t& width, int32_t& height) {
    // The order matters: width and height are filled in by ReadViewportSize, so the comparison
    // must follow it, and a UI height of 0 stops before any mismatch could be logged.
    return uiHeight > 0 && ReadViewportSize(canvasViewport, width, height) && MatchesOrLog(width, height);
}

void KELVANE_THISCALL CanvasUpdateDetour(void* canvas) {
    g_canvasUpdate(canvas);
    const int32_t uiHeight = GetEffectiveUIHeight();
    int32_t viewportWidth = 0, viewportHeight = 0;
    if (uiHeight <= 0 || !ScaledViewport(CanvasViewport(canvas), uiHeight, viewportWidth, viewportHeight)) return;
    float width = 0.0f, height = 0.0f;
    ScaleToUIHeightFor(uiHeight, viewportWidth, viewportHeight, &width, &height);
    // The field at the highest offset first: a canvas too small for it is left wholly as the engine sized it.
    if (!WriteField(canvas, kCanvasHeight, static_cast<int32_t>(height))) return;
    // The integer size drops the fraction that the clip size keeps: a 1920x1080 viewport at UI
    // height 600 gives 1066.67, so the width becomes 1066 and the clip width stays 1066.67.
    WriteField(canvas, kCanvasWidth, static_cast<int32_t>(width));
    WriteField(canvas, kCanvasClipWidth, width);
    WriteField(canvas, kCanvasClipHeight, height);
}

void KELVANE_THISCALL CanvasUtilInitDetour(void* util, void* viewport, void* renderInterface, int32_t flag) {
    const int32_t uiHeight = GetEffectiveUIHeight();
    int32_t savedWidth = 0, savedHeight = 0;
    if (uiHeight <= 0 || !ScaledViewport(viewport, uiHeight, savedWidth, savedHeight)) {
        g_canvasUtilInit(util, viewport, renderInterface, flag);
        return;
    }
    float width = 0.0f, height = 0.0f;
    ScaleToUIHeightFor(uiHeight, savedWidth, savedHeight, &width, &height);
    // The init function takes the viewport rather than a size, so the viewport itself carries the
    // reduced size during the call. If it were not put back, a later gate check would compare the
    // reduced size with the render size and normally refuse to scale.
    const bool replaced = WriteViewportSize(viewport, RoundToInt(width), RoundToInt(height));
    g_canvasUtilInit(util, viewport, renderInterface, flag);
    if (replaced) WriteViewportSize(viewport, savedWidth, savedHeight);
}

void KELVANE_THISCALL ExecDrawPortalDetour(void* canvas, void* frame, void* result) {
    const int32_t uiHeight = GetEffectiveUIHeight();
    int32_t viewportWidth = 0, viewportHeight = 0;
    if (uiHeight <= 0 || !ScaledViewport(CanvasViewport(canvas), uiHeight, viewportWidth, viewportHeight)) {
        g_execDrawPortal(canvas, frame, result);
        return;
    }
    SharedState* shared = VarnKelvane_Shared();
    // The scale is stored before the depth rises, so it is in place once the depth is above 0. The
    // depth is a count, not a flag, so a nested portal draw would not end the outer one's mark.
    shared->uiScale = PortalUIScale(viewportHeight, uiHeight);
    InterlockedIncrement(reinterpret_cast<volatile LONG*>(&shared->uiDrawDepth));
    g_execDrawPortal(canvas, frame, result);
    InterlockedDecrement(reinterpret_cast<volatile LONG*>(&shared->uiDrawDepth));
}

// Sharing Fn between detour and trampoline makes a mismatched pair fail to compile. A missing
// export skips just that hook, and the engine function then runs unchanged.
template <typename Fn>
void HookEngine(const char* name, Fn detour, Fn* trampoline) {
    if (void* target = FindExport("Engine.dll", name))
        InstallHook(target, reinterpret_cast<void*>(detour), reinterpret_cast<void**>(trampoline), name);
}

}  // namespace

int32_t EffectiveUIHeightFor(int32_t uiHeightSetting, bool menuOpen) {
    if (uiHeightSetting <= 0) return 0;
    // An open menu overrides any positive setting, larger or smaller: 480 and 1080 both become
    // 600.
    return menuOpen ? 600 : uiHeightSetting;
}

int32_t GetEffectiveUIHeight() {
    const int32_t setting = GetSettings().UIHeight;
    if (setting <= 0) return 0;
    return EffectiveUIHeightFor(setting, IsMenuOpen());
}

void ScaleToUIHeightFor(int32_t uiHeight, int32_t width, int32_t height, float* outWidth, float* outHeight) {
    // The cap means the UI is never enlarged: at UI height 1440, a 1920x1080 viewport keeps its
    // full size. The max below avoids a division by zero for an empty viewport.
    const int32_t m = std::min(height, uiHeight);
    *outHeight = static_cast<float>(m);
    *outWidth = static_cast<float>(width) * static_cast<float>(m) / static_cast<float>(std::max(height, 1));
}

void ScaleToUIHeight(int32_t width, int32_t height, float* outWidth, float* outHeight) {
    // With scaling off the height passed on is 0 and the result is 0 by 0, so a caller has to
    // treat that case separately.
    ScaleToUIHeightFor(GetEffectiveUIHeight(), width, height, outWidth, outHeight);
}

float PortalUIScale(int32_t viewportHeight, int32_t uiHeight) {
    // Uses the same cap as ScaleToUIHeightFor, so the two agree: 1080 over 600 gives 1.8, and a UI
    // height at or above the viewport's gives 1.
    const int32_t m = std::min(viewportHeight, uiHeight);
    return static_cast<float>(viewportHeight) / static_cast<float>(std::max(m, 1));
}

bool ViewportMatchesRenderSize(int32_t width, int32_t height) {
    const RenderSize render = GetRenderSize();
    // One pixel of difference is tolerated on each axis: 1919x1080 matches a 1920x1080 render
    // size, 1918x1080 does not.
    return std::abs(width - render.width) <= 1 && std::abs(height - render.height) <= 1;
}

void InstallCanvasHooks() {
    HookEngine(kCanvasUpdateName, CanvasUpdateDetour, &g_canvasUpdate);
    HookEngine(kCanvasUtilInitName, CanvasUtilInitDetour, &g_canvasUtilInit);
    HookEngine(kExecDrawPortalName, ExecDrawPortalDetour, &g_execDrawPortal);
}

}  // namespace kelvane
