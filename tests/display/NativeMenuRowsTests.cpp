// The native menu rows through the real core and its GUI controller patches, in the display host with the
// stand-in engine under Wine: the controller's ticks inject and sync the rows, its key events step them and
// take changes back, its clicks reach them after the engine's own handling, and every tick publishes the
// main-menu flag and heartbeat for the renderer's language strip.
#include <gtest/gtest.h>

#include "DisplayGame.h"

using namespace kelvane::test;

namespace {

constexpr const char kStart[] = "open 640 480 0; frame; front; ";

}  // namespace

TEST(NativeMenuRows, KeysThroughTheControllerChangeAndTakeBackTheSettings) {
    Game game("NativeMenuKeys");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run(std::string(kStart) +
                         "gamepage video 5; tick; rowsreport injected; rowfocus Aspect ratio; "
                         "key 0x27 1 0; rowsreport right; key 0x1b 1 0; rowsreport escaped; frame"))
        << game.Dump();
    EXPECT_EQ(CountLines(game.log, "Native menu: 14 rows added to VarnMenuVideoClientWindow"), 1) << game.Dump();
    EXPECT_GE(FindLine(game.log, "Menu page: VarnMenuVideoClientWindow"), 0);
    EXPECT_EQ(game.Get("injected", "controls"), "19");
    EXPECT_EQ(game.Get("injected", "generation"), "0");
    // Right on a row: saved and announced at once, and the engine never saw the key.
    EXPECT_EQ(game.Get("right", "generation"), "1") << game.Dump();
    EXPECT_EQ(game.Get("right", "keyEvents"), "0");
    // Escape takes the change back with one more save and goes on to the game.
    EXPECT_EQ(game.Get("escaped", "generation"), "2");
    EXPECT_EQ(game.Get("escaped", "keyEvents"), "1");
    EXPECT_EQ(game.Setting("AspectRatio"), "auto");
    EXPECT_EQ(CountLines(game.log, "Settings reloaded"), 2);
}

TEST(NativeMenuRows, AClickReachesTheRowAfterTheEnginesOwnHandling) {
    Game game("NativeMenuClick");
    ASSERT_TRUE(game.installed);
    // Mouse smoothing, the look page's sixth row below its aliases: 160..480 wide, from 366 to 390 high.
    ASSERT_TRUE(game.Run(std::string(kStart) + "gamepage look 10; tick; mouse 300 375; key 1 1 0; rowsreport clicked"))
        << game.Dump();
    EXPECT_EQ(CountLines(game.log, "Native menu: 4 rows added to VarnMenuInputLookClient"), 1) << game.Dump();
    EXPECT_EQ(game.Get("clicked", "keyEvents"), "1");
    EXPECT_EQ(game.Get("clicked", "generation"), "1") << game.Dump();
    EXPECT_EQ(game.Setting("MouseSmoothing"), "1");
}

TEST(NativeMenuRows, MainMenuFlagAndHeartbeatFollowTheActivePage) {
    Game game("NativeMenuMainFlag");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run(std::string(kStart) +
                         "rowsreport before; gamepage main 0; tick; rowsreport main; "
                         "gamepage video 5; tick; rowsreport video; gamepage main 0; tick; rowsreport again; "
                         "menu none; tick; rowsreport closed"))
        << game.Dump();
    EXPECT_EQ(game.Get("before", "heartbeat"), "never");
    EXPECT_EQ(game.Get("before", "mainMenuShown"), "0");
    EXPECT_EQ(game.Get("main", "mainMenuShown"), "1") << game.Dump();
    EXPECT_EQ(game.Get("main", "heartbeat"), "fresh");
    EXPECT_EQ(game.Get("video", "mainMenuShown"), "0");
    EXPECT_EQ(game.Get("again", "mainMenuShown"), "1");
    EXPECT_EQ(game.Get("closed", "mainMenuShown"), "0");
    EXPECT_EQ(game.Get("closed", "heartbeat"), "fresh");
    EXPECT_GE(FindLine(game.log, "Menu page: VarnMenu"), 0);
    EXPECT_GE(FindLine(game.log, "Menu page: none"), 0);
}

// A video page, nine new look pages, and the video page again: the video page has working rows again (it gave
// its rows back to make room and is injected anew), and a new look page still gets its own.
TEST(NativeMenuRows, TheVideoPageWorksAgainAfterNineLookPages) {
    Game game("NativeMenuManyPages");
    ASSERT_TRUE(game.installed);
    std::string steps = std::string(kStart) + "gamepage video 5; tick; rowfocus Advanced; key 0x0d 1 0; ";
    for (int i = 0; i < 9; ++i) steps += "gamepage look 10; tick; ";
    steps +=
        "gamepageagain 0; tick; rowsreport back; rowfocus Aspect ratio; key 0x27 1 0; rowsreport changed; "
        "gamepage look 10; tick; rowsreport look; rowfocus Mouse smoothing; key 0x25 1 0; rowsreport checked";
    ASSERT_TRUE(game.Run(steps)) << game.Dump();
    EXPECT_EQ(game.Get("back", "controls"), "19") << game.Dump();
    EXPECT_EQ(game.Get("back", "title"), "Video");
    EXPECT_EQ(game.Get("back", "generation"), "0");
    EXPECT_EQ(game.Get("changed", "generation"), "1") << game.Dump();
    EXPECT_EQ(game.Setting("AspectRatio"), "4:3");
    EXPECT_EQ(game.Get("look", "controls"), "17");
    EXPECT_EQ(game.Get("checked", "generation"), "2");
    EXPECT_EQ(game.Setting("MouseSmoothing"), "1");
    EXPECT_EQ(CountLines(game.log, "Native menu: 14 rows added to VarnMenuVideoClientWindow"), 2) << game.Dump();
    EXPECT_EQ(CountLines(game.log, "Native menu: 4 rows added to VarnMenuInputLookClient"), 10);
    EXPECT_EQ(CountLines(game.log, "rows not added"), 0);
}

// The restart marks compare against the settings the core loaded at start-up, not against those of the first
// GUI tick: a change on disk in between shows as a value that needs a restart.
TEST(NativeMenuRows, RestartMarksCompareWithTheSettingsOfTheStart) {
    Game game("NativeMenuStartup", "[Graphics]\r\nMSAA=0\r\n");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run(std::string(kStart) +
                         "ini Graphics MSAA 4; reload; gamepage video 5; tick; rowfocus Advanced; key 0x0d 1 0; "
                         "rowitems aa Anti-aliasing"))
        << game.Dump();
    EXPECT_EQ(game.Get("aa", "index"), "2") << game.Dump();
    EXPECT_EQ(game.Get("aa", "items"), "Off|2x|4x_(restart)|8x");
}
