#include "ReadableSlider.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>

#include "Overlay.h"

namespace kelvane::d3d8 {

namespace {

// Whether the slider shows its grab this frame (not while it is being typed into after a Ctrl+click).
bool ShowsGrab() { return ImGui::IsItemVisible() && !ImGui::TempInputIsActive(ImGui::GetItemID()); }

// The grab's place as the library lays it out for a horizontal slider over the last item's frame: 2 pixels
// inside the frame, at least the style's minimum size wide (an integer slider's grab covers one step when the
// frame is wide enough), its centre moving linearly between the two ends.
void DrawValueOverGrab(float ratio, float steps, const char* text) {
    const float padding = 2.0f;
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    const float length = max.x - min.x - 2.0f * padding;
    if (length < 1.0f) return;
    float grab = ImGui::GetStyle().GrabMinSize;
    if (steps >= 0.0f && length / (steps + 1.0f) > grab) grab = length / (steps + 1.0f);
    if (grab > length) grab = length;
    const float first = min.x + padding + grab * 0.5f;
    const float last = max.x - padding - grab * 0.5f;
    const float centre = first + (last - first) * ratio;

    // Where the library centres the value text in the frame.
    const ImVec2 size = ImGui::CalcTextSize(text);
    ImVec2 pos = min;
    if (max.x - min.x > size.x) pos.x += (max.x - min.x - size.x) * 0.5f;
    if (max.y - min.y > size.y) pos.y += (max.y - min.y - size.y) * 0.5f;

    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->PushClipRect(ImVec2(centre - grab * 0.5f, min.y + padding), ImVec2(centre + grab * 0.5f, max.y - padding),
                           true);
    drawList->AddText(ImGui::GetFont(), ImGui::GetFontSize(), pos, kOverlayPaper, text);
    drawList->PopClipRect();
}

float Ratio(float value, float min, float max) {
    if (!(max > min)) return 0.0f;
    const float t = (value - min) / (max - min);
    return t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
}

}  // namespace

bool ReadableSliderInt(const char* id, int* value, int min, int max, const char* format) {
    const bool changed = ImGui::SliderInt(id, value, min, max, format, 0);
    if (ShowsGrab()) {
        char text[64];
        std::snprintf(text, sizeof(text), format, *value);
        const int clamped = *value < min ? min : *value > max ? max : *value;
        DrawValueOverGrab(Ratio(static_cast<float>(clamped - min), 0.0f, static_cast<float>(max - min)),
                          static_cast<float>(max - min), text);
    }
    return changed;
}

bool ReadableSliderFloat(const char* id, float* value, float min, float max, const char* format) {
    const bool changed = ImGui::SliderFloat(id, value, min, max, format, 0);
    if (ShowsGrab()) {
        char text[64];
        std::snprintf(text, sizeof(text), format, static_cast<double>(*value));
        // A float slider's grab has the minimum size.
        DrawValueOverGrab(Ratio(*value, min, max), -1.0f, text);
    }
    return changed;
}

}  // namespace kelvane::d3d8
