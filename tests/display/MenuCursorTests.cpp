// The menu cursor through the real core and the stand-in engine under Wine: entering and leaving menu cursor
// mode with the game's menus and the renderer's overlay, the game's cursor calls while it is on, the position
// handed to the menu controller, its key events and drawing, a destroyed controller, the game window in the
// background, and what the mode switches on elsewhere (the UI height, the cursor message, the render limit).
#include <gtest/gtest.h>

#include <algorithm>

#include "DisplayGame.h"

using namespace kelvane::test;

namespace {

// Leaves the UI height unset. The tests using it look at visibility, drawing, messages, sizes and
// hooks, so none of them relies on a converted mouse position.
constexpr const char kBorderless[] = "[Display]\nMode=borderless\n";
// With the 1080-pixel-high borderless picture this gives 1080 / 600 = 1.8 pixels per menu unit,
// the divisor behind the mouse positions expected by the tests that use it: 900,540 becomes
// 500,300.
constexpr const char kBorderlessUI600[] = "[Display]\nMode=borderless\nUIHeight=600\n";
// The game in front with an open menu on controller 0.
constexpr const char kMenuOpen[] = "open 640 480 0; frame; front; tick; menu GUIPage 1; tick; ";

// One run goes through closed, open and closed again. The records behind menureport are running
// totals, so each expected count includes the steps before it. Entering and leaving the mode
// happen at the input update, which is why an input step follows each change of the menu and comes
// before the next report.
TEST(MenuCursor, AnOpenMenuShowsAFreeCursorAndClosingItHidesAndConfinesIt) {
    Game game("MenuOpenClose", kBorderlessUI600);
    ASSERT_TRUE(game.installed);
    // The cursor is put back to 900,540 after gameClosed because that step really moves it while
    // no menu is open. Without this the position expected under "open" would not hold.
    ASSERT_TRUE(
        game.Run("open 640 480 0; frame; front; hidecursor 3; cursor 900 540; input; menureport closed; "
                 "gamecursor gameClosed; cursor 900 540; tick; menu GUIPage 1; tick; input; menureport open; "
                 "gamecursor gameOpen; freeclip free; cursor 450 270; input; menureport moved; input; "
                 "menureport still; menu none; tick; input; menureport closedAgain; gamecursor gameAfter"))
        << game.Dump();
    EXPECT_EQ(game.Get("closed", "showing"), "0") << game.Dump();
    EXPECT_EQ(game.Get("gameClosed", "confined"), "1") << game.Dump();
    EXPECT_EQ(game.Get("gameClosed", "cursorMoved"), "1");
    EXPECT_EQ(game.Get("gameClosed", "captured"), "1");

    // Open: shown at once although the game hid it three times; the controller's mouse is the cursor in menu
    // units (1080 / 600 = 1.8), announced through the controller and as a mouse-X axis event.
    EXPECT_EQ(game.Get("open", "showing"), "1") << game.Dump();
    EXPECT_EQ(game.Get("open", "cursor"), "900,540");
    // Both coordinates are divided by the same scale: 900 / 1.8 = 500 and 540 / 1.8 = 300.
    EXPECT_EQ(game.Get("open", "mouse"), "500,300") << game.Dump();
    EXPECT_EQ(game.Get("open", "moved"), "1");
    EXPECT_EQ(game.Get("open", "movedTo"), "500,300");
    EXPECT_EQ(game.Get("open", "flags"), "0x100") << "bit 0 is cleared when the core moves the mouse";
    EXPECT_EQ(game.Get("open", "inputEvents"), "1");
    EXPECT_EQ(game.Get("open", "eventKey"), "0xe4");
    EXPECT_EQ(game.Get("open", "eventAction"), "4");
    EXPECT_EQ(game.Get("open", "eventDelta"), "0.5");
    // One update ran before the "closed" report and one after the menu opened, which makes two.
    EXPECT_EQ(game.Get("open", "inputUpdates"), "2") << "the engine's own input update still runs";

    // The game's own cursor calls have no effect; freeing the cursor still reaches the system.
    EXPECT_EQ(game.Get("gameOpen", "clipCursor"), "1");
    // ClipCursor still returned 1 above, so the game is told of success. The ignored call shows in
    // the cursor not being brought into the rectangle, which starts 40 pixels right of and below
    // it.
    EXPECT_EQ(game.Get("gameOpen", "confined"), "0") << "a confinement rectangle is ignored";
    EXPECT_EQ(game.Get("gameOpen", "setCursorPos"), "1");
    EXPECT_EQ(game.Get("gameOpen", "cursorMoved"), "0") << game.Dump();
    EXPECT_EQ(game.Get("gameOpen", "captured"), "0");
    EXPECT_EQ(game.Get("free", "freed"), "1");

    // 450 / 1.8 = 250 and 270 / 1.8 = 150. The gamecursor step before it left no trace in the
    // position, since its moves were held back.
    EXPECT_EQ(game.Get("moved", "mouse"), "250,150") << game.Dump();
    // The position of the update before is kept beside the new one, so the controller can tell how
    // far the mouse went.
    EXPECT_EQ(game.Get("moved", "previous"), "500,300");
    EXPECT_EQ(game.Get("moved", "moved"), "2");
    EXPECT_EQ(game.Get("moved", "movedTo"), "250,150");
    EXPECT_EQ(game.Get("still", "moved"), "2") << "an unchanged position is not announced again";
    // The total stays at one event for "open" and one for "moved". The axis event is held back
    // together with the announcement when the position is the same.
    EXPECT_EQ(game.Get("still", "inputEvents"), "2");

    // No hidecursor step follows the opening of the menu, so the three hides made before it must
    // count again once the mode ends.
    EXPECT_EQ(game.Get("closedAgain", "showing"), "0") << game.Dump();
    EXPECT_EQ(game.Get("gameAfter", "confined"), "1") << "the game's calls reach the system again";
    EXPECT_EQ(game.Get("gameAfter", "cursorMoved"), "1");
    EXPECT_EQ(game.Get("gameAfter", "captured"), "1");
    // Several input updates run with the menu open, yet the line is logged on entering the mode,
    // not at each update.
    EXPECT_EQ(CountLines(game.log, "Menu: system cursor"), 1) << game.Dump();
    EXPECT_EQ(CountLines(game.log, "Menu closed: pointer captured"), 1) << game.Dump();
    EXPECT_LT(FindLine(game.log, "Menu: system cursor"), FindLine(game.log, "Menu closed: pointer captured"));
}

// The cursor stays at 900,540 throughout; the page's width alone changes the result. Each control
// is followed by an input step because the mouse position is worked out there. The control step
// adds to controller 0's active page, so the menu has to be open first.
TEST(MenuCursor, APageLaidOutInRenderPixelsGetsRenderPixels) {
    Game game("MenuWidePage", kBorderlessUI600);
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run(std::string(kMenuOpen) + "cursor 900 540; input; menureport narrow; control 1100; input; "
                                                  "menureport withinWidth; control 1200; input; menureport wide"))
        << game.Dump();
    EXPECT_EQ(game.Get("narrow", "mouse"), "500,300") << game.Dump();
    // The menu is 1920 / 1.8 = 1066.67 wide: 1100 is within 1.05 times that, 1200 is beyond.
    EXPECT_EQ(game.Get("withinWidth", "mouse"), "500,300");
    // The limit is 1066.67 * 1.05 = 1120. A control reaching to 1200 passes it, so the position is
    // handed over without the division by 1.8.
    EXPECT_EQ(game.Get("wide", "mouse"), "900,540") << game.Dump();
}

// No controller ticks and no menu opens here, so the overlay flag in the shared state is enough to
// enter and leave the mode.
TEST(MenuCursor, TheOverlayShowsTheCursorAndWithholdsAllInputFromTheGame) {
    Game game("MenuOverlay", kBorderless);
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(
        game.Run("open 640 480 0; frame; front; hidecursor 2; input; menureport before; overlay 1; input; "
                 "input; menureport open; gamecursor gameOpen; overlay 0; input; menureport after"))
        << game.Dump();
    EXPECT_EQ(game.Get("before", "inputUpdates"), "1") << game.Dump();
    EXPECT_EQ(game.Get("before", "showing"), "0");
    // Two input steps ran since "before", and neither reached the engine: the total is still 1.
    // The step after the overlay closes raises it to 2.
    EXPECT_EQ(game.Get("open", "inputUpdates"), "1") << "no engine input update while the overlay is open";
    EXPECT_EQ(game.Get("open", "showing"), "1");
    EXPECT_EQ(game.Get("gameOpen", "cursorMoved"), "0");
    EXPECT_EQ(game.Get("after", "inputUpdates"), "2");
    // The two hides from the start are in force again, as after a closed menu.
    EXPECT_EQ(game.Get("after", "showing"), "0");
    EXPECT_EQ(CountLines(game.log, "Menu: system cursor"), 1) << game.Dump();
    EXPECT_EQ(CountLines(game.log, "Menu closed: pointer captured"), 1);
}

// A small window, so that a confinement to its client area shows: the system brings the cursor into it.
constexpr const char kWindowed[] =
    "[Display]\nMode=windowed\nWindowWidth=800\nWindowHeight=600\nWindowX=10\nWindowY=10\n";

TEST(MenuCursor, ClosingTheMenuInFrontConfinesThePointerToTheClientArea) {
    Game game("MenuCloseConfines", kWindowed);
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run(std::string(kMenuOpen) + "input; cursor 1000 700; input; menureport open; menu none; "
                                                  "tick; input; menureport closed"))
        << game.Dump();
    // This point lies outside the 800x600 client area. That the cursor stays there shows the open
    // menu leaves it free, and gives the confinement something to correct.
    EXPECT_EQ(game.Get("open", "cursor"), "1000,700") << game.Dump();
    const auto [x, y] = Pair(game.Get("closed", "cursor"), ',');
    // The cursor starts beyond the right and bottom edges, so a confinement has to pull both
    // coordinates below these bounds. Without one it would still read 1000,700.
    EXPECT_LT(x, 800) << game.Dump();
    EXPECT_LT(y, 600);
    EXPECT_EQ(CountLines(game.log, "Menu closed: pointer captured"), 1);
}

TEST(MenuCursor, AGameWindowInTheBackgroundIsNeverConfinedMenuOrNot) {
    Game withMenu("MenuBackground", kWindowed);
    ASSERT_TRUE(withMenu.installed);
    // The background step also keeps the following input steps from taking the foreground back, so
    // those updates really run with the game window behind another one.
    ASSERT_TRUE(withMenu.Run(std::string(kMenuOpen) +
                             "input; cursor 1000 700; input; menureport open; background; "
                             "input; menureport background; gamecursor gameBackground; front; input; "
                             "menureport front"))
        << withMenu.Dump();
    EXPECT_EQ(withMenu.Get("open", "foreground"), "1") << withMenu.Dump();
    EXPECT_EQ(withMenu.Get("open", "showing"), "1");
    EXPECT_EQ(withMenu.Get("background", "foreground"), "0");
    EXPECT_EQ(withMenu.Get("background", "showing"), "0");
    EXPECT_EQ(withMenu.Get("background", "cursor"), "1000,700") << "not confined to the background window";
    EXPECT_EQ(withMenu.Get("gameBackground", "clipCursor"), "1");
    EXPECT_EQ(withMenu.Get("gameBackground", "confined"), "0") << "nor by the game itself";
    // The mode ends in the background too, but without capturing the pointer. Only a menu closing
    // in front does that.
    EXPECT_EQ(CountLines(withMenu.log, "Menu closed: pointer captured"), 0) << withMenu.Dump();
    EXPECT_EQ(CountLines(withMenu.log, "Game window in the background: pointer released"), 0)
        << "the open menu had freed the pointer: nothing of the game's to release";
    EXPECT_EQ(withMenu.Get("front", "showing"), "1") << "back in front with the menu still open";
    // Going to the background ended the mode although the menu stayed open, so coming back enters
    // it a second time.
    EXPECT_EQ(CountLines(withMenu.log, "Menu: system cursor"), 2) << withMenu.Dump();

    // Without a menu the game confines its own cursor; in the background that is undone once, and the game's
    // own confinement is ignored until it is in front again.
    Game playing("MenuBackgroundPlaying", kWindowed);
    ASSERT_TRUE(playing.installed);
    // The cursor is set to 300,300 before each gamecursor step in front, so that both start from
    // the same known point. Two input steps run in the background to show that the release happens
    // once and is not repeated.
    ASSERT_TRUE(
        playing.Run("open 640 480 0; frame; front; cursor 300 300; gamecursor front; input; background; "
                    "input; input; gamecursor background; front; input; cursor 300 300; gamecursor again"))
        << playing.Dump();
    EXPECT_EQ(playing.Get("front", "confined"), "1") << playing.Dump();
    // The update has already freed the game's earlier rectangle by now, and the new ClipCursor
    // call made from the background does not reach the system.
    EXPECT_EQ(playing.Get("background", "confined"), "0") << playing.Dump();
    EXPECT_EQ(playing.Get("again", "confined"), "1");
    EXPECT_EQ(CountLines(playing.log, "Game window in the background: pointer released"), 1) << playing.Dump();
    EXPECT_EQ(CountLines(playing.log, "Menu: system cursor"), 0);
}

// Four runs cover each owner of the confinement, game or core, with and without another program
// confining the cursor afterwards. The core may free a rectangle it knows to be the game's or its
// own, but must leave a rectangle that has since been replaced.
TEST(MenuCursor, InTheBackgroundOnlyTheGamesOwnConfinementIsFreedNeverAnotherProgramsOne) {
    struct Case {
        const char* name;
        const char* confine;  // the game's own confinement, or the core's when a menu closes in front
        bool otherProgram;    // another program confines the cursor once the game is in the background
    };
    constexpr const char kByTheGame[] = "open 640 480 0; frame; front; cursor 300 300; gamecursor front; input; ";
    // Case keeps a bare pointer to this text, so the string has to live until the loop is done.
    const std::string byTheCore = std::string(kMenuOpen) + "input; menu none; tick; input; ";
    for (const Case& c : {Case{"Game", kByTheGame, false}, Case{"Core", byTheCore.c_str(), false},
                          Case{"GameOther", kByTheGame, true}, Case{"CoreOther", byTheCore.c_str(), true}}) {
        SCOPED_TRACE(c.name);
        Game game(std::string("MenuForeignClip") + c.name, kWindowed);
        ASSERT_TRUE(game.installed);
        // clipwatch comes first because a confinement made before it would not be recorded. The
        // other program's rectangle is set after the game lost the foreground but before the next
        // input update, so that update already finds the foreign one.
        ASSERT_TRUE(game.Run(std::string("clipwatch; ") + c.confine + "clipreport front; background; " +
                             (c.otherProgram ? "otherclip 100 100 300 300; " : "") +
                             "input; input; clipreport background"))
            << game.Dump();
        EXPECT_NE(game.Get("front", "clip"), "none") << "confined while in front\n" << game.Dump();
        if (c.otherProgram) {
            // The rectangle is unchanged after two updates, so neither took it for the game's.
            EXPECT_EQ(game.Get("background", "clip"), "100,100,300,300") << game.Dump();
            EXPECT_EQ(CountLines(game.log, "Game window in the background: pointer released"), 0);
        } else {
            EXPECT_EQ(game.Get("background", "clip"), "none") << game.Dump();
            EXPECT_EQ(CountLines(game.log, "Game window in the background: pointer released"), 1) << game.Dump();
        }
        // The step prints such a line when one of its patches could not be made. The clip readings
        // above would then mean nothing.
        EXPECT_EQ(CountLines(game.Lines(), "clipwatch:"), 0) << game.Dump();
    }
}

TEST(MenuCursor, WhereTheSystemCannotSayWhereTheCursorIsTheMenuKeepsItsPosition) {
    for (const char* failing : {"GetCursorPos", "ScreenToClient"}) {
        SCOPED_TRACE(failing);
        Game game(std::string("MenuNoCursorPosition") + failing, kBorderlessUI600);
        ASSERT_TRUE(game.installed);
        // The failure is patched into the core's imports alone, so the steps can still move and
        // read the cursor. It moves to 450,270 while the core cannot see it.
        ASSERT_TRUE(game.Run(std::string(kMenuOpen) + "cursor 900 540; input; menureport open; corefails " + failing +
                             "; cursor 450 270; input; input; menureport failing; key 0xE4 4 0.1; "
                             "menureport key; corefails none; input; menureport back"))
            << game.Dump();
        EXPECT_EQ(game.Get("open", "mouse"), "500,300") << game.Dump();
        EXPECT_EQ(game.Get("open", "moved"), "1");
        EXPECT_EQ(game.Get("failing", "mouse"), "500,300") << game.Dump();
        EXPECT_EQ(game.Get("failing", "moved"), "1") << "no position announced";
        EXPECT_EQ(game.Get("failing", "inputEvents"), game.Get("open", "inputEvents"));
        // One update before the failure and two during it.
        EXPECT_EQ(game.Get("failing", "inputUpdates"), "3") << "the engine's input update still runs";
        EXPECT_EQ(game.Get("key", "keyMouse"), "500,300") << "a mouse-axis event gets the last known position";
        // The cursor has not moved since 450,270 was set, so the first working update catches up
        // with it: 450 / 1.8 = 250 and 270 / 1.8 = 150.
        EXPECT_EQ(game.Get("back", "mouse"), "250,150") << game.Dump();
        EXPECT_EQ(game.Get("back", "moved"), "2");
        // Such a line means the core does not import the function. The calls would then have gone
        // on working and the test would have proved nothing.
        EXPECT_EQ(CountLines(game.Lines(), "corefails:"), 0) << game.Dump();
    }
}

TEST(MenuCursor, ADestroyedControllerIsDroppedOnceAndNeverUsed) {
    // Its memory given back to the system, or taken by an object of another class that looks like an open menu.
    for (const char* destroy : {"destroy 0", "reuse 0"}) {
        // The first letter of the step, d or r, keeps the names of the two runs apart.
        Game game(std::string("MenuDestroyed") + destroy[0], "[Display]\nMode=borderless\nUIHeight=900\n");
        ASSERT_TRUE(game.installed);
        ASSERT_TRUE(game.Run(std::string(kMenuOpen) + "hidecursor 1; input; menureport open; " + destroy +
                             "; cursor 300 300; input; input; canvas ui; postrender; key 0xE4 4 0.1; "
                             "menureport after; tick; input; tick; input; tick; canvas again"))
            << destroy << "\n"
            << game.Dump();
        EXPECT_EQ(game.Get("open", "showing"), "1") << game.Dump();
        // A dropped controller counts as having no open menu, so the mode ends and the game's one
        // hidecursor is in force again.
        EXPECT_EQ(game.Get("after", "showing"), "0") << destroy << "\n" << game.Dump();
        // 1080 / 900 = 1.2 and 1920 / 1.2 = 1600. Had the lost controller still counted as an open
        // menu, the canvas would be laid out 600 high.
        EXPECT_EQ(game.Get("ui", "canvasClip"), "1600.00x900.00") << "no menu open: the setting's UI height";
        // Several updates, a drawing, a key event and ticks follow the destruction, but the loss
        // is noticed and logged a single time.
        EXPECT_EQ(CountLines(game.log, "is no longer a GUI controller object: dropped"), 1) << game.Dump();
        EXPECT_EQ(CountLines(game.log, "Menu closed: pointer captured"), 1);
        if (std::string(destroy) == "reuse 0") {
            EXPECT_EQ(game.Get("after", "mouse"), "-7,-7") << "the other object is not written";
        }
    }
}

// Controllers 0 to 8 tick, then 0 ticks again. The cap applies to the log lines, not to the
// controllers being followed for open menus.
TEST(MenuCursor, OnlyEightControllersAreLoggedButTheNinthStillCounts) {
    Game game("MenuNineControllers", kBorderless);
    ASSERT_TRUE(game.installed);
    std::string steps = "open 640 480 0; frame; front; hidecursor 1; ";
    for (int i = 0; i < 9; ++i) steps += "tick " + std::to_string(i) + "; ";
    steps += "tick 0; input; menureport none; menu GUIPage 2 8; tick 8; input; menureport ninth";
    ASSERT_TRUE(game.Run(steps)) << game.Dump();
    EXPECT_EQ(CountLines(game.log, "ticking (menus 0)"), 8) << game.Dump();
    EXPECT_EQ(game.Get("none", "showing"), "0");
    // menureport reads controller 0, which has no menu. The cursor's visibility belongs to the
    // whole system, so it does tell of the menu on controller 8.
    EXPECT_EQ(game.Get("ninth", "showing"), "1") << game.Dump();
    EXPECT_EQ(CountLines(game.log, "Menu: system cursor"), 1);
}

TEST(MenuCursor, MouseAxisEventsCarryTheMenuPositionOnlyInMenuCursorMode) {
    Game game("MenuKeys", kBorderlessUI600);
    ASSERT_TRUE(game.installed);
    // The first key comes before any controller has ticked, with the mode off. No input step
    // follows the move to 180,90, so the position held by the core is older than the cursor when
    // the axis key arrives.
    ASSERT_TRUE(
        game.Run("open 640 480 0; frame; front; cursor 900 540; key 0xE4 4 0.1; menureport off; "
                 "tick; menu GUIPage 1; tick; input; cursor 180 90; key 0xE5 4 0.1; menureport axis; "
                 "key 0x41 1 0.1; menureport letter; key null; menureport null"))
        << game.Dump();
    EXPECT_EQ(game.Get("off", "keyDelta"), "0.1") << game.Dump();
    EXPECT_EQ(game.Get("off", "key"), "228");
    // The position computed at the last input update (900,540 -> 500,300), not where the cursor is now.
    EXPECT_EQ(game.Get("axis", "keyMouse"), "500,300") << game.Dump();
    // The delta passed in was 0.1. In the mode an axis event has it replaced, while "off" above
    // and the letter key below keep theirs.
    EXPECT_EQ(game.Get("axis", "keyDelta"), "0.5");
    EXPECT_EQ(game.Get("axis", "key"), "229");
    EXPECT_EQ(game.Get("letter", "keyDelta"), "0.1");
    EXPECT_EQ(game.Get("letter", "key"), "65");
    EXPECT_EQ(game.Get("letter", "action"), "1");
    EXPECT_EQ(game.Get("null", "keyEvents"), "4") << "an event without key and action still reaches the engine";
    EXPECT_EQ(game.Get("null", "key"), "-1");
}

// The first drawing comes with the menu open and ticked but before an input update, so the mode is
// not on yet. An open menu by itself does not set the flag.
TEST(MenuCursor, TheMenuIsDrawnWithItsFlagSetOnlyInMenuCursorMode) {
    Game game("MenuPostRender", kBorderless);
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(
        game.Run("open 640 480 0; frame; front; tick; menu GUIPage 1; tick; postrender; menureport off; "
                 "input; postrender; menureport on"))
        << game.Dump();
    EXPECT_EQ(game.Get("off", "postRenderMenuFlags"), "0x0") << game.Dump();
    EXPECT_EQ(game.Get("on", "postRenders"), "2");
    EXPECT_EQ(game.Get("on", "postRenderMenuFlags"), "0x1") << game.Dump();
    // This reads the menu as it is now, while postRenderMenuFlags was recorded inside the engine's
    // drawing. Together they show the flag set for the call and restored afterwards.
    EXPECT_EQ(game.Get("on", "menuFlags"), "0x0") << "the flag is put back after the drawing";
}

TEST(MenuCursor, TheCursorMessageGivesTheArrowInMenuCursorMode) {
    Game game("MenuCursorMessage", kBorderless);
    ASSERT_TRUE(game.installed);
    // The step clears the cursor before sending the message, so an arrow found afterwards comes
    // from the answer and is not left over.
    ASSERT_TRUE(
        game.Run("open 640 480 0; frame; front; cursormessage playing; tick; menu GUIPage 1; tick; input; "
                 "cursormessage menu"))
        << game.Dump();
    EXPECT_EQ(game.Get("playing", "arrow"), "0") << game.Dump();
    EXPECT_EQ(game.Get("playing", "engineSaw"), "1");
    // A result of 1 tells Windows that the message was handled, which stops further processing
    // that could replace the arrow.
    EXPECT_EQ(game.Get("menu", "result"), "1");
    EXPECT_EQ(game.Get("menu", "arrow"), "1") << game.Dump();
    EXPECT_EQ(game.Get("menu", "engineSaw"), "0") << "the engine does not see the message";
}

TEST(MenuCursor, AnOpenMenuIsLaidOutAtTheMenuUIHeight) {
    Game game("MenuUIHeight", "[Display]\nMode=borderless\nUIHeight=900\n");
    ASSERT_TRUE(game.installed);
    // No input update runs here, so the layout height does not wait for one: the controller's tick
    // after the menu opens or closes is enough.
    ASSERT_TRUE(
        game.Run("open 640 480 0; frame; canvas closed; tick; menu GUIPage 1; tick; canvas open; "
                 "menu none; tick; canvas closedAgain"))
        << game.Dump();
    EXPECT_EQ(game.Get("closed", "canvasClip"), "1600.00x900.00") << game.Dump();
    // The menu height of 600 replaces the setting's 900: 1080 / 600 = 1.8 and 1920 / 1.8 =
    // 1066.67.
    EXPECT_EQ(game.Get("open", "canvasClip"), "1066.67x600.00") << game.Dump();
    EXPECT_EQ(game.Get("closedAgain", "canvasClip"), "1600.00x900.00");
}

TEST(MenuCursor, TheInputUpdateKeepsTheRenderSizeWithinTheBackBuffer) {
    Game game("MenuRenderLimit", kBorderless);
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(
        game.Run("open 640 480 0; frame; report a; input; report fits; sharedbackbuffer 960 540; "
                 "report b; input; report c"))
        << game.Dump();
    // Starting up may resize as well, so the later counts are compared with this one and not with
    // fixed numbers.
    const int before = std::stoi(game.Get("a", "resizeCalls"));
    EXPECT_EQ(game.Get("fits", "resizeCalls"), std::to_string(before)) << "a render size that fits is kept";
    // Publishing the smaller back buffer changes nothing by itself; the next input update is what
    // compares the sizes.
    EXPECT_EQ(game.Get("b", "resizeCalls"), std::to_string(before));
    // The render size is applied anew, and the renderer's back buffer is made for it again.
    EXPECT_EQ(game.Get("c", "resizeCalls"), std::to_string(before + 1)) << game.Dump();
    EXPECT_EQ(game.Get("c", "sharedBackBuffer"), "1920x1080");
    // The render size is not lowered to 960x540. The back buffer is brought up to it instead.
    EXPECT_EQ(game.Get("c", "render"), "1920x1080");
}

TEST(MenuCursor, EveryMenuHookIsInstalled) {
    Game game("MenuHooks", kBorderless);
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run("open 640 480 0; frame")) << game.Dump();
    // Whole log lines are compared and exactly one is expected, so a hook that is missing and one
    // installed twice both fail. The decorated names have to match the engine's exports letter for
    // letter, calling convention and parameters included.
    for (const char* name :
         {"SetCursorPos", "ClipCursor", "SetCursor", "SetCapture", "?NativeTick@UGUIController@@UAEXM@Z",
          "?NativePostRender@UGUIController@@UAEXPAVUCanvas@@@Z", "?UpdateInput@UWindowsViewport@@UAEXH@Z",
          "?NativeKeyEvent@UGUIController@@UAEHAAE0M@Z"})
        EXPECT_EQ(std::count(game.log.begin(), game.log.end(), std::string("Hooked ") + name), 1) << name << "\n"
                                                                                                  << game.Dump();
    EXPECT_EQ(CountLines(game.log, "Export not found"), 0) << game.Dump();
}

}  // namespace
