// Table tests of the display arithmetic: render size, window rectangle and style, sizing, point mapping,
// SETRES parsing, the resolution list, UI scale and field of view.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <limits>

#include "core/CanvasScaling.h"
#include "core/FieldOfView.h"
#include "core/RenderSize.h"
#include "core/WindowHooks.h"
#include "core/WindowPlacement.h"
#include "shared/Settings.h"

using namespace kelvane;

namespace {

// The eight numbers of in are the fixed width and height, the client width and height, the aspect
// ratio (0 for automatic), the percentage, and the back buffer's width and height. The rows fill
// them by position, so a field added in the middle of RenderSizeInputs would shift every value
// after it.
struct RenderCase {
    const char* what;
    RenderSizeInputs in;
    RenderSize expected;
};

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(RenderSizeRule, Table) {
    // The percentage is rounded first and then lowered to even: 33% of 2560 x 1440 is 844.8 x
    // 475.2, then 845 x 475, then 844 x 474. The back-buffer cap scales both sides by the smaller
    // factor: 3840 x 1600 against 1920 x 1080 allows 0.5 and 0.675, so 1920 x 800. The minimum of
    // 320 x 240 and the maximum of 8192 bind each side alone, so 16000 x 12000 becomes 8192 x 8192
    // and loses its aspect.
    const RenderCase cases[] = {
        {"fixed odd size made even", {1921, 1081, 640, 480, 0.0f, 100, 0, 0}, {1920, 1080}},
        {"fixed size below the minimum", {200, 100, 640, 480, 0.0f, 100, 0, 0}, {320, 240}},
        {"fixed size ignores the percentage", {1600, 900, 640, 480, 0.0f, 50, 0, 0}, {1600, 900}},
        {"one fixed side alone is no fixed size", {1600, 0, 1280, 720, 0.0f, 100, 0, 0}, {1280, 720}},
        {"automatic aspect at 50%", {0, 0, 2560, 1440, 0.0f, 50, 0, 0}, {1280, 720}},
        {"4:3 on a wide client", {0, 0, 2560, 1440, 4.0f / 3.0f, 100, 0, 0}, {1920, 1440}},
        {"wide aspect on a 4:3 client", {0, 0, 1600, 1200, 16.0f / 9.0f, 100, 0, 0}, {1600, 900}},
        {"capped by a smaller back buffer", {3840, 1600, 0, 0, 0.0f, 100, 1920, 1080}, {1920, 800}},
        {"never raised by a larger back buffer", {0, 0, 1280, 720, 0.0f, 100, 1920, 1080}, {1280, 720}},
        {"one back-buffer side alone is no cap", {3840, 1600, 0, 0, 0.0f, 100, 1920, 0}, {3840, 1600}},
        {"no window: minimums", {0, 0, 0, 0, 0.0f, 100, 0, 0}, {320, 240}},
        {"odd client rounded down to even", {0, 0, 1001, 751, 0.0f, 100, 0, 0}, {1000, 750}},
        {"above the maximum", {0, 0, 8000, 6000, 0.0f, 200, 0, 0}, {8192, 8192}},
        {"33% rounds then evens", {0, 0, 2560, 1440, 0.0f, 33, 0, 0}, {844, 474}},
        // Absurd aspect ratios make products and quotients far outside any integer.
        {"absurdly wide aspect", {0, 0, 1920, 1080, 1e30f, 100, 0, 0}, {1920, 240}},
        {"absurdly narrow aspect", {0, 0, 1920, 1080, 1e-30f, 100, 0, 0}, {320, 1080}},
        {"infinite aspect", {0, 0, 1920, 1080, kInf, 200, 0, 0}, {3840, 240}},
        {"huge fixed size", {2147483647, 2147483647, 0, 0, 0.0f, 100, 0, 0}, {8192, 8192}},
        {"huge fixed size capped", {2147483647, 1, 0, 0, 0.0f, 100, 1920, 1080}, {1920, 240}},
    };
    for (const RenderCase& c : cases) {
        const RenderSize got = ComputeRenderSizeFrom(c.in);
        EXPECT_EQ(got.width, c.expected.width) << c.what;
        EXPECT_EQ(got.height, c.expected.height) << c.what;
    }
}

// Converting a float outside the integer range is undefined in C++, so the result must be limited
// before the conversion. The limit is 2 to the power 30 on either side, which leaves room to add a
// few such values without overflow in 64 bits and one small offset in 32.
TEST(RenderSizeRule, RoundingSaturatesInsteadOfOverflowing) {
    // Halves go away from zero, on the negative side too.
    EXPECT_EQ(RoundToInt(2.5f), 3);
    EXPECT_EQ(RoundToInt(-2.5f), -3);
    EXPECT_EQ(RoundToInt(1e20f), 1 << 30);
    EXPECT_EQ(RoundToInt(-1e20f), -(1 << 30));
    EXPECT_EQ(RoundToInt(kInf), 1 << 30);
    // NaN compares false with every limit, so a clamp alone would let it through; it needs its own
    // answer, 0.
    EXPECT_EQ(RoundToInt(std::nanf("")), 0);
}

// The height starts at three quarters of the work area and the width follows from the aspect. If
// that is wider than nine tenths of the work area, the width is cut and the height follows it:
// 1280 x 1024 at 21:9 starts as 1792 x 768, is cut to 1152, and 1152 * 9 / 21 gives 494. No
// minimum applies here, so an absurd aspect ends at height 0.
TEST(DefaultWindowSize, Table) {
    struct Case {
        int32_t workWidth, workHeight;
        float aspect;
        int32_t width, height;
    } const cases[] = {
        {1920, 1040, 0.0f, 1387, 780},          // 16:9 of three quarters of the height
        {1920, 1040, 4.0f / 3.0f, 1040, 780},   // 4:3
        {1280, 1024, 21.0f / 9.0f, 1152, 494},  // limited to nine tenths of the width
        {1920, 1040, 1e30f, 1728, 0},           // absurd aspect: limited, never converted out of range
        {1920, 1040, kInf, 1728, 0},
    };
    for (const Case& c : cases) {
        const ClientSize size = ComputeDefaultClientSize(c.workWidth, c.workHeight, c.aspect);
        EXPECT_EQ(size.width, c.width) << c.workWidth << "x" << c.workHeight << " aspect " << c.aspect;
        EXPECT_EQ(size.height, c.height) << c.workWidth << "x" << c.workHeight << " aspect " << c.aspect;
    }
}

// Stands in for the system's monitor lookup, so the table gives the same result on any desktop.
// RECT's right and bottom are exclusive, so a rectangle that only touches an edge of the monitor
// does not count as on it.
bool OnTheOneMonitor(const RECT& r) { return r.left < 1920 && r.right > 0 && r.top < 1080 && r.bottom > 0; }

// Sizes are client sizes, while positions and results belong to the outer rectangle. The default
// 1387 x 780 client grows by the frame to 1403 x 819; centred in 1920 x 1040 that is (517 / 2, 221
// / 2), cut to 258, 110. Only -1 in both coordinates means no saved position, because a single -1
// is a valid place on the desktop.
TEST(WindowRectangle, Table) {
    WindowRectInputs base;
    base.monitor = RECT{0, 0, 1920, 1080};
    base.work = RECT{0, 0, 1920, 1040};
    base.frame = RECT{-8, -31, 8, 8};  // 16 x 39 of frame
    base.isOnAnyMonitor = OnTheOneMonitor;
    struct Case {
        const char* what;
        bool windowed;
        int32_t width, height, x, y;
        RECT expected;
    } const cases[] = {
        {"borderless: the whole monitor", false, 1280, 720, 10, 10, {0, 0, 1920, 1080}},
        {"default size, centred in the work area", true, 0, 0, -1, -1, {258, 110, 1661, 929}},
        {"saved size and position", true, 1280, 720, 100, 50, {100, 50, 1396, 809}},
        {"one coordinate at -1 is literal", true, 1280, 720, -1, 100, {-1, 100, 1295, 859}},
        {"off every monitor: centred on the chosen one", true, 1280, 720, 5000, 3000, {312, 140, 1608, 899}},
        {"partly visible stays", true, 1280, 720, 1800, 900, {1800, 900, 3096, 1659}},
    };
    for (const Case& c : cases) {
        // Starting each row from a fresh copy of base keeps one row's values out of the next.
        WindowRectInputs in = base;
        in.windowed = c.windowed;
        in.windowWidth = c.width;
        in.windowHeight = c.height;
        in.windowX = c.x;
        in.windowY = c.y;
        const RECT r = ComputeWindowRectFrom(in);
        EXPECT_EQ(r.left, c.expected.left) << c.what;
        EXPECT_EQ(r.top, c.expected.top) << c.what;
        EXPECT_EQ(r.right, c.expected.right) << c.what;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.what;
    }
}

// The mode decides the frame bits, while state bits such as WS_VISIBLE, WS_DISABLED and
// WS_MINIMIZE come through from the style passed in. Windowed adds WS_OVERLAPPEDWINDOW and
// borderless WS_POPUP, both with WS_CLIPCHILDREN: a style of 0 in borderless mode gives 0x80000000
// + 0x02000000 = 0x82000000.
TEST(WindowStyle, Table) {
    struct Case {
        bool windowed;
        uint32_t style, expected;
    } const cases[] = {
        {true, WS_VISIBLE | WS_POPUP, 0x12CF0000u},
        {true, WS_MINIMIZE | WS_DISABLED | WS_MAXIMIZE | WS_VISIBLE | WS_BORDER, 0x3BCF0000u},
        {false, WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0x92000000u},
        {false, 0, 0x82000000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeWindowStyleFor(c.windowed, c.style), c.expected) << std::hex << c.style;
    // The bits of the numeric literal must be gone from the result, while the two named flags pass
    // through.
    EXPECT_EQ(ComputeWindowExStyle(0x00020309u | WS_EX_APPWINDOW | WS_EX_ACCEPTFILES),
              WS_EX_APPWINDOW | WS_EX_ACCEPTFILES);
}

TEST(WindowStyle, FullscreenIsBorderless) {
    // This is a reference to the settings that ComputeWindowStyle reads, so writing Mode through
    // it changes the next call's answer. The copy in saved puts them back for the tests that run
    // later in the same process.
    Settings& settings = GetSettings();
    const Settings saved = settings;
    settings.Mode = DisplayModeBorderless;
    const uint32_t borderless = ComputeWindowStyle(WS_VISIBLE | WS_CAPTION);
    settings.Mode = DisplayModeFullscreen;
    const uint32_t fullscreen = ComputeWindowStyle(WS_VISIBLE | WS_CAPTION);
    settings.Mode = DisplayModeWindowed;
    const uint32_t windowed = ComputeWindowStyle(WS_VISIBLE | WS_CAPTION);
    settings = saved;
    EXPECT_EQ(fullscreen, borderless);
    EXPECT_EQ(borderless, 0x92000000u);
    EXPECT_EQ(windowed, 0x12CF0000u);
}

// The frame of 16 x 39 is taken off before the ratio is applied and put back after. The usual drag
// is 1616 x 839 outside and 1600 x 800 inside; 1600 * 9 / 16 = 900, so the outer height becomes
// 939. A corner drag enlarges the side that is too short, and the corner opposite the dragged one
// stays put: 800 x 800 from the bottom left becomes 1422 wide, which moves the left edge to 916 -
// 1438 = -522.
TEST(SizingRectangle, KeepsTheClientAtTheAspectRatio) {
    const float a = 16.0f / 9.0f;
    struct Case {
        const char* what;
        UINT edge;
        float aspect;
        RECT dragged, expected;
    } const cases[] = {
        {"right edge sets the height", WMSZ_RIGHT, a, {100, 100, 1716, 939}, {100, 100, 1716, 1039}},
        {"left edge moves the bottom", WMSZ_LEFT, a, {100, 100, 1716, 939}, {100, 100, 1716, 1039}},
        {"top edge sets the width", WMSZ_TOP, a, {100, 100, 1716, 939}, {100, 100, 1538, 939}},
        {"bottom-right corner, too wide", WMSZ_BOTTOMRIGHT, a, {100, 100, 1716, 939}, {100, 100, 1716, 1039}},
        {"top-left corner, too wide", WMSZ_TOPLEFT, a, {100, 100, 1716, 939}, {100, 0, 1716, 939}},
        {"bottom-left corner, too high", WMSZ_BOTTOMLEFT, a, {100, 100, 916, 939}, {-522, 100, 916, 939}},
        {"automatic aspect: as dragged", WMSZ_BOTTOMRIGHT, 0.0f, {100, 100, 1716, 939}, {100, 100, 1716, 939}},
    };
    for (const Case& c : cases) {
        // The function changes the rectangle in place, so it works on a copy of the constant row.
        RECT r = c.dragged;
        ConstrainSizingRectFrom(c.edge, r, c.aspect, 16, 39);
        EXPECT_EQ(r.left, c.expected.left) << c.what;
        EXPECT_EQ(r.top, c.expected.top) << c.what;
        EXPECT_EQ(r.right, c.expected.right) << c.what;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.what;
    }
}

// The image takes the largest scale that fits both sides and is centred in what is left: for 1920
// x 1080 in 2560 x 1080 the scale is 1 and each bar is (2560 - 1920) / 2 = 320 wide. Both
// functions overwrite x and y, so every step sets them again.
TEST(PointMapping, ImageFittedAndCentred) {
    // A client wider than the render aspect: bars at the sides.
    int32_t x = 0, y = 0;
    MapRenderPointToClientFrom(2560, 1080, 1920, 1080, x, y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 0);
    x = 320, y = 540;
    MapClientPointToRenderFrom(2560, 1080, 1920, 1080, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 540);
    x = 10, y = 10;  // on the bar
    MapClientPointToRenderFrom(2560, 1080, 1920, 1080, x, y);
    // A point on the bar is not clamped to the image: 10 - 320 is -310, which lets the caller tell
    // it from a point at the image's edge.
    EXPECT_LT(x, 0);
    // Scaled up: a 1280 x 720 render in a 2560 x 1440 client.
    x = 100, y = 200;
    MapClientPointToRenderFrom(2560, 1440, 1280, 720, x, y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 100);
}

// Each row is the client size followed by the render size. Where the image is shrunk, as 1280 wide
// into 1000, one client pixel covers 1.28 render pixels, so the way back can miss by one but by no
// more.
TEST(PointMapping, RoundTripWithinOnePixel) {
    const int32_t sizes[][4] = {{1000, 700, 1280, 720}, {2560, 1080, 1920, 1080}, {3840, 1600, 1920, 1080}};
    for (const auto& s : sizes) {
        // The ranges start 20 before the image and end 20 past it, because points outside must
        // survive the round trip as well.
        for (int32_t px = -20; px < s[2] + 20; px += 37) {
            for (int32_t py = -20; py < s[3] + 20; py += 41) {
                int32_t x = px, y = py;
                MapRenderPointToClientFrom(s[0], s[1], s[2], s[3], x, y);
                MapClientPointToRenderFrom(s[0], s[1], s[2], s[3], x, y);
                EXPECT_LE(std::abs(x - px), 1) << px << "," << py;
                EXPECT_LE(std::abs(y - py), 1) << px << "," << py;
            }
        }
    }
}

// The input is what follows the word SETRES. A colour depth after the size is ignored, a number
// too large stops at the highest int32_t, and a space before the x is refused. A size such as
// 300x200 still parses, since the minimum is no concern of the parser.
TEST(SetResCommand, Parsing) {
    struct Case {
        const char* rest;
        bool ok;
        int32_t width, height;
    } const cases[] = {
        {" 1280x720x32", true, 1280, 720},
        {" 1000x700", true, 1000, 700},
        {" 300x200", true, 300, 200},
        {"1024x768", true, 1024, 768},
        {"OLUTION 1024x768", false, 0, 0},
        {"", false, 0, 0},
        {" 1280", false, 0, 0},
        {" 1280x", false, 0, 0},
        {" 1280 x720", false, 0, 0},
        {" 99999999999x720", true, 2147483647, 720},
    };
    for (const Case& c : cases) {
        int32_t w = 0, h = 0;
        EXPECT_EQ(ParseSetResSize(c.rest, w, h), c.ok) << c.rest;
        // After a failed parse the outputs are not checked, so callers should not rely on them.
        if (c.ok) {
            EXPECT_EQ(w, c.width) << c.rest;
            EXPECT_EQ(h, c.height) << c.rest;
        }
    }
}

// Presets of a 2560 x 1440 client at automatic aspect.
constexpr RenderSize kPresets2560[kRenderScalePresetCount] = {{844, 474},   {1280, 720},  {1714, 964},
                                                              {1920, 1080}, {2176, 1224}, {2560, 1440}};

// SetResSettings holds the scale followed by the fixed width and height. With no fixed size in
// force, 1280 x 720 is the 50% preset of 2560 x 1440 and becomes scale 50. With 1600 x 900 fixed,
// the same request stays a fixed size, and the scale beneath is left at 100.
TEST(SetResCommand, Decisions) {
    struct Case {
        const char* what;
        int32_t width, height;
        SetResSettings current;
        RenderSize render;
        SetResSettings expected;
    } const cases[] = {
        {"a preset's size selects its scale", 1280, 720, {100, 0, 0}, {2560, 1440}, {50, 0, 0}},
        {"no preset: a fixed size", 1000, 700, {100, 0, 0}, {2560, 1440}, {100, 1000, 700}},
        {"the current size again changes nothing", 2560, 1440, {100, 0, 0}, {2560, 1440}, {100, 0, 0}},
        {"fixed in force: a new fixed size", 1280, 720, {100, 1600, 900}, {1600, 900}, {100, 1280, 720}},
        {"fixed in force: the same size changes nothing", 1600, 900, {100, 1600, 900}, {1600, 900}, {100, 1600, 900}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideSetRes(c.width, c.height, c.current, c.render, kPresets2560), c.expected) << c.what;
}

// The presets are passed but must not appear, because a fixed size ignores the scale.
TEST(ResolutionListRule, FixedSizeListsOnlyItself) {
    const ResolutionList list = BuildResolutionList(true, kPresets2560, {1600, 900});
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.entries[0], (RenderSize{1600, 900}));
}

TEST(ResolutionListRule, PresetsOnceEachSortedByWidth) {
    const RenderSize presets[kRenderScalePresetCount] = {{640, 360},  {960, 540},  {1280, 720},
                                                         {1280, 720}, {1632, 918}, {1920, 1080}};
    // Of the six presets 1280 x 720 comes twice, which leaves five, and the current 1000 x 700
    // makes six, placed by its width.
    const ResolutionList list = BuildResolutionList(false, presets, {1000, 700});
    const RenderSize expected[] = {{640, 360}, {960, 540}, {1000, 700}, {1280, 720}, {1632, 918}, {1920, 1080}};
    ASSERT_EQ(list.count, 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(list.entries[i], expected[i]) << i;
    const ResolutionList again = BuildResolutionList(false, kPresets2560, {2560, 1440});
    EXPECT_EQ(again.count, 6);  // the current size equals the 100% preset
}

// Only the width is compared, so the sort must be stable: the presets of width 1280 keep their
// order and the current size, added last, comes after them although it is the highest.
TEST(ResolutionListRule, EqualWidthsKeepTheirOrder) {
    const RenderSize presets[kRenderScalePresetCount] = {{1280, 960}, {1280, 720}, {800, 600},
                                                         {800, 600},  {800, 600},  {800, 600}};
    const ResolutionList list = BuildResolutionList(false, presets, {1280, 1024});
    ASSERT_EQ(list.count, 4);
    EXPECT_EQ(list.entries[0], (RenderSize{800, 600}));
    EXPECT_EQ(list.entries[1], (RenderSize{1280, 960}));
    EXPECT_EQ(list.entries[2], (RenderSize{1280, 720}));
    EXPECT_EQ(list.entries[3], (RenderSize{1280, 1024}));
}

// The width follows the height's factor: 2560 * 600 / 1440 = 1066.67. An open menu lowers a
// setting of 1080 to 600, and a setting above the real height leaves the size alone, so the UI is
// not laid out larger than the screen.
TEST(UIScale, Table) {
    struct Case {
        int32_t setting;
        bool menuOpen;
        int32_t width, height;
        float expectedWidth, expectedHeight;
    } const cases[] = {
        {600, false, 2560, 1440, 1066.6666f, 600.0f}, {600, true, 2560, 1440, 1066.6666f, 600.0f},
        {1080, false, 2560, 1440, 1920.0f, 1080.0f},  {1080, true, 2560, 1440, 1066.6666f, 600.0f},
        {2160, false, 2560, 1440, 2560.0f, 1440.0f},
    };
    for (const Case& c : cases) {
        float w = 0.0f, h = 0.0f;
        ScaleToUIHeightFor(EffectiveUIHeightFor(c.setting, c.menuOpen), c.width, c.height, &w, &h);
        EXPECT_NEAR(w, c.expectedWidth, 0.01f) << c.setting << " menu " << c.menuOpen;
        EXPECT_FLOAT_EQ(h, c.expectedHeight) << c.setting << " menu " << c.menuOpen;
        // The truncated width is checked too, since 1919.9999 would pass the tolerance above and
        // still lose a pixel as an integer.
        EXPECT_EQ(static_cast<int32_t>(w), static_cast<int32_t>(c.expectedWidth));
    }
    EXPECT_EQ(EffectiveUIHeightFor(0, true), 0);
    EXPECT_EQ(EffectiveUIHeightFor(-5, false), 0);
    // The scale is the first height over the second but at least 1: 1440 / 720 = 2, while 1080 /
    // 2160 = 0.5 is raised to 1.
    EXPECT_FLOAT_EQ(PortalUIScale(1440, 720), 2.0f);
    EXPECT_FLOAT_EQ(PortalUIScale(1080, 2160), 1.0f);
}

// The angle is taken as meant for 4:3 and widened through its tangent: at 16:9 the factor is
// (16/9) / (4/3) = 1.3333, tan(42.5) * 1.3333 = 1.2218, and twice its arctangent is 101.40. In
// these rows a setting takes the place of the engine's 85, and 0 leaves it. The last row would
// reach about 172.4 and stops at 170.
TEST(FieldOfViewRule, Table) {
    struct Case {
        float engine;
        int32_t width, height;
        float setting, expected;
    } const cases[] = {
        {85.0f, 1024, 768, 0.0f, 85.0f},    {85.0f, 1920, 1080, 0.0f, 101.40f},  {85.0f, 3840, 1080, 0.0f, 135.49f},
        {85.0f, 1280, 1024, 0.0f, 81.33f},  {85.0f, 1920, 1080, 90.0f, 106.26f}, {85.0f, 1920, 1080, 85.0f, 101.40f},
        {85.0f, 1920, 1080, 60.0f, 75.18f}, {85.0f, 1024, 768, 90.0f, 90.0f},    {160.0f, 3840, 1080, 0.0f, 170.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ComputeCorrectedFOV(c.engine, c.width, c.height, c.setting), c.expected, 0.01f)
            << c.engine << " at " << c.width << "x" << c.height << " setting " << c.setting;
}

// The arguments are the engine's angle, the height and the depth of portal draws. Both ends of the
// range are excluded: 1 and 170 are left alone, 169.9 is corrected. A height of 0 would give no
// aspect ratio to correct by.
TEST(FieldOfViewRule, WhenCorrected) {
    EXPECT_TRUE(ShouldCorrectFOV(85.0f, 1080, 0));
    EXPECT_FALSE(ShouldCorrectFOV(85.0f, 1080, 1));  // inside a UI portal draw
    EXPECT_FALSE(ShouldCorrectFOV(85.0f, 0, 0));
    EXPECT_FALSE(ShouldCorrectFOV(1.0f, 1080, 0));
    EXPECT_FALSE(ShouldCorrectFOV(170.0f, 1080, 0));
    EXPECT_TRUE(ShouldCorrectFOV(169.9f, 1080, 0));
}

}  // namespace
