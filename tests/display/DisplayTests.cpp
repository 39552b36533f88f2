// The display features through the real core and the stand-in engine under Wine: the game window's mode, size
// and placement, the render size the engine sees, point mapping, Alt+Enter, SETRES, the resolution list, the
// UI canvas and the field of view.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "DisplayGame.h"
#include "StandInGame.h"
#include "TestSupport.h"

using namespace kelvane::test;

namespace {

// The window style without WS_CLIPSIBLINGS, which the system adds to every top-level window.
uint32_t Style(const std::string& text) {
    // std::stoul with base 16 accepts the leading "0x" of the report. Clearing WS_CLIPSIBLINGS
    // (0x04000000) turns a reported 0x96000000 into 0x92000000, so the tests can compare against
    // the bare mode style. The text "<missing>" holds no hex number, so an absent reading throws
    // here and the test fails.
    return static_cast<uint32_t>(std::stoul(text, nullptr, 16)) & ~static_cast<uint32_t>(WS_CLIPSIBLINGS);
}

// Runs without any settings text, so the borderless mode seen here is the core's default. The
// engine asks for 640x480 fullscreen, and the readings must show the monitor's 1920x1080 at each
// stage from the window to the render device.
TEST(DisplayWindow, BorderlessCoversTheMonitorAndTheEngineSeesTheRenderSize) {
    Game game("Borderless");
    // The constructor cannot return a failure, so it leaves the outcome of the file copies in this
    // flag. It has to be asserted before Run, which needs the executable in the folder.
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run("open 640 480 1; frame; report a")) << game.Dump();
    EXPECT_EQ(game.Get("a", "window"), "0,0,1920,1080") << game.Dump();
    EXPECT_EQ(game.Get("a", "client"), "1920x1080");
    // 0x92000000 is WS_POPUP, WS_VISIBLE and WS_CLIPCHILDREN: a visible window without caption or
    // sizing border.
    EXPECT_EQ(Style(game.Get("a", "style")), 0x92000000u) << game.Dump();
    EXPECT_EQ(game.Get("a", "engineClient"), "1920x1080");
    EXPECT_EQ(game.Get("a", "render"), "1920x1080");
    EXPECT_EQ(game.Get("a", "viewport"), "1920x1080");
    EXPECT_EQ(game.Get("a", "setRes"), "1920x1080");
    // The open step passed 1 for fullscreen, yet the device must be set up windowed: the core
    // covers the monitor with a window instead of an exclusive mode.
    EXPECT_EQ(game.Get("a", "setResFull"), "0");
    EXPECT_EQ(game.Get("a", "resizeFlags"), "0");
    // FindLine gives the index of the line, which may be 0, so a hit is tested against -1 and not
    // as a truth value.
    EXPECT_NE(FindLine(game.log, "Engine requested fullscreen"), -1);
    EXPECT_NE(FindLine(game.log, "Window placed: borderless 1920x1080 at 0,0"), -1);
}

// left, top, width, height of a "window=" reading.
std::vector<int> Rect(const std::string& text) {
    // Splits at commas, so "300,200,900,700" gives {300, 200, 900, 700}. The "rect=" reading of
    // the sizing step goes through here too, but its last two numbers are right and bottom, not
    // width and height.
    std::vector<int> values;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) values.push_back(std::stoi(part));
    // A reading with fewer than four numbers is padded with -99999, so indexes 0 to 3 stay valid
    // and the comparison fails on an impossible value instead of reading past the end.
    values.resize(4, -99999);
    return values;
}

// The setpos step calls SetWindowPos without WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE, so it stands
// for a move made by a program and not a drag by the user. Borderless mode must undo it at once;
// windowed mode accepts it as long as the viewport's blit flags field is 0.
TEST(DisplayWindow, BorderlessPlacementIsEnforcedAndWindowedMovesAreNot) {
    Game borderless("EnforcedBorderless", "[Display]\nMode=borderless\n");
    ASSERT_TRUE(borderless.installed);
    ASSERT_TRUE(borderless.Run("open 640 480 0; frame; setpos 100 100 800 600; report moved")) << borderless.Dump();
    EXPECT_EQ(borderless.Get("moved", "window"), "0,0,1920,1080") << borderless.Dump();

    // A second game with its own folder name, so its settings file and log do not mix with those
    // of the borderless run.
    Game windowed("EnforcedWindowed",
                  "[Display]\nMode=windowed\nWindowWidth=800\nWindowHeight=600\nWindowX=0\nWindowY=0\n");
    ASSERT_TRUE(windowed.installed);
    ASSERT_TRUE(
        windowed.Run("open 640 480 0; frame; report placed; setpos 300 200 900 700; report moved; "
                     "blitflags 1; setpos 500 400 900 700; report held"))
        << windowed.Dump();
    EXPECT_EQ(windowed.Get("moved", "window"), "300,200,900,700") << windowed.Dump();
    // With the blit flags field set to 1, the move to 500,400 is refused. The window goes back to
    // the configured placement of the first report, not to 300,200 where the accepted move had
    // left it.
    EXPECT_EQ(windowed.Get("held", "window"), windowed.Get("placed", "window")) << windowed.Dump();
}

// The style step sets 0x90000000 (WS_POPUP and WS_VISIBLE) through SetWindowLongA. The window must
// still show 0x12CF0000, the visible WS_OVERLAPPEDWINDOW frame with WS_CLIPCHILDREN, so a style
// set by the engine cannot strip the caption and border.
TEST(DisplayWindow, TheEngineCannotChangeTheModesStyle) {
    Game game("Style", "[Display]\nMode=windowed\nWindowWidth=800\nWindowHeight=600\n");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run("open 640 480 0; frame; style 90000000; report a")) << game.Dump();
    EXPECT_EQ(Style(game.Get("a", "style")), 0x12CF0000u) << game.Dump();
}

// Sends WM_SIZING with edge 8 (WMSZ_BOTTOMRIGHT) and the rectangle 100,100 to 1300,700. The
// handler corrects that rectangle in place, and the step reports it after the call.
TEST(DisplayWindow, DraggingAnEdgeKeepsTheConfiguredAspect) {
    Game game("Sizing", "[Display]\nMode=windowed\nAspectRatio=16:9\nWindowWidth=800\nWindowHeight=450\n");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run("open 640 480 0; frame; report a; sizing corner 8 100 100 1300 700; report b")) << game.Dump();
    // The frame is the difference between the outer and the client size.
    const std::vector<int> window = Rect(game.Get("a", "window"));
    // The aspect ratio applies to the client area, while WM_SIZING works on the outer rectangle.
    // The frame size is therefore taken from the first report and not assumed, since it depends on
    // the system's window metrics.
    const auto [cw, ch] = Pair(game.Get("a", "client"), 'x');
    const int fw = window[2] - cw, fh = window[3] - ch;
    const std::vector<int> rect = Rect(game.Get("corner", "rect"));
    // WM_SIZING must return TRUE when the rectangle has been handled, hence the 1.
    EXPECT_EQ(game.Get("corner", "result"), "1") << game.Dump();
    // Dragged 1200 x 600 outer: too wide for 16:9, so the height follows the width (rect is left, top, right, bottom).
    const int clientWidth = rect[2] - rect[0] - fw;
    const int clientHeight = rect[3] - rect[1] - fh;
    // The dragged width is kept and the height is derived from it. With a frame 16 pixels wide,
    // for example, the client width would be 1200 - 16 = 1184 and the height 1184 * 9 / 16 = 666.
    EXPECT_EQ(clientWidth, 1200 - fw) << game.Dump();
    // The height is a whole number of pixels, so it may differ from the exact ratio by up to half
    // a pixel.
    EXPECT_NEAR(clientHeight, clientWidth * 9.0 / 16.0, 0.5) << game.Dump();
    // The bottom right corner is being dragged, so the opposite corner has to stay put; correcting
    // the size at the left or top would make the window wander under the mouse.
    EXPECT_EQ(rect[0], 100);
    EXPECT_EQ(rect[1], 100);
}

// WindowWidth and WindowHeight are set here to show that they have no effect in this mode: the
// window covers the monitor and not 1280x720.
TEST(DisplayWindow, FullscreenBehavesAsBorderless) {
    Game game("Fullscreen", "[Display]\nMode=fullscreen\nWindowWidth=1280\nWindowHeight=720\n");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run("open 800 600 1; frame; report a")) << game.Dump();
    EXPECT_EQ(game.Get("a", "window"), "0,0,1920,1080") << game.Dump();
    EXPECT_EQ(Style(game.Get("a", "style")), 0x92000000u) << game.Dump();
    EXPECT_NE(FindLine(game.log, "Window placed: borderless 1920x1080 at 0,0"), -1) << game.Dump();
    // The three escaped bytes are the UTF-8 form of an en dash, as the log holds it. Spelled as
    // escapes, the match does not depend on the encoding the compiler assumes for this source. The
    // space after \x93 also ends the escape, which would otherwise take in further hex digits.
    EXPECT_NE(FindLine(game.log, "Engine requested fullscreen \xE2\x80\x93 handled by Varn Kelvane (borderless)"), -1);
}

// The configured size is that of the client area, while the configured position is that of the
// outer window's top left corner. The frame therefore adds to the outer size but does not shift
// the window.
TEST(DisplayWindow, WindowedTakesTheConfiguredClientSizeAndPosition) {
    Game game("Windowed",
              "[Display]\nMode=windowed\nWindowWidth=1280\nWindowHeight=720\nWindowX=100\nWindowY=50\nMonitor=1\n");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run("open 640 480 0; frame; report a")) << game.Dump();
    EXPECT_EQ(game.Get("a", "client"), "1280x720") << game.Dump();
    const std::vector<int> window = Rect(game.Get("a", "window"));
    EXPECT_EQ(window[0], 100);
    EXPECT_EQ(window[1], 50);
    EXPECT_EQ(Style(game.Get("a", "style")), 0x12CF0000u) << game.Dump();
    EXPECT_EQ(game.Get("a", "engineClient"), "1280x720");
    EXPECT_EQ(game.Get("a", "render"), "1280x720");
    EXPECT_EQ(game.Get("a", "setRes"), "1280x720");
    EXPECT_EQ(game.Get("a", "deviceBackBuffer"), "1280x720") << game.Dump();
    EXPECT_EQ(game.Get("a", "sharedBackBuffer"), "1280x720") << game.Dump();
}

TEST(DisplayWindow, WindowedWithoutSavedSizeIsCentredInTheWorkArea) {
    // A monitor number beyond the monitors there are means the window's own monitor.
    Game game("WindowedDefault", "[Display]\nMode=windowed\nMonitor=3\n");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run("open 640 480 0; frame; report a")) << game.Dump();
    // Three quarters of the 1080-pixel work area high, 16:9 wide.
    EXPECT_EQ(game.Get("a", "client"), "1440x810") << game.Dump();
    // The outer size includes the frame and is not known beforehand, so the centred position is
    // computed from the reported size. The 1920 and 1080 assume a desktop without a taskbar, where
    // the work area is the whole monitor.
    const std::vector<int> window = Rect(game.Get("a", "window"));
    EXPECT_EQ(window[0], (1920 - window[2]) / 2) << game.Dump();
    EXPECT_EQ(window[1], (1080 - window[3]) / 2) << game.Dump();
}

// The saved position 5000,4000 lies outside the 1920x1080 monitor. The saved size is still
// honoured; the position alone is replaced, by the centred one.
TEST(DisplayWindow, AWindowOffEveryMonitorOpensOnTheChosenOne) {
    Game game("OffMonitor",
              "[Display]\nMode=windowed\nWindowWidth=1280\nWindowHeight=720\nWindowX=5000\nWindowY=4000\n");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run("open 640 480 0; frame; report a")) << game.Dump();
    const std::vector<int> window = Rect(game.Get("a", "window"));
    EXPECT_EQ(game.Get("a", "client"), "1280x720") << game.Dump();
    EXPECT_EQ(window[0], (1920 - window[2]) / 2) << game.Dump();
    EXPECT_EQ(window[1], (1080 - window[3]) / 2) << game.Dump();
}

// RenderScale is a percentage of the client area: 50 of 1920x1080 gives 960x540. The real window
// stays at full size, and the engine learns the smaller size from GetClientRect, its viewport
// fields, SetRes and WM_SIZE alike, which have to agree.
TEST(DisplayRenderSize, TheEngineSeesTheRenderSizeAsItsClientArea) {
    Game game("RenderScale", "[Display]\nMode=borderless\nRenderScale=50\n");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run("open 640 480 0; frame; report a; minimize; report m")) << game.Dump();
    EXPECT_EQ(game.Get("a", "client"), "1920x1080") << game.Dump();
    EXPECT_EQ(game.Get("a", "engineClient"), "960x540");
    EXPECT_EQ(game.Get("a", "viewport"), "960x540");
    EXPECT_EQ(game.Get("a", "setRes"), "960x540");
    EXPECT_EQ(game.Get("a", "sizeMsg"), "960x540");
    EXPECT_EQ(game.Get("a", "deviceBackBuffer"), "960x540") << game.Dump();
    EXPECT_NE(FindLine(game.log, "Render size 960x540 (window client 1920x1080)"), -1) << game.Dump();
    // Minimised, the window's client area is the system's own again.
    EXPECT_EQ(game.Get("m", "iconic"), "1") << game.Dump();
    EXPECT_EQ(game.Get("m", "engineClient"), game.Get("m", "client")) << game.Dump();
    // Guards the check before it: the client area of the minimised window must not happen to equal
    // the render size, or the equality would prove nothing.
    EXPECT_NE(game.Get("m", "engineClient"), "960x540");
}

// The click step takes points of the real client area, and the engine must receive them relative
// to the image. The image is 1080 * 4 / 3 = 1440 wide, which leaves (1920 - 1440) / 2 = 240 on
// either side.
TEST(DisplayRenderSize, AClickReachesTheEngineInRenderCoordinates) {
    // 4:3 on a 16:9 monitor: a 1440 x 1080 image between bars of 240 pixels.
    Game game("Click", "[Display]\nMode=borderless\nAspectRatio=4:3\n");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(
        game.Run("open 640 480 0; frame; click 240 0; report left; click 960 540; report middle; "
                 "click 100 500; report bar"))
        << game.Dump();
    EXPECT_EQ(game.Get("left", "engineClient"), "1440x1080") << game.Dump();
    EXPECT_EQ(game.Get("left", "click"), "0,0") << game.Dump();
    // 960 - 240 = 720. No scaling is involved, as the image is shown at its render size.
    EXPECT_EQ(game.Get("middle", "click"), "720,540");
    // A click in the bar is passed on and not clamped: 100 - 240 = -140. The value is negative, so
    // the coordinate has to be carried as a signed 16-bit number in the message.
    EXPECT_EQ(game.Get("bar", "click"), "-140,500");
}

// Combines an offset with a scale. The step maps a render point to the screen with ClientToScreen
// and MapWindowPoints, then maps the screen point back with ScreenToClient and MapWindowPoints;
// the round trip has to end at the starting point.
TEST(DisplayRenderSize, TheWindowFunctionsMapPointsBothWays) {
    Game game("Points", "[Display]\nMode=borderless\nAspectRatio=4:3\nRenderScale=50\n");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run("open 640 480 0; frame; report a; points origin 0 0; points centre 360 270")) << game.Dump();
    EXPECT_EQ(game.Get("a", "engineClient"), "720x540") << game.Dump();
    // A 720 x 540 render image shown 1440 x 1080 between bars of 240 pixels.
    EXPECT_EQ(game.Get("origin", "toScreen"), "240,0") << game.Dump();
    EXPECT_EQ(game.Get("origin", "mapped"), "240,0");
    EXPECT_EQ(game.Get("origin", "back"), "0,0");
    EXPECT_EQ(game.Get("origin", "backMapped"), "0,0");
    // 360 * 2 + 240 = 960 and 270 * 2 = 540, the middle of the monitor.
    EXPECT_EQ(game.Get("centre", "toScreen"), "960,540");
    EXPECT_EQ(game.Get("centre", "back"), "360,270");
    EXPECT_EQ(game.Get("centre", "backMapped"), "360,270");
}

TEST(DisplayRenderSize, ScaledClicksAreScaled) {
    Game game("ClickScaled", "[Display]\nMode=borderless\nRenderScale=50\n");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run("open 640 480 0; frame; click 960 540; report a; click 1919 1079; report b")) << game.Dump();
    EXPECT_EQ(game.Get("a", "click"), "480,270") << game.Dump();
    // Halves round up: 1919 / 2 = 959.5 becomes 960 and 1079 / 2 = 539.5 becomes 540.
    EXPECT_EQ(game.Get("b", "click"), "960,540");
}

// The move step wraps SetWindowPos in a move/size loop, like a user's drag, and takes outer sizes.
// A frame follows each move before the report, so that the device has presented at the new size.
TEST(DisplayRenderSize, RenderSizeFollowsAGrowingWindowAndTheBackBufferFollowsIt) {
    Game game("Grow", "[Display]\nMode=windowed\nWindowWidth=800\nWindowHeight=600\nWindowX=10\nWindowY=10\n");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(
        game.Run("open 640 480 0; frame; report small; move 10 10 1616 939; frame; report large; "
                 "move 10 10 1016 639; frame; report smaller"))
        << game.Dump();
    EXPECT_EQ(game.Get("small", "render"), "800x600") << game.Dump();
    EXPECT_EQ(game.Get("small", "sharedBackBuffer"), "800x600") << game.Dump();
    const std::string large = game.Get("large", "client");
    const auto [w, h] = Pair(large, 'x');
    // Makes sure that the window has really grown from 800; it also rejects the -99999 that Pair
    // gives for a reading it cannot split.
    EXPECT_GT(w, 1400) << game.Dump();
    // The render size is the client size rounded down to even numbers, which clearing the lowest
    // bit does: 1601 would become 1600. The expected value is derived from the reported client
    // size because the frame's share of the 1616x939 outer size is not fixed.
    const std::string expected = std::to_string(w & ~1) + "x" + std::to_string(h & ~1);
    EXPECT_EQ(game.Get("large", "render"), expected) << game.Dump();
    EXPECT_EQ(game.Get("large", "engineClient"), expected);
    EXPECT_EQ(game.Get("large", "setRes"), expected);
    EXPECT_EQ(game.Get("large", "deviceBackBuffer"), expected);
    EXPECT_EQ(game.Get("large", "sharedBackBuffer"), expected);
    const auto [sw, sh] = Pair(game.Get("smaller", "client"), 'x');
    EXPECT_EQ(game.Get("smaller", "render"), std::to_string(sw & ~1) + "x" + std::to_string(sh & ~1)) << game.Dump();
    // The placement after the move or resize is saved.
    EXPECT_EQ(game.Setting("WindowWidth"), std::to_string(sw));
    EXPECT_EQ(game.Setting("WindowHeight"), std::to_string(sh));
}

// A device that cannot make the back buffer the window wants: the capped size holds, and once that is known a
// later apply tells the engine only that size (one device reset, not two).
TEST(DisplayRenderSize, ACappedRenderSizeIsRememberedSoLaterAppliesResetTheDeviceOnce) {
    // The client area asks for 1280x720, but maxbackbuffer lets the device make 1024x576 at most.
    // The limit is set before open, so it is in force from the first device onwards.
    Game game("Capped", "[Display]\nMode=windowed\nWindowWidth=1280\nWindowHeight=720\n");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(
        game.Run("maxbackbuffer 1024 576; open 640 480 0; frame; wmsize; frame; report a; wmsize; frame; "
                 "report b; wmsize; frame; report c"))
        << game.Dump();
    EXPECT_EQ(game.Get("a", "client"), "1280x720") << game.Dump();
    // Render size and shared back buffer must agree in all three reports: a core that returned to
    // 1280x720 for one apply would show it in one of them.
    for (const char* report : {"a", "b", "c"}) {
        EXPECT_EQ(game.Get(report, "render"), "1024x576") << report << game.Dump();
        EXPECT_EQ(game.Get(report, "sharedBackBuffer"), "1024x576") << report;
    }
    // sizeMsgs is a running count, so the cost of one wmsize step is the difference between two
    // reports. The first wmsize comes before report a and belongs to the phase in which the limit
    // is found out.
    const int a = std::stoi(game.Get("a", "sizeMsgs"));
    const int b = std::stoi(game.Get("b", "sizeMsgs"));
    const int c = std::stoi(game.Get("c", "sizeMsgs"));
    // The wmsize step itself accounts for one message. A second one would mean that the engine was
    // first told 1280x720 and then corrected to 1024x576.
    EXPECT_EQ(b - a, 1) << game.Dump();
    EXPECT_EQ(c - b, 1) << game.Dump();
}

// The setres and updatesize steps call the engine's functions directly, as the engine does on its
// own. The core must swap the arguments for the render size on the way in, so neither 640x480 nor
// 320x200 gets through, and the fullscreen flag becomes 0.
TEST(DisplayRenderSize, TheEnginesOwnModeRequestsGetTheRenderSizeAndAreLoggedOnce) {
    Game game("EngineSetRes", "[Display]\nMode=windowed\nWindowWidth=1280\nWindowHeight=720\n");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(
        game.Run("open 640 480 0; frame; setres 640 480 1; report a; setres 640 480 1; setres 640 480 1; "
                 "frame; updatesize 320 200; report b"))
        << game.Dump();
    EXPECT_EQ(game.Get("a", "setRes"), "1280x720") << game.Dump();
    EXPECT_EQ(game.Get("a", "setResFull"), "0");
    EXPECT_EQ(game.Get("a", "viewport"), "1280x720");
    EXPECT_EQ(game.Get("a", "deviceBackBuffer"), "1280x720");
    EXPECT_EQ(game.Get("b", "update"), "1280x720");
    // Asked again and again with the same size, it is logged once.
    EXPECT_EQ(CountLines(game.log, "SetRes 640x480 fullscreen -> 1280x720"), 1) << game.Dump();
    EXPECT_EQ(CountLines(game.log, "Render size 1280x720 (window client 1280x720)"), 1) << game.Dump();
}

// The altenter step sends WM_SYSKEYDOWN and WM_SYSCHAR; with "repeat" it also sets bit 30 of
// lParam, which marks a key that was already down. Two real presses with a repeat in between must
// therefore end in the starting mode.
TEST(DisplayModes, AltEnterSwitchesOncePerPressAndIsSaved) {
    Game game("AltEnter", "[Display]\nMode=borderless\nWindowWidth=1024\nWindowHeight=576\nWindowX=40\nWindowY=30\n");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(
        game.Run("open 640 480 0; frame; altenter; report windowed; altenter repeat; report held; "
                 "altenter; report borderless"))
        << game.Dump();
    EXPECT_EQ(Style(game.Get("windowed", "style")), 0x12CF0000u) << game.Dump();
    EXPECT_EQ(game.Get("windowed", "client"), "1024x576");
    EXPECT_EQ(Rect(game.Get("windowed", "window"))[0], 40);
    EXPECT_EQ(game.Get("windowed", "engineClient"), "1024x576");
    // A held key's repeats change nothing.
    EXPECT_EQ(game.Get("held", "style"), game.Get("windowed", "style")) << game.Dump();
    EXPECT_EQ(game.Get("held", "window"), game.Get("windowed", "window"));
    EXPECT_EQ(Style(game.Get("borderless", "style")), 0x92000000u) << game.Dump();
    EXPECT_EQ(game.Get("borderless", "window"), "0,0,1920,1080");
    // The core has to swallow both messages, the key press and the character that follows it.
    EXPECT_EQ(game.Get("borderless", "systemKeys"), "0") << "the engine never sees Alt+Enter";
    // One placement for the whole run shows that the repeat did not toggle the mode and toggle it
    // back between two reports.
    EXPECT_EQ(CountLines(game.log, "Window placed: windowed"), 1) << game.Dump();
    EXPECT_EQ(game.Setting("Mode"), "borderless");
    // Leaving windowed mode saved the windowed placement.
    EXPECT_EQ(game.Setting("WindowWidth"), "1024");
    EXPECT_EQ(game.Setting("WindowX"), "40");
}

// The ini steps change just the file; the running core takes up the new values at the reload step.
// Two keys change together, so one reload must apply both the mode and the render scale: 1920 *
// 50% = 960.
TEST(DisplayModes, ASettingsReloadReappliesTheMode) {
    Game game("Reload", "[Display]\nMode=windowed\nWindowWidth=1024\nWindowHeight=576\n");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(
        game.Run("open 640 480 0; frame; report windowed; ini Display Mode borderless; "
                 "ini Display RenderScale 50; reload; report borderless"))
        << game.Dump();
    EXPECT_EQ(game.Get("windowed", "client"), "1024x576") << game.Dump();
    EXPECT_EQ(game.Get("borderless", "window"), "0,0,1920,1080") << game.Dump();
    EXPECT_EQ(Style(game.Get("borderless", "style")), 0x92000000u);
    EXPECT_EQ(game.Get("borderless", "engineClient"), "960x540");
    EXPECT_NE(FindLine(game.log, "Settings reloaded"), -1);
}

TEST(DisplayModes, TheCoresSavesWriteOnlyWhatTheyChangedAndTellTheRendererOfWhatItReads) {
    // One way of making the core save something, run in a folder of its own. The cases with 0
    // generations save placement keys; the cases with 1 save Mode or RenderScale, which the
    // renderer has to hear about.
    struct Case {
        const char* name;
        const char* change;
        const char* key;  // the key the change saves
        const char* saved;
        int generations;  // by how much the settings generation goes up
    };
    // Keys of the file that another writer (the renderer) changed behind the core's back, and one nobody wrote.
    for (const Case& c : {Case{"Move", "move 230 170 1100 700", "WindowX", "230", 0},
                          Case{"Close", "setpos 300 200 1000 700; close", "WindowY", "200", 0},
                          Case{"AltEnter", "altenter", "Mode", "borderless", 1},
                          Case{"SetRes", "console setres 640x360x32", "RenderScale", "50", 1}}) {
        SCOPED_TRACE(c.name);
        Game game(std::string("CoreSaves") + c.name,
                  "[Display]\nMode=windowed\nWindowWidth=1280\nWindowHeight=720\nWindowX=10\nWindowY=10\n");
        ASSERT_TRUE(game.installed);
        // The ini steps run after the core has read its settings and without a reload, so its copy
        // in memory no longer matches the file. A save that wrote out the whole copy would bring
        // back the old Language and ScalingFilter.
        ASSERT_TRUE(
            game.Run("open 640 480 0; frame; generation before; ini Game Language det; "
                     "ini Display ScalingFilter point; " +
                     std::string(c.change) + "; generation after"))
            << game.Dump();
        EXPECT_EQ(game.Setting(c.key), c.saved) << game.Dump();
        EXPECT_EQ(game.Setting("Language"), "det") << "the other writer's keys stay";
        EXPECT_EQ(game.Setting("ScalingFilter"), "point");
        // Setting gives "" for a key that is not in the file. The core has a value for the
        // sensitivity in memory, but that alone is no reason to write it.
        EXPECT_EQ(game.Setting("Sensitivity"), "") << "a key the core did not change is not written";
        EXPECT_EQ(game.Setting("RenderWidth"), "");
        // The difference is compared, so the generation the core starts with does not matter.
        EXPECT_EQ(std::stoi(game.Get("after", "generation")) - std::stoi(game.Get("before", "generation")),
                  c.generations)
            << game.Dump();
    }
}

// The toggle treats fullscreen like borderless, so the first press leads to windowed mode. The
// mode saved is the new one, not the "fullscreen" that the file held.
TEST(DisplayModes, AltEnterFromFullscreenGoesWindowedAndIsSaved) {
    Game game("AltEnterFullscreen", "[Display]\nMode=fullscreen\nWindowWidth=1024\nWindowHeight=576\n");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run("open 640 480 0; frame; altenter; report a")) << game.Dump();
    EXPECT_EQ(Style(game.Get("a", "style")), 0x12CF0000u) << game.Dump();
    EXPECT_EQ(game.Get("a", "client"), "1024x576");
    EXPECT_EQ(game.Setting("Mode"), "windowed");
}

// Both runs use the same Game object and so the same folder; what carries the placement over is
// the settings file written by the first run.
TEST(DisplayModes, TheSavedWindowedPlacementIsRestoredOnTheNextStart) {
    Game game("Restore", "[Display]\nMode=windowed\nWindowWidth=800\nWindowHeight=600\n");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run("open 640 480 0; frame; move 230 170 1100 700; report moved; close")) << game.Dump();
    // These have to be copies: Get returns a reference into reports, which the second Run
    // replaces.
    const std::string moved = game.Get("moved", "window");
    const std::string client = game.Get("moved", "client");
    EXPECT_EQ(Rect(moved)[0], 230) << game.Dump();
    EXPECT_EQ(game.Setting("WindowX"), "230");
    EXPECT_EQ(game.Setting("WindowY"), "170");
    ASSERT_TRUE(game.Run("open 640 480 0; frame; report again")) << game.Dump();
    // The file holds the client size while the move gave an outer size of 1100x700, so the next
    // start has to add the frame again to reach the same outer rectangle.
    EXPECT_EQ(game.Get("again", "window"), moved) << game.Dump();
    EXPECT_EQ(game.Get("again", "client"), client);
}

// 960x540 has the monitor's shape and is exactly half of it, so it is stored as a render scale of
// 50. 1000x700 has another shape and becomes a fixed size. The command is accepted in either case
// and with or without the colour depth at the end.
TEST(DisplayConsole, SetResSelectsARenderScaleOrAFixedSizeAndNeverReachesTheEngine) {
    Game game("SetRes", "[Display]\nMode=borderless\n");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(
        game.Run("open 640 480 0; frame; console setres 960x540x32; report scale; "
                 "console SETRES 1000x700; report fixed"))
        << game.Dump();
    EXPECT_EQ(game.Get("scale", "engineClient"), "960x540") << game.Dump();
    EXPECT_EQ(game.Get("scale", "exec"), "0") << "the engine's own SETRES must not run";
    EXPECT_EQ(game.Get("scale", "unrecognized"), "0");
    EXPECT_NE(FindLine(game.log, "setres 960x540x32 -> render scale 50%, fixed 0x0"), -1) << game.Dump();
    EXPECT_EQ(game.Get("fixed", "engineClient"), "1000x700") << game.Dump();
    EXPECT_EQ(game.Get("fixed", "exec"), "0");
    // The scale saved by the first command stays in the file next to the fixed size. The fixed
    // size wins while it is set, as the 1000x700 client area above shows.
    EXPECT_EQ(game.Setting("RenderScale"), "50");
    EXPECT_EQ(game.Setting("RenderWidth"), "1000");
    EXPECT_EQ(game.Setting("RenderHeight"), "700");
}

// Covers four commands that must have no effect: a size below the 320x240 minimum, a longer word
// that begins with SETRES, the size already in force (75% of 1920x1080 is 1440x810) and text that
// is no size.
TEST(DisplayConsole, ASetResThatChangesNothingIsStillHandledAndSavesNothing) {
    Game game("SetResNothing", "[Display]\nMode=borderless\nRenderScale=75\n");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(
        game.Run("open 640 480 0; frame; console SETRES 300x200; report small; "
                 "console SETRESOLUTION 1024x768; report word; console SETRES 1440x810; report same; "
                 "console setres garbage; report garbage; console FLUSH; report other"))
        << game.Dump();
    EXPECT_EQ(game.Get("small", "unrecognized"), "0") << game.Dump();
    EXPECT_EQ(game.Get("small", "engineClient"), "1440x810");
    EXPECT_EQ(game.Get("word", "unrecognized"), "0");
    EXPECT_EQ(game.Get("same", "unrecognized"), "0");
    EXPECT_EQ(game.Get("garbage", "unrecognized"), "0");
    // exec is a running count, so 0 at this report covers the three commands before it as well.
    EXPECT_EQ(game.Get("garbage", "exec"), "0") << "no SETRES reaches the engine, whatever it holds";
    EXPECT_EQ(game.Get("other", "exec"), "1") << "other commands do";
    EXPECT_EQ(game.Get("other", "unrecognized"), "0");
    EXPECT_NE(FindLine(game.log, "SETRES 300x200: not a size of at least 320x240, nothing changed"), -1) << game.Dump();
    EXPECT_NE(FindLine(game.log, "SETRES 1440x810: already the render size in force, nothing changed"), -1);
    EXPECT_EQ(CountLines(game.log, "-> render scale"), 0) << game.Dump();
    // Compares the whole text, so even a rewrite with the same values but other line ends or an
    // added key would fail.
    EXPECT_EQ(game.folder.ReadFile(L"Kelvane\\VarnKelvane.ini"), "[Display]\nMode=borderless\nRenderScale=75\n")
        << "nothing is saved";
}

// The sizes match 33, 50, 67, 75, 85 and 100 percent of 1920x1080 to the nearest pixel: 33% is
// 633.6 x 356.4, listed as 634x356, and 67% is 1286.4 x 723.6, listed as 1286x724.
TEST(DisplayResolutions, TheEngineListsTheRenderSizes) {
    Game game("ResList", "[Display]\nMode=borderless\n");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run("open 640 480 0; frame; reslist list")) << game.Dump();
    EXPECT_NE(FindLine(game.Lines(), "list: 634x356 960x540 1286x724 1440x810 1632x918 1920x1080"), -1) << game.Dump();
}

TEST(DisplayResolutions, AFixedSizeIsTheOnlyOneListed) {
    Game game("ResListFixed", "[Display]\nMode=borderless\nRenderWidth=1600\nRenderHeight=900\n");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run("open 640 480 0; frame; reslist list")) << game.Dump();
    EXPECT_NE(FindLine(game.Lines(), "list: 1600x900"), -1) << game.Dump();
    // Entries are written with a space before each, so a space after 1600x900 would mean that a
    // second entry follows.
    EXPECT_EQ(FindLine(game.Lines(), "list: 1600x900 "), -1) << game.Dump();
}

// The UI is laid out in a space 600 units high with the shape of the screen: 600 * 1920 / 1080 =
// 1066.67 wide. The drawing scale is 1080 / 600 = 1.8.
TEST(DisplayCanvas, TheUIIsLaidOutForTheUIHeightAndScaledDuringPortalDraws) {
    Game game("Canvas", "[Display]\nMode=borderless\nUIHeight=600\n");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run("open 640 480 0; frame; canvas ui")) << game.Dump();
    EXPECT_EQ(game.Get("ui", "canvasClip"), "1066.67x600.00") << game.Dump();
    // The two integer sizes differ on purpose: the canvas field drops the fraction of 1066.67,
    // while the canvas utility's width is rounded to 1067.
    EXPECT_EQ(game.Get("ui", "canvas"), "1066x600");
    EXPECT_EQ(game.Get("ui", "util"), "1067x600");
    // The viewport must hold the real render size again after the UI pass, since world drawing
    // uses the same object.
    EXPECT_EQ(game.Get("ui", "viewportAfter"), "1920x1080");
    EXPECT_EQ(game.Get("ui", "portalDepth"), "1");
    EXPECT_EQ(game.Get("ui", "portalScale"), "1.800");
    EXPECT_EQ(game.Get("ui", "portalFOV"), "85.00") << "a camera inside a portal draw keeps the engine's FOV";
    // The depth has to return to 0 when the portal draw ends; a count left above 0 would exempt
    // the world camera from the correction too.
    EXPECT_EQ(game.Get("ui", "depthAfter"), "0");
    // The vertical view of a 4:3 picture is kept and the horizontal angle widened: tan(85 / 2) =
    // 0.9163, times (16/9) / (4/3) = 1.3333 gives 1.2218, and twice its arctangent is 101.40
    // degrees.
    EXPECT_EQ(game.Get("ui", "worldFOV"), "101.40");
}

TEST(DisplayCanvas, WithoutAUIHeightTheCanvasIsUntouched) {
    Game game("CanvasOff", "[Display]\nMode=borderless\nUIHeight=0\n");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run("open 640 480 0; frame; canvas ui")) << game.Dump();
    EXPECT_EQ(game.Get("ui", "canvasClip"), "1920.00x1080.00") << game.Dump();
    EXPECT_EQ(game.Get("ui", "util"), "1920x1080");
    // The core tracks no portal draw when it does not scale the UI, so the depth stays 0 even
    // inside the portal.
    EXPECT_EQ(game.Get("ui", "portalDepth"), "0");
    EXPECT_EQ(game.Get("ui", "worldFOV"), "101.40") << "the field of view is still corrected";
}

TEST(DisplayCanvas, TheFieldOfViewFollowsTheAspectAndTheSetting) {
    Game narrow("FOV43", "[Display]\nMode=windowed\nWindowWidth=1024\nWindowHeight=768\n");
    ASSERT_TRUE(narrow.installed);
    ASSERT_TRUE(narrow.Run("open 640 480 0; frame; canvas fov")) << narrow.Dump();
    // 1024x768 is 4:3, so the widening factor is 1 and the 85 degrees passed to the camera stay as
    // they are.
    EXPECT_EQ(narrow.Get("fov", "worldFOV"), "85.00") << narrow.Dump();
    Game wide("FOVSetting", "[Display]\nMode=borderless\n[Game]\nFOV=90\n");
    ASSERT_TRUE(wide.installed);
    ASSERT_TRUE(wide.Run("open 640 480 0; frame; canvas fov")) << wide.Dump();
    // The setting replaces the 85 degrees passed in and is then widened as well: tan(45) = 1,
    // times 1.3333, and twice the arctangent is 106.26.
    EXPECT_EQ(wide.Get("fov", "worldFOV"), "106.26") << wide.Dump();
}

// An engine build whose objects are smaller than, or laid out otherwise than, the core expects: each feature
// that would touch a missing field is skipped with a log line, and the game goes on.
TEST(CoreHooks, EveryEngineHookIsLoggedUnderItsDecoratedNameAndTheSystemsUnderTheirOwn) {
    // Every feature on (the gamepad's switch included), with the render device loaded.
    Game game("HookNames", "[Display]\nMode=borderless\n[Input]\nGamepad=1\n");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run("open 640 480 0; frame")) << game.Dump();
    // A decorated name encodes the class, the parameter types and the calling convention, so an
    // export with another signature would not match. Adding or removing a hook in the core means
    // changing this list too.
    const std::vector<std::string> expected = {
        // The system's window and cursor functions, by their plain names.
        "CreateWindowExA", "GetClientRect", "ScreenToClient", "ClientToScreen", "MapWindowPoints", "SetCursorPos",
        "ClipCursor", "SetCursor", "SetCapture",
        // The engine's, by the decorated names they are exported under.
        "?ResizeViewport@UWindowsViewport@@UAEHKHH@Z", "?Exec@UViewport@@UAEHPBDAAVFOutputDevice@@@Z",
        "?UpdateSizeAndOffset@UWindowsViewport@@UAEXHH@Z", "?SetRes@UD3DRenderDevice@@UAEHPAVUViewport@@HHH@Z",
        "?GetAvailableRes@UD3DRenderDevice@@UAEXAAV?$TArray@UFResInfo@@@@@Z", "?Update@UCanvas@@UAEXXZ",
        "?vInit@FCanvasUtil@@QAEXPAVUViewport@@PAVFRenderInterface@@H@Z",
        "?execDrawPortal@UCanvas@@QAEXAAUFFrame@@QAX@Z",
        "??0FCameraSceneNode@@QAE@PAVUViewport@@PAVAActor@@VFVector@@VFRotator@@M@Z",
        "?SmoothMouse@UPlayerInput@@QAEXMMAAM00@Z", "?Open@UPCVideoPlayerDevice@@UAEHPBD@Z",
        "?Play@UPCVideoPlayerDevice@@UAEXXZ", "?uiGetStatus@UPCVideoPlayerDevice@@UAEIXZ",
        "?NativeTick@UGUIController@@UAEXM@Z", "?NativePostRender@UGUIController@@UAEXPAVUCanvas@@@Z",
        "?UpdateInput@UWindowsViewport@@UAEXH@Z", "?NativeKeyEvent@UGUIController@@UAEHAAE0M@Z",
        "?GetMaxTickRate@UGameEngine@@UAEMXZ", "?GetTextureData@FStaticTexture@@UAEXHPAXHW4ETextureFormat@@H@Z",
        "?GetRawTextureData@FStaticTexture@@UAEPAXH@Z", "?Video_CopyTexToScreen@UD3DRenderDevice@@UAEXHHHH@Z",
        "?LoadMap@UGameEngine@@UAEPAVULevel@@ABVFURL@@PAVUPendingLevel@@PBV?$TMap@VFString@@V1@@@AAVFString@@@Z",
        "?Init@UInput@@UAEXPAVUViewport@@@Z"};
    // Kept as a list and not a set, so a function that is hooked twice fails the comparison. Both
    // sides are sorted because the order of installation is not part of what is checked.
    std::vector<std::string> hooked;
    for (const std::string& line : game.log)
        if (line.rfind("Hooked ", 0) == 0) hooked.push_back(line.substr(7));
    std::vector<std::string> sortedExpected = expected;
    std::sort(sortedExpected.begin(), sortedExpected.end());
    std::sort(hooked.begin(), hooked.end());
    EXPECT_EQ(hooked, sortedExpected) << game.Dump();
    // The space after "Hook" matters: it leaves out the "Hooked " lines of successful hooks and
    // matches the other messages that begin with the word.
    EXPECT_EQ(CountLines(game.log, "Hook "), 0) << "no hook failed\n" << game.Dump();
    EXPECT_EQ(CountLines(game.log, "Export not found"), 0) << game.Dump();
}

// The canvas step passes copies that end at a no-access page or lie in read-only memory, so an
// unchecked read or write by the core would crash the host and make Run fail.
TEST(DisplayEngineLayout, ObjectsTooSmallOrReadOnlySkipTheFeatureWithALogLine) {
    struct Case {
        const char* kind;
        const char* logLine;
        const char* canvasClip;  // as the engine left it, or scaled
        const char* util;
        const char* portalDepth;
        const char* worldFOV;
    };
    // The lines differ by what can still be reached. The short viewport lacks its width, so
    // canvas, utility and field of view stay as the engine left them. The short canvas has a whole
    // viewport behind it, so utility and camera are still served. The read-only viewport can be
    // read, so the canvas is scaled, but its size cannot be replaced and the utility keeps
    // 1920x1080.
    const Case cases[] = {
        {"shortviewport", "Engine field viewport width (offset 0x88) is not readable memory: skipped", "0.00x0.00",
         "0x0", "0", "85.00"},
        {"shortcanvas", "Engine field canvas viewport (offset 0x74) is not readable memory: skipped", "0.00x0.00",
         "1067x600", "0", "101.40"},
        {"readonlyviewport", "Engine field viewport height (offset 0x8C) is not writable memory: skipped",
         "1066.67x600.00", "1920x1080", "1", "101.40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Game game(std::string("Layout-") + c.kind, "[Display]\nMode=borderless\nUIHeight=600\n");
        ASSERT_TRUE(game.installed);
        // The odd pass comes first and a normal one follows in the same process, which shows that
        // a skipped feature is judged per object and not switched off for good.
        ASSERT_TRUE(
            game.Run(std::string("open 640 480 0; frame; canvas odd ") + c.kind + "; canvas normal; report after"))
            << game.Dump();
        // One pass hands the odd object to several hooked functions, yet the message must appear
        // once and not flood the log.
        EXPECT_EQ(CountLines(game.log, c.logLine), 1) << game.Dump();
        EXPECT_EQ(game.Get("odd", "canvasClip"), c.canvasClip) << game.Dump();
        EXPECT_EQ(game.Get("odd", "util"), c.util);
        EXPECT_EQ(game.Get("odd", "portalDepth"), c.portalDepth);
        // Must hold whether or not the portal draw raised the depth, so skipping a feature half
        // way leaves no count behind.
        EXPECT_EQ(game.Get("odd", "depthAfter"), "0");
        EXPECT_EQ(game.Get("odd", "worldFOV"), c.worldFOV);
        // The game's own objects are still served in full afterwards.
        EXPECT_EQ(game.Get("normal", "canvasClip"), "1066.67x600.00");
        EXPECT_EQ(game.Get("normal", "util"), "1067x600");
        EXPECT_EQ(game.Get("after", "viewport"), "1920x1080");
    }
}

// The size reaches the device through the arguments of SetRes and the viewport through a write to
// its fields. The write alone may be skipped here; the step asked for 640x480 fullscreen, which
// the device must still not see.
TEST(DisplayEngineLayout, AReadOnlyViewportStillGetsTheRenderSizePassedToSetRes) {
    Game game("Layout-SetRes", "[Display]\nMode=windowed\nWindowWidth=1280\nWindowHeight=720\n");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run("open 640 480 0; frame; setres 640 480 1 readonlyviewport; report odd")) << game.Dump();
    EXPECT_EQ(game.Get("odd", "setRes"), "1280x720") << game.Dump();
    EXPECT_EQ(game.Get("odd", "setResFull"), "0");
    EXPECT_EQ(CountLines(game.log, "Engine field viewport height (offset 0x8C) is not writable memory: skipped"), 1)
        << game.Dump();
}

// The addskew step makes FArray::Add return a wrong index. Six sizes are to be stored, so the
// index must leave room for six entries inside the array; 1, -1 and 100000 do not, and writing
// there would hit foreign memory.
TEST(DisplayEngineLayout, AnAddIndexOutsideTheArrayKeepsTheEnginesOwnList) {
    Game game("Layout-ResList", "[Display]\nMode=borderless\n");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(
        game.Run("open 640 480 0; frame; addskew 1; reslist past; addskew -1; reslist before; "
                 "addskew 100000; reslist far; addskew 0; reslist right"))
        << game.Dump();
    for (const char* name : {"past", "before", "far"})
        EXPECT_NE(FindLine(game.Lines(), std::string(name) + ": 640x480 800x600 1024x768"), -1) << name << game.Dump();
    // The skew is back to 0 for this last call, so the full list must appear again after three
    // refusals.
    EXPECT_NE(FindLine(game.Lines(), "right: 634x356 960x540 1286x724 1440x810 1632x918 1920x1080"), -1) << game.Dump();
    // This is the message of the first case: starting at entry 1, six entries would end at 7, one
    // beyond an array of 6.
    EXPECT_NE(
        FindLine(game.log, "Resolution list: FArray::Add gave entry 1 of 6, not room for 6: the engine's list is kept"),
        -1)
        << game.Dump();
}

}  // namespace
