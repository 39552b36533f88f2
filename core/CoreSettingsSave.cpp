#include "core/CoreSettingsSave.h"

#include <windows.h>

#include <vector>

#include "shared/CoreExports.h"
#include "shared/Settings.h"

namespace kelvane {

namespace {

// The core's settings as the file held them when the core last loaded or saved it.
Settings& KnownFile() {
    static Settings known;
    return known;
}

// Keys only the core uses: the window's placement and its monitor. Every other key shows in the renderer (its
// overlay, presenter or strip).
bool OnlyTheCoreReads(const std::wstring& key) {
    for (const wchar_t* own : {L"WindowWidth", L"WindowHeight", L"WindowX", L"WindowY", L"Monitor"})
        if (key == own) return true;
    return false;
}

}  // namespace

void LoadCoreSettings() {
    LoadSettings(GetSettings());
    KnownFile() = GetSettings();
}

bool WriteChangedCoreSettings() {
    const std::vector<std::wstring> written = SaveChangedSettings(KnownFile(), GetSettings());
    KnownFile() = GetSettings();
    for (const std::wstring& key : written)
        if (!OnlyTheCoreReads(key)) return true;
    return false;
}

void SaveCoreSettings() {
    // The file is complete before the renderer can see the new generation.
    if (WriteChangedCoreSettings())
        InterlockedIncrement(reinterpret_cast<volatile LONG*>(&VarnKelvane_Shared()->settingsGeneration));
}

}  // namespace kelvane
