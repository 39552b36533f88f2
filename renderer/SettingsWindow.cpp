// The overlay's settings window: the dimmed game image, one fixed centred window with the brand header, the
// settings page and a footer with the restart notice or the closing hint.
#include <imgui.h>

#include "CoreBinding.h"
#include "LanguageStrip.h"
#include "Overlay.h"
#include "SettingsPage.h"
#include "shared/CoreExports.h"

namespace kelvane::d3d8 {

namespace {

// The top byte is the alpha: 0x78 is 120 of 255, so the game image is covered with black at about
// 47%.
constexpr uint32_t kDimColour = 0x78000000;
constexpr uint32_t kDotColour = 0xFFBAD4E0;
constexpr const char* kVersion = "1.0";

}  // namespace

void Overlay::OnSettingsChanged(bool restart) {
    // Looked up at every call: the core may be found later than the overlay was set up.
    if (HMODULE core = FindCoreModule()) {
        // A core without this export is tolerated: the lookup is tested before the call.
        if (auto reload = ProcAddress<ReloadSettingsFn>(core, "VarnKelvane_ReloadSettings")) reload();
    }
    // A later change that needs no restart leaves the flag set, so the notice stays up.
    if (restart) restartNeeded = true;
}

// True means just that the shared state exists; the sizes may still be 0, which the page checks
// for itself.
bool QueryRenderSize(int32_t& width, int32_t& height) {
    const SharedState* shared = GetSharedState();
    if (!shared) return false;
    width = shared->renderWidth;
    height = shared->renderHeight;
    return true;
}

void Overlay::Draw() {
    const float fs = ImGui::GetFontSize();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0.0f, 0.0f), display, kDimColour, 0.0f);

    const float width = 30.0f * fs;
    const float height = 24.0f * fs;
    ImGui::SetNextWindowSize(ImVec2(width, height), ImGuiCond_Always);
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // The window itself never scrolls: the header and the footer stay put and only the rows between them scroll
    // (in the page's own region). At small font sizes the footer reaches into the bottom padding, which would
    // otherwise let keyboard navigation scroll the window by those few pixels.
    ImGui::SetNextWindowScroll(ImVec2(0.0f, 0.0f));
    ImGui::Begin("Quellor", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                     ImGuiWindowFlags_NoScrollWithMouse);
    const ImVec2 origin = ImGui::GetWindowPos();
    DrawDotPattern(ImGui::GetWindowDrawList(), origin, ImVec2(origin.x + width, origin.y + height), kDotColour,
                   0.5f * fs, 0.05f * fs);

    DrawTitleBox("QUELLOR", 1.7f * fs);
    ImGui::SameLine(0.0f, 0.8f * fs);
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 0.55f * fs);
    ImGui::PushFont(GetCaptionFont(), 1.3f * fs);
    ImGui::TextDisabled("V%s  -  BY ORVELDANE", kVersion);
    ImGui::PopFont();
    ImGui::Separator();

    OverlayPageCallbacks callbacks;
    callbacks.settingsChanged = [this](bool restart) { OnSettingsChanged(restart); };
    callbacks.setEngineString = CallSetEngineString;
    callbacks.readGameIniString = ReadGameIniString;
    callbacks.queryRenderSize = QueryRenderSize;
    const float footerTop = height - 3.2f * fs;
    DrawSettingsPage(callbacks, footerTop - ImGui::GetStyle().ItemSpacing.y);

    ImGui::SetCursorPosY(footerTop);
    ImGui::Separator();
    if (restartNeeded)
        ImGui::TextColored(ImVec4(0.85f, 0.12f, 0.10f, 1.0f), "Restart the game to apply.");
    else
        ImGui::TextDisabled("F10 / Esc to close");
    ImGui::SameLine();
    ImGui::SetCursorPosX(width - 7.0f * fs);
    if (ImGui::Button("Close", ImVec2(5.5f * fs, 0.0f))) SetOpen(false);
    ImGui::End();
}

}  // namespace kelvane::d3d8
