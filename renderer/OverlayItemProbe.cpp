/*
 * Records the rectangles and names of the overlay's controls during a frame and writes them to a
 * text file at its end. Dear ImGui's hooks fill one shared list as the controls are laid out: one
 * hook adds the item, the other attaches its label, in whichever order the two arrive. Starting
 * the probe must follow the creation of the ImGui context, because the switch for the hooks lives
 * there.
 */
#include "OverlayItemProbe.h"

#include <windows.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace kelvane::d3d8 {

namespace {

struct ProbedItem {
    ImGuiID id;
    ImRect full;
    ImRect visible;
    std::string label;  // its own, from the library
    std::string row;    // the settings row it is the control of
};

struct Probe {
    std::wstring file;
    std::vector<ProbedItem> items;
    // Labels the library reported before their item (tabs do so).
    std::vector<std::pair<ImGuiID, std::string>> early;
    // Waits here until the next item registers, which takes it.
    std::string nextRow;
};

Probe& State() {
    static Probe probe;
    return probe;
}

}  // namespace

void StartOverlayItemProbe() {
    Probe& probe = State();
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"KELVANE_OVERLAY_ITEMS", path, MAX_PATH);
    // A length of MAX_PATH or more means the path did not fit the buffer; like an unset variable,
    // it leaves the probe off.
    probe.file = length > 0 && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
    probe.items.clear();
    if (ImGuiContext* context = ImGui::GetCurrentContext()) context->TestEngineHookItems = !probe.file.empty();
}

void FinishOverlayItemFrame() {
    Probe& probe = State();
    if (probe.file.empty()) return;
    // Mode "wb" truncates, so the file holds the latest written frame only.
    if (FILE* out = _wfopen(probe.file.c_str(), L"wb")) {
        for (const ProbedItem& item : probe.items) {
            // An item with both names gives two lines with the same rectangles; one with neither
            // gives none.
            for (const std::string* name : {&item.row, &item.label}) {
                if (name->empty()) continue;
                std::fprintf(out, "%s\t%.1f %.1f %.1f %.1f\t%.1f %.1f %.1f %.1f\n", name->c_str(), item.full.Min.x,
                             item.full.Min.y, item.full.Max.x, item.full.Max.y, item.visible.Min.x, item.visible.Min.y,
                             item.visible.Max.x, item.visible.Max.y);
            }
        }
        std::fclose(out);
    }
    // Cleared even when the file could not be opened, so the lists never grow across frames.
    probe.items.clear();
    probe.early.clear();
    probe.nextRow.clear();
}

void NameNextOverlayItem(const char* row) {
    Probe& probe = State();
    if (!probe.file.empty()) probe.nextRow = row ? row : "";
}

}  // namespace kelvane::d3d8

// The library's hooks (IMGUI_ENABLE_TEST_ENGINE), called only while TestEngineHookItems is set.
void ImGuiTestEngineHook_ItemAdd(ImGuiContext* context, ImGuiID id, const ImRect& bb, const ImGuiLastItemData* data) {
    const ImRect full = data ? data->Rect : bb;
    ImRect visible = full;
    if (ImGuiWindow* window = context->CurrentWindow) visible.ClipWithFull(window->ClipRect);
    if (visible.Min.x > visible.Max.x || visible.Min.y > visible.Max.y) visible = ImRect(0.0f, 0.0f, 0.0f, 0.0f);
    kelvane::d3d8::Probe& probe = kelvane::d3d8::State();
    kelvane::d3d8::ProbedItem item{id, full, visible, {}, {}};
    // The swap empties the pending name, so just the first item after it was set gets the row.
    item.row.swap(probe.nextRow);
    for (auto& early : probe.early) {
        if (early.first == id) item.label = early.second;
    }
    probe.items.push_back(std::move(item));
}

void ImGuiTestEngineHook_ItemInfo(ImGuiContext*, ImGuiID id, const char* label, ImGuiItemStatusFlags) {
    kelvane::d3d8::Probe& probe = kelvane::d3d8::State();
    if (!label) return;
    // The label follows its item's registration, usually at once; a tab reports it first.
    for (auto item = probe.items.rbegin(); item != probe.items.rend(); ++item) {
        // Searched from the newest, so an id registered twice gives the label to its latest item.
        if (item->id != id) continue;
        // The first label stays; later reports for that item change nothing.
        if (item->label.empty()) item->label = label;
        return;
    }
    probe.early.emplace_back(id, label);
}

void ImGuiTestEngineHook_Log(ImGuiContext*, const char*, ...) {}

const char* ImGuiTestEngine_FindItemDebugLabel(ImGuiContext*, ImGuiID) { return nullptr; }
