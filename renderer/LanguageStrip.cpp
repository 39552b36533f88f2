/*
 * Lays out, draws and hit-tests the language flags, decides when they show and carries out a
 * selection. Drawing and clicking take their rectangles from the same LanguageFlagRect, so a click
 * lands on the flag that is seen. IsLanguageStripVisible gathers the core's shared block, the
 * overlay and the clock into plain values, which LanguageStripRule judges. One StripState links
 * the frames to the clicks: DrawLanguageStrip loads the current language into it, and
 * SelectLanguageFromStrip compares against that, changes it and notes a restart.
 */
#include "LanguageStrip.h"

#include <imgui.h>

#include <cmath>

#include "CoreBinding.h"
#include "Overlay.h"
#include "RestartHelper.h"
#include "SettingsSave.h"
#include "shared/CoreExports.h"
#include "shared/Log.h"
#include "shared/Paths.h"
#include "shared/Settings.h"

namespace kelvane::d3d8 {

// DrawLanguageFlag picks its picture by the same index, so a new order here needs one there. Each
// code must have three letters, because SelectLanguageFromStrip copies exactly three. The French
// name is split in two literals since the "a" after \xA7 would otherwise be read as another hex
// digit.
const LanguageEntry LanguageTable[kLanguageCount] = {
    {"det", "Deutsch"},
    {"int", "English"},
    {"frt",
     "Fran\xC3\xA7"
     "ais"},
    {"est", "Espa\xC3\xB1ol"},
    {"itt", "Italiano"},
};

namespace {

// Packed as ImGui expects: alpha in the top byte, then blue, green and red, so 0xFF0000DD is an
// opaque red.
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kWash = 0x96FFFFFF;
constexpr uint32_t kHeartbeatMs = 300;
constexpr uint32_t kMovieQuietMs = 500;

// Once restarting is true nothing here clears it. gameLanguage stays empty until the first draw or
// selection.
struct StripState {
    bool restarting = false;
    std::string gameLanguage;
};

StripState& State() {
    static StripState state;
    return state;
}

float Round(float value) { return std::roundf(value); }

// Folds only A to Z, whatever the locale; other bytes must match exactly. A shorter string differs
// at its terminator, so neither is read past its end. Neither pointer may be null.
bool EqualsAsciiIgnoringCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
        if (x == '\0') return true;
    }
}

struct Band {
    uint32_t colour;
    int weight;
};

// Band edges come from the running sum of weights, so each band starts exactly where the previous
// one ends. Weights 1, 2, 1 over a height of 40 give 0 to 10, 10 to 30 and 30 to 40.
void DrawBands(ImDrawList* drawList, const Band (&bands)[3], bool horizontal, float x0, float y0, float x1, float y1) {
    const int total = bands[0].weight + bands[1].weight + bands[2].weight;
    const float size = horizontal ? y1 - y0 : x1 - x0;
    int before = 0;
    for (const Band& band : bands) {
        const float from = size * static_cast<float>(before) / static_cast<float>(total);
        before += band.weight;
        const float to = size * static_cast<float>(before) / static_cast<float>(total);
        if (horizontal)
            drawList->AddRectFilled(ImVec2(x0, y0 + from), ImVec2(x1, y0 + to), band.colour, 0.0f);
        else
            drawList->AddRectFilled(ImVec2(x0 + from, y0), ImVec2(x0 + to, y1), band.colour, 0.0f);
    }
}

}  // namespace

int FindLanguage(const char* code) {
    for (int i = 0; i < kLanguageCount; ++i) {
        if (code && EqualsAsciiIgnoringCase(code, LanguageTable[i].code)) return i;
    }
    return -1;
}

// The menu's heartbeat must be less than 300 ms old, and the last movie tick at least 500 ms old;
// a movie stamp of 0 counts as no movie. Across the wrap, a heartbeat of 0xFFFFFFF0 and a now of
// 0x10 differ by 32 ms, which is still fresh.
bool LanguageStripRule(const LanguageStripConditions& c) {
    if (!c.sharedStatePresent || c.mainMenuShown == 0) return false;
    // Unsigned differences stay right across the tick counter's wrap-around.
    if (static_cast<uint32_t>(c.now - c.menuHeartbeat) >= kHeartbeatMs) return false;
    if (c.movieTickStamp != 0 && static_cast<uint32_t>(c.now - c.movieTickStamp) < kMovieQuietMs) return false;
    return !c.overlayOpen && c.renderWidth > 0;
}

bool IsLanguageStripVisible() {
    const SharedState* shared = GetSharedState();
    LanguageStripConditions conditions = {};
    conditions.sharedStatePresent = shared != nullptr;
    if (shared) {
        conditions.mainMenuShown = shared->mainMenuShown;
        conditions.menuHeartbeat = shared->menuHeartbeat;
        conditions.movieTickStamp = shared->movieTickStamp;
        conditions.renderWidth = shared->renderWidth;
    }
    conditions.overlayOpen = GetOverlay().open;
    // Read after the stamps: a stamp newer than now would make the unsigned difference huge and
    // look stale.
    conditions.now = GetTickCount();
    return LanguageStripRule(conditions);
}

// Fits the game image into the display, then places the row centred at 95.65% of the image's
// height. A 640 x 480 image on 1920 x 1080 covers 1440 x 1080: flags are 48 x 32 with gaps of 16,
// the row is 304 wide, and flag 0 starts at x 808, y 1017. Whole-pixel sizes keep the spacing
// even.
FlagRect LanguageFlagRect(int index, float W, float H, int32_t renderWidth, int32_t renderHeight) {
    // A height of 0 becomes 1, which avoids dividing by zero. With a width of 0 the ratio is 0,
    // and the flags are sized from the full display height.
    const float r = static_cast<float>(renderWidth) / static_cast<float>(renderHeight > 1 ? renderHeight : 1);
    float imageWidth = W, imageHeight = W / r;
    if (W / H > r) {
        imageWidth = H * r;
        imageHeight = H;
    }
    const float h = Round(0.03f * imageHeight);
    const float w = Round(1.5f * h);
    const float g = Round(0.5f * h);
    const float x0 = Round((W - imageWidth) / 2.0f + imageWidth / 2.0f - (4.0f * g + 5.0f * w) / 2.0f +
                           static_cast<float>(index) * (w + g));
    const float y0 = Round((H - imageHeight) / 2.0f + 0.9565f * imageHeight - h / 2.0f);
    return {x0, y0, x0 + w, y0 + h};
}

int HitTestLanguageFlagFor(float x, float y, float W, float H, int32_t renderWidth, int32_t renderHeight) {
    for (int i = 0; i < kLanguageCount; ++i) {
        const FlagRect rect = LanguageFlagRect(i, W, H, renderWidth, renderHeight);
        // Two pixels of tolerance on each side; where neighbouring zones overlap on a tiny image,
        // the left flag wins.
        if (x >= rect.x0 - 2.0f && x <= rect.x1 + 2.0f && y >= rect.y0 - 2.0f && y <= rect.y1 + 2.0f) return i;
    }
    return -1;
}

void GetLanguageFlagRect(int index, float W, float H, float min[2], float max[2]) {
    const SharedState* shared = GetSharedState();
    const FlagRect rect =
        LanguageFlagRect(index, W, H, shared ? shared->renderWidth : 0, shared ? shared->renderHeight : 0);
    min[0] = rect.x0;
    min[1] = rect.y0;
    max[0] = rect.x1;
    max[1] = rect.y1;
}

int HitTestLanguageFlag(float x, float y, float W, float H) {
    const SharedState* shared = GetSharedState();
    if (!shared) return -1;
    return HitTestLanguageFlagFor(x, y, W, H, shared->renderWidth, shared->renderHeight);
}

void DrawLanguageFlag(ImDrawList* drawList, int index, float x0, float y0, float x1, float y1) {
    const float w = x1 - x0;
    const float h = y1 - y0;
    switch (index) {
    case 0:
        DrawBands(drawList, {{0xFF000000, 1}, {0xFF0000DD, 1}, {0xFF00CEFF, 1}}, true, x0, y0, x1, y1);
        return;
    case 1: {
        constexpr uint32_t blue = 0xFF692101;
        constexpr uint32_t red = 0xFF2E10C8;
        drawList->AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y1), blue, 0.0f);
        // The thick diagonals would stick out at the corners without this clip.
        drawList->PushClipRect(ImVec2(x0, y0), ImVec2(x1, y1), true);
        drawList->AddLine(ImVec2(x0, y0), ImVec2(x1, y1), kWhite, 0.2f * h);
        drawList->AddLine(ImVec2(x0, y1), ImVec2(x1, y0), kWhite, 0.2f * h);
        drawList->AddLine(ImVec2(x0, y0), ImVec2(x1, y1), red, 0.07f * h);
        drawList->AddLine(ImVec2(x0, y1), ImVec2(x1, y0), red, 0.07f * h);
        drawList->PopClipRect();
        const float cx = (x0 + x1) / 2.0f, cy = (y0 + y1) / 2.0f;
        drawList->AddRectFilled(ImVec2(x0, cy - 0.17f * h), ImVec2(x1, cy + 0.17f * h), kWhite, 0.0f);
        // At the strip's 3:2 shape 0.11 w is 0.165 h, so the upright arm looks as thick as the
        // level one at 0.17 h.
        drawList->AddRectFilled(ImVec2(cx - 0.11f * w, y0), ImVec2(cx + 0.11f * w, y1), kWhite, 0.0f);
        drawList->AddRectFilled(ImVec2(x0, cy - 0.1f * h), ImVec2(x1, cy + 0.1f * h), red, 0.0f);
        drawList->AddRectFilled(ImVec2(cx - 0.066f * w, y0), ImVec2(cx + 0.066f * w, y1), red, 0.0f);
        return;
    }
    case 2:
        DrawBands(drawList, {{0xFF952300, 1}, {kWhite, 1}, {0xFF3929ED, 1}}, false, x0, y0, x1, y1);
        return;
    case 3:
        DrawBands(drawList, {{0xFF1B15AA, 1}, {0xFF00BFF1, 2}, {0xFF1B15AA, 1}}, true, x0, y0, x1, y1);
        return;
    default:
        DrawBands(drawList, {{0xFF469200, 1}, {kWhite, 1}, {0xFF372BCE, 1}}, false, x0, y0, x1, y1);
        return;
    }
}

void DrawLanguageStrip(float W, float H, float mouseX, float mouseY) {
    StripState& state = State();
    if (state.gameLanguage.empty()) state.gameLanguage = ReadGameIniString("Engine.Engine", "Language", "int");
    ImDrawList* drawList = ImGui::GetForegroundDrawList();
    // Tested against the unlifted rectangles, so the lift below cannot move a flag out from under
    // the pointer and make it flicker.
    const int hovered = state.restarting ? -1 : HitTestLanguageFlag(mouseX, mouseY, W, H);
    for (int i = 0; i < kLanguageCount; ++i) {
        float min[2], max[2];
        GetLanguageFlagRect(i, W, H, min, max);
        float x0 = min[0], y0 = min[1], x1 = max[0], y1 = max[1];
        const bool current = EqualsAsciiIgnoringCase(state.gameLanguage.c_str(), LanguageTable[i].code);
        if (i == hovered && !current) {
            const float lift = Round(0.08f * (y1 - y0));
            y0 -= lift;
            y1 -= lift;
        }
        const float h = y1 - y0;
        const float border = current ? std::fmax(h * 0.09f, 1.5f) : std::fmax(h * 0.05f, 1.5f);
        const float shadow = Round(0.1f * h);
        drawList->AddRectFilled(ImVec2(x0 + shadow, y0 + shadow), ImVec2(x1 + shadow, y1 + shadow), kBlack, 0.0f);
        DrawLanguageFlag(drawList, i, x0, y0, x1, y1);
        if (!current && i != hovered) drawList->AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y1), kWash, 0.0f);
        drawList->AddRect(ImVec2(x0, y0), ImVec2(x1, y1), kBlack, 0.0f, 0, border);

        // During a restart hovered is -1, so the only label is the one over the newly selected
        // flag.
        const char* label = i == hovered                    ? LanguageTable[i].displayName
                            : (current && state.restarting) ? "Restarting..."
                                                            : nullptr;
        if (!label) continue;
        const float f = ImGui::GetFontSize();
        const ImVec2 text = ImGui::CalcTextSize(label);
        const float left = (x0 + x1 - text.x) / 2.0f - 0.4f * f;
        // The box ends 0.4 of the font size above the flag, with 0.15 of padding above and below
        // the text.
        const float top = y0 - text.y - 0.7f * f;
        const float right = left + text.x + 0.8f * f;
        const float bottom = top + text.y + 0.3f * f;
        drawList->AddRectFilled(ImVec2(left + 3.0f, top + 3.0f), ImVec2(right + 3.0f, bottom + 3.0f), kBlack, 0.0f);
        drawList->AddRectFilled(ImVec2(left, top), ImVec2(right, bottom), kWhite, 0.0f);
        drawList->AddRect(ImVec2(left, top), ImVec2(right, bottom), kBlack, 0.0f, 0, 2.0f);
        drawList->AddText(ImVec2(left + 0.4f * f, top + 0.15f * f), kBlack, label);
    }
}

// Does nothing when the core or its export is not found.
void CallSetEngineString(const char* section, const char* key, const char* value) {
    // Looked up at every call, through the module that really is the core.
    if (HMODULE core = FindCoreModule()) {
        if (auto set = ProcAddress<SetEngineStringFn>(core, "VarnKelvane_SetEngineString")) set(section, key, value);
    }
}

// Both files are written before the restart, so that the new process finds the language. Index -1,
// a second click during a restart and a click on the current language are ignored.
void SelectLanguageFromStrip(int index, HWND gameWindow) {
    StripState& state = State();
    if (state.restarting || index < 0 || index >= kLanguageCount) return;
    const char* code = LanguageTable[index].code;
    if (EqualsAsciiIgnoringCase(state.gameLanguage.c_str(), code)) return;
    CallSetEngineString("Engine.Engine", "Language", code);
    BeginSettingsEdit();
    GetSettings().Language = std::wstring(code, code + 3);
    SaveRendererSettings();
    state.gameLanguage = code;
    Log("Language %s selected in the main menu: restarting", code);
    state.restarting = RestartGame(gameWindow);
}

std::string ReadGameIniString(const char* section, const char* key, const char* fallback) {
    // Wide calls throughout, so that an install folder outside the 8-bit code page still finds its Varn.ini.
    const std::wstring path = BaseFolder() + L"Varn.ini";
    auto widen = [](const char* text) {
        std::wstring wide;
        // Through unsigned char, since a byte above 0x7F would otherwise be sign-extended into a
        // wrong wide character.
        for (const char* c = text ? text : ""; *c; ++c)
            wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
        return wide;
    };
    // Holds 63 characters and the terminator; longer values are cut.
    wchar_t buffer[64] = {};
    GetPrivateProfileStringW(widen(section).c_str(), widen(key).c_str(), widen(fallback).c_str(), buffer, 64,
                             path.c_str());
    buffer[63] = L'\0';
    std::string result;
    // Characters below 0x100 become one byte each, the rest a question mark.
    for (const wchar_t* c = buffer; *c; ++c) result.push_back(*c < 0x100 ? static_cast<char>(*c) : '?');
    return result;
}

// A reference to the live state, so it follows a later selection.
const std::string& GameLanguage() { return State().gameLanguage; }
bool LanguageRestarting() { return State().restarting; }

}  // namespace kelvane::d3d8
