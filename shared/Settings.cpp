/*
 * Keeps the user's settings as text keys in an ini file, using the Windows profile functions.
 * Loading turns the text of a key into a typed value, falls back to the record's default and
 * limits many of the numbers to a range; saving turns values back into text and can leave out keys
 * whose text did not change. Small typed readers and writers do the conversion, and the load and
 * save functions name the keys. The process-wide record holds plain defaults until LoadSettings
 * has run on it, and changes to it reach the file only through a save.
 */
#include "Settings.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>

#include "Log.h"
#include "Paths.h"

namespace kelvane {
namespace {

constexpr const wchar_t* kSettingsFile = L"VarnKelvane.ini";
// The position of a name is the numeric value of its enumerator, since ReadName casts the index
// and NameOf indexes by the value. Reordering either side alone would change the meaning of
// existing files.
constexpr const wchar_t* kModeNames[] = {L"fullscreen", L"borderless", L"windowed"};
constexpr const wchar_t* kFilterNames[] = {L"point", L"bilinear", L"lanczos", L"fsr"};
// Wider than any real display (32:9 is 3.56) yet far from the absurd values a hand edit can produce.
constexpr float kMaxAspectRatio = 10.0f;

struct AspectPair {
    int width;
    int height;
};
constexpr AspectPair kAspectPairs[] = {{4, 3}, {5, 4}, {16, 10}, {16, 9}, {21, 9}, {32, 9}, {3, 2}};

// Only the enumeration names are compared, and they are plain ASCII: folding ASCII letters is enough and does
// not depend on the user's locale.
bool EqualsIgnoringCase(const std::wstring& text, const wchar_t* name) {
    size_t length = wcslen(name);
    // Equal lengths keep text[i] in range below and reject a mere prefix such as "full" for
    // "fullscreen".
    if (text.size() != length) return false;
    for (size_t i = 0; i < length; ++i) {
        wchar_t a = text[i];
        wchar_t b = name[i];
        if (a >= L'A' && a <= L'Z') a = wchar_t(a - L'A' + L'a');
        if (b >= L'A' && b <= L'Z') b = wchar_t(b - L'A' + L'a');
        if (a != b) return false;
    }
    return true;
}

// A missing key yields the fallback, and so does an empty file name, without calling the profile
// function. A null fallback counts as empty text. The buffer holds 255 characters and the
// terminator, so a longer value arrives cut off.
std::wstring ReadString(const std::wstring& file, const wchar_t* section, const wchar_t* key, const wchar_t* fallback) {
    if (!fallback) fallback = L"";
    if (file.empty()) return fallback;
    wchar_t buffer[256];
    buffer[0] = L'\0';
    GetPrivateProfileStringW(section, key, fallback, buffer, 256, file.c_str());
    buffer[255] = L'\0';
    return buffer;
}

int32_t ReadInteger(const std::wstring& file, const wchar_t* section, const wchar_t* key, int32_t fallback) {
    if (file.empty()) return fallback;
    // The profile function returns an unsigned number; the cast brings back the sign, so a
    // fallback of -1, as WindowX has, comes out as -1 and not as 4294967295.
    return static_cast<int32_t>(GetPrivateProfileIntW(section, key, fallback, file.c_str()));
}

// Any nonzero number counts as on; text that is no number reads as 0 and so as off, not as the
// fallback.
bool ReadSwitch(const std::wstring& file, const wchar_t* section, const wchar_t* key, bool fallback) {
    return ReadInteger(file, section, key, fallback ? 1 : 0) != 0;
}

// The fallback serves twice: its name stands in for a missing key, and its value is returned when
// the text matches no name. It must therefore be a valid index into names.
template <typename Enum, size_t Count>
Enum ReadName(const std::wstring& file, const wchar_t* section, const wchar_t* key, Enum fallback,
              const wchar_t* const (&names)[Count]) {
    std::wstring text = ReadString(file, section, key, names[fallback]);
    for (size_t i = 0; i < Count; ++i) {
        if (EqualsIgnoringCase(text, names[i])) return static_cast<Enum>(i);
    }
    return fallback;
}

// A text of no number reads as 0; "nan", "inf" or a value beyond float's range reads as no value at all, so
// the caller keeps its default.
bool ToFiniteFloat(double value, float& result) {
    // The test comes after narrowing because 1e40 is finite as a double but infinite as a float.
    // On failure result is left untouched, which the callers rely on.
    float narrowed = static_cast<float>(value);
    if (!std::isfinite(narrowed)) return false;
    result = narrowed;
    return true;
}

float ReadFloat(const std::wstring& file, const wchar_t* section, const wchar_t* key, float fallback, float low,
                float high) {
    float value = fallback;
    // Empty text marks a missing key, so the default is used as it is and never passes through
    // text. The range applies last, to whatever was read: with the limits of Sensitivity, "abc"
    // reads as 0 and becomes 0.01, and "50" becomes 20.
    std::wstring text = ReadString(file, section, key, L"");
    if (!text.empty()) ToFiniteFloat(wcstod(text.c_str(), nullptr), value);
    return std::clamp(value, low, high);
}

// Accepts "auto", a pair or a single number: "16:9" gives 1.778 and "2.35" gives 2.35. A missing
// key reads as "auto" and gives 0, so the fallback is used only when the text yields no finite
// number. Results above kMaxAspectRatio are cut to it.
float ReadAspectRatio(const std::wstring& file, float fallback) {
    std::wstring text = ReadString(file, L"Display", L"AspectRatio", L"auto");
    if (text.empty() || EqualsIgnoringCase(text, L"auto")) return 0.0f;
    float value = fallback;
    float width = 0.0f;
    float height = 0.0f;
    if (swscanf(text.c_str(), L"%f:%f", &width, &height) == 2 && height > 0.0f) {
        float quotient = width / height;
        if (std::isfinite(quotient)) value = quotient;
    } else {
        float whole = 0.0f;
        if (ToFiniteFloat(wcstod(text.c_str(), nullptr), whole)) value = std::max(whole, 0.0f);
    }
    return std::min(value, kMaxAspectRatio);
}

// A null value removes the key from the file, as WritePrivateProfileStringW defines it.
void WriteString(const std::wstring& file, const wchar_t* section, const wchar_t* key, const wchar_t* value) {
    if (file.empty()) return;
    WritePrivateProfileStringW(section, key, value, file.c_str());
}

std::wstring IntegerText(int32_t value) { return std::to_wstring(value); }

// Four significant digits: 0.2f is stored as "0.2" rather than 0.200000003, and 12.3456 as
// "12.35". A finer change is lost on saving.
std::wstring FloatText(float value) {
    char narrow[32];
    snprintf(narrow, sizeof(narrow), "%.4g", static_cast<double>(value));
    narrow[sizeof(narrow) - 1] = '\0';
    return std::wstring(narrow, narrow + strlen(narrow));
}

template <typename Enum, size_t Count>
const wchar_t* NameOf(Enum value, Enum fallback, const wchar_t* const (&names)[Count]) {
    // A negative value turns into a huge index here, so one comparison catches values out of range
    // on both sides.
    size_t index = static_cast<size_t>(value);
    return index < Count ? names[index] : names[fallback];
}

}  // namespace

Settings& GetSettings() {
    // Constructed on the first call, so it does not depend on the order in which static
    // constructors run.
    static Settings settings;
    return settings;
}

std::wstring SettingsFilePath() {
    std::wstring path = DataFilePath(kSettingsFile);
    if (path.empty()) return path;
    // Folder and file name are passed separately so that the folder alone can be replaced by its
    // short form.
    std::wstring usable = ProfileFilePath(FolderOfPath(path), kSettingsFile);
    if (!usable.empty()) return usable;
    // The raw key functions below resolve the path on every call, so without this flag each access
    // would add the same line to the log.
    static bool reported = false;
    if (!reported) {
        reported = true;
        Log("Settings file path too long (%u characters); settings are neither read nor saved: %ls",
            static_cast<unsigned>(path.size()), path.c_str());
    }
    return {};
}

void LoadSettingsFromFile(const std::wstring& file, Settings& settings) {
    // Missing keys fall back to these defaults, not to what the record held, so deleting a key
    // from the file and loading again resets that setting.
    const Settings defaults;
    settings.Mode = ReadName(file, L"Display", L"Mode", defaults.Mode, kModeNames);
    settings.WindowWidth = ReadInteger(file, L"Display", L"WindowWidth", defaults.WindowWidth);
    settings.WindowHeight = ReadInteger(file, L"Display", L"WindowHeight", defaults.WindowHeight);
    settings.WindowX = ReadInteger(file, L"Display", L"WindowX", defaults.WindowX);
    settings.WindowY = ReadInteger(file, L"Display", L"WindowY", defaults.WindowY);
    settings.AspectRatio = ReadAspectRatio(file, defaults.AspectRatio);
    settings.RenderScale = std::clamp(ReadInteger(file, L"Display", L"RenderScale", defaults.RenderScale), 25, 200);
    settings.RenderWidth = ReadInteger(file, L"Display", L"RenderWidth", defaults.RenderWidth);
    settings.RenderHeight = ReadInteger(file, L"Display", L"RenderHeight", defaults.RenderHeight);
    settings.ScalingFilter = ReadName(file, L"Display", L"ScalingFilter", defaults.ScalingFilter, kFilterNames);
    settings.Sharpness = ReadFloat(file, L"Display", L"Sharpness", defaults.Sharpness, 0.0f, 2.0f);
    settings.VSync = ReadSwitch(file, L"Display", L"VSync", defaults.VSync);
    settings.MaxFPS = std::max(ReadInteger(file, L"Display", L"MaxFPS", defaults.MaxFPS), 0);
    settings.Monitor = std::max(ReadInteger(file, L"Display", L"Monitor", defaults.Monitor), 0);
    int32_t uiHeight = ReadInteger(file, L"Display", L"UIHeight", defaults.UIHeight);
    // 0 is a value of its own and must get past the clamp, which would turn it into 240. Other
    // values are limited, so 100 becomes 240.
    settings.UIHeight = uiHeight == 0 ? 0 : std::clamp(uiHeight, 240, 4320);
    settings.Anisotropy = std::clamp(ReadInteger(file, L"Graphics", L"Anisotropy", defaults.Anisotropy), 1, 16);
    settings.MSAA = std::clamp(ReadInteger(file, L"Graphics", L"MSAA", defaults.MSAA), 0, 8);
    settings.LegacyRenderer = ReadSwitch(file, L"Graphics", L"LegacyRenderer", defaults.LegacyRenderer);
    settings.RawMouse = ReadSwitch(file, L"Input", L"RawMouse", defaults.RawMouse);
    settings.MouseSmoothing = ReadSwitch(file, L"Input", L"MouseSmoothing", defaults.MouseSmoothing);
    settings.Sensitivity = ReadFloat(file, L"Input", L"Sensitivity", defaults.Sensitivity, 0.01f, 20.0f);
    // GamepadEnabled keeps whatever the record held unless the file has the hand-written key Gamepad, which no
    // save ever writes.
    if (!ReadString(file, L"Input", L"Gamepad", L"").empty())
        settings.GamepadEnabled = ReadSwitch(file, L"Input", L"Gamepad", false);
    settings.FOV = ReadFloat(file, L"Game", L"FOV", defaults.FOV, 0.0f, 150.0f);
    settings.SkipIntro = ReadSwitch(file, L"Game", L"SkipIntro", defaults.SkipIntro);
    settings.FontStyle = std::clamp(ReadInteger(file, L"Game", L"FontStyle", defaults.FontStyle), 0, 2);
    settings.Language = ReadString(file, L"Game", L"Language", L"");
    settings.DumpTextures = ReadSwitch(file, L"Debug", L"DumpTextures", defaults.DumpTextures);

    // Runs after the fields are filled, so a file that does not exist yet is created with the
    // values just loaded, giving the user the keys to edit.
    if (!file.empty() && GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) {
        SaveSettingsToFile(file, settings);
    }
}

namespace {

// Writes every key, or with `before` only the keys whose stored text differs from what `before` would store:
// another writer's newer value of a key this save did not change then stays in the file. Returns the keys
// written.
std::vector<std::wstring> WriteSettings(const std::wstring& file, const Settings* before, const Settings& settings) {
    std::vector<std::wstring> written;
    if (file.empty()) return written;
    const Settings defaults;
    // In a full save there is no earlier record, so old refers to settings itself to keep the
    // calls below valid; the test of before in text then stops equal texts from being skipped.
    const Settings& old = before ? *before : settings;
    // The other three lambdas end here, so the comparison is on stored text, not on values: a
    // Sensitivity going from 1.0 to 1.00001 is "1" both times and is not written.
    auto text = [&](const wchar_t* section, const wchar_t* key, const std::wstring& oldText,
                    const std::wstring& newText) {
        if (before && oldText == newText) return;
        WriteString(file, section, key, newText.c_str());
        written.push_back(key);
    };
    auto integer = [&](const wchar_t* section, const wchar_t* key, int32_t oldValue, int32_t value) {
        text(section, key, IntegerText(oldValue), IntegerText(value));
    };
    auto real = [&](const wchar_t* section, const wchar_t* key, float oldValue, float value) {
        text(section, key, FloatText(oldValue), FloatText(value));
    };
    auto flag = [&](const wchar_t* section, const wchar_t* key, bool oldValue, bool value) {
        text(section, key, oldValue ? L"1" : L"0", value ? L"1" : L"0");
    };
    // A mode outside the enumeration is stored under the default's name, so the file never
    // receives a name that ReadName does not know.
    text(L"Display", L"Mode", NameOf(old.Mode, defaults.Mode, kModeNames),
         NameOf(settings.Mode, defaults.Mode, kModeNames));
    integer(L"Display", L"WindowWidth", old.WindowWidth, settings.WindowWidth);
    integer(L"Display", L"WindowHeight", old.WindowHeight, settings.WindowHeight);
    integer(L"Display", L"WindowX", old.WindowX, settings.WindowX);
    integer(L"Display", L"WindowY", old.WindowY, settings.WindowY);
    // Ratios that share a name count as unchanged: 1.777 and 1.778 are both "16:9".
    text(L"Display", L"AspectRatio", FormatAspectRatio(old.AspectRatio), FormatAspectRatio(settings.AspectRatio));
    integer(L"Display", L"RenderScale", old.RenderScale, settings.RenderScale);
    integer(L"Display", L"RenderWidth", old.RenderWidth, settings.RenderWidth);
    integer(L"Display", L"RenderHeight", old.RenderHeight, settings.RenderHeight);
    text(L"Display", L"ScalingFilter", NameOf(old.ScalingFilter, defaults.ScalingFilter, kFilterNames),
         NameOf(settings.ScalingFilter, defaults.ScalingFilter, kFilterNames));
    real(L"Display", L"Sharpness", old.Sharpness, settings.Sharpness);
    flag(L"Display", L"VSync", old.VSync, settings.VSync);
    integer(L"Display", L"MaxFPS", old.MaxFPS, settings.MaxFPS);
    integer(L"Display", L"Monitor", old.Monitor, settings.Monitor);
    integer(L"Display", L"UIHeight", old.UIHeight, settings.UIHeight);
    integer(L"Graphics", L"Anisotropy", old.Anisotropy, settings.Anisotropy);
    integer(L"Graphics", L"MSAA", old.MSAA, settings.MSAA);
    flag(L"Graphics", L"LegacyRenderer", old.LegacyRenderer, settings.LegacyRenderer);
    flag(L"Input", L"RawMouse", old.RawMouse, settings.RawMouse);
    flag(L"Input", L"MouseSmoothing", old.MouseSmoothing, settings.MouseSmoothing);
    real(L"Input", L"Sensitivity", old.Sensitivity, settings.Sensitivity);
    real(L"Game", L"FOV", old.FOV, settings.FOV);
    flag(L"Game", L"SkipIntro", old.SkipIntro, settings.SkipIntro);
    integer(L"Game", L"FontStyle", old.FontStyle, settings.FontStyle);
    text(L"Game", L"Language", old.Language, settings.Language);
    return written;
}

}  // namespace

void SaveSettingsToFile(const std::wstring& file, const Settings& settings) { WriteSettings(file, nullptr, settings); }

std::vector<std::wstring> SaveChangedSettingsToFile(const std::wstring& file, const Settings& before,
                                                    const Settings& after) {
    return WriteSettings(file, &before, after);
}

void LoadSettings(Settings& settings) { LoadSettingsFromFile(SettingsFilePath(), settings); }

void SaveSettings(const Settings& settings) { SaveSettingsToFile(SettingsFilePath(), settings); }

std::vector<std::wstring> SaveChangedSettings(const Settings& before, const Settings& after) {
    return SaveChangedSettingsToFile(SettingsFilePath(), before, after);
}

// Counterpart of ReadAspectRatio. A ratio within 0.005 of a known pair is written as that pair, so
// 1.78 becomes "16:9" and reads back as exactly 16/9; others keep four decimals, so 2.35 becomes
// "2.3500".
std::wstring FormatAspectRatio(float aspectRatio) {
    // A value that is no number is stored as what it would read back as.
    if (!(aspectRatio > 0.0f) || !std::isfinite(aspectRatio)) return L"auto";
    for (const AspectPair& pair : kAspectPairs) {
        float quotient = static_cast<float>(pair.width) / static_cast<float>(pair.height);
        if (std::fabs(aspectRatio - quotient) < 0.005f) {
            return std::to_wstring(pair.width) + L":" + std::to_wstring(pair.height);
        }
    }
    char narrow[64];
    snprintf(narrow, sizeof(narrow), "%.4f", static_cast<double>(aspectRatio));
    narrow[sizeof(narrow) - 1] = '\0';
    return std::wstring(narrow, narrow + strlen(narrow));
}

// Goes straight to the file, as the three writers below do: the record from GetSettings is neither
// consulted nor updated, and the ranges applied while loading do not apply here.
std::wstring ReadIniString(const wchar_t* section, const wchar_t* key, const wchar_t* fallback) {
    return ReadString(SettingsFilePath(), section, key, fallback);
}

void WriteIniInt(const wchar_t* section, const wchar_t* key, int32_t value) {
    WriteString(SettingsFilePath(), section, key, IntegerText(value).c_str());
}

// Rounds to four significant digits like a regular save, so both write the same text for the same
// value.
void WriteIniFloat(const wchar_t* section, const wchar_t* key, float value) {
    WriteString(SettingsFilePath(), section, key, FloatText(value).c_str());
}

void WriteIniString(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
    WriteString(SettingsFilePath(), section, key, value);
}

}  // namespace kelvane
