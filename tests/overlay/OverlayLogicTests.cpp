// The overlay's and the language strip's rules, in-process: the base font size, when the strip shows, where its
// flags lie and which flag a point hits.
#include <gtest/gtest.h>

// Assertions are switched on in this file, so that an assertion of the overlay's library that fell back to the
// C library's assert() would end the test.
#undef NDEBUG
#include <imgui.h>

#include <d3d11.h>

#include <cmath>

#include "renderer/ComPtr.h"
#include "renderer/LanguageStrip.h"
#include "renderer/Overlay.h"
#include "renderer/SettingsPage.h"

using namespace kelvane::d3d8;

namespace {

TEST(OverlayLibrary, AFailedAssertionDoesNotEndTheProcess) {
    // Dear ImGui falls back to assert() when its configuration defines no IM_ASSERT, and that
    // would abort here. Getting to the next line is the whole check.
    IM_ASSERT(false && "never true");
    SUCCEED() << "still running";
}

// The expected sizes fit height / 42 rounded to the nearest whole number, then raised to at least
// 16: 1080 / 42 = 25.7 gives 26, while 600 / 42 = 14.3 gives 16.
TEST(OverlayFontSize, FollowsTheOutputHeightWithAFloorOf16) {
    struct Case {
        uint32_t height;
        float size;
    };
    // 692 and 693 sit on either side of a rounding step: 16.48 goes down to 16 and 16.5 goes up to
    // 17. A height of 0 still gives a usable size.
    const Case cases[] = {{1080, 26.0f}, {1440, 34.0f}, {720, 17.0f},  {600, 16.0f},
                          {692, 16.0f},  {693, 17.0f},  {2160, 51.0f}, {0, 16.0f}};
    for (const Case& c : cases) EXPECT_EQ(OverlayFontSize(c.height), c.size) << c.height << " lines";
}

// Conditions under which the strip shows, with a heartbeat 10 ms old. Cases start from here and
// spoil one thing, so a hidden strip can be put down to that change.
LanguageStripConditions Showing() {
    LanguageStripConditions c = {};
    c.sharedStatePresent = true;
    c.mainMenuShown = 1;
    c.now = 100000;
    c.menuHeartbeat = c.now - 10;
    c.movieTickStamp = 0;
    c.overlayOpen = false;
    c.renderWidth = 1920;
    return c;
}

TEST(LanguageStripRule, EachConditionHidesTheStripOnItsOwn) {
    ASSERT_TRUE(LanguageStripRule(Showing()));
    struct Case {
        const char* what;
        void (*change)(LanguageStripConditions&);
        bool visible;
    };
    const Case cases[] = {
        {"no core", [](LanguageStripConditions& c) { c.sharedStatePresent = false; }, false},
        {"main menu not shown", [](LanguageStripConditions& c) { c.mainMenuShown = 0; }, false},
        {"heartbeat 299 ms old", [](LanguageStripConditions& c) { c.menuHeartbeat = c.now - 299; }, true},
        {"heartbeat 300 ms old", [](LanguageStripConditions& c) { c.menuHeartbeat = c.now - 300; }, false},
        {"movie frame 499 ms ago", [](LanguageStripConditions& c) { c.movieTickStamp = c.now - 499; }, false},
        {"movie frame 500 ms ago", [](LanguageStripConditions& c) { c.movieTickStamp = c.now - 500; }, true},
        {"overlay open", [](LanguageStripConditions& c) { c.overlayOpen = true; }, false},
        {"no render size", [](LanguageStripConditions& c) { c.renderWidth = 0; }, false},
        {"negative render width", [](LanguageStripConditions& c) { c.renderWidth = -5; }, false},
        {"heartbeat across the tick counter's wrap",
         [](LanguageStripConditions& c) {
             // The unsigned difference 50 - 0xFFFFFFF0 is 66 ms, so the heartbeat is fresh. The
             // movie stamp is still 0 and only 50 ms before now, yet the strip must show: a stamp
             // of 0 has to count as no movie, not as a recent one.
             c.now = 50;
             c.menuHeartbeat = 0xFFFFFFF0u;
         },
         true},
        {"heartbeat just after now (stale by wrap)", [](LanguageStripConditions& c) { c.menuHeartbeat = c.now + 1; },
         false},
    };
    for (const Case& c : cases) {
        // A new copy for each case keeps one case's change out of the next.
        LanguageStripConditions conditions = Showing();
        c.change(conditions);
        EXPECT_EQ(LanguageStripRule(conditions), c.visible) << c.what;
    }
}

TEST(LanguageFlagRect, RowIsCentredNearTheImageBottom) {
    // The numbers describe five flags of 48 x 32 pixels with gaps of 16, so one starts 64 after
    // the other. The row runs from 808 to 1112, with its middle at 960, half of 1920.
    const FlagRect first = LanguageFlagRect(0, 1920, 1080, 1920, 1080);
    const FlagRect last = LanguageFlagRect(4, 1920, 1080, 1920, 1080);
    EXPECT_EQ(first.x0, 808.0f);
    EXPECT_EQ(first.x1, 856.0f);
    EXPECT_EQ(last.x0, 1064.0f);
    EXPECT_EQ(last.x1, 1112.0f);
    EXPECT_EQ(first.y0, 1017.0f);
    EXPECT_EQ(first.y1, 1049.0f);
    EXPECT_EQ(last.y0, 1017.0f);

    // A wider display pillarboxes the 16:9 image: the same row, shifted to the display's centre.
    const FlagRect wide = LanguageFlagRect(0, 2560, 1080, 1280, 720);
    // The 1280 x 720 image is scaled by 1.5 to 1920 x 1080, leaving (2560 - 1920) / 2 = 320 at
    // each side. The flags are measured in display pixels after that scaling.
    EXPECT_EQ(wide.x0, 808.0f + 320.0f);
    EXPECT_EQ(wide.y0, 1017.0f);

    // A taller display letterboxes it: the image is 1920 x 1080 in the middle of 1920 x 1440.
    const FlagRect tall = LanguageFlagRect(0, 1920, 1440, 1920, 1080);
    EXPECT_EQ(tall.y0, 1017.0f + 180.0f);
    EXPECT_EQ(tall.x0, 808.0f);
}

TEST(HitTestLanguageFlag, TwoPixelsAroundEachFlagCountGapsDoNot) {
    struct Case {
        float x, y;
        int flag;
    };
    // Flag 0 covers 808 to 856 across and 1017 to 1049 down. With the margin, 806 and 858 still
    // hit while 805 and 859 miss; downwards the last hits are 1015 and 1051. At 864, midway
    // between two flags, neither margin reaches.
    const Case cases[] = {
        {830, 1030, 0}, {806, 1030, 0},  {805, 1030, -1}, {858, 1030, 0},   {859, 1030, -1},
        {830, 1015, 0}, {830, 1014, -1}, {830, 1051, 0},  {830, 1052, -1},  {864, 1030, -1},
        {880, 1030, 1}, {1100, 1049, 4}, {1114, 1051, 4}, {1115, 1030, -1}, {10, 10, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitTestLanguageFlagFor(c.x, c.y, 1920, 1080, 1920, 1080), c.flag) << c.x << "," << c.y;
}

TEST(LanguageTable, CodesMatchWithoutRegardToAsciiCase) {
    EXPECT_EQ(FindLanguage("int"), 1);
    EXPECT_EQ(FindLanguage("INT"), 1);
    EXPECT_EQ(FindLanguage("FrT"), 2);
    EXPECT_EQ(FindLanguage("itt"), 4);
    // The whole code has to match: neither a shortened nor a lengthened one finds a language.
    EXPECT_EQ(FindLanguage("in"), -1);
    EXPECT_EQ(FindLanguage("intx"), -1);
    EXPECT_EQ(FindLanguage(""), -1);
    // Entry 2 is the one "FrT" finds above. The literal is split because the "a" after \xA7 is a
    // hex digit and would otherwise be read as part of the escape.
    EXPECT_STREQ(LanguageTable[2].displayName,
                 "Fran\xC3\xA7"
                 "ais");
}

// The overlay's Win32 backend loads an XInput library and frees it when the overlay shuts down; Wine's XInput
// runs a worker thread that would then execute unmapped code. The library stays loaded.
TEST(OverlayLifecycle, TheXInputLibraryStaysLoadedAfterShutdown) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"OverlayLifecycleWindow";
    RegisterClassW(&wc);
    // A popup without WS_VISIBLE: the overlay needs a window whose procedure it can replace, not
    // one that is seen.
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"Overlay", WS_POPUP, 0, 2000, 64, 64, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    kelvane::d3d8::ComPtr<ID3D11Device> device;
    kelvane::d3d8::ComPtr<ID3D11DeviceContext> context;
    ASSERT_TRUE(SUCCEEDED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0,
                                            D3D11_SDK_VERSION, device.Put(), nullptr, context.Put())));
    Overlay& overlay = GetOverlay();
    ASSERT_TRUE(overlay.Initialize(window, device.Get(), context.Get()));
    // GetModuleHandleW adds no reference, so the test does not itself keep the library loaded and
    // spoil the check at the end.
    HMODULE xinput = nullptr;
    for (const wchar_t* name : {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll"})
        if (!xinput) xinput = GetModuleHandleW(name);
    ASSERT_NE(xinput, nullptr) << "the backend loads an XInput library";
    wchar_t name[MAX_PATH] = {};
    // The full path is kept so that the last lookup asks for this very module.
    GetModuleFileNameW(xinput, name, MAX_PATH);
    // Initialize puts the overlay's procedure in place of the window's. Windows may return a
    // handle instead of the address when the A or W form differs from the one the procedure was
    // set with, so swapping the form can break this comparison.
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&OverlayWindowProc));
    // A presenter destroyed with the overlay open and a new one made: the overlay is open again.
    overlay.SetOpen(true);
    overlay.Shutdown();
    // Shutdown ends the set-up but leaves the open flag alone, and the next Initialize takes it
    // over.
    EXPECT_FALSE(overlay.initialised);
    EXPECT_TRUE(overlay.open);
    ASSERT_TRUE(overlay.Initialize(window, device.Get(), context.Get()));
    EXPECT_TRUE(overlay.initialised);
    EXPECT_TRUE(overlay.open);
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&OverlayWindowProc));
    // Because Shutdown keeps the flag, the overlay is closed first; otherwise it would stay marked
    // open for later users of GetOverlay().
    overlay.SetOpen(false);
    overlay.Shutdown();
    EXPECT_FALSE(overlay.initialised);
    // The window must still exist at Shutdown for this check of its procedure, so it is destroyed
    // last.
    EXPECT_NE(GetWindowLongPtrA(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&OverlayWindowProc));
    EXPECT_NE(GetModuleHandleW(name), nullptr) << "the XInput library was unloaded at the overlay's shutdown";
    DestroyWindow(window);
}

TEST(SettingsPageArithmetic, ReleasedSlidersSnapToTheNearestMultipleOfFive) {
    // Whole numbers are never midway between two multiples of five: 27 is 2 from 25 and goes down,
    // 28 is 2 from 30 and goes up.
    const int cases[][2] = {{25, 25}, {27, 25}, {28, 30}, {100, 100}, {102, 100}, {103, 105}, {149, 150}, {50, 50}};
    for (const auto& c : cases) EXPECT_EQ(SnapToFive(c[0]), c[1]) << c[0];
}

TEST(SettingsPageArithmetic, HudSizeAndUIHeightConvertBothWays) {
    // The percentage is 600 * 100 / height, rounded: 720 gives 83.3, so 83, and 1080 gives 55.6,
    // so 56. A height of 0 cannot be divided by and counts as 100.
    EXPECT_EQ(HudPercentFor(0), 100);
    EXPECT_EQ(HudPercentFor(600), 100);
    EXPECT_EQ(HudPercentFor(720), 83);
    EXPECT_EQ(HudPercentFor(1080), 56);
    EXPECT_EQ(HudPercentFor(1200), 50);
    EXPECT_EQ(UIHeightForPercent(50), 1200);
    EXPECT_EQ(UIHeightForPercent(100), 600);
    EXPECT_EQ(UIHeightForPercent(150), 400);
}

TEST(SettingsPageArithmetic, FieldOfViewIsShownForTheAspectAndStoredAsTheGamesOwnNear85) {
    EXPECT_EQ(std::lround(FovAngleAtAspect(85.0f, 4.0f / 3.0f)), 85);
    // The angle is horizontal and widens with the vertical view held: tan(42.5°) = 0.916, times
    // (16/9) / (4/3) = 1.222, whose arctangent doubled is 101.4°.
    EXPECT_EQ(std::lround(FovAngleAtAspect(85.0f, 16.0f / 9.0f)), 101);
    EXPECT_EQ(std::lround(FovAngleAtAspect(85.0f, 7.0f / 3.0f)), 116);
    EXPECT_EQ(std::lround(FovAngleAtAspect(85.0f, 32.0f / 9.0f)), 135);
    // Less than half a degree from 85 is stored as 0, the game's own angle. 85.5 is exactly half a
    // degree away and is kept.
    EXPECT_EQ(StoredFov(85.3f), 0.0f);
    EXPECT_EQ(StoredFov(84.6f), 0.0f);
    EXPECT_EQ(StoredFov(85.5f), 85.5f);
    EXPECT_EQ(StoredFov(70.0f), 70.0f);
}

}  // namespace
