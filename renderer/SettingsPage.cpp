/*
 * Draws the tabbed settings rows with ImGui and writes what the user changes straight into the
 * shared settings instance. DrawSettingsPage first has the unedited settings recorded, then
 * gathers what the rows share into a Page and passes it through RowsRegion to the function of the
 * selected tab. A row calls Page::Commit when a choice is made or a slider is released, which
 * saves the file and then tells the callback. The helpers at the end convert between slider values
 * and stored values.
 */
#include "SettingsPage.h"

#include <imgui.h>

#include <cmath>
#include <cstdio>

#include "LanguageStrip.h"
#include "OverlayItemProbe.h"
#include "ReadableSlider.h"
#include "SettingsSave.h"
#include "shared/Settings.h"

namespace kelvane::d3d8 {

namespace {

constexpr float kControlColumn = 9.0f;  // font sizes from the window's left edge

struct Page {
    const OverlayPageCallbacks& callbacks;
    float fs;
    DisplayMode modeAtStart;
    // When true, both sizes below are above zero, so FovAspect can divide by them; when false they
    // must not be used.
    bool sizeKnown;
    int32_t renderWidth;
    int32_t renderHeight;
    // Window-local y at which the rows' region ends (the footer lies below).
    float rowsBottom;
    // Where the controls start in the rows' region: 9 font sizes from the settings window's left edge.
    float controlColumn;

    // Saves before it calls back, so that a listener that reloads from the file finds the new
    // values there.
    void Commit(bool restart) const {
        SaveRendererSettings();
        if (callbacks.settingsChanged) callbacks.settingsChanged(restart);
    }
};

// Shows the row's name, since the control's own label starts with ## and stays hidden. The control
// must come right after this call, because the width is set for the next item only.
void Label(const Page& page, const char* text) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(text);
    NameNextOverlayItem(text);
    ImGui::SameLine(page.controlColumn);
    ImGui::SetNextItemWidth(-1.0f);
}

void Note(const char* text) {
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextDisabled("%s", text);
    ImGui::PopTextWrapPos();
}

// The rows of the selected tab lie in a region of their own between the tab bar and the footer: it scrolls by
// itself when they do not fit and clips them, so nothing of a row is drawn over the header or the footer, and
// the footer's controls are never covered by a row that would take their clicks. Keyboard navigation crosses
// its border as if the rows lay in the window.
template <typename Rows>
void RowsRegion(const Page& page, Rows rows) {
    // ImGui takes a child height of zero or less as relative to the space left, which would run
    // into the footer, so the height is at least 1. With the cursor at 90 and rowsBottom at 330 it
    // is 240.
    const float height = page.rowsBottom - ImGui::GetCursorPosY();
    ImGui::BeginChild("rows", ImVec2(0.0f, height > 1.0f ? height : 1.0f), ImGuiChildFlags_NavFlattened, 0);
    // The drop-down lists opened from the rows: a band above the first item and below the last as wide as
    // half the gap between two items, not the window's own padding.
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(style.FramePadding.x, style.ItemSpacing.y * 0.5f));
    rows(page);
    ImGui::PopStyleVar();
    ImGui::EndChild();
}

// Gives the list position of a stored value. A value outside the list shows as the fallback entry
// and stays stored until the user picks another.
template <typename T, size_t N>
int IndexOf(const T (&values)[N], T value, int fallback) {
    for (size_t i = 0; i < N; ++i) {
        if (values[i] == value) return static_cast<int>(i);
    }
    return fallback;
}

void DisplayTab(const Page& page) {
    Settings& s = GetSettings();

    static const char* const modes[] = {"Borderless", "Windowed"};
    int mode = s.Mode == DisplayModeWindowed ? 1 : 0;
    Label(page, "Mode");
    if (ImGui::Combo("##mode", &mode, modes, 2)) {
        // The borderless limit is 100, so a larger scale left from windowed mode is cut here and
        // saved together with the mode.
        if (mode == 0 && s.RenderScale > 100) s.RenderScale = 100;
        s.Mode = static_cast<DisplayMode>(1 + mode);
        page.Commit(false);
    }

    static const char* const aspects[] = {"Auto", "4:3", "16:10", "16:9", "21:9", "32:9"};
    static const float aspectValues[] = {0.0f, 4.0f / 3.0f, 1.6f, 16.0f / 9.0f, 7.0f / 3.0f, 32.0f / 9.0f};
    int aspect = 0;
    // Starts at 1, so 0 and ratios that match no entry show as Auto. The tolerance accepts rounded
    // values: 1.78 is about 0.002 from 16:9 and selects entry 3.
    for (int i = 1; i < 6; ++i) {
        if (std::fabs(aspectValues[i] - s.AspectRatio) < 0.01f) {
            aspect = i;
            break;
        }
    }
    Label(page, "Aspect ratio");
    if (ImGui::Combo("##aspect", &aspect, aspects, 6)) {
        s.AspectRatio = aspectValues[aspect];
        page.Commit(false);
    }

    if (s.RenderWidth > 0) {
        Label(page, "Render res");
        ImGui::Text("%d x %d (fixed in ini)", s.RenderWidth, s.RenderHeight);
        ImGui::SameLine();
        if (ImGui::SmallButton("Reset")) {
            s.RenderHeight = 0;
            s.RenderWidth = 0;
            page.Commit(false);
        }
    } else {
        const int limit = page.modeAtStart == DisplayModeWindowed ? 200 : 100;
        if (s.RenderScale > limit) s.RenderScale = limit;
        // The slider needs a printf format of its own, so the percent signs are doubled once more
        // here: the buffer holds %d%% and the size, and a value of 75 shows as 75%. The size is
        // the one queried for this frame, not one worked out from the slider.
        char format[48];
        if (page.sizeKnown)
            std::snprintf(format, sizeof(format), "%%d%%%%  (%d x %d)", page.renderWidth, page.renderHeight);
        else
            std::snprintf(format, sizeof(format), "%%d%%%%");
        Label(page, "Render scale");
        int scale = s.RenderScale;
        if (ReadableSliderInt("##scale", &scale, 25, limit, format)) s.RenderScale = scale;
        // While the slider moves, only memory changes; the save comes once, on release. The check
        // concerns the last item, so nothing may be drawn between it and the slider. Snapping
        // cannot leave the range, whose ends are multiples of 5: 98 becomes 100.
        if (ImGui::IsItemDeactivatedAfterEdit()) {
            s.RenderScale = SnapToFive(s.RenderScale);
            page.Commit(false);
        }
        if (page.modeAtStart == DisplayModeWindowed && s.RenderScale > 100)
            Note("Above 100%: supersampling, capped at screen resolution.");
    }

    static const char* const filters[] = {"Nearest", "Bilinear", "Lanczos", "FSR 1.0"};
    int filter = static_cast<int>(s.ScalingFilter);
    Label(page, "Upscaler");
    if (ImGui::Combo("##filter", &filter, filters, 4)) {
        s.ScalingFilter = static_cast<UpscaleFilter>(filter);
        page.Commit(false);
    }

    if (s.ScalingFilter == UpscaleFilterFsr) {
        // The slider runs against the stored value: a stored 0.25 shows as 1.75.
        float sharp = 2.0f - s.Sharpness;
        Label(page, "Sharpness");
        if (ReadableSliderFloat("##sharp", &sharp, 0.0f, 2.0f, "%.2f")) s.Sharpness = 2.0f - sharp;
        if (ImGui::IsItemDeactivatedAfterEdit()) page.Commit(false);
    }

    Label(page, "V-Sync");
    if (ImGui::Checkbox("##vsync", &s.VSync)) page.Commit(false);

    static const char* const caps[] = {"Refresh rate", "30", "60", "120", "144", "160", "Off"};
    static const int32_t capValues[] = {1, 30, 60, 120, 144, 160, 0};
    int cap = IndexOf(capValues, s.MaxFPS, 6);
    Label(page, "FPS cap");
    if (ImGui::Combo("##fps", &cap, caps, 7)) {
        s.MaxFPS = capValues[cap];
        page.Commit(false);
    }

    int hud = HudPercentFor(s.UIHeight);
    Label(page, "HUD size");
    // Dragging stores a height at once; release stores it again from the snapped percentage: 78
    // becomes 80, a height of 750.
    if (ReadableSliderInt("##ui", &hud, 50, 150, "%d%%")) s.UIHeight = UIHeightForPercent(hud);
    if (ImGui::IsItemDeactivatedAfterEdit()) {
        s.UIHeight = UIHeightForPercent(SnapToFive(hud));
        page.Commit(false);
    }
    Note("In-game Video > Resolution lists render scale steps (33-100%) and applies on Enter.");
}

void GraphicsTab(const Page& page) {
    Settings& s = GetSettings();
    static const char* const anisotropy[] = {"Off", "2x", "4x", "8x", "16x"};
    static const int32_t anisotropyValues[] = {1, 2, 4, 8, 16};
    int aniso = IndexOf(anisotropyValues, s.Anisotropy, 4);
    Label(page, "Anisotropic");
    if (ImGui::Combo("##aniso", &aniso, anisotropy, 5)) {
        s.Anisotropy = anisotropyValues[aniso];
        page.Commit(false);
    }

    static const char* const msaa[] = {"Off", "2x", "4x", "8x"};
    static const int32_t msaaValues[] = {0, 2, 4, 8};
    int samples = IndexOf(msaaValues, s.MSAA, 0);
    Label(page, "MSAA");
    if (ImGui::Combo("##msaa", &samples, msaa, 4)) {
        s.MSAA = msaaValues[samples];
        page.Commit(true);
    }

    static const char* const fonts[] = {"Original", "Original HD", "Segoe UI"};
    Label(page, "Menu font");
    int font = s.FontStyle;
    if (ImGui::Combo("##font", &font, fonts, 3)) {
        s.FontStyle = font;
        page.Commit(true);
    }
}

// Picks the aspect for the FOV row: the user's ratio, else that of the render size, else that of
// the primary screen. GetSystemMetrics returns 0 on failure, hence the lower bound on the height.
float FovAspect(const Page& page, const Settings& s) {
    if (s.AspectRatio > 0.0f) return s.AspectRatio;
    if (page.sizeKnown) return static_cast<float>(page.renderWidth) / static_cast<float>(page.renderHeight);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    return static_cast<float>(GetSystemMetrics(SM_CXSCREEN)) / static_cast<float>(height > 1 ? height : 1);
}

void InputTab(const Page& page) {
    Settings& s = GetSettings();
    Label(page, "Sensitivity");
    ReadableSliderFloat("##sens", &s.Sensitivity, 0.1f, 4.0f, "%.2f");
    if (ImGui::IsItemDeactivatedAfterEdit()) page.Commit(false);

    Label(page, "Raw input");
    if (ImGui::Checkbox("##raw", &s.RawMouse)) page.Commit(true);

    Label(page, "Smoothing");
    if (ImGui::Checkbox("##smooth", &s.MouseSmoothing)) page.Commit(false);

    const float aspect = FovAspect(page, s);
    float v = s.FOV > 0.0f ? s.FOV : 85.0f;
    const float here = FovAngleAtAspect(v, aspect);
    char format[64];
    // Only the second angle is filled in now; the first stays a %.0f for the slider. At 16:9 a
    // value of 90 reads 106 here.
    std::snprintf(format, sizeof(format), "%%.0f\xC2\xB0 at 4:3  =  %.0f\xC2\xB0 here", static_cast<double>(here));
    Label(page, "FOV");
    if (ReadableSliderFloat("##fov", &v, 70.0f, 110.0f, format)) s.FOV = StoredFov(v);
    if (ImGui::IsItemDeactivatedAfterEdit()) page.Commit(false);
    Note("Hor+: set for 4:3, wider screens see more to the sides. Default 85.");
}

void GameTab(const Page& page) {
    Settings& s = GetSettings();
    const std::string current = page.callbacks.readGameIniString
                                    ? page.callbacks.readGameIniString("Engine.Engine", "Language", "int")
                                    : std::string("int");
    int language = FindLanguage(current.c_str());
    if (language < 0) language = 1;
    const char* names[kLanguageCount];
    for (int i = 0; i < kLanguageCount; ++i) names[i] = LanguageTable[i].displayName;
    Label(page, "Text language");
    if (ImGui::Combo("##lang", &language, names, kLanguageCount)) {
        // Three characters are copied into s.Language below, so a code in the table must have at
        // least three.
        const char* code = LanguageTable[language].code;
        if (page.callbacks.setEngineString) page.callbacks.setEngineString("Engine.Engine", "Language", code);
        // The strip keeps showing the language the game runs in, so that a click on the new flag restarts into it.
        s.Language = std::wstring(code, code + 3);
        page.Commit(true);
    }
    Note("Voice-over stays in the installed language.");

    Label(page, "Skip intros");
    if (ImGui::Checkbox("##intro", &s.SkipIntro)) page.Commit(false);
}

}  // namespace

// Division truncates, so adding 2 first rounds to the nearest multiple for values from 0 up: 72
// gives 74 / 5 = 14, thus 70, and 73 gives 75.
int SnapToFive(int value) { return 5 * ((value + 2) / 5); }

// Percentage and height are inversely proportional, with 100 percent at 600: a height of 400 gives
// 150.
int HudPercentFor(int32_t uiHeight) { return uiHeight > 0 ? static_cast<int>(std::lround(60000.0 / uiHeight)) : 100; }

int32_t UIHeightForPercent(int percent) { return static_cast<int32_t>(std::lround(60000.0 / percent)); }

float FovAngleAtAspect(float v, float aspect) {
    // The factor 0.75 turns the 4:3 tangent into the tangent at the actual aspect (Hor+).
    const float r = 3.14159265358979f / 180.0f;
    // The tangent of half the angle is scaled, not the angle. For 90 degrees at 16:9 it becomes 1
    // x 1.778 x 0.75 = 1.333, whose arctangent of 53.13 degrees doubles to 106.3. At 4:3 the
    // factors cancel and v comes back.
    return 2.0f * static_cast<float>(std::atan(std::tan(static_cast<double>(v * 0.5f * r)) * aspect * 0.75f)) / r;
}

float StoredFov(float v) { return std::fabs(v - 85.0f) < 0.5f ? 0.0f : v; }

void DrawSettingsPage(const OverlayPageCallbacks& callbacks, float rowsBottom) {
    // Must come before the rows, which edit in place: a record taken later would already hold the
    // edit, and the save would find no difference to write.
    BeginSettingsEdit();
    int32_t width = 0, height = 0;
    const bool known = callbacks.queryRenderSize && callbacks.queryRenderSize(width, height) && width > 0 && height > 0;
    const float fs = ImGui::GetFontSize();
    // The rows' region starts at the window's padding, the controls' column is measured from the window's edge.
    const float rowsLeft = ImGui::GetCursorScreenPos().x - ImGui::GetWindowPos().x;
    const float controlColumn = kControlColumn * fs - rowsLeft;
    const Page page{callbacks, fs, GetSettings().Mode, known, width, height, rowsBottom, controlColumn};
    if (!ImGui::BeginTabBar("settings", 0)) return;
    if (ImGui::BeginTabItem("Display", nullptr, 0)) {
        RowsRegion(page, DisplayTab);
        ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Graphics", nullptr, 0)) {
        RowsRegion(page, GraphicsTab);
        ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Input", nullptr, 0)) {
        RowsRegion(page, InputTab);
        ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Game", nullptr, 0)) {
        RowsRegion(page, GameTab);
        ImGui::EndTabItem();
    }
    ImGui::EndTabBar();
}

}  // namespace kelvane::d3d8
