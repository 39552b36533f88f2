#include "core/GameWindowProc.h"

#include "core/CoreSettingsSave.h"
#include "core/EngineMemory.h"

#include "core/MenuCursor.h"
#include "core/RenderSize.h"
#include "core/WindowPlacement.h"
#include "shared/Settings.h"

namespace kelvane {

namespace {

constexpr EngineField<int32_t> kViewportBlitFlag{0x1A4, "window viewport flag"};

LRESULT PassOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC previous = GetWindowManagerState().previousWindowProc;
    if (previous == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    return CallWindowProcA(previous, window, message, wParam, lParam);
}

void EnforcePlacement(WINDOWPOS* pos) {
    WindowManagerState& state = GetWindowManagerState();
    int32_t viewportFlag = 0;
    ReadField(state.currentViewport, kViewportBlitFlag, viewportFlag);
    // A window that is windowed, already placed and without a positive viewport flag may be moved
    // freely. In the other cases the computed rectangle wins.
    const bool enforced = !IsWindowedMode() || viewportFlag > 0 || !state.placed;
    if (!enforced || pos == nullptr) return;
    // With both flags set, only things such as z-order or visibility change, so there is nothing
    // to correct.
    if ((pos->flags & SWP_NOSIZE) && (pos->flags & SWP_NOMOVE)) return;
    // The core's own changes, a user's drag and a minimised or maximised window must keep the
    // rectangle they ask for.
    if (state.ownChangeDepth != 0 || state.inSizeMove || IsIconic(pos->hwnd) || IsZoomed(pos->hwnd)) return;
    const RECT rect = ComputeWindowRect();
    pos->x = rect.left;
    pos->y = rect.top;
    pos->cx = rect.right - rect.left;
    pos->cy = rect.bottom - rect.top;
    // Windows ignores the position and size fields while these flags are set, so a request to move
    // only would lose the new size.
    pos->flags &= ~(SWP_NOSIZE | SWP_NOMOVE);
}

}  // namespace

void ToggleWindowedMode() {
    if (IsWindowedMode()) SaveWindowedPlacement();
    Settings& settings = GetSettings();
    settings.Mode = settings.Mode == DisplayModeWindowed ? DisplayModeBorderless : DisplayModeWindowed;
    SaveCoreSettings();
    ApplyWindowMode();
}

LRESULT CALLBACK GameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowManagerState& state = GetWindowManagerState();
    switch (message) {
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED) return PassOn(window, message, wParam, lParam);
        // A drag sends a stream of these messages; the render size is applied once at its end
        // instead.
        if (!state.inSizeMove) ApplyRenderSize();
        return 0;
    case WM_CLOSE:
        SaveWindowedPlacement();
        return PassOn(window, message, wParam, lParam);
    case WM_SETCURSOR:
        // Limited to the client area so that the borders keep their resize cursors. TRUE tells
        // Windows the cursor has been set.
        if (LOWORD(lParam) == HTCLIENT && IsMenuCursorMode()) {
            SetCursor(LoadCursorW(nullptr, IDC_ARROW));
            return TRUE;
        }
        return PassOn(window, message, wParam, lParam);
    case WM_GETMINMAXINFO: {
        // The defaults go in first, because the limits below overwrite part of the same structure.
        const LRESULT result = DefWindowProcA(window, message, wParam, lParam);
        if (auto* info = reinterpret_cast<MINMAXINFO*>(lParam)) {
            // Twice the virtual screen lets the window grow past the desktop: a 1920-wide desktop
            // gives a limit of 3840.
            info->ptMaxTrackSize.x = 2 * GetSystemMetrics(SM_CXVIRTUALSCREEN);
            info->ptMaxTrackSize.y = 2 * GetSystemMetrics(SM_CYVIRTUALSCREEN);
            info->ptMinTrackSize.x = 320;
            info->ptMinTrackSize.y = 240;
        }
        return result;
    }
    case WM_WINDOWPOSCHANGING:
        EnforcePlacement(reinterpret_cast<WINDOWPOS*>(lParam));
        return PassOn(window, message, wParam, lParam);
    case WM_STYLECHANGING:
        // Changes to the extended style arrive with another wParam and pass unaltered.
        if (wParam == static_cast<WPARAM>(GWL_STYLE) && state.ownChangeDepth == 0) {
            if (auto* change = reinterpret_cast<STYLESTRUCT*>(lParam))
                change->styleNew = ComputeWindowStyle(change->styleNew);
        }
        return PassOn(window, message, wParam, lParam);
    case WM_DISPLAYCHANGE:
        if (!IsWindowedMode()) ApplyWindowMode();
        return PassOn(window, message, wParam, lParam);
    case WM_SYSKEYDOWN:
        // Bit 29 is set while Alt is down. Repeats are swallowed too, although they do not toggle.
        if (wParam == VK_RETURN && (lParam & (1 << 29))) {
            // Bit 30 is set on the repeats of a key held down: the mode flips once per press.
            if (!(lParam & (1 << 30))) ToggleWindowedMode();
            return 0;
        }
        return PassOn(window, message, wParam, lParam);
    case WM_SYSCHAR:
        // The character message that follows Alt+Enter is dropped like the key press itself.
        if (wParam == 13) return 0;
        return PassOn(window, message, wParam, lParam);
    case WM_SIZING:
        if (IsWindowedMode()) ConstrainSizingRect(static_cast<uint32_t>(wParam), reinterpret_cast<RECT*>(lParam));
        return TRUE;
    case WM_ENTERSIZEMOVE:
        state.inSizeMove = true;
        return PassOn(window, message, wParam, lParam);
    case WM_EXITSIZEMOVE:
        // Cleared first, so that a WM_SIZE arriving during the calls below is no longer held back.
        state.inSizeMove = false;
        SaveWindowedPlacement();
        ApplyRenderSize();
        return PassOn(window, message, wParam, lParam);
    case WM_DPICHANGED:
        if (IsWindowedMode()) {
            if (const auto* suggested = reinterpret_cast<const RECT*>(lParam)) {
                // SetWindowPos sends WM_WINDOWPOSCHANGING before it returns. Without the raised
                // depth, EnforcePlacement could replace the suggested rectangle.
                ++state.ownChangeDepth;
                SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                             suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
                --state.ownChangeDepth;
            }
        } else {
            ApplyWindowMode();
        }
        return 0;
    default:
        return PassOn(window, message, wParam, lParam);
    }
}

}  // namespace kelvane
