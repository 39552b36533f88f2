#pragma once
// The user's settings: one record per library, loaded from and saved to "VarnKelvane.ini" in the data folder.
#include <cstdint>
#include <string>
#include <vector>

namespace kelvane {

enum DisplayMode : int32_t {
    DisplayModeFullscreen = 0,
    DisplayModeBorderless = 1,
    DisplayModeWindowed = 2,
};

enum UpscaleFilter : int32_t {
    UpscaleFilterPoint = 0,
    UpscaleFilterBilinear = 1,
    UpscaleFilterLanczos = 2,
    UpscaleFilterFsr = 3,
};

struct Settings {
    DisplayMode Mode = DisplayModeBorderless;
    int32_t WindowWidth = 0;
    int32_t WindowHeight = 0;
    int32_t WindowX = -1;
    int32_t WindowY = -1;
    float AspectRatio = 0.0f;  // width / height; 0 = follow the window
    int32_t RenderScale = 100;
    int32_t RenderWidth = 0;
    int32_t RenderHeight = 0;
    UpscaleFilter ScalingFilter = UpscaleFilterFsr;
    float Sharpness = 0.2f;
    bool VSync = true;
    int32_t MaxFPS = 0;
    int32_t Monitor = 0;
    int32_t UIHeight = 600;
    int32_t Anisotropy = 16;
    int32_t MSAA = 0;
    bool LegacyRenderer = false;
    bool RawMouse = true;
    bool MouseSmoothing = false;
    float Sensitivity = 1.0f;
    bool GamepadEnabled = false;
    float FOV = 0.0f;  // degrees; 0 = the game's own
    bool SkipIntro = true;
    int32_t FontStyle = 2;
    std::wstring Language;
    bool DumpTextures = false;

    Settings() = default;
};

// The library's single process-wide instance.
Settings& GetSettings();
void LoadSettings(Settings& settings);
void SaveSettings(const Settings& settings);
// Writes only the keys whose stored text differs between the two records, so that a value another writer put
// into the file since `before` was read stays there unless this change touched the same key. Returns the keys
// written, in file order.
std::vector<std::wstring> SaveChangedSettings(const Settings& before, const Settings& after);

std::wstring FormatAspectRatio(float aspectRatio);

// Raw access to one key of the settings file.
std::wstring ReadIniString(const wchar_t* section, const wchar_t* key, const wchar_t* fallback);
void WriteIniInt(const wchar_t* section, const wchar_t* key, int32_t value);
void WriteIniFloat(const wchar_t* section, const wchar_t* key, float value);
void WriteIniString(const wchar_t* section, const wchar_t* key, const wchar_t* value);

// The settings file in the form the profile functions accept (they stop at MAX_PATH characters); empty, with a
// log line, when the data folder is too deep to be named that way.
std::wstring SettingsFilePath();
// LoadSettings and SaveSettings on an explicit file; an empty name reads every default and writes nothing.
void LoadSettingsFromFile(const std::wstring& file, Settings& settings);
void SaveSettingsToFile(const std::wstring& file, const Settings& settings);
std::vector<std::wstring> SaveChangedSettingsToFile(const std::wstring& file, const Settings& before,
                                                    const Settings& after);

}  // namespace kelvane
