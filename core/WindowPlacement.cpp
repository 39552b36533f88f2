/*
 * Decides the game window's style and rectangle, applies them, and stores the placement the user
 * leaves behind. ApplyWindowMode rewrites the style bits, takes a target from ComputeWindowRect
 * and hands it to SetWindowPos. ComputeWindowRect gathers settings, monitor and frame, while
 * ComputeWindowRectFrom does the arithmetic on those inputs alone. Saved sizes are client sizes
 * but saved positions are outer corners, so the frame is added to the size only. The window handle
 * sits in one shared state object, and without it nothing is applied or saved.
 */
#include "core/WindowPlacement.h"

#include "core/CoreSettingsSave.h"
#include "core/RenderSize.h"
#include "shared/Log.h"
#include "shared/Settings.h"

#include <algorithm>

namespace kelvane {

namespace {

// State bits that belong to the window's current condition and not to its look; a restyle that
// dropped them would leave the style disagreeing with whether the window is shown, enabled,
// minimized or maximized.
constexpr uint32_t kKeptStyleBits = WS_MINIMIZE | WS_VISIBLE | WS_DISABLED | WS_MAXIMIZE;  // 0x39000000
constexpr uint32_t kWindowedStyleBits = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;             // 0x02CF0000
constexpr uint32_t kBorderlessStyleBits = WS_POPUP | WS_CLIPCHILDREN;                      // 0x82000000
constexpr uint32_t kClearedExStyleBits = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE |
                                         WS_EX_STATICEDGE;  // 0x00020309

static_assert(kKeptStyleBits == 0x39000000u);
static_assert(kWindowedStyleBits == 0x02CF0000u);
static_assert(kBorderlessStyleBits == 0x82000000u);
static_assert(kClearedExStyleBits == 0x00020309u);

int32_t Width(const RECT& r) { return r.right - r.left; }
int32_t Height(const RECT& r) { return r.bottom - r.top; }

// A window-relative size from the settings file can be anything; keep the frame arithmetic far from overflow.
int32_t SaneExtent(int32_t value) { return std::clamp(value, -(1 << 20), 1 << 20); }

using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
// Touching a monitor by a sliver is enough; the result is null only when the rectangle meets no
// monitor.
bool RectOnAnyMonitor(const RECT& rect) { return MonitorFromRect(&rect, MONITOR_DEFAULTTONULL) != nullptr; }

struct FindMonitorContext {
    int32_t wanted;
    int32_t count;
    HMONITOR found;
};
// Holds only where an HMONITOR takes four bytes, that is, in a 32-bit build.
static_assert(sizeof(FindMonitorContext) == 12);

// The setting counts monitors from 1 in enumeration order. Zero, a negative number or one past the
// last monitor falls through to the window's own monitor, and without a window to the one at the
// origin.
HMONITOR ChooseMonitor() {
    const int32_t wanted = GetSettings().Monitor;
    if (wanted > 0) {
        FindMonitorContext context{wanted, 0, nullptr};
        EnumDisplayMonitors(nullptr, nullptr, FindNthMonitorProc, reinterpret_cast<LPARAM>(&context));
        if (context.found != nullptr) return context.found;
    }
    HWND window = GetGameWindow();
    if (window != nullptr) return MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY);
    return MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
}

}  // namespace

UINT WindowDpi(HWND window) {
    using DpiForWindowFn = UINT(WINAPI*)(HWND);
    static DpiForWindowFn dpiForWindow = reinterpret_cast<DpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
    // 96 is the DPI of 100% scaling, so callers can use the result without a check.
    if (window == nullptr || dpiForWindow == nullptr) return 96;
    const UINT dpi = dpiForWindow(window);
    return dpi == 0 ? 96 : dpi;
}

WindowManagerState& GetWindowManagerState() {
    static WindowManagerState state;
    return state;
}

HWND GetGameWindow() { return GetWindowManagerState().gameWindow; }
void* GetCurrentViewport() { return GetWindowManagerState().currentViewport; }

bool IsWindowedMode() { return GetSettings().Mode == DisplayModeWindowed; }

// Everything outside the kept bits is replaced, not merged, so switching back and forth leaves no
// residue. A visible window with style 0x94CA0000 keeps 0x10000000 and becomes 0x12CF0000 windowed
// or 0x92000000 borderless.
uint32_t ComputeWindowStyleFor(bool windowed, uint32_t style) {
    return (style & kKeptStyleBits) | (windowed ? kWindowedStyleBits : kBorderlessStyleBits);
}

uint32_t ComputeWindowExStyle(uint32_t exStyle) { return exStyle & ~kClearedExStyleBits; }

uint32_t ComputeWindowStyle(uint32_t style) { return ComputeWindowStyleFor(IsWindowedMode(), style); }

// Takes three quarters of the work height and derives the width, unless that passes nine tenths of
// the work width. On 1920x1080 a ratio of 16:9 gives 1440x810; a ratio of 4 would need 3240, so
// the width stops at 1728 and the height becomes 432.
ClientSize ComputeDefaultClientSize(int32_t workWidth, int32_t workHeight, float aspectRatio) {
    const float a = aspectRatio > 0.0f ? aspectRatio : 16.0f / 9.0f;
    ClientSize size;
    size.height = workHeight * 3 / 4;
    const int32_t limit = workWidth * 9 / 10;
    // Decide in floating point whether the rounded width would exceed the limit: an absurd aspect ratio makes
    // the product far larger than any integer, so it must never be converted before the comparison.
    const float width = static_cast<float>(size.height) * a;
    if (width < static_cast<float>(limit) + 0.5f) {
        size.width = RoundToInt(width);
    } else {
        size.width = limit;
        size.height = RoundToInt(static_cast<float>(size.width) / a);
    }
    return size;
}

RECT ComputeWindowRectFrom(const WindowRectInputs& in) {
    if (!in.windowed) return in.monitor;
    int32_t cw;
    int32_t ch;
    // Both saved dimensions must be positive; if either is not, the pair is dropped in favour of
    // the default size.
    if (in.windowWidth > 0 && in.windowHeight > 0) {
        cw = SaneExtent(in.windowWidth);
        ch = SaneExtent(in.windowHeight);
    } else {
        const ClientSize size = ComputeDefaultClientSize(Width(in.work), Height(in.work), in.aspectRatio);
        cw = size.width;
        ch = size.height;
    }
    const int32_t outerWidth = cw + Width(in.frame);
    const int32_t outerHeight = ch + Height(in.frame);
    const auto centred = [&] {
        // With a work area of 1920x1040 at the origin and an outer size of 1616x939 this gives
        // 152,50. Adding the work area's corner keeps it right on monitors that don't start at
        // 0,0.
        return POINT{in.work.left + (Width(in.work) - outerWidth) / 2,
                     in.work.top + (Height(in.work) - outerHeight) / 2};
    };
    POINT position{SaneExtent(in.windowX), SaneExtent(in.windowY)};
    // Only the pair -1,-1 means "no saved position"; a single -1 is an ordinary coordinate, as
    // negative ones occur left of or above the primary monitor.
    if (in.windowX == -1 && in.windowY == -1) position = centred();
    RECT result{position.x, position.y, position.x + outerWidth, position.y + outerHeight};
    if (in.isOnAnyMonitor != nullptr && !in.isOnAnyMonitor(result)) {
        // A saved position on a monitor that is gone would open the window where nobody can see or reach it.
        position = centred();
        result = RECT{position.x, position.y, position.x + outerWidth, position.y + outerHeight};
    }
    return result;
}

RECT ComputeWindowedFrame(HWND window) {
    static AdjustForDpiFn adjustForDpi = reinterpret_cast<AdjustForDpiFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "AdjustWindowRectExForDpi")));
    // Starting from an empty rectangle, left and top go negative and right and bottom positive, so
    // its Width and Height are the total the frame adds on both sides.
    RECT frame{0, 0, 0, 0};
    if (adjustForDpi != nullptr)
        adjustForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0, WindowDpi(window));
    else
        AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    return frame;
}

RECT ComputeWindowRect() {
    const Settings& settings = GetSettings();
    WindowRectInputs in;
    in.windowed = settings.Mode == DisplayModeWindowed;
    MONITORINFO info{};
    // GetMonitorInfoW rejects a structure whose size field is not filled in first.
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(ChooseMonitor(), &info)) {
        in.monitor = info.rcMonitor;
        in.work = info.rcWork;
    }
    in.windowWidth = settings.WindowWidth;
    in.windowHeight = settings.WindowHeight;
    in.windowX = settings.WindowX;
    in.windowY = settings.WindowY;
    in.aspectRatio = settings.AspectRatio;
    in.frame = ComputeWindowedFrame(GetGameWindow());
    in.isOnAnyMonitor = RectOnAnyMonitor;
    return ComputeWindowRectFrom(in);
}

// Works on the client area, since the ratio applies to the picture and not to the frame. Dragging
// the right edge to an outer width of 1616 with a 16x39 frame at 16:9 gives a 1600x900 client, so
// the outer height becomes 939.
void ConstrainSizingRectFrom(uint32_t edge, RECT& rect, float aspectRatio, int32_t frameWidth, int32_t frameHeight) {
    // Written as a negated comparison so that NaN also leaves the rectangle free.
    if (!(aspectRatio > 0.0f)) return;
    int32_t cw = Width(rect) - frameWidth;
    int32_t ch = Height(rect) - frameHeight;
    const float a = aspectRatio;
    switch (edge) {
    case WMSZ_LEFT:
    case WMSZ_RIGHT:
        ch = RoundToInt(static_cast<float>(cw) / a);
        break;
    case WMSZ_TOP:
    case WMSZ_BOTTOM:
        cw = RoundToInt(static_cast<float>(ch) * a);
        break;
    default:
        // On a corner the dimension that falls short is enlarged: 1000x500 at ratio 1.6 becomes
        // 1000x625. The lower bound of 1 avoids dividing by zero.
        if (static_cast<float>(cw) / static_cast<float>(std::max(ch, 1)) > a)
            ch = RoundToInt(static_cast<float>(cw) / a);
        else
            cw = RoundToInt(static_cast<float>(ch) * a);
        break;
    }
    cw = SaneExtent(cw);
    ch = SaneExtent(ch);
    const int32_t outerWidth = frameWidth + cw;
    const int32_t outerHeight = frameHeight + ch;
    // The side opposite the dragged one stays put; moving it instead would make the window drift
    // during the drag.
    if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT)
        rect.left = rect.right - outerWidth;
    else
        rect.right = rect.left + outerWidth;
    if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT)
        rect.top = rect.bottom - outerHeight;
    else
        rect.bottom = rect.top + outerHeight;
}

void ConstrainSizingRect(uint32_t edge, RECT* rect) {
    if (rect == nullptr) return;
    const RECT frame = ComputeWindowedFrame(GetGameWindow());
    ConstrainSizingRectFrom(edge, *rect, GetSettings().AspectRatio, Width(frame), Height(frame));
}

void SaveWindowedPlacement() {
    HWND window = GetGameWindow();
    // A minimized or maximized window's rectangle is not its normal placement, and a borderless
    // one covers the monitor; saving either would overwrite the size the user chose.
    if (window == nullptr || !IsWindowedMode() || IsIconic(window) || IsZoomed(window)) return;
    const RenderSize client = GetRealClientSize();
    RECT outer{};
    GetWindowRect(window, &outer);
    Settings& settings = GetSettings();
    settings.WindowWidth = client.width;
    settings.WindowHeight = client.height;
    settings.WindowX = outer.left;
    settings.WindowY = outer.top;
    SaveCoreSettings();
}

void ApplyWindowMode() {
    WindowManagerState& state = GetWindowManagerState();
    HWND window = state.gameWindow;
    if (window == nullptr) return;
    // Restyling and moving send messages to the window procedure before the calls return, so the
    // depth is raised around them to mark changes made here. Being a counter, it stays correct if
    // calls nest.
    ++state.ownChangeDepth;
    const uint32_t style = ComputeWindowStyle(static_cast<uint32_t>(GetWindowLongA(window, GWL_STYLE)));
    SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(style));
    const uint32_t exStyle = ComputeWindowExStyle(static_cast<uint32_t>(GetWindowLongA(window, GWL_EXSTYLE)));
    SetWindowLongA(window, GWL_EXSTYLE, static_cast<LONG>(exStyle));
    const RECT rect = ComputeWindowRect();
    // SWP_FRAMECHANGED makes Windows apply the new frame styles, and HWND_NOTOPMOST takes the
    // window out of the topmost group, which clearing the style bit alone does not do.
    SetWindowPos(window, HWND_NOTOPMOST, rect.left, rect.top, Width(rect), Height(rect),
                 SWP_NOACTIVATE | SWP_FRAMECHANGED);
    --state.ownChangeDepth;
    state.placed = true;
    Log("Window placed: %s %ldx%ld at %ld,%ld", IsWindowedMode() ? "windowed" : "borderless",
        static_cast<long>(Width(rect)), static_cast<long>(Height(rect)), static_cast<long>(rect.left),
        static_cast<long>(rect.top));
    ApplyRenderSize();
}

void ReapplyWindowMode() { ApplyWindowMode(); }

BOOL CALLBACK FindNthMonitorProc(HMONITOR monitor, HDC, RECT*, LPARAM context) {
    auto* find = reinterpret_cast<FindMonitorContext*>(context);
    ++find->count;
    // The count is raised before the comparison, so a wanted value of 1 matches the first monitor.
    // Returning FALSE ends the enumeration.
    if (find->count == find->wanted) {
        find->found = monitor;
        return FALSE;
    }
    return TRUE;
}

}  // namespace kelvane
