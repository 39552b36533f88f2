// Every row of the settings page changed as a player would, through the real core, the real renderer and the
// stand-in engine under Wine: what the settings file and the game's INI then hold, whether the footer asks for a
// restart, and the rows' own rules. Controls are found by their labels through the renderer's item probe, so the
// cases hold wherever the layout puts the rows.
#include <gtest/gtest.h>

#include "OverlayGame.h"

using namespace kelvane::test;

namespace {

// A 1280 x 720 window instead of the borderless 1920 x 1080 one.
constexpr const char* kWindowed =
    "[Display]\r\nMode=windowed\r\nWindowWidth=1280\r\nWindowHeight=720\r\nWindowX=0\r\nWindowY=0\r\n";

// Steps that change a row as a player would.
std::string Tab(const std::string& name) { return "clickitem 0.5 " + name + ";"; }
// Opens the row's list and clicks one of its items.
std::string Choose(const std::string& row, const std::string& item) {
    return "clickitem 0.5 " + row + "; frame 2; clickitem 0.5 " + item + "; frame 2;";
}
// Opens the row's list, where the current value's item has the keyboard's focus, and takes its neighbour.
std::string ChooseNext(const std::string& row) {
    return "clickitem 0.5 " + row + "; frame 2; tap 0x28; tap 0x0D; frame 2;";
}
std::string ChoosePrevious(const std::string& row) {
    return "clickitem 0.5 " + row + "; frame 2; tap 0x26; tap 0x0D; frame 2;";
}
std::string Toggle(const std::string& row) { return "clickitem 0.5 " + row + "; frame 2;"; }
// Grabs the slider at one point of its width and lets go at another.
std::string Slide(const std::string& row, const char* from, const char* to) {
    return std::string("dragitem ") + from + " " + to + " " + row + "; frame 2;";
}
// The keyboard on the slider the pointer last used: the first arrow shows the focus, Space takes the slider, each
// arrow moves it by one step of its range, Space lets it go.
std::string Nudge(int steps) {
    std::string keys = "tap 0x27; tap 0x20;";
    for (int i = 0; i < (steps < 0 ? -steps : steps); ++i) keys += steps < 0 ? " tap 0x25;" : " tap 0x27;";
    return keys + " tap 0x20; frame 2;";
}

struct Key {
    const wchar_t* file;  // L"" for the settings file, else a file of the game folder
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* value;  // L"<missing>" when the key must not be there
};

struct RowCase {
    const char* name;
    const char* settings;  // the settings file before the run
    const char* gameIni;   // the game's Varn.ini before the run
    std::string steps;     // after the overlay opened
    std::vector<Key> expected;
    bool restart;  // the footer asks for a restart
    int commits;   // how often the core was told to reload the file
};

const Key Setting(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
    return {L"", section, key, value};
}

std::vector<RowCase> Cases() {
    const std::string display = Tab("Display"), graphics = Tab("Graphics"), input = Tab("Input"), game = Tab("Game");
    return {
        // Display
        {"ModeWindowed",
         "",
         "",
         display + Choose("Mode", "Windowed"),
         {Setting(L"Display", L"Mode", L"windowed")},
         false,
         1},
        {"ModeBorderlessLowersTheRenderScale",
         "[Display]\r\nMode=windowed\r\nRenderScale=150\r\n",
         "",
         display + Choose("Mode", "Borderless"),
         {Setting(L"Display", L"Mode", L"borderless"), Setting(L"Display", L"RenderScale", L"100")},
         false,
         1},
        {"AspectChosen",
         "",
         "",
         display + Choose("Aspect ratio", "21:9"),
         {Setting(L"Display", L"AspectRatio", L"21:9")},
         false,
         1},
        // The list opens on the item whose value lies within 0.01 of the stored one, else on "Auto".
        {"AspectMatchesNearValue",
         "[Display]\r\nAspectRatio=1.775\r\n",
         "",
         display + ChooseNext("Aspect ratio"),
         {Setting(L"Display", L"AspectRatio", L"21:9")},
         false,
         1},
        {"AspectWithoutItemShowsAuto",
         "[Display]\r\nAspectRatio=5:4\r\n",
         "",
         display + ChooseNext("Aspect ratio"),
         {Setting(L"Display", L"AspectRatio", L"4:3")},
         false,
         1},
        // Released at 28 the render scale rises to 30, at 27 it falls to 25 (a click at the left end is 25).
        {"RenderScaleSnapsUp",
         "",
         "",
         display + Slide("Render scale", "0.5", "0.0") + Nudge(3),
         {Setting(L"Display", L"RenderScale", L"30")},
         false,
         2},
        {"RenderScaleSnapsDown",
         "",
         "",
         display + Slide("Render scale", "0.5", "0.0") + Nudge(2),
         {Setting(L"Display", L"RenderScale", L"25")},
         false,
         2},
        {"RenderScaleLimitBorderless",
         "[Display]\r\nRenderScale=150\r\n",
         "",
         display + Slide("Render scale", "0.5", "1.0"),
         {Setting(L"Display", L"RenderScale", L"100")},
         false,
         1},
        {"RenderScaleLimitWindowed",
         kWindowed,
         "",
         display + Slide("Render scale", "0.5", "1.0"),
         {Setting(L"Display", L"RenderScale", L"200")},
         false,
         1},
        {"FixedRenderSizeReset",
         "[Display]\r\nRenderWidth=1600\r\nRenderHeight=0\r\n",
         "",
         display + "clickitem 0.5 Reset; frame 2; item scaleRow Render scale;",
         {Setting(L"Display", L"RenderWidth", L"0"), Setting(L"Display", L"RenderHeight", L"0")},
         false,
         1},
        {"Upscaler",
         "",
         "",
         display + Choose("Upscaler", "Lanczos"),
         {Setting(L"Display", L"ScalingFilter", L"lanczos")},
         false,
         1},
        // The slider shows 2 - Sharpness: its right end stores 0, its left end 2.
        {"SharpnessRightEnd",
         "",
         "",
         display + Slide("Sharpness", "0.5", "1.0"),
         {Setting(L"Display", L"Sharpness", L"0")},
         false,
         1},
        {"SharpnessLeftEnd",
         "",
         "",
         display + Slide("Sharpness", "0.5", "0.0"),
         {Setting(L"Display", L"Sharpness", L"2")},
         false,
         1},
        {"VSync", "", "", display + Toggle("V-Sync"), {Setting(L"Display", L"VSync", L"0")}, false, 1},
        {"FpsCapSixty", "", "", display + Choose("FPS cap", "60"), {Setting(L"Display", L"MaxFPS", L"60")}, false, 1},
        {"FpsCapRefreshRate",
         "",
         "",
         display + Choose("FPS cap", "Refresh rate"),
         {Setting(L"Display", L"MaxFPS", L"1")},
         false,
         1},
        {"FpsCapOff",
         "[Display]\r\nMaxFPS=60\r\n",
         "",
         display + Choose("FPS cap", "Off"),
         {Setting(L"Display", L"MaxFPS", L"0")},
         false,
         1},
        // A value no item offers shows "Off", the last item: the one before it is "160".
        {"FpsCapOtherShowsOff",
         "[Display]\r\nMaxFPS=75\r\n",
         "",
         display + ChoosePrevious("FPS cap"),
         {Setting(L"Display", L"MaxFPS", L"160")},
         false,
         1},
        // 50% at the left end, three steps up is 53%, released it snaps to 55%: 60000 / 55.
        {"HudSnap",
         "",
         "",
         display + Slide("HUD size", "0.5", "0.0") + Nudge(3),
         {Setting(L"Display", L"UIHeight", L"1091")},
         false,
         2},
        // 720 shows 83%; two steps up, 85%, stores 706. The slider is reached with the keyboard from the row above
        // (a value taken from its list by the keys leaves the focus there), so that no click moves it first.
        {"HudFromStoredHeight",
         "[Display]\r\nUIHeight=720\r\nMaxFPS=60\r\n",
         "",
         display + ChooseNext("FPS cap") + "tap 0x28; tap 0x20; tap 0x27; tap 0x27; tap 0x20; frame 2;",
         {Setting(L"Display", L"MaxFPS", L"120"), Setting(L"Display", L"UIHeight", L"706")},
         false,
         2},
        // Graphics
        {"Anisotropy",
         "",
         "",
         graphics + Choose("Anisotropic", "4x"),
         {Setting(L"Graphics", L"Anisotropy", L"4")},
         false,
         1},
        // A value no item offers shows "16x": the item before it is "8x".
        {"AnisotropyFallback",
         "[Graphics]\r\nAnisotropy=3\r\n",
         "",
         graphics + ChoosePrevious("Anisotropic"),
         {Setting(L"Graphics", L"Anisotropy", L"8")},
         false,
         1},
        {"Msaa", "", "", graphics + Choose("MSAA", "4x"), {Setting(L"Graphics", L"MSAA", L"4")}, true, 1},
        {"MenuFont",
         "",
         "",
         graphics + Choose("Menu font", "Original"),
         {Setting(L"Game", L"FontStyle", L"0")},
         true,
         1},
        // Input
        {"Sensitivity",
         "",
         "",
         input + Slide("Sensitivity", "0.5", "0.0"),
         {Setting(L"Input", L"Sensitivity", L"0.1")},
         false,
         1},
        {"RawInput", "", "", input + Toggle("Raw input"), {Setting(L"Input", L"RawMouse", L"0")}, true, 1},
        {"Smoothing", "", "", input + Toggle("Smoothing"), {Setting(L"Input", L"MouseSmoothing", L"1")}, false, 1},
        // Within half a degree of 85 the game's own view is stored as 0.
        {"FovToDefault",
         "[Game]\r\nFOV=84\r\n",
         "",
         input + Slide("FOV", "0.0", "0.0") + Nudge(15),
         {Setting(L"Game", L"FOV", L"0")},
         false,
         2},
        {"FovAwayFromDefault",
         "",
         "",
         input + Slide("FOV", "0.0", "0.0") + Nudge(16),
         {Setting(L"Game", L"FOV", L"86")},
         false,
         2},
        {"FovRightEnd", "", "", input + Slide("FOV", "0.5", "1.0"), {Setting(L"Game", L"FOV", L"110")}, false, 1},
        // Game
        {"Language",
         "",
         "",
         game + Choose("Text language",
                       "Fran\xC3\xA7"
                       "ais"),
         {Setting(L"Game", L"Language", L"frt"), {L"Varn.ini", L"Engine.Engine", L"Language", L"frt"}},
         true,
         1},
        // The game's value matches without regard to case; an unknown one shows English.
        {"LanguageInCapitals",
         "",
         "[Engine.Engine]\r\nLanguage=DET\r\n",
         game + ChooseNext("Text language"),
         {Setting(L"Game", L"Language", L"int"), {L"Varn.ini", L"Engine.Engine", L"Language", L"int"}},
         true,
         1},
        {"LanguageFallsBackToEnglish",
         "",
         "[Engine.Engine]\r\nLanguage=xyz\r\n",
         game + ChooseNext("Text language"),
         {Setting(L"Game", L"Language", L"frt"), {L"Varn.ini", L"Engine.Engine", L"Language", L"frt"}},
         true,
         1},
        {"SkipIntros", "", "", game + Toggle("Skip intros"), {Setting(L"Game", L"SkipIntro", L"0")}, false, 1},
    };
}

void PrintTo(const RowCase& c, std::ostream* out) { *out << c.name; }

class SettingsRows : public testing::TestWithParam<RowCase> {};

TEST_P(SettingsRows, ChangedAsAPlayerWouldStoresItsValue) {
    const RowCase& c = GetParam();
    StandInOptions options;
    options.settingsIni = c.settings;
    options.varnIni = c.gameIni;
    Game game(std::string("Row") + c.name, options);
    ASSERT_TRUE(game.installed);
    const std::string open = std::string("open 640 480 1; mouse 10 10; frame 3; key 0x79; frame 3;");
    ASSERT_TRUE(game.Run(open + c.steps + "footer restart; report done")) << game.Dump();
    EXPECT_EQ(FindLine(game.lines, "missing item"), -1) << game.Dump();
    for (const Key& key : c.expected) {
        const std::wstring value = *key.file ? game.IniKey(key.file, key.section, key.key)
                                             : game.Setting(key.section, key.key);
        EXPECT_EQ(value, key.value) << Narrow(key.section) << "." << Narrow(key.key) << "\n" << game.Dump();
    }
    EXPECT_EQ(CountLines(game.CoreLog(), "Settings reloaded"), c.commits) << game.Dump();
    const int red = std::stoi(game.Get("restart", "red"));
    if (c.restart) {
        EXPECT_GT(red, 20) << "the footer asks for a restart";
    } else {
        EXPECT_EQ(red, 0) << "the footer keeps the closing hint";
    }
    EXPECT_EQ(game.Get("done", "overlayOpen"), "1");
    if (std::string(c.name) == "FixedRenderSizeReset") {
        EXPECT_EQ(game.Get("scaleRow", "found"), "1") << "the render scale row replaces the fixed size";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRow, SettingsRows, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

}  // namespace
