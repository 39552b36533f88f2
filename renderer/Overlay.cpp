#include "Overlay.h"

#include <imgui.h>
#include <imgui_impl_dx11.h>
#include <imgui_impl_win32.h>

#include <imgui_internal.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "CoreBinding.h"
#include "LanguageStrip.h"
#include "OverlayItemProbe.h"
#include "shared/CoreExports.h"
#include "shared/Log.h"

// Declared by the backend's header only inside a disabled block, so that it does not drag <windows.h> along.
extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

namespace kelvane::d3d8 {

// The arrays are declared without a length, so sizeof cannot measure them here and each has its
// size in a separate constant.
extern const unsigned char AntonFontData[];
extern const size_t AntonFontDataSize;
extern const unsigned char BebasNeueFontData[];
extern const size_t BebasNeueFontDataSize;

namespace {

// Both fonts belong to the atlas of the current context, so the pointers are valid only from
// LoadOverlayFonts to Shutdown.
ImFont* g_titleFont = nullptr;
ImFont* g_captionFont = nullptr;

ImVec4 Colour(uint32_t packed) { return ImGui::ColorConvertU32ToFloat4(packed); }

// The window's client rectangle in screen coordinates, read past the core's rescaled client functions.
bool ClientRectOnScreen(HWND window, RECT& client) {
    WINDOWINFO info = {};
    // GetWindowInfo requires the structure's size to be filled in before the call.
    info.cbSize = sizeof(info);
    const BOOL ok = GetWindowInfo(window, &info);
    client = info.rcClient;
    return ok != FALSE;
}

// The Win32 backend loads the first XInput library it finds and frees it at its shutdown. Wine's XInput keeps
// a worker thread running that then executes unmapped code and ends the game; the library is pinned instead,
// so that it stays until the process ends (as it would after any other library's use of the pad).
void PinXInputLibrary() {
    // GetModuleHandleExA finds only libraries that are already loaded, so this must run after the
    // Win32 backend's initialisation. The first name found is pinned and the rest are left alone.
    for (const char* name : {"xinput1_4.dll", "xinput1_3.dll", "xinput9_1_0.dll", "xinput1_2.dll", "xinput1_1.dll"}) {
        HMODULE module = nullptr;
        if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN, name, &module) && module) return;
    }
}

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    // The first call measures and the second converts. The length is passed explicitly, so no
    // terminator is counted; an empty text returns earlier because the function rejects a length
    // of zero. A failed conversion gives an empty string.
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(length > 0 ? length : 0, '\0');
    if (length > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), result.data(), length, nullptr,
                            nullptr);
    return result;
}

}  // namespace

// One forty-second of the output height, rounded, but at least 16: 1080 lines give 26, 2160 give
// 51, and 480 would give 11 and so get 16.
float OverlayFontSize(uint32_t outputHeight) {
    const float lines = std::roundf(static_cast<float>(outputHeight) / 42.0f);
    return lines > 16.0f ? lines : 16.0f;
}

void Overlay::SetOpen(bool value) {
    open = value;
    if (SharedState* shared = GetSharedState()) shared->overlayOpen = value ? 1 : 0;
    if (!value) ReleaseInput();
}

void Overlay::ReleaseInput() {
    if (!initialised || ImGui::GetCurrentContext() == nullptr) return;
    ImGuiIO& io = ImGui::GetIO();
    // Events still queued could press a button again in the next frame.
    io.ClearEventsQueue();
    // Through the queue, so that the next frame sees the buttons go up (a held slider ends its edit) rather than
    // never having been down; the pointer leaves first, so that letting go of a button does not click it.
    io.AddMousePosEvent(-FLT_MAX, -FLT_MAX);
    for (int button = 0; button < ImGuiMouseButton_COUNT; ++button) io.AddMouseButtonEvent(button, false);
    io.ClearInputKeys();
    releasePending = true;
}

void Overlay::SwallowCharactersOf(LPARAM keyDown) {
    swallowedScanCode = static_cast<int>((static_cast<DWORD>(keyDown) >> 16) & 0x1FF);
}

bool Overlay::TakesCharacter(UINT message, LPARAM lParam) {
    if (message != WM_CHAR && message != WM_SYSCHAR && message != WM_DEADCHAR && message != WM_SYSDEADCHAR)
        return false;
    return swallowedScanCode >= 0 && static_cast<int>((static_cast<DWORD>(lParam) >> 16) & 0x1FF) == swallowedScanCode;
}

bool Overlay::Initialize(HWND window, ID3D11Device* device, ID3D11DeviceContext* context) {
    if (initialised) return true;
    gameWindow = window;

    IMGUI_CHECKVERSION();
    ImGui::CreateContext(nullptr);
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
    io.IniFilename = nullptr;
    StartOverlayItemProbe();

    ImGui_ImplWin32_Init(window);
    PinXInputLibrary();
    ImGui_ImplDX11_Init(device, context);

    ApplyOverlayStyle();
    LoadOverlayFonts(32.0f);

    previousWndProc = reinterpret_cast<WNDPROC>(
        SetWindowLongA(window, GWL_WNDPROC, static_cast<LONG>(reinterpret_cast<LONG_PTR>(OverlayWindowProc))));
    initialised = true;
    Log("Settings overlay ready (F10)");
    return true;
}

void Overlay::Render(uint32_t width, uint32_t height) {
    if (!initialised) return;
    const bool strip = IsLanguageStripVisible();
    if (releasePending) ReleaseFrame(width, height);
    if (!open && !strip) return;

    ImGui_ImplDX11_NewFrame();
    ImGui_ImplWin32_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    // The core makes the window's client rectangle read as the render size; the overlay draws at the output size.
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));

    // ScreenToClient is rescaled by the core for the game window, so the pointer is placed from the real client
    // origin, after whatever the backend queued, so that this position counts for the frame.
    POINT cursor = {};
    RECT client = {};
    if (GetCursorPos(&cursor) && ClientRectOnScreen(gameWindow, client))
        io.AddMousePosEvent(static_cast<float>(cursor.x - client.left), static_cast<float>(cursor.y - client.top));

    ImGui::GetStyle().FontSizeBase = OverlayFontSize(height);
    ImGui::NewFrame();
    if (open)
        Draw();
    else
        DrawLanguageStrip(io.DisplaySize.x, io.DisplaySize.y, io.MousePos.x, io.MousePos.y);
    FinishOverlayItemFrame();
    ImGui::Render();
    ImGui_ImplDX11_RenderDrawData(ImGui::GetDrawData());
}

void Overlay::ReleaseFrame(uint32_t width, uint32_t height) {
    releasePending = false;
    ImGui_ImplDX11_NewFrame();
    ImGui_ImplWin32_NewFrame();
    ImGui::GetIO().DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    ImGui::NewFrame();
    // The held item ends its edit as on a button release; the window is built but never drawn.
    if (ImGui::GetActiveID() != 0) Draw();
    FinishOverlayItemFrame();
    ImGui::EndFrame();
}

// Holds nothing of the swap chain yet.
void Overlay::ReleaseSwapChainReferences() {}

void Overlay::Shutdown() {
    if (!initialised) return;
    // The game's procedure goes back first, so that no message reaches the backend's handler once
    // the context is gone. The backends follow, as they need the context, and the context goes
    // last.
    SetWindowLongA(gameWindow, GWL_WNDPROC, static_cast<LONG>(reinterpret_cast<LONG_PTR>(previousWndProc)));
    ImGui_ImplDX11_Shutdown();
    ImGui_ImplWin32_Shutdown();
    ImGui::DestroyContext(ImGui::GetCurrentContext());
    // The atlas went with the context, so the old font pointers must not outlive it. The open flag
    // is left as it was, and a later Initialize carries on with it.
    g_titleFont = nullptr;
    g_captionFont = nullptr;
    initialised = false;
}

Overlay& GetOverlay() {
    static Overlay overlay;
    return overlay;
}

LRESULT CALLBACK OverlayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Overlay& overlay = GetOverlay();
    // The game's message loop has already made characters of a key-down that the overlay took; they arrive
    // after it, when the overlay may have closed.
    if (overlay.TakesCharacter(message, lParam)) return 0;
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_KEYUP || message == WM_SYSKEYUP)
        overlay.swallowedScanCode = -1;
    // Every key-down of F10 toggles, auto-repeated ones and Alt+F10 included; the game never sees F10.
    if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && wParam == VK_F10) {
        overlay.SetOpen(!overlay.open);
        overlay.SwallowCharactersOf(lParam);
        return 0;
    }
    if (!overlay.open) {
        if ((message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_LBUTTONDBLCLK) &&
            IsLanguageStripVisible()) {
            RECT client = {};
            ClientRectOnScreen(window, client);
            const float x = static_cast<float>(static_cast<short>(LOWORD(lParam)));
            const float y = static_cast<float>(static_cast<short>(HIWORD(lParam)));
            const int flag = HitTestLanguageFlag(x, y, static_cast<float>(client.right - client.left),
                                                 static_cast<float>(client.bottom - client.top));
            if (flag >= 0) {
                if (message == WM_LBUTTONDOWN) SelectLanguageFromStrip(flag, window);
                return 0;
            }
        }
        return CallWindowProcA(overlay.previousWndProc, window, message, wParam, lParam);
    }

    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        overlay.SetOpen(false);
        overlay.SwallowCharactersOf(lParam);
        return 0;
    }
    ImGui_ImplWin32_WndProcHandler(window, message, wParam, lParam);
    switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
            SetCursor(LoadCursorW(nullptr, IDC_ARROW));
            return 1;
        }
        break;
    default:
        break;
    }
    return CallWindowProcA(overlay.previousWndProc, window, message, wParam, lParam);
}

SharedState* GetSharedState() {
    // The core is found by its export, not by the DirectInput file name, which may name the system's copy.
    static SharedState* const shared = []() -> SharedState* {
        // Runs once, at the first call, and a null result is kept too, so the core has to be
        // loaded before anything asks for the block.
        HMODULE core = FindCoreModule();
        auto get = core ? ProcAddress<SharedFn>(core, "VarnKelvane_Shared") : nullptr;
        return get ? get() : nullptr;
    }();
    return shared;
}

void ApplyOverlayStyle() {
    ImGuiStyle& style = ImGui::GetStyle();
    // Starts from the library's defaults, so nothing remains of an earlier style. Colours not set
    // below keep the values that the ImGuiStyle constructor gives them.
    style = ImGuiStyle();
    style.WindowRounding = 0.0f;
    style.FrameRounding = 0.0f;
    style.GrabRounding = 0.0f;
    style.PopupRounding = 0.0f;
    style.TabRounding = 0.0f;
    style.ScrollbarRounding = 0.0f;
    style.WindowBorderSize = 4.0f;
    style.PopupBorderSize = 4.0f;
    style.FrameBorderSize = 2.0f;
    style.ChildBorderSize = 2.0f;
    style.TabBorderSize = 2.0f;
    style.WindowPadding = ImVec2(28.0f, 24.0f);
    style.FramePadding = ImVec2(14.0f, 8.0f);
    style.ItemSpacing = ImVec2(14.0f, 12.0f);
    style.ScrollbarSize = 18.0f;
    style.GrabMinSize = 14.0f;

    const ImVec4 ink = Colour(kOverlayInk);
    const ImVec4 amber = Colour(kOverlayAmber);
    const ImVec4 red = Colour(kOverlayRed);
    const ImVec4 paper = Colour(kOverlayPaper);
    const ImVec4 beige = Colour(kOverlayBeige);
    const ImVec4 lightAmber(0.96f, 0.80f, 0.40f, 1.0f);
    const ImVec4 sand(0.86f, 0.82f, 0.73f, 1.0f);
    ImVec4* c = style.Colors;
    c[ImGuiCol_Text] = ink;
    c[ImGuiCol_TextDisabled] = ImVec4(0.43f, 0.40f, 0.35f, 1.0f);
    c[ImGuiCol_WindowBg] = beige;
    // Fully transparent, so child regions show the beige of the window behind them.
    c[ImGuiCol_ChildBg] = ImVec4(0.0f, 0.0f, 0.0f, 0.0f);
    c[ImGuiCol_PopupBg] = beige;
    c[ImGuiCol_Border] = ink;
    c[ImGuiCol_FrameBg] = paper;
    c[ImGuiCol_FrameBgHovered] = ImVec4(0.99f, 0.93f, 0.76f, 1.0f);
    c[ImGuiCol_FrameBgActive] = lightAmber;
    c[ImGuiCol_TitleBg] = ink;
    c[ImGuiCol_TitleBgActive] = ink;
    c[ImGuiCol_ScrollbarBg] = sand;
    c[ImGuiCol_ScrollbarGrab] = ink;
    c[ImGuiCol_ScrollbarGrabHovered] = red;
    c[ImGuiCol_CheckMark] = red;
    c[ImGuiCol_SliderGrab] = ink;
    c[ImGuiCol_SliderGrabActive] = red;
    c[ImGuiCol_Button] = amber;
    c[ImGuiCol_ButtonHovered] = lightAmber;
    c[ImGuiCol_ButtonActive] = red;
    c[ImGuiCol_Header] = amber;
    c[ImGuiCol_HeaderHovered] = lightAmber;
    c[ImGuiCol_HeaderActive] = red;
    c[ImGuiCol_Separator] = ink;
    c[ImGuiCol_TabHovered] = lightAmber;
    c[ImGuiCol_Tab] = sand;
    c[ImGuiCol_TabSelected] = amber;
    c[ImGuiCol_TabSelectedOverline] = red;
    c[ImGuiCol_PlotHistogram] = red;
    // The palette's amber at 60 % opacity: 0xEA, 0xBA and 0x40 over 255 are 0.92, 0.73 and 0.25.
    // The number is written out, so a change to kOverlayAmber has to be repeated here.
    c[ImGuiCol_TextSelectedBg] = ImVec4(0.92f, 0.73f, 0.25f, 0.60f);
    c[ImGuiCol_NavCursor] = red;
    // The palette's ink at 55 % opacity, also written out by hand.
    c[ImGuiCol_ModalWindowDimBg] = ImVec4(0.11f, 0.09f, 0.08f, 0.55f);
}

bool LoadOverlayFonts(float size) {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    wchar_t windows[MAX_PATH + 1] = {};
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH + 1);
    bool systemFont = false;
    // When the buffer is too small the function returns the size it needs, which is above
    // MAX_PATH, so the upper bound rejects that case as well as zero.
    if (length > 0 && length <= MAX_PATH) {
        // Tried in order of preference, and the first that loads ends the search. A missing file
        // is passed over silently; one that exists but cannot be read is logged.
        for (const wchar_t* name : {L"\\Fonts\\SegUIVar.ttf", L"\\Fonts\\segoeui.ttf"}) {
            const std::wstring path = std::wstring(windows, length) + name;
            if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
            // The atlas opens the file through the wide file functions from UTF-8, so any folder name works.
            if (atlas->AddFontFromFileTTF(Utf8(path).c_str(), size)) {
                systemFont = true;
                break;
            }
            Log("Font %ls could not be read: skipped", path.c_str());
        }
    } else {
        Log("Windows folder not found (%lu): no system font for the overlay", GetLastError());
    }

    // The atlas reads the embedded bytes where they lie and never frees them.
    ImFontConfig config;
    config.FontDataOwnedByAtlas = false;
    // The cast only satisfies the parameter's type. If no system font was loaded, this face is the
    // first in the atlas and so becomes the default.
    g_titleFont = atlas->AddFontFromMemoryTTF(const_cast<unsigned char*>(AntonFontData),
                                              static_cast<int>(AntonFontDataSize), size, &config);
    g_captionFont = atlas->AddFontFromMemoryTTF(const_cast<unsigned char*>(BebasNeueFontData),
                                                static_cast<int>(BebasNeueFontDataSize), size, &config);
    return systemFont;
}

ImFont* GetTitleFont() { return g_titleFont; }
ImFont* GetCaptionFont() { return g_captionFont; }

void DrawDotPattern(ImDrawList* drawList, const ImVec2& min, const ImVec2& max, uint32_t colour, float spacing,
                    float radius) {
    // A spacing of zero or less would never move the loops forward, and they would not end.
    if (spacing <= 0.0f) return;
    drawList->PushClipRect(min, max, true);
    const float half = spacing * 0.5f;
    int row = 0;
    for (float y = min.y + half; max.y > y; y += spacing, ++row) {
        // Odd rows start half a step further right. With spacing 10 from the origin, row 0 has
        // dots at x 5, 15, 25 on y 5, and row 1 at x 10, 20 on y 15.
        for (float x = (row % 2 == 0) ? min.x + half : min.x + spacing; max.x > x; x += spacing)
            drawList->AddCircleFilled(ImVec2(x, y), radius, colour, 6);
    }
    drawList->PopClipRect();
}

// Measures the text in the title face first, because the box behind it must be drawn before the
// text. Padding, border and shadow scale with the size: at 40 they are 14 by 3.2, 2.4 and 4.8, and
// the border never gets thinner than 2.
void DrawTitleBox(const char* text, float size) {
    ImGui::PushFont(g_titleFont, size);
    const ImVec2 textSize = ImGui::CalcTextSize(text);
    ImGui::PopFont();
    const float padX = 0.35f * size;
    const float padY = 0.08f * size;
    const float border = 0.06f * size;
    const float shadow = 0.12f * size;
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const ImVec2 max(pos.x + textSize.x + 2.0f * padX, pos.y + textSize.y + 2.0f * padY);

    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddRectFilled(ImVec2(pos.x + shadow, pos.y + shadow), ImVec2(max.x + shadow, max.y + shadow), kOverlayInk,
                            0.0f);
    drawList->AddRectFilled(pos, max, kOverlayAmber, 0.0f);
    drawList->AddRect(pos, max, kOverlayInk, 0.0f, 0, border > 2.0f ? border : 2.0f);

    ImGui::SetCursorScreenPos(ImVec2(pos.x + padX, pos.y + padY));
    ImGui::PushFont(g_titleFont, size);
    ImGui::PushStyleColor(ImGuiCol_Text, kOverlayInk);
    ImGui::TextUnformatted(text);
    ImGui::PopStyleColor();
    ImGui::PopFont();
    // Goes back to the corner and reserves the whole box with its shadow as one item, so that the
    // next widget is laid out clear of it and not just of the text.
    ImGui::SetCursorScreenPos(pos);
    ImGui::Dummy(ImVec2(max.x - pos.x + shadow, max.y - pos.y + shadow));
}

}  // namespace kelvane::d3d8
