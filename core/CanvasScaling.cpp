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

using CanvasUpdateFn = void(__thiscall*)(void* canvas);
using CanvasUtilInitFn = void(__thiscall*)(void* util, void* viewport, void* renderInterface, int32_t flag);
using ExecDrawPortalFn = void(__thiscall*)(void* canvas, void* frame, void* result);

CanvasUpdateFn g_canvasUpdate = nullptr;
CanvasUtilInitFn g_canvasUtilInit = nullptr;
ExecDrawPortalFn g_execDrawPortal = nullptr;

constexpr const char kCanvasUpdateName[] = "?Update@UCanvas@@UAEXXZ";
constexpr const char kCanvasUtilInitName[] = "?vInit@FCanvasUtil@@QAEXPAVUViewport@@PAVFRenderInterface@@H@Z";
constexpr const char kExecDrawPortalName[] = "?execDrawPortal@UCanvas@@QAEXAAUFFrame@@QAX@Z";

template <typename T>
T& Field(void* object, int offset)
{
    return *reinterpret_cast<T*>(static_cast<char*>(object) + offset);
}

void* CanvasViewport(void* canvas) { return Field<void*>(canvas, 0x74); }

int32_t g_mismatchLines = 0;

// Whether the viewport is the game's; a mismatch is logged, at most three times per process.
bool MatchesOrLog(void* viewport)
{
    const int32_t width = ViewportWidth(viewport);
    const int32_t height = ViewportHeight(viewport);
    if (ViewportMatchesRenderSize(width, height))
        return true;
    if (g_mismatchLines < 3) {
        ++g_mismatchLines;
        const RenderSize render = GetRenderSize();
        Log("Viewport %dx%d != render %ldx%ld", width, height, static_cast<long>(render.width),
            static_cast<long>(render.height));
    }
    return false;
}

void __thiscall CanvasUpdateDetour(void* canvas)
{
    g_canvasUpdate(canvas);
    const int32_t uiHeight = GetEffectiveUIHeight();
    void* viewport = CanvasViewport(canvas);
    if (uiHeight <= 0 || viewport == nullptr || !MatchesOrLog(viewport))
        return;
    float width = 0.0f, height = 0.0f;
    ScaleToUIHeightFor(uiHeight, ViewportWidth(viewport), ViewportHeight(viewport), &width, &height);
    Field<float>(canvas, 0x3C) = width;
    Field<float>(canvas, 0x40) = height;
    Field<int32_t>(canvas, 0x64) = static_cast<int32_t>(width);
    Field<int32_t>(canvas, 0x68) = static_cast<int32_t>(height);
}

void __thiscall CanvasUtilInitDetour(void* util, void* viewport, void* renderInterface, int32_t flag)
{
    const int32_t uiHeight = GetEffectiveUIHeight();
    if (uiHeight <= 0 || viewport == nullptr || !MatchesOrLog(viewport)) {
        g_canvasUtilInit(util, viewport, renderInterface, flag);
        return;
    }
    const int32_t savedWidth = ViewportWidth(viewport);
    const int32_t savedHeight = ViewportHeight(viewport);
    float width = 0.0f, height = 0.0f;
    ScaleToUIHeightFor(uiHeight, savedWidth, savedHeight, &width, &height);
    ViewportWidth(viewport) = RoundToInt(width);
    ViewportHeight(viewport) = RoundToInt(height);
    g_canvasUtilInit(util, viewport, renderInterface, flag);
    ViewportWidth(viewport) = savedWidth;
    ViewportHeight(viewport) = savedHeight;
}

void __thiscall ExecDrawPortalDetour(void* canvas, void* frame, void* result)
{
    const int32_t uiHeight = GetEffectiveUIHeight();
    void* viewport = canvas != nullptr ? CanvasViewport(canvas) : nullptr;
    if (uiHeight <= 0 || viewport == nullptr || !MatchesOrLog(viewport)) {
        g_execDrawPortal(canvas, frame, result);
        return;
    }
    SharedState* shared = VarnKelvane_Shared();
    shared->uiScale = PortalUIScale(ViewportHeight(viewport), uiHeight);
    InterlockedIncrement(reinterpret_cast<volatile LONG*>(&shared->uiDrawDepth));
    g_execDrawPortal(canvas, frame, result);
    InterlockedDecrement(reinterpret_cast<volatile LONG*>(&shared->uiDrawDepth));
}

template <typename Fn>
void HookEngine(const char* name, Fn detour, Fn* trampoline)
{
    if (void* target = FindExport("Engine.dll", name))
        InstallHook(target, reinterpret_cast<void*>(detour), reinterpret_cast<void**>(trampoline), name);
}

} // namespace

int32_t EffectiveUIHeightFor(int32_t uiHeightSetting, bool menuOpen)
{
    if (uiHeightSetting <= 0)
        return 0;
    return menuOpen ? 600 : uiHeightSetting;
}

int32_t GetEffectiveUIHeight()
{
    const int32_t setting = GetSettings().UIHeight;
    if (setting <= 0)
        return 0;
    return EffectiveUIHeightFor(setting, IsMenuOpen());
}

void ScaleToUIHeightFor(int32_t uiHeight, int32_t width, int32_t height, float* outWidth, float* outHeight)
{
    const int32_t m = std::min(height, uiHeight);
    *outHeight = static_cast<float>(m);
    *outWidth = static_cast<float>(width) * static_cast<float>(m) / static_cast<float>(std::max(height, 1));
}

void ScaleToUIHeight(int32_t width, int32_t height, float* outWidth, float* outHeight)
{
    ScaleToUIHeightFor(GetEffectiveUIHeight(), width, height, outWidth, outHeight);
}

float PortalUIScale(int32_t viewportHeight, int32_t uiHeight)
{
    const int32_t m = std::min(viewportHeight, uiHeight);
    return static_cast<float>(viewportHeight) / static_cast<float>(std::max(m, 1));
}

bool ViewportMatchesRenderSize(int32_t width, int32_t height)
{
    const RenderSize render = GetRenderSize();
    return std::abs(width - render.width) <= 1 && std::abs(height - render.height) <= 1;
}

void InstallCanvasHooks()
{
    HookEngine(kCanvasUpdateName, CanvasUpdateDetour, &g_canvasUpdate);
    HookEngine(kCanvasUtilInitName, CanvasUtilInitDetour, &g_canvasUtilInit);
    HookEngine(kExecDrawPortalName, ExecDrawPortalDetour, &g_execDrawPortal);
}

} // namespace kelvane
