// What the game sees of the system cursor around the menu cursor mode, through the real core and the stand-in
// engine under Wine: the game's own cursor shape, the game hiding the cursor while a menu is open, and the
// main-menu flag the renderer's language strip reads once no menu is open.
#include <gtest/gtest.h>

#include "DisplayGame.h"

using namespace kelvane::test;

namespace {

constexpr const char kBorderless[] = "[Display]\nMode=borderless\n";

TEST(MenuCursorGameCursor, InAMenuTheGamesOwnCursorGivesWayToTheArrow) {
    Game game("MenuGameSetCursor", kBorderless);
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(
        game.Run("open 640 480 0; frame; front; input; gamesetcursor playing; tick; menu GUIPage 1; tick; "
                 "input; gamesetcursor menu; menu none; tick; input; gamesetcursor closed"))
        << game.Dump();
    EXPECT_EQ(game.Get("playing", "own"), "1") << game.Dump();
    EXPECT_EQ(game.Get("menu", "own"), "0") << game.Dump();
    EXPECT_EQ(game.Get("menu", "arrow"), "1");
    EXPECT_EQ(game.Get("closed", "own"), "1") << "the game's cursor is its own again once the menu closed";
}

TEST(MenuCursorGameCursor, ACursorTheGameHidesAgainInAMenuIsShownAtTheNextInputUpdate) {
    Game game("MenuHiddenAgain", kBorderless);
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(
        game.Run("open 640 480 0; frame; front; tick; menu GUIPage 1; tick; input; menureport open; "
                 "hidecursor 3; menureport hidden; input; menureport repaired; hidecursor 1; input; "
                 "menureport repairedAgain"))
        << game.Dump();
    EXPECT_EQ(game.Get("open", "showing"), "1") << game.Dump();
    EXPECT_EQ(game.Get("hidden", "showing"), "0") << "the game's ShowCursor calls reach the system";
    EXPECT_EQ(game.Get("repaired", "showing"), "1") << game.Dump();
    EXPECT_EQ(game.Get("repairedAgain", "showing"), "1") << game.Dump();
    EXPECT_EQ(CountLines(game.log, "Menu: system cursor"), 1) << "the mode stays on; only the cursor is shown again";
}

TEST(MenuCursorGameCursor, TheMainMenuFlagIsClearedAtTheInputUpdateOnceNoMenuIsOpen) {
    // The controller stops ticking with its menu closed (the game left the menus): only the input update can
    // tell the renderer that the main menu is gone.
    Game game("MenuMainFlagCleared", kBorderless);
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(
        game.Run("open 640 480 0; frame; front; gamepage main 0; tick; input; menureport open; menu none; "
                 "menureport closedBeforeUpdate; input; menureport closed"))
        << game.Dump();
    EXPECT_EQ(game.Get("open", "mainMenuShown"), "1") << "an open main menu keeps the flag" << game.Dump();
    EXPECT_EQ(game.Get("closedBeforeUpdate", "mainMenuShown"), "1");
    EXPECT_EQ(game.Get("closed", "mainMenuShown"), "0") << game.Dump();
}

}  // namespace
