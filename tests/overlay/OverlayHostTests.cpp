// The overlay through the real core, the real renderer and the stand-in engine under Wine: F10 and Esc, what the
// game's own window procedure still receives, and what the screen shows.
#include <gtest/gtest.h>

#include "OverlayGame.h"

using namespace kelvane::test;

namespace {

// Takes the overlay from closed to open and back in one run. The state is read from the host's
// reports, the picture from screenshots and the input from the messages the engine's procedure
// recorded. Steps run in the order given, so a report or screenshot shows what the steps before it
// left.
TEST(OverlayRuntime, F10OpensTheOverlayOverTheGameImageAndEscClosesIt) {
    Game game("F10AndEsc");
    ASSERT_TRUE(game.installed);
    // A key step posts its message and handles it at once, but the picture changes with a present,
    // hence the frames before the screenshots. Esc's key-up comes three frames after its key-down,
    // when the overlay is already closed.
    ASSERT_TRUE(
        game.Run(std::string("open 640 480 1; frame 3; report before; pixels closed 40 40 960 540;"
                             "key 0x79; frame 3; report opened; pixels open 40 40 960 540;"
                             "key 0x1B; frame 3; keyup 0x1B; report closed; pixels closedAgain 40 40 960 540")))
        << game.Dump();
    EXPECT_EQ(game.Get("before", "overlayOpen"), "0") << game.Dump();
    EXPECT_EQ(game.Get("opened", "overlayOpen"), "1") << game.Dump();
    EXPECT_EQ(game.Get("closed", "overlayOpen"), "0") << game.Dump();

    EXPECT_TRUE(Near(game.Pixel("closed", "40,40"), kGame)) << Show(game.Pixel("closed", "40,40"));
    EXPECT_TRUE(Near(game.Pixel("closed", "960,540"), kGame)) << Show(game.Pixel("closed", "960,540"));
    // The point 40,40 lies beside the settings window and shows the game through the dimming;
    // 960,540 lies inside the window.
    EXPECT_TRUE(Near(game.Pixel("open", "40,40"), kDimmedGame)) << Show(game.Pixel("open", "40,40"));
    // The window's paper colours (background or dots), not the game's blue.
    const Rgb centre = game.Pixel("open", "960,540");
    EXPECT_GT(centre.r, 150) << Show(centre);
    EXPECT_GT(centre.r, centre.b) << Show(centre);
    EXPECT_TRUE(Near(game.Pixel("closedAgain", "40,40"), kGame)) << Show(game.Pixel("closedAgain", "40,40"));
    EXPECT_TRUE(Near(game.Pixel("closedAgain", "960,540"), kGame));

    // Neither F10 nor the Esc that closed the overlay reached the game; Esc's key-up, after it closed, did.
    EXPECT_FALSE(Holds(game.Get("opened", "messages"), "100", "79")) << game.Get("opened", "messages");
    // The numbers are hex, as the host records them: 100 is WM_KEYDOWN, 101 WM_KEYUP, 1b Esc. A
    // report empties the list, so "closed" covers just what came after "opened".
    EXPECT_FALSE(Holds(game.Get("closed", "messages"), "100", "1b")) << game.Get("closed", "messages");
    EXPECT_TRUE(Holds(game.Get("closed", "messages"), "101", "1b")) << game.Get("closed", "messages");
    EXPECT_EQ(CountLines(SplitLines(game.folder.ReadFile(L"Kelvane\\renderer.log")), "Settings overlay ready (F10)"),
              1);
}

// The game's message loop makes characters of key-downs before they reach the window procedures; the key-downs
// the overlay takes must not reach the game as characters afterwards either.
TEST(OverlayRuntime, AKeyTheOverlayTookGivesTheGameNeitherItsKeyDownNorItsCharacter) {
    Game game("KeyCharacters");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run(
        "open 640 480 1; frame 3; report before; key 0x79; frame 3; report opened; key 0x1B; frame 3; report closed;"
        "keyup 0x1B; report released; key 0x79; frame 2; key 0x79; frame 2; report toggled; key 0x79 sys; frame 2;"
        "key 0x79 sys; frame 2; report altToggled; key 0x1B; frame 2; report later"))
        << game.Dump();
    EXPECT_EQ(game.Get("opened", "overlayOpen"), "1");
    EXPECT_EQ(game.Get("closed", "overlayOpen"), "0");
    EXPECT_EQ(game.Get("toggled", "overlayOpen"), "0");
    EXPECT_EQ(game.Get("altToggled", "overlayOpen"), "0");
    for (const char* report : {"opened", "closed", "toggled", "altToggled"}) {
        const std::string messages = game.Get(report, "messages");
        // WM_KEYDOWN, WM_CHAR, WM_DEADCHAR, WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSDEADCHAR.
        for (const char* message : {"100", "102", "103", "104", "106", "107"})
            EXPECT_FALSE(Holds(messages, message)) << report << ": " << messages;
    }
    // The release may pass; an Esc pressed while the overlay is closed is the game's, character and all.
    EXPECT_TRUE(Holds(game.Get("released", "messages"), "101", "1b")) << game.Get("released", "messages");
    EXPECT_TRUE(Holds(game.Get("later", "messages"), "100", "1b")) << game.Get("later", "messages");
    EXPECT_TRUE(Holds(game.Get("later", "messages"), "102", "1b")) << game.Get("later", "messages");
}

TEST(OverlayRuntime, EscWithAltHeldAndTheCursorOverTheWindowWhileOpen) {
    Game game("SysEscAndCursor");
    ASSERT_TRUE(game.installed);
    // WM_SYSKEYDOWN 260 with Esc, WM_SETCURSOR 32 with HTCLIENT (1) and HTCAPTION (2) for a mouse move.
    ASSERT_TRUE(game.Run(
        "open 640 480 1; frame 3; key 0x79; frame 3; report opened; post 260 27 0x20010001; frame 2; report sysEsc;"
        "cursor cross; post 32 0 0x02000001; cursor client; report client; post 32 0 0x02000002; report caption;"
        "key 0x1B; frame 2; report closing; cursor cross; post 32 0 0x02000001; report closed"))
        << game.Dump();
    EXPECT_EQ(game.Get("sysEsc", "overlayOpen"), "1") << "Esc with Alt held does not close the overlay";
    EXPECT_TRUE(Holds(game.Get("sysEsc", "messages"), "104", "1b")) << game.Get("sysEsc", "messages");
    EXPECT_EQ(game.Get("client", "arrow"), "1") << "the overlay shows the arrow over the client area";
    EXPECT_FALSE(Holds(game.Get("client", "messages"), "20")) << game.Get("client", "messages");
    EXPECT_TRUE(Holds(game.Get("caption", "messages"), "20")) << "outside the client area the game's procedure decides";
    EXPECT_EQ(game.Get("closing", "overlayOpen"), "0");
    EXPECT_TRUE(Holds(game.Get("closed", "messages"), "20")) << game.Get("closed", "messages");
}

// Closing the overlay, or the game losing the focus, while a slider is held: the library must not keep the
// button down, or the slider would follow the pointer once the overlay is open again and the next click
// anywhere would commit where it let go.
TEST(OverlayRuntime, ClosingDuringASliderDragLetsGoOfTheSlider) {
    struct Case {
        const char* name;
        const char* interruption;
    };
    const Case cases[] = {
        {"Esc", "key 0x1B; frame 2; up 10 10; frame 2; key 0x79; frame 3;"},
        {"F10", "key 0x79; frame 2; up 10 10; frame 2; key 0x79; frame 3;"},
        // The button goes up over another program's window: the game never hears of it.
        {"FocusLost", "blur; frame 3;"},
    };
    for (const Case& c : cases) {
        Game game(std::string("DragInterrupted") + c.name);
        ASSERT_TRUE(game.installed);
        // Held at the slider's right end (4.00), then the interruption, then a click far left of the slider.
        ASSERT_TRUE(game.Run(std::string("open 640 480 1; mouse 10 10; frame 3; key 0x79; frame 3;"
                                         "clickitem 0.5 Input; holditem 0.5 1.0 Sensitivity;") +
                             c.interruption + "mouse 10 10; frame 3; click 10 10; frame 3; report after"))
            << c.name << "\n"
            << game.Dump();
        EXPECT_EQ(game.Get("after", "overlayOpen"), "1") << c.name;
        // Letting go where it was held counts as its release: the value it was dragged to is saved once.
        EXPECT_EQ(game.Setting(L"Input", L"Sensitivity"), L"4") << c.name << "\n" << game.Dump();
        EXPECT_EQ(CountLines(game.CoreLog(), "Settings reloaded"), 1) << c.name << "\n" << game.Dump();
    }
}

// No frame runs between the keys, so the state has to change while the key message is handled, not
// at the next present. Starting closed, the four key-downs give 1, 0, 1, 0.
TEST(OverlayRuntime, EveryKeyDownOfF10TogglesRepeatsAndAltF10Included) {
    Game game("F10Repeat");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(
        game.Run("open 640 480 1; frame 2; key 0x79; report a; key 0x79 repeat; report b;"
                 "key 0x79 repeat; report c; key 0x79 sys; report d; keyup 0x79; report e"))
        << game.Dump();
    EXPECT_EQ(game.Get("a", "overlayOpen"), "1");
    EXPECT_EQ(game.Get("b", "overlayOpen"), "0");
    EXPECT_EQ(game.Get("c", "overlayOpen"), "1");
    EXPECT_EQ(game.Get("d", "overlayOpen"), "0") << "Alt+F10 arrives as a system key and toggles too";
    for (const char* report : {"a", "b", "c", "d"}) {
        // 100 is WM_KEYDOWN and 104 WM_SYSKEYDOWN: F10 is kept from the game in both forms,
        // whether the press opens or closes the overlay.
        EXPECT_FALSE(Holds(game.Get(report, "messages"), "100", "79")) << report;
        EXPECT_FALSE(Holds(game.Get(report, "messages"), "104", "79")) << report;
    }
}

// Sends the same messages twice, first with the overlay closed, then open. The closed pass shows
// that they do reach the engine's procedure; without it, their absence in the open pass would
// prove nothing.
TEST(OverlayRuntime, WhileOpenTheGameGetsNoPlainInputButSystemKeysPass) {
    Game game("Withheld");
    ASSERT_TRUE(game.installed);
    // Messages in decimal: WM_KEYDOWN 256, WM_KEYUP 257, WM_CHAR 258, WM_MOUSEMOVE 512, WM_LBUTTONDOWN 513,
    // WM_LBUTTONUP 514, WM_LBUTTONDBLCLK 515, WM_RBUTTONDOWN 516, WM_RBUTTONUP 517, WM_RBUTTONDBLCLK 518,
    // WM_MBUTTONDOWN 519, WM_MBUTTONUP 520, WM_MBUTTONDBLCLK 521, WM_MOUSEWHEEL 522, WM_XBUTTONDOWN 523,
    // WM_XBUTTONUP 524, WM_MOUSEHWHEEL 526, WM_SYSKEYDOWN 260 and WM_SYSCHAR 262 (Alt+X).
    const std::string input =
        "post 256 65 1; post 257 65 0xC0000001; post 258 97 1; post 512 0 0x00640064;"
        "post 513 1 0x00640064; post 514 0 0x00640064; post 515 1 0x00640064;"
        "post 516 2 0x00640064; post 517 0 0x00640064; post 518 2 0x00640064;"
        "post 519 16 0x00640064; post 520 0 0x00640064; post 521 16 0x00640064;"
        "post 522 0x00780000 0x00640064; post 523 0x00010020 0x00640064;"
        "post 524 0x00010000 0x00640064; post 526 0x00780000 0x00640064;"
        "post 260 88 0x202D0001; post 262 120 0x202D0001;";
    // "report opening" empties the list after F10, so that "open" holds the second pass alone.
    ASSERT_TRUE(game.Run("open 640 480 1; frame 2; " + input + " report closed; key 0x79; frame 2; report opening;" +
                         input + " frame 2; report open"))
        << game.Dump();
    const std::string closed = game.Get("closed", "messages");
    const std::string open = game.Get("open", "messages");
    // With the overlay closed everything reaches the game.
    for (const char* message : {"100", "101", "102", "200", "201", "202", "203", "204", "205", "206", "207", "208",
                                "209", "20a", "20b", "20c", "20e", "104", "106"})
        EXPECT_TRUE(Holds(closed, message)) << message << " in " << closed;
    for (const char* message :
         {"100", "101", "102", "200", "201", "202", "203", "204", "205", "207", "208", "20a", "20b", "20c"})
        EXPECT_FALSE(Holds(open, message)) << message << " withheld while open: " << open;
    // Right and middle double-clicks (206, 209) and the horizontal wheel (20e) pass, although the
    // left double-click (203) and the vertical wheel (20a) are withheld. Widening the withheld
    // range to all mouse messages would fail here.
    for (const char* message : {"206", "209", "20e", "104", "106"})
        EXPECT_TRUE(Holds(open, message)) << message << " passes while open: " << open;
    EXPECT_EQ(game.Get("open", "overlayOpen"), "1");
}

TEST(OverlayRuntime, AltEnterStillReachesTheCoreWhileTheOverlayIsOpen) {
    Game game("AltEnter");
    ASSERT_TRUE(game.installed);
    // 260 is WM_SYSKEYDOWN and 13 is Enter. In 0x201C0001, bit 29 says that Alt is held, 0x1C is
    // Enter's scan code and the low word is a repeat count of 1.
    ASSERT_TRUE(game.Run("open 640 480 1; frame 2; key 0x79; frame 2; post 260 13 0x201C0001; frame 2; report a"))
        << game.Dump();
    EXPECT_EQ(game.Get("a", "overlayOpen"), "1");
    // The core's own log shows that it acted on the key, which the host's message list could not
    // tell.
    const std::vector<std::string> core = ReadCoreLog(game.folder);
    EXPECT_NE(FindLine(core, "Window placed: windowed"), -1) << game.folder.ReadFile(L"Kelvane\\core.log");
}

TEST(OverlayRuntime, WithoutTheCoreF10StillOpensAndClosesTheOverlay) {
    StandInOptions options;
    options.withCore = false;
    Game game("WithoutCore", options);
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(
        game.Run("open 640 480 1; frame 3; key 0x79; frame 3; report opened; pixels open 30 30 316 226;"
                 "key 0x1B; frame 3; pixels closed 30 30 316 226"))
        << game.Dump();
    // The host prints -1 when it finds no shared block, so here the screenshots have to show
    // whether the overlay is open.
    EXPECT_EQ(game.Get("opened", "overlayOpen"), "-1") << "no shared block without the core";
    EXPECT_FALSE(Holds(game.Get("opened", "messages"), "100", "79"));
    // Without the core the engine's own 640 x 480 window stays (client 632 x 453, the 4:3 image pillarboxed
    // by 14 pixels): the settings window lies in its middle.
    EXPECT_TRUE(Near(game.Pixel("open", "30,30"), kDimmedGame)) << Show(game.Pixel("open", "30,30"));
    // The client's middle is 632 / 2 = 316 and 453 / 2, cut to 226. The point 30,30 above is clear
    // of the 14-pixel bar and still outside the settings window.
    EXPECT_GT(game.Pixel("open", "316,226").r, 150) << Show(game.Pixel("open", "316,226"));
    EXPECT_TRUE(Near(game.Pixel("closed", "316,226"), kGame)) << Show(game.Pixel("closed", "316,226"));
}

}  // namespace
