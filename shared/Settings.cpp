// Placeholder: the defaults only, until the settings file is read and written.
#include "Settings.h"

namespace kelvane {

Settings& GetSettings() {
    static Settings settings;
    return settings;
}

void LoadSettings(Settings&) {}
void SaveSettings(const Settings&) {}
std::wstring FormatAspectRatio(float) { return L"auto"; }
std::wstring ReadIniString(const wchar_t*, const wchar_t*, const wchar_t* fallback) { return fallback ? fallback : L""; }
void WriteIniInt(const wchar_t*, const wchar_t*, int32_t) {}
void WriteIniFloat(const wchar_t*, const wchar_t*, float) {}

}  // namespace kelvane
