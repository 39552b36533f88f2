#include "SettingsSave.h"

#include "Overlay.h"
#include "shared/Settings.h"

namespace kelvane::d3d8 {

namespace {

struct SavedView {
    bool taken = false;
    int32_t generation = 0;  // the core's settings generation the record belongs to
    Settings settings;
};

SavedView& View() {
    static SavedView view;
    return view;
}

int32_t CurrentGeneration() {
    const SharedState* shared = GetSharedState();
    return shared ? shared->settingsGeneration : 0;
}

}  // namespace

void BeginSettingsEdit() {
    SavedView& view = View();
    const int32_t generation = CurrentGeneration();
    // A new generation means the device reloaded the instance from the file the core wrote.
    if (view.taken && view.generation == generation) return;
    view.taken = true;
    view.generation = generation;
    view.settings = GetSettings();
}

void SaveRendererSettings() {
    BeginSettingsEdit();
    SavedView& view = View();
    SaveChangedSettings(view.settings, GetSettings());
    view.settings = GetSettings();
}

}  // namespace kelvane::d3d8
