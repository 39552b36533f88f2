// The settings window and page through the real core, the real renderer and the stand-in engine under Wine: a
// change on each tab by clicks and keys, what the settings file then holds, the core's reload, the presenter's
// filter on the next frames and the restart notice.
#include <gtest/gtest.h>

#include "OverlayGame.h"

using namespace kelvane::test;

namespace {

// With the borderless window on the 1920 x 1080 screen the window is 780 x 624 at (570, 228) (font size 26).
// Tabs on the row at y 353; the rows of a tab at y 408 + 54 k; the controls start at x 804. The rows lie in a
// region of their own that ends at y 757, above the footer: the display tab's HUD size row (k = 7) and its note
// show only once the rows are scrolled ("wheel 960 540 -20"), and then the HUD slider's middle is at y 697.
constexpr const char* kOpen = "open 640 480 1; mouse 10 10; frame 3; key 0x79; frame 3;";
constexpr const char* kDisplayTab = "click 637 353;";
constexpr const char* kGraphicsTab = "click 726 353;";
constexpr const char* kInputTab = "click 807 353;";
constexpr const char* kGameTab = "click 877 353;";
// Down, then Enter, in an open combo's list: the item after the current one.
constexpr const char* kNextItem = "tap 0x28; tap 0x0D; frame 3;";
constexpr const char* kPreviousItem = "tap 0x26; tap 0x0D; frame 3;";

// Points over the footer's text, where the closing hint or the restart notice stands.
std::string FooterPoints(const std::string& name) {
    // A few frames first: under load the screen shows a frame some presents late.
    std::string steps = "frame 8; pixels " + name;
    for (int y = 786; y <= 806; y += 2)
        for (int x = 600; x <= 760; x += 2) steps += " " + std::to_string(x) + " " + std::to_string(y);
    return steps + ";";
}

// How many of the footer's points show the restart notice's red.
int RedInFooter(const Game& game, const std::string& report) {
    int red = 0;
    for (int y = 786; y <= 806; y += 2)
        for (int x = 600; x <= 760; x += 2) {
            const Rgb c = game.Pixel(report, std::to_string(x) + "," + std::to_string(y));
            red += c.r > 150 && c.g < 90 && c.b < 90;
        }
    return red;
}

// A row across both places the seam between the two halves of the game image can be on the screen: the
// middle of the screen, or of its lower-left quarter, where Wine shows a swap chain whose window reads as
// smaller through the core's client-size hook.
std::string SeamPoints(const std::string& name) {
    std::string steps = "frame 8; pixels " + name;
    for (int x : {470, 960})
        for (int i = 0; i < 20; ++i) steps += " " + std::to_string(x + i) + " 1000";
    return steps + ";";
}

// Whether the seam shows shades between the two halves' colours (a filter that blends neighbours).
bool SeamIsBlended(const Game& game, const std::string& report) {
    for (int x : {470, 960})
        for (int i = 0; i < 20; ++i) {
            const Rgb c = game.Pixel(report, std::to_string(x + i) + ",1000");
            if (c.r > 8 && c.r < 127) return true;
        }
    return false;
}

TEST(SettingsPage, AFilterChosenByKeysIsUsedFromTheNextFramesAndOnlyItsKeyIsSaved) {
    Game game("Filter", {true, StandInVariant::Normal, L"D3DDrv.dll", "",
                         "[Display]\r\nScalingFilter=point\r\nRenderScale=50\r\nMaxFPS=75\r\n"});
    ASSERT_TRUE(game.installed);
    // The core writes the window's position behind the renderer's back while the overlay is open.
    ASSERT_TRUE(game.Run(std::string("halves FF000000 FFFFFFFF;") + kOpen + SeamPoints("nearest") +
                         "ini Display WindowX 777; click 1000 570;" + kNextItem + SeamPoints("bilinear") +
                         "report changed"))
        << game.Dump();
    EXPECT_FALSE(SeamIsBlended(game, "nearest")) << game.Dump();
    EXPECT_TRUE(SeamIsBlended(game, "bilinear")) << game.Dump();
    EXPECT_EQ(game.Setting(L"Display", L"ScalingFilter"), L"bilinear");
    EXPECT_EQ(game.Setting(L"Display", L"WindowX"), L"777") << "a key the core wrote meanwhile stays";
    EXPECT_EQ(game.Setting(L"Display", L"MaxFPS"), L"75") << "a value no item of its list offers stays";
    EXPECT_EQ(game.Setting(L"Input", L"Sensitivity"), L"<missing>") << "nothing else is added";
    EXPECT_EQ(CountLines(game.CoreLog(), "Settings reloaded"), 1) << game.Dump();
    EXPECT_EQ(game.Get("changed", "overlayOpen"), "1");
}

// The Mode row's combo on the Display tab, where its current item's name stands.
std::string ModeRowPoints(const std::string& name) {
    std::string steps = "frame 3; pixels " + name;
    for (int y = 396; y <= 420; y += 3)
        for (int x = 806; x <= 1000; x += 3) steps += " " + std::to_string(x) + " " + std::to_string(y);
    return steps + ";";
}

TEST(SettingsPage, AfterAltEnterTheModeRowShowsTheNewModeAtTheNextFrame) {
    // Alt+Enter takes the windowed game borderless; the overlay then lies as in a game that started borderless.
    Game switched("ModeAfterAltEnter",
                  {true, StandInVariant::Normal, L"D3DDrv.dll", "",
                   "[Display]\r\nMode=windowed\r\nWindowWidth=1280\r\nWindowHeight=720\r\nWindowX=100\r\n"
                   "WindowY=100\r\n"});
    ASSERT_TRUE(switched.installed);
    ASSERT_TRUE(switched.Run("open 640 480 1; mouse 10 10; frame 3; key 0x0D sys; frame; key 0x79;" +
                             ModeRowPoints("mode") + "snap switched.ppm"))
        << switched.Dump();
    Game borderless("ModeBorderless",
                    {true, StandInVariant::Normal, L"D3DDrv.dll", "", "[Display]\r\nMode=borderless\r\n"});
    ASSERT_TRUE(borderless.installed);
    ASSERT_TRUE(borderless.Run(std::string("open 640 480 1; mouse 10 10; frame 3; key 0x79;") + ModeRowPoints("mode") +
                               "snap borderless.ppm"))
        << borderless.Dump();
    EXPECT_EQ(switched.Setting(L"Display", L"Mode"), L"borderless");
    int differing = 0, text = 0, points = 0;
    const Rgb background = borderless.Pixel("mode", "806,396");
    for (int y = 396; y <= 420; y += 3)
        for (int x = 806; x <= 1000; x += 3) {
            const std::string point = std::to_string(x) + "," + std::to_string(y);
            ++points;
            differing += !Near(switched.Pixel("mode", point), borderless.Pixel("mode", point), 24);
            text += !Near(borderless.Pixel("mode", point), background, 60);
        }
    EXPECT_GT(text, 20) << "the row's text is among the points\n" << borderless.Dump();
    EXPECT_LT(differing, points / 50) << "the row reads as in the game that started borderless\n" << switched.Dump();
}

TEST(SettingsPage, AChangeThatNeedsARestartShowsTheNoticeForTheRestOfTheProcess) {
    Game game("Restart");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run(std::string(kOpen) + FooterPoints("hint") + kDisplayTab + "click 1000 570;" + kNextItem +
                         FooterPoints("noRestart") + kGraphicsTab + "click 1000 462;" + kNextItem +
                         FooterPoints("restart") + "key 0x1B; frame 3; key 0x79; frame 3;" + FooterPoints("reopened")))
        << game.Dump();
    EXPECT_EQ(RedInFooter(game, "hint"), 0);
    EXPECT_EQ(RedInFooter(game, "noRestart"), 0) << "the filter needs no restart";
    EXPECT_GT(RedInFooter(game, "restart"), 20) << game.Dump();
    EXPECT_GT(RedInFooter(game, "reopened"), 20);
    EXPECT_EQ(game.Setting(L"Graphics", L"MSAA"), L"2");
    EXPECT_EQ(game.Setting(L"Display", L"ScalingFilter"), L"point")
        << "Down from FSR 1.0, the last item, wraps to the first";
    EXPECT_EQ(CountLines(game.CoreLog(), "Settings reloaded"), 2) << game.Dump();
}

TEST(SettingsPage, InputTabCheckBoxAndSliderSaveOnTheirCommit) {
    Game game("Input");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run(std::string(kOpen) + kInputTab + "click 825 516; report checked;" +
                         "drag 1000 408 1500 408; report dragged; click 1238 801; frame 2; report closed"))
        << game.Dump();
    EXPECT_EQ(game.Setting(L"Input", L"MouseSmoothing"), L"1");
    EXPECT_EQ(game.Setting(L"Input", L"Sensitivity"), L"4") << "dragged to the slider's right end";
    EXPECT_EQ(CountLines(game.CoreLog(), "Settings reloaded"), 2) << game.Dump();
    EXPECT_EQ(game.Get("dragged", "overlayOpen"), "1");
    EXPECT_EQ(game.Get("closed", "overlayOpen"), "0") << "the Close button closes the overlay";
}

TEST(SettingsPage, ALanguageChosenOnTheGameTabIsWrittenAndAClickOnItsFlagRestartsIntoIt) {
    Game game("Language");
    ASSERT_TRUE(game.installed);
    // The strip has been drawn (and has read the game's INI) before the language changes on the page.
    ASSERT_TRUE(game.Run(std::string("open 640 480 1; mouse 10 10; menu on; frame 3; pixels before 832 1022;"
                                     "key 0x79; frame 3;") +
                         kGameTab + "click 1000 408;" + kPreviousItem + FooterPoints("chosen") +
                         "click 825 500; key 0x1B; frame 3; pixels strip 832 1022 896 1033; recorder ok; frame 2;"
                         "down 832 1033; up 832 1033; report done"))
        << game.Dump();
    EXPECT_EQ(game.IniKey(L"Varn.ini", L"Engine.Engine", L"Language"), L"det") << game.Dump();
    EXPECT_EQ(game.Setting(L"Game", L"Language"), L"det");
    EXPECT_EQ(game.Setting(L"Game", L"SkipIntro"), L"0");
    EXPECT_GT(RedInFooter(game, "chosen"), 20) << "a new text language needs a restart";
    EXPECT_TRUE(Near(game.Pixel("before", "832,1022"), {150, 150, 150})) << Show(game.Pixel("before", "832,1022"));
    // The game still runs in English, so the strip keeps it as the current language: German's black band stays
    // washed out and English's red cross shows in its own colour.
    EXPECT_TRUE(Near(game.Pixel("strip", "832,1022"), {150, 150, 150})) << Show(game.Pixel("strip", "832,1022"));
    EXPECT_TRUE(Near(game.Pixel("strip", "896,1033"), {200, 16, 46})) << Show(game.Pixel("strip", "896,1033"));
    // A click on German's flag is a new language to the strip: it restarts the game into it.
    EXPECT_NE(FindLine(game.RendererLog(), "Language det selected in the main menu: restarting"), -1) << game.Dump();
    EXPECT_TRUE(game.folder.Exists(L"process.txt"));
    EXPECT_TRUE(Holds(game.Get("done", "messages"), "10")) << "WM_CLOSE: " << game.Get("done", "messages");
}

}  // namespace
