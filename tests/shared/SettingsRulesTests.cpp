// The load rules, clamps and written forms of the settings, through the real profile functions on a file of
// each test's own folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>

#include "SharedTestHelpers.h"
#include "TestSupport.h"
#include "shared/Settings.h"

using namespace kelvane;
using namespace kelvane::test;

namespace {

// The value of one field as a number (enumerations as their value, switches as 0 or 1).
double FieldValue(const Settings& s, const std::string& key) {
    // Built on the first call and reused. Language is left out because it is text, and
    // GamepadEnabled because it is no key of the file; the tests read those two from the record
    // directly.
    static const std::map<std::string, std::function<double(const Settings&)>> fields = {
        {"Mode", [](const Settings& s) { return double(s.Mode); }},
        {"WindowWidth", [](const Settings& s) { return double(s.WindowWidth); }},
        {"WindowHeight", [](const Settings& s) { return double(s.WindowHeight); }},
        {"WindowX", [](const Settings& s) { return double(s.WindowX); }},
        {"WindowY", [](const Settings& s) { return double(s.WindowY); }},
        {"AspectRatio", [](const Settings& s) { return double(s.AspectRatio); }},
        {"RenderScale", [](const Settings& s) { return double(s.RenderScale); }},
        {"RenderWidth", [](const Settings& s) { return double(s.RenderWidth); }},
        {"RenderHeight", [](const Settings& s) { return double(s.RenderHeight); }},
        {"ScalingFilter", [](const Settings& s) { return double(s.ScalingFilter); }},
        {"Sharpness", [](const Settings& s) { return double(s.Sharpness); }},
        {"VSync", [](const Settings& s) { return double(s.VSync); }},
        {"MaxFPS", [](const Settings& s) { return double(s.MaxFPS); }},
        {"Monitor", [](const Settings& s) { return double(s.Monitor); }},
        {"UIHeight", [](const Settings& s) { return double(s.UIHeight); }},
        {"Anisotropy", [](const Settings& s) { return double(s.Anisotropy); }},
        {"MSAA", [](const Settings& s) { return double(s.MSAA); }},
        {"LegacyRenderer", [](const Settings& s) { return double(s.LegacyRenderer); }},
        {"RawMouse", [](const Settings& s) { return double(s.RawMouse); }},
        {"MouseSmoothing", [](const Settings& s) { return double(s.MouseSmoothing); }},
        {"Sensitivity", [](const Settings& s) { return double(s.Sensitivity); }},
        {"FOV", [](const Settings& s) { return double(s.FOV); }},
        {"SkipIntro", [](const Settings& s) { return double(s.SkipIntro); }},
        {"FontStyle", [](const Settings& s) { return double(s.FontStyle); }},
        {"DumpTextures", [](const Settings& s) { return double(s.DumpTextures); }},
    };
    // at() throws for a key that is not in the map, so a misspelt key in a table fails its test
    // instead of passing as 0.
    return fields.at(key)(s);
}

struct RuleCase {
    // Serves as the test's name and as the name of its folder, so it must be unique in the table
    // and valid as both.
    const char* label;
    const char* section;
    const char* key;
    const char* text;  // nullptr: the key is missing from an otherwise filled section
    double expected;   // floats are given as float expressions, compared exactly after narrowing
};

// GoogleTest prints the parameter of a failing test with this. The missing key needs its own word,
// because streaming a null character pointer is undefined.
std::ostream& operator<<(std::ostream& out, const RuleCase& c) {
    return out << c.section << "." << c.key << "=" << (c.text ? c.text : "(missing)");
}

// A missing key and a text without a number differ: a missing RenderScale gives the default 100,
// while "abc" reads as 0 and is then raised to the lower bound 25. UIHeight 0 is a value of its
// own and escapes the lower bound of 240 that 100 and -600 meet. An aspect pair with height 0 is
// read as one number instead: "8:0" gives 8, and "16:0" gives 16, cut to 10. "1e30:1e-30"
// overflows a float and so counts as non-finite, giving the default 0. A negative pair keeps its
// sign, a single negative number becomes 0.
const RuleCase kRuleCases[] = {
    // Names, compared without case; anything else keeps the default.
    {"ModeWindowed", "Display", "Mode", "windowed", 2},
    {"ModeWindowedUpper", "Display", "Mode", "WINDOWED", 2},
    {"ModeWindowedMixed", "Display", "Mode", "WiNdOwEd", 2},
    {"ModeFullscreen", "Display", "Mode", "fullscreen", 0},
    {"ModeUnknown", "Display", "Mode", "exclusive", 1},
    {"ModeNumber", "Display", "Mode", "2", 1},
    {"ModeEmpty", "Display", "Mode", "", 1},
    {"ModeMissing", "Display", "Mode", nullptr, 1},
    {"FilterFsrUpper", "Display", "ScalingFilter", "FSR", 3},
    {"FilterUnknown", "Display", "ScalingFilter", "nearest", 3},
    {"FilterPoint", "Display", "ScalingFilter", "point", 0},
    {"FilterBilinear", "Display", "ScalingFilter", "Bilinear", 1},
    {"FilterLanczos", "Display", "ScalingFilter", "lanczos", 2},
    // Integers, with and without clamps.
    {"WindowWidth", "Display", "WindowWidth", "1920", 1920},
    {"WindowXNegative", "Display", "WindowX", "-5", -5},
    {"WindowYMissing", "Display", "WindowY", nullptr, -1},
    {"RenderWidth", "Display", "RenderWidth", "2560", 2560},
    {"RenderScaleLow", "Display", "RenderScale", "10", 25},
    {"RenderScaleHigh", "Display", "RenderScale", "500", 200},
    {"RenderScaleInside", "Display", "RenderScale", "150", 150},
    {"RenderScaleNoNumber", "Display", "RenderScale", "abc", 25},
    {"RenderScaleMissing", "Display", "RenderScale", nullptr, 100},
    {"MaxFpsNegative", "Display", "MaxFPS", "-5", 0},
    {"MaxFps", "Display", "MaxFPS", "144", 144},
    {"MonitorNegative", "Display", "Monitor", "-1", 0},
    {"Monitor", "Display", "Monitor", "2", 2},
    {"UIHeightZero", "Display", "UIHeight", "0", 0},
    {"UIHeightLow", "Display", "UIHeight", "100", 240},
    {"UIHeightHigh", "Display", "UIHeight", "10000", 4320},
    {"UIHeightNegative", "Display", "UIHeight", "-600", 240},
    {"UIHeight", "Display", "UIHeight", "1080", 1080},
    {"AnisotropyZero", "Graphics", "Anisotropy", "0", 1},
    {"AnisotropyHigh", "Graphics", "Anisotropy", "32", 16},
    {"Anisotropy", "Graphics", "Anisotropy", "8", 8},
    {"MsaaHigh", "Graphics", "MSAA", "16", 8},
    {"MsaaNegative", "Graphics", "MSAA", "-1", 0},
    {"FontStyleHigh", "Game", "FontStyle", "5", 2},
    {"FontStyleNegative", "Game", "FontStyle", "-3", 0},
    {"FontStyle", "Game", "FontStyle", "1", 1},
    // Switches: any non-zero value is true.
    {"VSyncTwo", "Display", "VSync", "2", 1},
    {"VSyncOff", "Display", "VSync", "0", 0},
    {"VSyncMissing", "Display", "VSync", nullptr, 1},
    {"LegacyRendererOn", "Graphics", "LegacyRenderer", "1", 1},
    {"RawMouseOff", "Input", "RawMouse", "0", 0},
    {"MouseSmoothingSeven", "Input", "MouseSmoothing", "7", 1},
    {"SkipIntroOff", "Game", "SkipIntro", "0", 0},
    {"DumpTexturesOn", "Debug", "DumpTextures", "1", 1},
    {"DumpTexturesMissing", "Debug", "DumpTextures", nullptr, 0},
    // Float texts: empty keeps the default, no number reads 0, then the clamp; non-finite keeps the default.
    {"SharpnessEmpty", "Display", "Sharpness", "", 0.2f},
    {"SharpnessMissing", "Display", "Sharpness", nullptr, 0.2f},
    {"Sharpness", "Display", "Sharpness", "0.5", 0.5f},
    {"SharpnessHigh", "Display", "Sharpness", "3", 2.0f},
    {"SharpnessNegative", "Display", "Sharpness", "-1", 0.0f},
    {"SharpnessNoNumber", "Display", "Sharpness", "abc", 0.0f},
    {"SharpnessLeadingNumber", "Display", "Sharpness", "0.75abc", 0.75f},
    {"SharpnessNan", "Display", "Sharpness", "nan", 0.2f},
    {"SharpnessInf", "Display", "Sharpness", "inf", 0.2f},
    {"SharpnessMinusInf", "Display", "Sharpness", "-inf", 0.2f},
    {"SharpnessHuge", "Display", "Sharpness", "1e30", 2.0f},
    {"SharpnessBeyondFloat", "Display", "Sharpness", "1e39", 0.2f},
    {"SensitivityEmpty", "Input", "Sensitivity", "", 1.0f},
    {"SensitivityZero", "Input", "Sensitivity", "0", 0.01f},
    {"SensitivityNoNumber", "Input", "Sensitivity", "fast", 0.01f},
    {"SensitivityHigh", "Input", "Sensitivity", "25", 20.0f},
    {"Sensitivity", "Input", "Sensitivity", "2.5", 2.5f},
    {"SensitivityNan", "Input", "Sensitivity", "NaN", 1.0f},
    {"SensitivityInfinity", "Input", "Sensitivity", "INFINITY", 1.0f},
    {"SensitivityHuge", "Input", "Sensitivity", "1e30", 20.0f},
    {"FovHigh", "Game", "FOV", "200", 150.0f},
    {"Fov", "Game", "FOV", "90", 90.0f},
    {"FovNegative", "Game", "FOV", "-10", 0.0f},
    {"FovNan", "Game", "FOV", "nan", 0.0f},
    {"FovHuge", "Game", "FOV", "1e30", 150.0f},
    // Aspect ratio: "auto", a W:H pair, or one number at least 0; at most 10.
    {"AspectPair16By9", "Display", "AspectRatio", "16:9", 16.0f / 9.0f},
    {"AspectPair4By3", "Display", "AspectRatio", "4:3", 4.0f / 3.0f},
    {"AspectPair21By9", "Display", "AspectRatio", "21:9", 21.0f / 9.0f},
    {"AspectNumber", "Display", "AspectRatio", "1.85", 1.85f},
    {"AspectZeroHeightWholeText", "Display", "AspectRatio", "8:0", 8.0f},
    {"AspectZeroHeightBounded", "Display", "AspectRatio", "16:0", 10.0f},
    {"AspectNegativePair", "Display", "AspectRatio", "-4:3", -4.0f / 3.0f},
    {"AspectNegativeNumber", "Display", "AspectRatio", "-2", 0.0f},
    {"AspectAutoUpper", "Display", "AspectRatio", "AUTO", 0.0f},
    {"AspectEmpty", "Display", "AspectRatio", "", 0.0f},
    {"AspectMissing", "Display", "AspectRatio", nullptr, 0.0f},
    {"AspectNoNumber", "Display", "AspectRatio", "wide", 0.0f},
    {"AspectHuge", "Display", "AspectRatio", "1e30", 10.0f},
    {"AspectHugePair", "Display", "AspectRatio", "1:0.0000001", 10.0f},
    {"AspectTwelve", "Display", "AspectRatio", "12", 10.0f},
    {"AspectTen", "Display", "AspectRatio", "10", 10.0f},
    {"AspectNan", "Display", "AspectRatio", "nan", 0.0f},
    {"AspectInf", "Display", "AspectRatio", "inf", 0.0f},
    {"AspectInfPair", "Display", "AspectRatio", "inf:1", 0.0f},
    {"AspectNanPair", "Display", "AspectRatio", "nan:1", 0.0f},
    {"AspectPairBeyondFloat", "Display", "AspectRatio", "1e30:1e-30", 0.0f},
};

// A file whose sections hold one harmless neighbour key each, so a "missing" key really is missing from an
// existing section.
std::string IniWith(const RuleCase& c) {
    // RenderHeight, MSAA, RawMouse and Language are real keys, so a row that tests one of them as
    // missing would find the neighbour's value instead. Such a row needs another neighbour here
    // first.
    std::string text =
        "[Display]\r\nRenderHeight=0\r\n[Graphics]\r\nMSAA=0\r\n[Input]\r\nRawMouse=1\r\n"
        "[Game]\r\nLanguage=\r\n[Debug]\r\nUnused=1\r\n";
    if (!c.text) return text;
    std::string header = std::string("[") + c.section + "]\r\n";
    // The new line goes directly behind the section header, ahead of the neighbour. For the key
    // MSAA the section then holds MSAA twice, and the first one is what the load reads. FOV with
    // "90" gives [Game], FOV=90, Language=. The section must be one of the five above, since a
    // failed search is not caught.
    size_t at = text.find(header) + header.size();
    return text.insert(at, std::string(c.key) + "=" + c.text + "\r\n");
}

class SettingsRule : public testing::TestWithParam<RuleCase> {};

TEST_P(SettingsRule, ReadsAsExpected) {
    const RuleCase& c = GetParam();
    GameFolder folder(std::string("SettingsRule/") + c.label);
    ASSERT_TRUE(folder.WriteFile(L"VarnKelvane.ini", IniWith(c)));
    Settings settings;
    LoadSettingsFromFile(folder.File(L"VarnKelvane.ini"), settings);
    double actual = FieldValue(settings, c.key);
    // FAIL leaves the test at once, so the comparison below only sees finite numbers.
    if (!std::isfinite(actual)) FAIL() << "non-finite value " << actual;
    // No tolerance is used, so an expected fraction must be computed in float as well: 16.0f /
    // 9.0f matches, 16.0 / 9.0 narrowed afterwards need not. Whole numbers compare exactly up to
    // 2^24, far above those in the table.
    EXPECT_EQ(float(actual), float(c.expected)) << c;
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsRule, testing::ValuesIn(kRuleCases),
                         [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.label); });

TEST(SettingsLoad, EveryOtherFieldKeepsItsDefaultWhenOneKeyIsSet) {
    GameFolder folder("SettingsLoad/OtherFieldsDefault");
    ASSERT_TRUE(folder.WriteFile(L"VarnKelvane.ini", "[Display]\r\nMode=windowed\r\nRenderScale=50\r\n"));
    Settings loaded;
    loaded.Sharpness = 1.5f;  // the fallbacks come from the defaults, not from the record being loaded
    loaded.FontStyle = 0;
    loaded.Language = L"xx";
    LoadSettingsFromFile(folder.File(L"VarnKelvane.ini"), loaded);
    // A fresh record holds the defaults, so apart from the two keys in the file the loaded record
    // must equal it, including the Sharpness and FontStyle changed above.
    Settings expected;
    expected.Mode = DisplayModeWindowed;
    expected.RenderScale = 50;
    // These are the keys FieldValue knows. A new setting has to be added to both lists, or this
    // test does not notice it.
    for (const char* key :
         {"Mode",        "WindowWidth",  "WindowHeight",  "WindowX",        "WindowY",  "AspectRatio",    "RenderScale",
          "RenderWidth", "RenderHeight", "ScalingFilter", "Sharpness",      "VSync",    "MaxFPS",         "Monitor",
          "UIHeight",    "Anisotropy",   "MSAA",          "LegacyRenderer", "RawMouse", "MouseSmoothing", "Sensitivity",
          "FOV",         "SkipIntro",    "FontStyle",     "DumpTextures"}) {
        EXPECT_EQ(FieldValue(loaded, key), FieldValue(expected, key)) << key;
    }
    // Text is not covered by the loop. The "xx" from before the load must be gone, as the file has
    // no Language key.
    EXPECT_EQ(loaded.Language, L"");
}

TEST(SettingsLoad, LanguageKeepsAtMost255Characters) {
    GameFolder folder("SettingsLoad/LanguageLength");
    std::string long300;
    // The letters run through the alphabet, so a result that starts at the wrong place or skips a
    // part differs from the expected text, which a row of equal letters would hide.
    for (int i = 0; i < 300; ++i) long300.push_back(char('a' + i % 26));
    ASSERT_TRUE(folder.WriteFile(L"VarnKelvane.ini", "[Game]\r\nLanguage=" + long300 + "\r\n"));
    Settings settings;
    LoadSettingsFromFile(folder.File(L"VarnKelvane.ini"), settings);
    EXPECT_EQ(settings.Language, Widen(long300.substr(0, 255)));

    ASSERT_TRUE(folder.WriteFile(L"VarnKelvane.ini", "[Game]\r\nLanguage=de\r\n"));
    // The same record is loaded again, so this also shows that a short value fully replaces the
    // 255 characters left from the first load.
    LoadSettingsFromFile(folder.File(L"VarnKelvane.ini"), settings);
    EXPECT_EQ(settings.Language, L"de");
}

TEST(SettingsLoad, GamepadEnabledSurvivesALoadOfTheSameRecord) {
    GameFolder folder("SettingsLoad/GamepadEnabled");
    // The file says 0 under the field's own name while the record says true. That name is no key,
    // so the record wins; unlike the other fields, this one does not go back to its default on a
    // load.
    ASSERT_TRUE(folder.WriteFile(L"VarnKelvane.ini", "[Input]\r\nGamepadEnabled=0\r\n"));
    Settings settings;
    settings.GamepadEnabled = true;
    LoadSettingsFromFile(folder.File(L"VarnKelvane.ini"), settings);
    EXPECT_TRUE(settings.GamepadEnabled);
}

TEST(SettingsLoad, AnExistingFileIsNotRewrittenOnLoad) {
    GameFolder folder("SettingsLoad/NotRewritten");
    // The file lacks nearly the whole set of keys, so a load that filled in missing ones would
    // change it.
    const std::string text = "[Debug]\r\nDumpTextures=1\r\n";
    ASSERT_TRUE(folder.WriteFile(L"VarnKelvane.ini", text));
    Settings settings;
    LoadSettingsFromFile(folder.File(L"VarnKelvane.ini"), settings);
    // Shows that the file was really read; without this the unchanged text below would prove
    // little.
    EXPECT_TRUE(settings.DumpTextures);
    EXPECT_EQ(folder.ReadFile(L"VarnKelvane.ini"), text);
}

// The written form of each value, read back from the saved file.
struct SaveCase {
    const char* label;
    // Applied to a record of defaults before the save. An empty function tests how the default
    // itself is written.
    std::function<void(Settings&)> change;
    const char* key;
    const char* text;
};

std::ostream& operator<<(std::ostream& out, const SaveCase& c) { return out << c.key << " -> " << c.text; }

// Floats are written with up to four significant digits and no trailing zeros: 0.123456 becomes
// 0.1235 and 1234567 becomes 1.235e+06. That second value is far above the load's limit of 2 for
// Sharpness, so saving does not clamp. The aspect ratio has its own form: a known pair by name,
// otherwise four decimals, and "auto" for negative or non-finite values.
const SaveCase kSaveCases[] = {
    {"SharpnessDefault", [](Settings&) {}, "Sharpness", "0.2"},
    {"SensitivityDefault", [](Settings&) {}, "Sensitivity", "1"},
    {"FovFraction", [](Settings& s) { s.FOV = 90.5f; }, "FOV", "90.5"},
    {"FourDigits", [](Settings& s) { s.Sensitivity = 0.123456f; }, "Sensitivity", "0.1235"},
    {"Exponent", [](Settings& s) { s.Sharpness = 1234567.0f; }, "Sharpness", "1.235e+06"},
    {"Aspect16By9", [](Settings& s) { s.AspectRatio = 16.0f / 9.0f; }, "AspectRatio", "16:9"},
    {"Aspect185", [](Settings& s) { s.AspectRatio = 1.85f; }, "AspectRatio", "1.8500"},
    {"AspectNegative", [](Settings& s) { s.AspectRatio = -4.0f / 3.0f; }, "AspectRatio", "auto"},
    {"AspectNan", [](Settings& s) { s.AspectRatio = std::nanf(""); }, "AspectRatio", "auto"},
    {"ModeWindowed", [](Settings& s) { s.Mode = DisplayModeWindowed; }, "Mode", "windowed"},
    {"ModeFullscreen", [](Settings& s) { s.Mode = DisplayModeFullscreen; }, "Mode", "fullscreen"},
    {"FilterLanczos", [](Settings& s) { s.ScalingFilter = UpscaleFilterLanczos; }, "ScalingFilter", "lanczos"},
    {"FilterPoint", [](Settings& s) { s.ScalingFilter = UpscaleFilterPoint; }, "ScalingFilter", "point"},
    {"NegativeInteger", [](Settings& s) { s.WindowX = -1920; }, "WindowX", "-1920"},
    {"SwitchOff", [](Settings& s) { s.VSync = false; }, "VSync", "0"},
    {"SwitchOn", [](Settings& s) { s.MouseSmoothing = true; }, "MouseSmoothing", "1"},
    {"Language", [](Settings& s) { s.Language = L"fr"; }, "Language", "fr"},
};

class SettingsSave : public testing::TestWithParam<SaveCase> {};

TEST_P(SettingsSave, WritesTheValueAsText) {
    const SaveCase& c = GetParam();
    GameFolder folder(std::string("SettingsSave/") + c.label);
    Settings settings;
    c.change(settings);
    SaveSettingsToFile(folder.File(L"VarnKelvane.ini"), settings);
    // Stays in place if the key was not written, so the failure message says so rather than
    // showing an empty value.
    std::string found = "(missing)";
    for (const IniSection& section : ParseIni(folder.ReadFile(L"VarnKelvane.ini"))) {
        for (const auto& [key, value] : section.keys) {
            // The search covers the whole file and keeps the last match, so it relies on a key
            // name occurring in one section only.
            if (key == c.key) found = value;
        }
    }
    EXPECT_EQ(found, c.text) << c;
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsSave, testing::ValuesIn(kSaveCases),
                         [](const testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.label); });

TEST(SettingsSave, NeitherGamepadEnabledNorDumpTexturesIsWritten) {
    GameFolder folder("SettingsSave/NotWritten");
    Settings settings;
    settings.GamepadEnabled = true;
    // DumpTextures is read from a file, as the load tests show, but a save into a new file does
    // not add it even when it is on.
    settings.DumpTextures = true;
    SaveSettingsToFile(folder.File(L"VarnKelvane.ini"), settings);
    EXPECT_EQ(ParseIni(folder.ReadFile(L"VarnKelvane.ini")), DefaultIniLayout());
}

TEST(SettingsSave, AKeyAlreadyInTheFileIsReplacedWhereItStands) {
    GameFolder folder("SettingsSave/ReplacedInPlace");
    // The file has its sections in another order than a new file would, a comment on top and a key
    // the settings do not know. The save must keep these three things while it changes FOV.
    ASSERT_TRUE(folder.WriteFile(
        L"VarnKelvane.ini", "; kept comment\r\n[Game]\r\nFOV=75\r\nCustom=mine\r\n[Display]\r\nMode=windowed\r\n"));
    Settings settings;
    LoadSettingsFromFile(folder.File(L"VarnKelvane.ini"), settings);
    EXPECT_EQ(settings.FOV, 75.0f);
    // The new value differs from the one in the file, so the check for "80" cannot pass on a line
    // that was left alone.
    settings.FOV = 80.0f;
    SaveSettingsToFile(folder.File(L"VarnKelvane.ini"), settings);
    std::string text = folder.ReadFile(L"VarnKelvane.ini");
    // Searching backwards from position 0 can only match at the very start, so this tests that the
    // text begins with the comment.
    EXPECT_EQ(text.rfind("; kept comment", 0), 0u) << text;
    std::vector<IniSection> sections = ParseIni(text);
    // Game and Display were there; the save adds Graphics and Input behind them. Debug is not
    // created, since none of its keys is written.
    ASSERT_EQ(sections.size(), 4u) << text;
    EXPECT_EQ(sections[0].name, "Game");
    ASSERT_GE(sections[0].keys.size(), 2u);
    EXPECT_EQ(sections[0].keys[0], (std::pair<std::string, std::string>{"FOV", "80"}));
    EXPECT_EQ(sections[0].keys[1], (std::pair<std::string, std::string>{"Custom", "mine"}));
    EXPECT_EQ(sections[1].name, "Display");
    EXPECT_EQ(sections[1].keys[0], (std::pair<std::string, std::string>{"Mode", "windowed"}));
    // Mode was in the file already, and the save adds the other 14 Display keys behind it.
    EXPECT_EQ(sections[1].keys.size(), 15u);
}

TEST(SettingsSave, AspectRatioSurvivesARoundTrip) {
    GameFolder folder("SettingsSave/AspectRoundTrip");
    // These are texts a save itself can produce, so they must come back unchanged. A text such as
    // "1.85" would return as "1.8500" and does not belong in this list.
    for (const char* text : {"16:9", "4:3", "21:9", "1.8500", "auto"}) {
        ASSERT_TRUE(folder.WriteFile(L"VarnKelvane.ini", std::string("[Display]\r\nAspectRatio=") + text + "\r\n"));
        Settings settings;
        LoadSettingsFromFile(folder.File(L"VarnKelvane.ini"), settings);
        SaveSettingsToFile(folder.File(L"VarnKelvane.ini"), settings);
        // The key was in the file before the save, so it keeps the first place in its section and
        // can be looked up by position.
        EXPECT_EQ(ParseIni(folder.ReadFile(L"VarnKelvane.ini"))[0].keys[0],
                  (std::pair<std::string, std::string>{"AspectRatio", text}));
    }
}

struct AspectText {
    float value;
    const wchar_t* text;
};

TEST(FormatAspectRatio, NamesKnownPairsAndFormatsTheRest) {
    // A ratio takes a pair's name when it lies within about 0.005 of it. 16:9 is 1.7778: 1.7728 is
    // 0.00498 away and gets the name, 1.7828 is 0.00502 away and is written as a number. 1.3393
    // misses 4:3 by about 0.006. Zero, negative and non-finite values give "auto", and 1.0 has no
    // pair name.
    const AspectText cases[] = {
        {0.0f, L"auto"},         {-1.0f, L"auto"},        {std::nanf(""), L"auto"}, {INFINITY, L"auto"},
        {4.0f / 3.0f, L"4:3"},   {1.25f, L"5:4"},         {1.6f, L"16:10"},         {16.0f / 9.0f, L"16:9"},
        {21.0f / 9.0f, L"21:9"}, {32.0f / 9.0f, L"32:9"}, {1.5f, L"3:2"},           {1.85f, L"1.8500"},
        {1.7728f, L"16:9"},      {1.7828f, L"1.7828"},    {1.3393f, L"1.3393"},     {2.3f, L"2.3000"},
        {10.0f, L"10.0000"},     {1.0f, L"1.0000"},
    };
    for (const AspectText& c : cases) {
        EXPECT_EQ(FormatAspectRatio(c.value), c.text) << c.value;
    }
}

// Files a player, a crash or a broken tool may leave: every field must still hold a value its users can take.
struct HostileCase {
    const char* label;
    // Called inside the test, so the large texts are built only for the case that runs. The table
    // itself holds just functions.
    std::function<std::string()> make;
};

// Prints the label and not the content, which may be a megabyte of unprintable bytes.
std::ostream& operator<<(std::ostream& out, const HostileCase& c) { return out << c.label; }

std::string RandomBytes(unsigned seed, size_t count) {
    // The C++ standard fixes the sequence of mt19937 for a given seed, so a failing case can be
    // repeated with the same bytes. No distribution object is used, because its results may differ
    // between libraries.
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = char(random() & 0xFF);
    return bytes;
}

std::string HostileValues() {
    // Mixes overlong names, numbers beyond 64 bits, the smallest 32-bit integer, and nan in a
    // whole-number key. Besides the table, HostileValuesFallBackToDefaultsOrBounds loads this text
    // and expects exact results, so a changed line here needs a matching change there.
    std::string text = "[Display]\r\nMode=" + std::string(100000, 'w') + "\r\n";
    text += "AspectRatio=nan\r\nSharpness=inf\r\nRenderScale=99999999999999999999\r\nUIHeight=-2147483648\r\n";
    text += "ScalingFilter=" + std::string(300, 'f') + "\r\nMaxFPS=-0\r\n";
    text += "[Input]\r\nSensitivity=-inf\r\n[Game]\r\nFOV=1e30\r\nLanguage=" + std::string(300, 'L') + "\r\n";
    text += "[Graphics]\r\nAnisotropy=" + std::string(5000, '9') + "\r\nMSAA=nan\r\n";
    return text;
}

// The seeds differ, so no two cases share their random bytes. The marks at the start are the byte
// order marks of UTF-16 little endian and UTF-8, which may change how the bytes behind them are
// taken as text. HostileValuesInRandomBytes puts a line break before the sections, so that the
// first header starts its own line.
const HostileCase kHostileCases[] = {
    {"RandomBytes", [] { return RandomBytes(1, 65536); }},
    {"RandomBytesAfterUtf16Mark", [] { return "\xFF\xFE" + RandomBytes(2, 65536); }},
    {"RandomBytesAfterUtf8Mark", [] { return "\xEF\xBB\xBF" + RandomBytes(3, 65536); }},
    {"HostileValues", [] { return HostileValues(); }},
    {"HostileValuesInRandomBytes",
     [] { return RandomBytes(4, 4096) + "\r\n" + HostileValues() + RandomBytes(5, 4096); }},
    {"OneVeryLongLine", [] { return "[Display]" + std::string(1 << 20, '='); }},
    {"ManyBrackets", [] { return std::string(200000, '['); }},
    {"NulBytes",
     [] {
         // The letter or control character behind a \0 matters: an octal digit there would become
         // part of the escape and change the byte.
         static const char bytes[] = "[Display]\0Mode=windowed\0\r\nSharpness=\0nan\r\n";
         // The explicit length keeps the NUL bytes inside the string and drops the terminator;
         // built from the pointer alone, the string would end after "[Display]".
         return std::string(bytes, sizeof(bytes) - 1);
     }},
};

class HostileSettingsFile : public testing::TestWithParam<HostileCase> {};

// The content of the file is unpredictable for the random cases, so this test checks ranges only.
// They match the clamps in kRuleCases, and a changed limit has to be changed in both places.
TEST_P(HostileSettingsFile, LoadsWithSaneValues) {
    GameFolder folder(std::string("HostileSettings/") + GetParam().label);
    ASSERT_TRUE(folder.WriteFile(L"VarnKelvane.ini", GetParam().make()));
    Settings s;
    LoadSettingsFromFile(folder.File(L"VarnKelvane.ini"), s);
    // The enumerations are checked as integers, from 0 to the highest value the rule table
    // expects: 2 is windowed and 3 is the FSR filter.
    EXPECT_GE(int(s.Mode), 0);
    EXPECT_LE(int(s.Mode), 2);
    EXPECT_GE(int(s.ScalingFilter), 0);
    EXPECT_LE(int(s.ScalingFilter), 3);
    // There is no check for a lower bound, because a negative pair such as "-4:3" keeps its sign
    // on load.
    EXPECT_TRUE(std::isfinite(s.AspectRatio));
    EXPECT_LE(s.AspectRatio, 10.0f);
    // A comparison with NaN is false, so this form fails for NaN as well as for a value out of
    // range.
    EXPECT_TRUE(s.Sharpness >= 0.0f && s.Sharpness <= 2.0f) << s.Sharpness;
    EXPECT_TRUE(s.Sensitivity >= 0.01f && s.Sensitivity <= 20.0f) << s.Sensitivity;
    EXPECT_TRUE(s.FOV >= 0.0f && s.FOV <= 150.0f) << s.FOV;
    EXPECT_TRUE(s.RenderScale >= 25 && s.RenderScale <= 200) << s.RenderScale;
    // 0 lies outside the range of 240 to 4320 and is allowed on its own.
    EXPECT_TRUE(s.UIHeight == 0 || (s.UIHeight >= 240 && s.UIHeight <= 4320)) << s.UIHeight;
    EXPECT_TRUE(s.Anisotropy >= 1 && s.Anisotropy <= 16) << s.Anisotropy;
    EXPECT_TRUE(s.MSAA >= 0 && s.MSAA <= 8) << s.MSAA;
    EXPECT_TRUE(s.FontStyle >= 0 && s.FontStyle <= 2) << s.FontStyle;
    EXPECT_GE(s.MaxFPS, 0);
    EXPECT_GE(s.Monitor, 0);
    EXPECT_LE(s.Language.size(), 255u);

    // And the record it left saves into a file that loads back to the same values.
    SaveSettingsToFile(folder.File(L"Saved.ini"), s);
    Settings again;
    LoadSettingsFromFile(folder.File(L"Saved.ini"), again);
    EXPECT_EQ(again.Mode, s.Mode);
    // Exact equality needs a value that fits in the four significant digits a save writes. A new
    // case whose Sharpness has more digits would fail here although the load is right.
    EXPECT_EQ(again.Sharpness, s.Sharpness);
    EXPECT_EQ(again.Language, s.Language);
}

// This plain test does not use the fixture class of the same name. The table's tests run under the
// prefix Table/, so the two suites stay apart.
TEST(HostileSettingsFile, HostileValuesFallBackToDefaultsOrBounds) {
    GameFolder folder("HostileSettings/Values");
    ASSERT_TRUE(folder.WriteFile(L"VarnKelvane.ini", HostileValues()));
    Settings s;
    LoadSettingsFromFile(folder.File(L"VarnKelvane.ini"), s);
    // The 100000 letters match no mode name and the 300 letters below no filter name, so both keys
    // keep their defaults.
    EXPECT_EQ(s.Mode, DisplayModeBorderless);
    EXPECT_EQ(s.ScalingFilter, UpscaleFilterFsr);
    EXPECT_EQ(s.AspectRatio, 0.0f);  // nan
    EXPECT_EQ(s.Sharpness, 0.2f);    // inf
    EXPECT_EQ(s.Sensitivity, 1.0f);  // -inf
    EXPECT_EQ(s.FOV, 150.0f);        // 1e30, clamped
    // Of the 300 letters in the file, the load keeps the first 255.
    EXPECT_EQ(s.Language, std::wstring(255, L'L'));
}

INSTANTIATE_TEST_SUITE_P(Table, HostileSettingsFile, testing::ValuesIn(kHostileCases),
                         [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.label); });

}  // namespace
