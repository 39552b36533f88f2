// The settings window's layout through the real core, the real renderer and the stand-in engine under Wine, at
// three window sizes: the header and the footer stay put while the rows scroll between them, a click on "Close"
// only closes, every row of the longest tab is reachable by wheel and by keys, and slider values stay readable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "OverlayGame.h"

using namespace kelvane::test;

namespace {

// A screenshot the host wrote ("snap NAME"), read in the game window's client coordinates.
struct Shot {
    int width = 0, height = 0;
    int originX = 0, originY = 0;
    std::string rgb;

    bool Load(const Game& game, const std::string& name) {
        const std::string data = game.folder.ReadFile(Widen(name));
        int max = 0, used = 0;
        if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &width, &height, &max, &used) != 3) return false;
        const size_t start = static_cast<size_t>(used) + 1;
        const size_t bytes = static_cast<size_t>(width) * height * 3;
        if (data.size() < start + bytes) return false;
        rgb = data.substr(start, bytes);
        return std::sscanf(game.Get(name, "origin").c_str(), "%d,%d", &originX, &originY) == 2;
    }
    Rgb At(int x, int y) const {
        const size_t i = (static_cast<size_t>(originY + y) * width + originX + x) * 3;
        return Rgb{static_cast<unsigned char>(rgb[i]), static_cast<unsigned char>(rgb[i + 1]),
                   static_cast<unsigned char>(rgb[i + 2])};
    }
};

bool IsAmber(const Rgb& c) { return Near(c, {234, 186, 64}, 14); }
bool IsPaper(const Rgb& c) { return Near(c, {250, 246, 236}, 6); }
bool IsInk(const Rgb& c) { return c.r < 60 && c.g < 60 && c.b < 60; }
// The keyboard navigation's frame around the focused control (the style's red).
bool IsNavRed(const Rgb& c) { return Near(c, {178, 58, 46}, 14); }

// Where the settings window and its parts lie in a client area of this size (the window is 30 x 24 font sizes,
// centred; the font size is a 42nd of the height, at least 16).
struct Layout {
    int fs, left, top, right, bottom;
    Layout(int width, int height) {
        fs = std::max(16, static_cast<int>(std::lround(height / 42.0)));
        left = width / 2 - 15 * fs;
        top = height / 2 - 12 * fs;
        right = left + 30 * fs;
        bottom = top + 24 * fs;
    }
    // The first pixel row of the footer's separator, 20.8 font sizes below the window's top.
    int FooterSeparator() const { return top + static_cast<int>(std::ceil(20.8 * fs)); }
    // The middle of "Close": 23 font sizes from the left, 5.5 wide, one frame high below the separator.
    int CloseX() const { return left + static_cast<int>(25.75 * fs); }
    int CloseY() const { return top + static_cast<int>(20.8 * fs) + 13 + (fs + 16) / 2; }
    // The middle of tab k; the tabs are as wide as their labels plus the frame padding, 4 pixels apart, and end
    // on the tab bar's line 62 pixels and 3.2 font sizes below the window's top.
    std::string Tab(int k) const {
        static const double labels[] = {2.0, 2.42, 1.43, 1.55};  // label widths in font sizes
        double x = left + 28;
        for (int j = 0; j < k; ++j) x += labels[j] * fs + 32;
        x += (labels[k] * fs + 28) / 2;
        return P(static_cast<int>(x), top + 62 + static_cast<int>(3.2 * fs) - (fs + 16) / 2);
    }
    // The window-local bottom of the rows' region: one item gap above the footer.
    double RowsBottom() const { return top + 20.8 * fs - 12; }
    // The middle of the k-th control from the top of the rows when they are scrolled to their start (every row
    // one frame high, an item gap apart, starting an item gap below the tab bar's line).
    int RowFromTop(int k) const { return top + 62 + static_cast<int>(3.2 * fs) + 14 + k * (fs + 28) + (fs + 16) / 2; }
    // The middle of the control of the display tab's last row (above its one-line note) when its rows are
    // scrolled to their end.
    int LastDisplayRow() const { return static_cast<int>(RowsBottom()) - fs - 12 - (fs + 16) / 2; }
    // A point among the rows, where the wheel scrolls them.
    std::string Rows() const { return P(left + 15 * fs, top + 12 * fs); }
    // The column in which the controls start.
    int Controls() const { return left + 9 * fs; }
    static std::string P(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
};

// Whether tab k is the selected one (amber, the others in the tabs' beige) on a screenshot.
bool TabSelected(const Shot& shot, const Layout& l, int k) {
    int x = 0, y = 0;
    std::sscanf(l.Tab(k).c_str(), "%d %d", &x, &y);
    return IsAmber(shot.At(x, y + l.fs / 2 + 4));
}

struct Size {
    int width, height;
    std::string settings;  // a settings file that gives the game this client size
    std::string open;      // the host's step that opens the viewport
};

const Size kSizes[] = {
    {800, 600, "[Display]\r\nMode=windowed\r\nWindowWidth=800\r\nWindowHeight=600\r\nWindowX=0\r\nWindowY=0\r\n",
     "open 640 480 0;"},
    {1280, 720, "[Display]\r\nMode=windowed\r\nWindowWidth=1280\r\nWindowHeight=720\r\nWindowX=0\r\nWindowY=0\r\n",
     "open 640 480 0;"},
    {1920, 1080, "[Display]\r\nMode=borderless\r\n", "open 640 480 1;"},
};

std::string Name(const Size& size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

Game MakeGame(const std::string& test, const Size& size, const std::string& extra = "") {
    return Game(test + Name(size), {true, StandInVariant::Normal, L"D3DDrv.dll", "", size.settings + extra});
}

// Runs a test's body once per window size, each in a game folder of its own (the test's name and the size)
// whose settings file gives that size (and holds the extra lines, which go to its display section).
template <typename Body>
void ForEachSize(const std::string& test, const std::string& extra, Body body) {
    for (const Size& size : kSizes) {
        SCOPED_TRACE(Name(size));
        Game game = MakeGame(test, size, extra);
        if (!game.installed) {
            ADD_FAILURE() << "the game folder was not installed";
            continue;
        }
        body(game, Layout(size.width, size.height), size);
    }
}
template <typename Body>
void ForEachSize(const std::string& test, Body body) {
    ForEachSize(test, "", body);
}

// Opens the overlay with the pointer outside the window.
const char* kOpenOverlay = "mouse 2 2; frame 3; key 0x79; frame 3;";
// Scrolls the selected tab's rows to their end (or back to their start), then moves the pointer away.
std::string Scroll(const Layout& l, int notches) {
    return "wheel " + l.Rows() + " " + std::to_string(notches) + ";" + "mouse 2 2; frame 4;";
}

// The pixel row of the tab bar's line (amber across the window), -1 when there is none.
int TabBarLine(const Shot& shot, const Layout& l) {
    for (int y = l.top; y < l.bottom; ++y) {
        int amber = 0;
        for (int x = l.left + 40; x < l.right - 40; ++x) amber += IsAmber(shot.At(x, y));
        if (amber > (l.right - l.left - 80) * 9 / 10) return y;
    }
    return -1;
}

// The rows of pixels (inside the window's border) in which two screenshots differ.
std::vector<int> DifferingRows(const Shot& a, const Shot& b, const Layout& l) {
    std::vector<int> rows;
    for (int y = l.top + 4; y < l.bottom - 4; ++y)
        for (int x = l.left + 4; x < l.right - 4; ++x) {
            const Rgb p = a.At(x, y), q = b.At(x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b) {
                rows.push_back(y);
                break;
            }
        }
    return rows;
}

TEST(SettingsLayout, OnEveryTabTheRowsScrollBetweenTheTabBarAndTheFooterWhichNeverMove) {
    ForEachSize("Regions", [](Game& game, const Layout& l, const Size& size) {
        std::string steps = size.open + kOpenOverlay;
        for (int tab = 0; tab < 4; ++tab) {
            const std::string name = std::to_string(tab);
            steps += "click " + l.Tab(tab) + "; mouse 2 2; frame 4; snap top" + name + ";" + Scroll(l, -20) +
                     "snap bottom" + name + ";";
        }
        ASSERT_TRUE(game.Run(steps)) << game.Dump();
        Shot shots[4][2];
        for (int tab = 0; tab < 4; ++tab) {
            ASSERT_TRUE(shots[tab][0].Load(game, "top" + std::to_string(tab))) << game.Dump();
            ASSERT_TRUE(shots[tab][1].Load(game, "bottom" + std::to_string(tab))) << game.Dump();
        }
        const int line = TabBarLine(shots[0][0], l);
        const int separator = l.FooterSeparator();
        ASSERT_GT(line, l.top) << "the tab bar's line";
        for (int x = l.left + 40; x < l.right - 40; x += 7)
            ASSERT_TRUE(IsInk(shots[0][0].At(x, separator))) << "the footer's separator at " << x;

        for (int tab = 0; tab < 4; ++tab) {
            SCOPED_TRACE("tab " + std::to_string(tab));
            EXPECT_TRUE(TabSelected(shots[tab][0], l, tab));
            EXPECT_EQ(TabBarLine(shots[tab][1], l), line);
            // Scrolling changes nothing above the tab bar's line or from the footer's separator down: what
            // differs lies in the rows' region between them.
            const std::vector<int> scrolled = DifferingRows(shots[tab][0], shots[tab][1], l);
            if (!scrolled.empty()) {
                EXPECT_GT(scrolled.front(), line) << "a row drawn over the header";
                EXPECT_LT(scrolled.back(), separator) << "a row drawn over the footer";
            }
            // Every tab shows the same footer, whatever its rows and however they are scrolled.
            for (int end = 0; end < 2; ++end) {
                const std::vector<int> rows = DifferingRows(shots[0][0], shots[tab][end], l);
                if (!rows.empty()) {
                    EXPECT_LT(rows.back(), separator) << "the footer differs from the display tab's";
                }
            }
            // No control's frame below the separator.
            for (int end = 0; end < 2; ++end)
                for (int y = separator; y < l.bottom - 4; ++y)
                    for (int x = l.left + 4; x < l.right - 4; ++x)
                        if (IsPaper(shots[tab][end].At(x, y))) {
                            ADD_FAILURE() << "a control's colour in the footer at " << x << "," << y;
                            y = l.bottom;
                            break;
                        }
        }
        // The display tab's rows do not fit at any of the sizes: they scrolled.
        EXPECT_FALSE(DifferingRows(shots[0][0], shots[0][1], l).empty());
    });
}

TEST(SettingsLayout, AClickOnCloseOnlyClosesOnEveryTabAndScrollPosition) {
    ForEachSize("Close", "ScalingFilter=lanczos\r\n", [](Game& game, const Layout& l, const Size& size) {
        const std::string close = "click " + std::to_string(l.CloseX()) + " " + std::to_string(l.CloseY()) + ";";
        std::string steps = size.open + kOpenOverlay;
        for (int tab = 0; tab < 4; ++tab) {
            const std::string name = std::to_string(tab);
            steps += "click " + l.Tab(tab) + "; mouse 2 2; frame 3; snap at" + name + "; " + close +
                     "frame 2; report top" + name + "; key 0x79; frame 3;" + Scroll(l, -20) + close +
                     "frame 2; report bottom" + name + "; key 0x79; frame 3;";
        }
        ASSERT_TRUE(game.Run(steps + "report last")) << game.Dump();
        for (int tab = 0; tab < 4; ++tab) {
            Shot shot;
            ASSERT_TRUE(shot.Load(game, "at" + std::to_string(tab)));
            EXPECT_TRUE(TabSelected(shot, l, tab)) << tab;
            EXPECT_TRUE(IsAmber(shot.At(l.CloseX(), l.CloseY() - (l.fs + 16) / 2 + 4)))
                << "the click lands on the button: " << Show(shot.At(l.CloseX(), l.CloseY()));
        }
        for (int tab = 0; tab < 4; ++tab)
            for (const char* end : {"top", "bottom"})
                EXPECT_EQ(game.Get(end + std::to_string(tab), "overlayOpen"), "0") << end << " of tab " << tab;
        EXPECT_EQ(game.Get("last", "overlayOpen"), "1");
        EXPECT_EQ(CountLines(game.CoreLog(), "Settings reloaded"), 0) << "no row committed a change";
        EXPECT_EQ(game.folder.ReadFile(L"Kelvane\\VarnKelvane.ini"), size.settings + "ScalingFilter=lanczos\r\n");
    });
}

TEST(SettingsLayout, EveryRowOfTheDisplayTabIsReachedByTheWheel) {
    ForEachSize("Wheel", [](Game& game, const Layout& l, const Size& size) {
        // Down to the end: the last row's slider at its left end (50%); up again: the second row's list, the
        // item after "Auto".
        const std::string hud = Layout::P(l.Controls() + 6, l.LastDisplayRow());
        const std::string aspect = Layout::P(l.Controls() + 3 * l.fs, l.RowFromTop(1));
        ASSERT_TRUE(game.Run(size.open + kOpenOverlay + Scroll(l, -20) + "snap end; click " + hud + ";" +
                             Scroll(l, 20) + "snap start; click " + aspect + "; tap 0x28; tap 0x0D; frame 3; report r"))
            << game.Dump();
        Shot end, start;
        ASSERT_TRUE(end.Load(game, "end"));
        ASSERT_TRUE(start.Load(game, "start"));
        EXPECT_TRUE(IsPaper(end.At(l.Controls() + 3 * l.fs, l.LastDisplayRow())))
            << Show(end.At(l.Controls() + 3 * l.fs, l.LastDisplayRow()));
        EXPECT_TRUE(IsPaper(start.At(l.Controls() + 6 * l.fs, l.RowFromTop(1))))
            << Show(start.At(l.Controls() + 6 * l.fs, l.RowFromTop(1)));
        EXPECT_EQ(game.Setting(L"Display", L"UIHeight"), L"1200") << game.Dump();
        EXPECT_EQ(game.Setting(L"Display", L"AspectRatio"), L"4:3");
    });
}

// The red frame of the keyboard navigation in a band just right of where a check box ends (its frame's right
// edge there, the top and bottom edges of a wider control's, and never a check mark): its top and bottom rows
// (-1 when it is not there).
std::pair<int, int> NavFrame(const Shot& shot, const Layout& l) {
    int first = -1, last = -1;
    for (int y = l.top + 4; y < l.bottom - 4; ++y)
        for (int x = l.Controls() + l.fs + 17; x <= l.Controls() + l.fs + 21; ++x)
            if (IsNavRed(shot.At(x, y))) {
                if (first < 0) first = y;
                last = y;
                break;
            }
    return {first, last};
}

TEST(SettingsLayout, EveryRowOfTheDisplayTabIsReachedByTheArrowKeysAndStaysInSight) {
    ForEachSize("Keys", [](Game& game, const Layout& l, const Size& size) {
        // From the tab down through the eight rows: Mode, Aspect ratio, Render scale, Upscaler, Sharpness (the
        // upscaler is FSR 1.0), V-Sync, FPS cap, HUD size. Then the HUD slider by keys: Space takes it, Left
        // three times, Space lets go (100% - 3 = 97%, snapped to 95%).
        std::string steps = size.open + kOpenOverlay + "click " + l.Tab(0) + "; mouse 2 2; frame 3;";
        for (int row = 1; row <= 8; ++row) steps += "tap 0x28; frame 2; snap row" + std::to_string(row) + ";";
        ASSERT_TRUE(game.Run(steps + "tap 0x20; tap 0x25; tap 0x25; tap 0x25; tap 0x20; frame 3; report r"))
            << game.Dump();
        Shot first;
        ASSERT_TRUE(first.Load(game, "row1"));
        const int line = TabBarLine(first, l);
        for (int row = 1; row <= 8; ++row) {
            Shot shot;
            ASSERT_TRUE(shot.Load(game, "row" + std::to_string(row)));
            const auto [top, bottom] = NavFrame(shot, l);
            // The whole frame around the focused control, inside the rows' region.
            EXPECT_GT(top, line) << "row " << row;
            EXPECT_LT(bottom, l.RowsBottom()) << "row " << row;
            EXPECT_GE(bottom - top, l.fs + 16) << "row " << row;
        }
        EXPECT_EQ(game.Setting(L"Display", L"UIHeight"), L"632") << game.Dump();
        EXPECT_EQ(game.Get("r", "overlayOpen"), "1");
    });
}

TEST(SettingsLayout, AClickOnEveryRowStillChangesThatRow) {
    ForEachSize("EveryRow", [](Game& game, const Layout& l, const Size& size) {
        const int step = l.fs + 28;  // one row: a frame and an item gap
        auto at = [&](int x, int y) { return "click " + Layout::P(x, y) + "; frame 2;"; };
        const int leftEnd = l.Controls() + 6, middle = l.Controls() + 5 * l.fs, box = l.Controls() + l.fs / 2 + 8;
        const std::string next = "tap 0x28; tap 0x0D; frame 3;";
        // Each tab from its end up (the display tab's lower rows first: a new upscaler hides the sharpness row).
        const int last = l.LastDisplayRow();
        std::string steps = size.open + kOpenOverlay + Scroll(l, -20) + at(leftEnd, last) + at(middle, last - step) +
                            next + at(box, last - 2 * step) + at(leftEnd, last - 3 * step) + Scroll(l, 20) +
                            at(middle, l.RowFromTop(3)) + next + at(leftEnd, l.RowFromTop(2)) +
                            at(middle, l.RowFromTop(1)) + next;
        steps += "click " + l.Tab(1) + ";" + at(middle, l.RowFromTop(0)) + next + at(middle, l.RowFromTop(1)) + next +
                 at(middle, l.RowFromTop(2)) + next;
        steps += "click " + l.Tab(2) + ";" + at(leftEnd, l.RowFromTop(0)) + at(box, l.RowFromTop(1)) +
                 at(box, l.RowFromTop(2)) + at(l.right - 40, l.RowFromTop(3));
        steps += "click " + l.Tab(3) + ";" + at(box, l.RowFromTop(1) + l.fs + 12) + at(middle, l.RowFromTop(0)) + next +
                 "report r";
        ASSERT_TRUE(game.Run(steps)) << game.Dump();
        const struct {
            const wchar_t* section;
            const wchar_t* key;
            const wchar_t* value;
        } rows[] = {
            {L"Display", L"UIHeight", L"1200"},
            {L"Display", L"MaxFPS", L"1"},
            {L"Display", L"VSync", L"0"},
            {L"Display", L"Sharpness", L"2"},
            {L"Display", L"ScalingFilter", L"point"},
            {L"Display", L"RenderScale", L"25"},
            {L"Display", L"AspectRatio", L"4:3"},
            {L"Graphics", L"Anisotropy", L"1"},
            {L"Graphics", L"MSAA", L"2"},
            {L"Game", L"FontStyle", L"0"},
            {L"Input", L"Sensitivity", L"0.1"},
            {L"Input", L"RawMouse", L"0"},
            {L"Input", L"MouseSmoothing", L"1"},
            {L"Game", L"FOV", L"110"},
            {L"Game", L"SkipIntro", L"0"},
            {L"Game", L"Language", L"frt"},
        };
        for (const auto& row : rows) EXPECT_EQ(game.Setting(row.section, row.key), row.value) << Narrow(row.key);
        EXPECT_EQ(CountLines(game.CoreLog(), "Settings reloaded"), 16) << "one commit a row";
        EXPECT_EQ(game.Get("r", "overlayOpen"), "1");
    });
}

// The HUD size slider's frame on a screenshot of the display tab scrolled to its end: its interior and the
// grab's columns, found by their colours.
struct Slider {
    int top = -1, bottom = -1, left = -1, right = -1;
    int grabLeft = -1, grabRight = -1;

    Slider(const Shot& shot, const Layout& l) {
        // Up from the footer, the first paper in a column that no grab covers (the note below has none).
        const int column = l.Controls() + 2 * l.fs;
        for (int y = l.FooterSeparator(); y > l.top && (bottom < 0 || IsPaper(shot.At(column, y))); --y)
            if (IsPaper(shot.At(column, y))) {
                if (bottom < 0) bottom = y;
                top = y;
            }
        if (top < 0) return;
        // Across the frame a little below its top, above the text: paper, and the grab's ink.
        const int row = top + 2;
        for (int x = l.Controls(); x < l.right; ++x)
            if (IsPaper(shot.At(x, row))) {
                if (left < 0) left = x;
                right = x;
            }
        int run = 0;
        for (int x = l.Controls() + 1; x < l.right; ++x) {
            run = IsInk(shot.At(x, row)) ? run + 1 : 0;
            // The widest ink run that is not only the frame's border.
            if (run >= 8 && run > grabRight - grabLeft + 1) {
                grabRight = x;
                grabLeft = x - run + 1;
            }
        }
    }
    // Pixels of the value's glyphs: ink on the frame, light on the grab.
    int TextPixels(const Shot& shot, bool onGrabOnly = false) const {
        int count = 0;
        for (int y = top + 3; y <= bottom - 3; ++y)
            for (int x = std::min(left, grabLeft); x <= std::max(right, grabRight); ++x) {
                const bool grab = x >= grabLeft && x <= grabRight;
                if (onGrabOnly && !grab) continue;
                const Rgb c = shot.At(x, y);
                count += grab ? c.r > 140 : c.r < 140;
            }
        return count;
    }
};

TEST(SettingsLayout, ASlidersValueIsWhollyShownAtEitherEndAndInTheMiddle) {
    for (const Size& size : kSizes) {
        SCOPED_TRACE(Name(size));
        const Layout l(size.width, size.height);
        // 50%, 100% and 150%: the grab at the left end, in the middle (over the centred text) and at the right.
        int text[3] = {}, light[3] = {}, grab[3] = {};
        const char* heights[] = {"1200", "600", "400"};
        for (int i = 0; i < 3; ++i) {
            Game game = MakeGame("Slider" + std::to_string(i), size, std::string("UIHeight=") + heights[i] + "\r\n");
            ASSERT_TRUE(game.installed);
            ASSERT_TRUE(game.Run(size.open + kOpenOverlay + Scroll(l, -20) + "snap s")) << game.Dump();
            Shot shot;
            ASSERT_TRUE(shot.Load(game, "s"));
            const Slider slider(shot, l);
            ASSERT_GT(slider.top, 0) << heights[i];
            ASSERT_GT(slider.grabLeft, 0) << heights[i];
            text[i] = slider.TextPixels(shot);
            light[i] = slider.TextPixels(shot, true);
            grab[i] = (slider.grabLeft + slider.grabRight) / 2 - slider.left;
        }
        EXPECT_LT(grab[0], grab[1]);
        EXPECT_LT(grab[1], grab[2]);
        // In the middle the grab lies over the text ("100%"), which shows light on it, and as much of the text
        // is seen as of "150%" beside the grab at the right end.
        EXPECT_GT(light[1], l.fs / 2);
        EXPECT_NEAR(text[1], text[2], text[2] / 10) << "of the text in the middle, at the right end";
        EXPECT_GT(text[0], text[2] / 2) << "of \"50%\" at the left end, \"150%\" at the right";
    }
}

// The rows of window background between a drop-down list's border and its highlighted (current) item, down a
// column from the point given: above the item (down from the list's top border) or below it (down to the
// bottom border). -1 when the column does not show that.
int ListBand(const Shot& shot, int x, int y, bool below) {
    while (y < shot.height - shot.originY - 1 && !IsInk(shot.At(x, y))) ++y;  // the combo's or the list's border
    while (IsInk(shot.At(x, y))) ++y;
    const int afterBorder = y;
    while (!IsAmber(shot.At(x, y)) && y < afterBorder + 400) ++y;
    if (!IsAmber(shot.At(x, y))) return -1;
    if (!below) return y - afterBorder;
    while (IsAmber(shot.At(x, y))) ++y;
    const int afterItem = y;
    while (!IsInk(shot.At(x, y)) && y < afterItem + 100) ++y;
    return IsInk(shot.At(x, y)) ? y - afterItem : -1;
}

TEST(SettingsLayout, ADropDownListHasNoEmptyBandAboveOrBelowItsItems) {
    ForEachSize("Lists", [](Game& game, const Layout& l, const Size& size) {
        // The aspect ratio's list with "Auto", its first item, current; the upscaler's with "FSR 1.0", its last.
        const int x = l.Controls() + 10 * l.fs;
        const std::string aspect = Layout::P(x, l.RowFromTop(1));
        const std::string filter = Layout::P(x, l.RowFromTop(3));
        ASSERT_TRUE(game.Run(size.open + kOpenOverlay + "click " + aspect + "; mouse 2 2; frame 3; snap aspect;" +
                             "click " + Layout::P(l.left + 40, l.RowFromTop(3)) + "; frame 3; click " + filter +
                             "; mouse 2 2; frame 3; snap filter; report r"))
            << game.Dump();
        Shot first, last;
        ASSERT_TRUE(first.Load(game, "aspect"));
        ASSERT_TRUE(last.Load(game, "filter"));
        const int above = ListBand(first, x, l.RowFromTop(1), false);
        const int below = ListBand(last, x, l.RowFromTop(3), true);
        EXPECT_GE(above, 0);
        EXPECT_LE(above, 2) << "rows above the first item";
        EXPECT_GE(below, 0);
        EXPECT_LE(below, 2) << "rows below the last item";
    });
}

}  // namespace
