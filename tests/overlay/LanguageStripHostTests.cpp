// The language strip through the real core, the real renderer and the stand-in engine under Wine: when it shows,
// what it looks like, and what a click on a flag does (the restart helper's process start is recorded, not run).
#include <gtest/gtest.h>

#include "OverlayGame.h"
#include "PowerShellLiteral.h"

using namespace kelvane::test;

namespace {

// On the 1920 x 1080 borderless window with a 1920 x 1080 render size the flags lie at x 808 + 64 i to
// 856 + 64 i, y 1017 to 1049.
constexpr const char* kFlagPoints = "832 1022 832 1033 896 1033 960 1033 1024 1033 1088 1033";

// A flag washed out by the strip (white at alpha 150 over it).
Rgb Washed(const Rgb& c) {
    auto mix = [](int v) { return (v * 105 + 255 * 150 + 127) / 255; };
    return {mix(c.r), mix(c.g), mix(c.b)};
}

bool ShowsTheStrip(const Game& game, const std::string& report) {
    return Near(game.Pixel(report, "832,1022"), Washed({0, 0, 0})) &&
           Near(game.Pixel(report, "832,1033"), Washed({221, 0, 0})) &&
           Near(game.Pixel(report, "1088,1033"), Washed({255, 255, 255}));
}

bool ShowsTheGame(const Game& game, const std::string& report, const Rgb& expected = kGame) {
    for (const char* point : {"832,1022", "832,1033", "960,1033", "1088,1033"})
        if (!Near(game.Pixel(report, point), expected)) return false;
    return true;
}

std::string Pixels(const std::string& name) { return std::string("pixels ") + name + " " + kFlagPoints + ";"; }

TEST(LanguageStrip, ShowsOverTheMainMenuOnlyWhileEveryConditionHolds) {
    Game game("StripConditions");
    ASSERT_TRUE(game.installed);
    const std::string steps = std::string("open 640 480 1; mouse 10 10; mouse 10 10; frame 2;") + Pixels("noMenu") +
                              "menu on; frame 3;" + Pixels("shown") + "menu off; frame 3;" + Pixels("menuOff") +
                              "menu on; frame 2; menu stale; shared menuHeartbeatAge 400; frame 3;" + Pixels("stale") +
                              "menu on; shared movieAge 0; frame 2;" + Pixels("movie") +
                              "shared movieAge 600; frame 3;" + Pixels("movieOver") + "key 0x79; frame 3;" +
                              Pixels("overlayOpen") + "key 0x79; frame 3; shared renderWidth 0; frame 3;" +
                              Pixels("noRenderSize") + "shared renderWidth 1920; frame 3;" + Pixels("back");
    ASSERT_TRUE(game.Run(steps)) << game.Dump();
    EXPECT_TRUE(ShowsTheGame(game, "noMenu")) << game.Dump();
    EXPECT_TRUE(ShowsTheStrip(game, "shown")) << game.Dump();
    // The current language (English: the game's INI has none) is neither washed out nor framed lightly: its
    // red cross shows in its own colour.
    EXPECT_TRUE(Near(game.Pixel("shown", "896,1033"), {200, 16, 46})) << Show(game.Pixel("shown", "896,1033"));
    EXPECT_TRUE(ShowsTheGame(game, "menuOff")) << "main menu not shown";
    EXPECT_TRUE(ShowsTheGame(game, "stale")) << "heartbeat older than 300 ms";
    EXPECT_TRUE(ShowsTheGame(game, "movie")) << "a movie frame within 500 ms";
    EXPECT_TRUE(ShowsTheStrip(game, "movieOver")) << "the movie's last frame is older than 500 ms";
    EXPECT_TRUE(ShowsTheGame(game, "overlayOpen", kDimmedGame)) << "the overlay is open";
    EXPECT_TRUE(ShowsTheGame(game, "noRenderSize")) << "no render size";
    EXPECT_TRUE(ShowsTheStrip(game, "back")) << game.Dump();
}

TEST(LanguageStrip, PointingAtAFlagLiftsItAndShowsTheLanguagesName) {
    Game game("StripHover");
    ASSERT_TRUE(game.installed);
    // The label box stands above the flag: white, with the name in black.
    std::string row;
    for (int x = 900; x <= 1020; x += 4) row += " " + std::to_string(x) + " 995";
    std::string currentRow;
    for (int x = 836; x <= 956; x += 4) currentRow += " " + std::to_string(x) + " 995";
    ASSERT_TRUE(game.Run("open 640 480 1; mouse 10 10; menu on; frame 3; pixels before" + row +
                         " 960 1015; mouse 960 1033; frame 3; pixels hover" + row +
                         " 960 1015; mouse 896 1033; frame 3; pixels current" + currentRow + " 896 1015"))
        << game.Dump();
    auto whiteIn = [&](const std::string& report) {
        int white = 0;
        for (int x = 900; x <= 1020; x += 4)
            white += Near(game.Pixel(report, std::to_string(x) + ",995"), {255, 255, 255}, 3);
        return white;
    };
    EXPECT_EQ(whiteIn("before"), 0) << game.Dump();
    EXPECT_GE(whiteIn("hover"), 5) << game.Dump();
    // Lifted by 3 pixels: the flag's top edge (its black outline) now lies above 1017, and what was the game
    // image above it is the flag's white band.
    EXPECT_TRUE(Near(game.Pixel("before", "960,1015"), kGame)) << Show(game.Pixel("before", "960,1015"));
    EXPECT_FALSE(Near(game.Pixel("hover", "960,1015"), kGame)) << Show(game.Pixel("hover", "960,1015"));
    // The current language's flag (English) shows its name too (the label's white box and black text cover the
    // game image there) but stays where it is.
    int covered = 0;
    for (int x = 836; x <= 956; x += 4) covered += !Near(game.Pixel("current", std::to_string(x) + ",995"), kGame);
    EXPECT_GE(covered, 12) << game.Dump();
    EXPECT_TRUE(Near(game.Pixel("current", "896,1015"), kGame)) << Show(game.Pixel("current", "896,1015"));
}

TEST(LanguageStrip, WhileTheGameRestartsTheStripShowsItAndTakesNoMoreChoices) {
    Game game("StripRestarting");
    ASSERT_TRUE(game.installed);
    // The game window stays after the close request, so that the strip can be seen during the restart.
    std::string labelRow, frenchRow;
    for (int x = 776; x <= 888; x += 4) labelRow += " " + std::to_string(x) + " 995";
    for (int x = 928; x <= 992; x += 4) frenchRow += " " + std::to_string(x) + " 995";
    ASSERT_TRUE(
        game.Run("open 640 480 1; mouse 10 10; menu on; frame 3; recorder ok; keepopen;"
                 "down 832 1033; up 832 1033; frame 2; report chosen; mouse 960 1033; frame 3; pixels restarting" +
                 labelRow + frenchRow + " 960 1015; frame 2; down 960 1033; up 960 1033; frame 2; report again"))
        << game.Dump();
    EXPECT_TRUE(Holds(game.Get("chosen", "messages"), "10")) << game.Get("chosen", "messages");
    // Where a label box (white, with black text) covers the game image.
    auto covered = [&](int from, int to) {
        int count = 0;
        for (int x = from; x <= to; x += 4) count += !Near(game.Pixel("restarting", std::to_string(x) + ",995"), kGame);
        return count;
    };
    EXPECT_GE(covered(776, 888), 20) << "\"Restarting...\" above the chosen flag: " << game.Dump();
    EXPECT_EQ(covered(928, 992), 0) << "no name over the flag the pointer is on";
    EXPECT_TRUE(Near(game.Pixel("restarting", "960,1015"), kGame)) << "nor is it lifted";
    // A second choice while the restart is under way changes nothing and starts no second helper.
    const std::vector<std::string> process = SplitLines(game.folder.ReadFile(L"process.txt"));
    EXPECT_EQ(process.size(), 3u) << game.folder.ReadFile(L"process.txt");
    EXPECT_EQ(game.IniKey(L"Varn.ini", L"Engine.Engine", L"Language"), L"det");
    EXPECT_EQ(game.Setting(L"Game", L"Language"), L"det");
    EXPECT_FALSE(Holds(game.Get("again", "messages"), "201")) << "a click on a flag stays the strip's";
    EXPECT_EQ(CountLines(game.RendererLog(), "selected in the main menu"), 1);
}

TEST(LanguageStrip, AClickOnAFlagWritesTheLanguageAndRestartsTheGame) {
    // Folder names that PowerShell would misread unless every kind of single quote in them is doubled and its
    // wildcard characters are escaped for Start-Process (Windows names cannot hold '*' or '?'). Wine does
    // not load the libraries from a folder whose name holds a semicolon (its library search path is a list
    // separated by them), so the semicolon is in the current directory's name, which the command line carries too.
    Game game("Strip \xE2\x80\x99Gold\xE2\x80\x98 [1.1] $x 'y' `");
    ASSERT_TRUE(game.installed);
    const std::string workName = "run+ $env:TEMP \xE2\x80\x9A' ]``[";
    ASSERT_TRUE(game.Run("open 640 480 1; mouse 10 10; menu on; frame 3; recorder ok; chdir " + workName +
                         "; report before;"
                         "down 832 1033; up 832 1033; dblclick 832 1033; up 832 1033; report clicked"))
        << game.Dump();
    EXPECT_EQ(game.Get("recorder", "redirected"), "1") << game.Dump();
    const std::string clicked = game.Get("clicked", "messages");
    EXPECT_FALSE(Holds(clicked, "201")) << clicked;
    EXPECT_FALSE(Holds(clicked, "202")) << clicked;
    EXPECT_FALSE(Holds(clicked, "203")) << clicked;
    EXPECT_TRUE(Holds(clicked, "10")) << "WM_CLOSE reaches the game: " << clicked;
    EXPECT_EQ(game.Get("clicked", "window"), "0") << "the game closed its window";

    EXPECT_EQ(game.IniKey(L"Varn.ini", L"Engine.Engine", L"Language"), L"det");
    EXPECT_EQ(game.Setting(L"Game", L"Language"), L"det");
    EXPECT_NE(FindLine(game.RendererLog(), "Language det selected in the main menu: restarting"), -1);

    const std::vector<std::string> process = SplitLines(game.folder.ReadFile(L"process.txt"));
    ASSERT_EQ(process.size(), 3u) << "one process start: " << game.folder.ReadFile(L"process.txt");
    wchar_t system[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring shell = std::wstring(system, length) + L"\\WindowsPowerShell\\v1.0\\powershell.exe";
    EXPECT_EQ(Widen(process[0]), shell) << "started by its absolute path, never searched for";
    const std::wstring commandLine = Widen(process[1]);
    EXPECT_EQ(commandLine.rfind(L"\"" + shell + L"\" -NoProfile -NonInteractive -WindowStyle Hidden -Command \"", 0),
              0u)
        << process[1];
    EXPECT_EQ(process[2], "inherit=0 flags=0x8000000 environment=null directory=null cb=68");
    const std::optional<std::wstring> command = CommandArgument(commandLine);
    ASSERT_TRUE(command.has_value()) << process[1];
    std::wstring folder = game.folder.Path();
    folder.pop_back();
    EXPECT_EQ(StartProcessPath(*command, L"-FilePath"), std::optional<std::wstring>(folder + L"\\Varn.exe"))
        << process[1];
    EXPECT_EQ(game.Get("chdir", "ok"), "1");
    EXPECT_EQ(StartProcessPath(*command, L"-WorkingDirectory"),
              std::optional<std::wstring>(folder + L"\\run; $env:TEMP \u201A' ]``["))
        << process[1];
}

TEST(LanguageStrip, InWindowedModeTheChosenLanguageOutlivesTheCoresSaveWhenTheGameCloses) {
    // A client area of 1280 x 720: flags 33 x 22 with gaps of 11, Italian's at x 712 to 745, y 678 to 700. No
    // position stored: the window is centred, and the core saves where it was when the game closes.
    Game game("StripWindowed", {true, StandInVariant::Normal, L"D3DDrv.dll", "",
                                "[Display]\r\nMode=windowed\r\nWindowWidth=1280\r\nWindowHeight=720\r\n"});
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(
        game.Run("open 640 480 1; mouse 10 10; menu on; frame 3; recorder ok; down 728 689; up 728 689; "
                 "report clicked"))
        << game.Dump();
    EXPECT_TRUE(Holds(game.Get("clicked", "messages"), "10")) << "the game is closed: " << game.Dump();
    EXPECT_EQ(game.Get("clicked", "window"), "0");
    EXPECT_EQ(game.Setting(L"Game", L"Language"), L"itt") << game.Dump();
    EXPECT_EQ(game.Setting(L"Display", L"Mode"), L"windowed");
    EXPECT_NE(game.Setting(L"Display", L"WindowX"), L"<missing>") << "the core saved the placement";
    EXPECT_NE(game.Setting(L"Display", L"WindowY"), L"<missing>");
    EXPECT_EQ(game.IniKey(L"Varn.ini", L"Engine.Engine", L"Language"), L"itt");
}

TEST(LanguageStrip, ClicksBesideTheFlagsOrOnTheCurrentLanguageChangeNothing) {
    Game game("StripMisses");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(
        game.Run("open 640 480 1; mouse 10 10; menu on; frame 3; recorder ok; report before;"
                 "down 864 1033; up 864 1033; report between;"
                 "down 896 1033; up 896 1033; frame 2; report current"))
        << game.Dump();
    const std::string between = game.Get("between", "messages");
    EXPECT_TRUE(Holds(between, "201")) << between;
    EXPECT_TRUE(Holds(between, "202")) << between;
    const std::string current = game.Get("current", "messages");
    EXPECT_FALSE(Holds(current, "201")) << "a click on a flag is the strip's: " << current;
    EXPECT_FALSE(Holds(current, "10")) << current;
    EXPECT_FALSE(game.folder.Exists(L"process.txt"));
    EXPECT_EQ(game.IniKey(L"Varn.ini", L"Engine.Engine", L"Language"), L"<missing>");
}

TEST(LanguageStrip, AHelperThatCannotStartLeavesTheGameRunningWithTheLanguageSaved) {
    Game game("StripHelperFails");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(
        game.Run("open 640 480 1; mouse 10 10; menu on; frame 3; recorder fail;"
                 "down 1088 1033; up 1088 1033; frame 3; report after;" +
                 Pixels("after")))
        << game.Dump();
    EXPECT_EQ(game.Get("after", "window"), "1");
    EXPECT_FALSE(Holds(game.Get("after", "messages"), "10"));
    EXPECT_EQ(CountLines(game.RendererLog(), "Restart helper failed (2)"), 1) << game.Dump();
    EXPECT_EQ(game.Setting(L"Game", L"Language"), L"itt");
    EXPECT_EQ(game.IniKey(L"Varn.ini", L"Engine.Engine", L"Language"), L"itt");
    // Italian is now the current language: its flag is no longer washed out, English's is.
    EXPECT_TRUE(Near(game.Pixel("after", "1088,1033"), {255, 255, 255})) << Show(game.Pixel("after", "1088,1033"));
    EXPECT_TRUE(Near(game.Pixel("after", "896,1033"), Washed({200, 16, 46}))) << Show(game.Pixel("after", "896,1033"));
}

}  // namespace
