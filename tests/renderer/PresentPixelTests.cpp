// End to end: the stand-in game clears its back buffer and presents through the real d3d8.dll; the colour is read
// back from a screenshot of the virtual display, where the game window sits topmost in the lower right part.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "HostRun.h"

using namespace kelvane::test;

namespace {

HostRun RunScript(const std::string& script, const HostOptions& options = {}) {
    HostRun run = RunHost(CurrentTestName(), script, options);
    EXPECT_EQ(run.exitCode, 0) << run.Dump();
    EXPECT_TRUE(run.Result("pixels: no screenshot").empty()) << run.Dump();
    return run;
}

::testing::AssertionResult Near(const Rgb& actual, const Rgb& expected) {
    const int tolerance = 2;
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "colour " << actual.r << " " << actual.g << " " << actual.b << ", expected "
                                         << expected.r << " " << expected.g << " " << expected.b;
}

// Filter settings that show the game image unchanged where it fills the window at its own size.
const char* const kPointFilter = "[Display]\nScalingFilter=point\n";

TEST(PresentOnScreen, ClearedBackBufferReachesTheGameWindow) {
    HostRun run = RunScript(
        "window 320 240 1500 700 topmost\ncreate\ndevice\nclear 0xff3366cc\npresent 3\npixels 5 5 160 120 314 234\n"
        "clear 0xffe01040\npresent 3\npixels 160 120\n");
    std::vector<Rgb> pixels = Pixels(run);
    ASSERT_EQ(pixels.size(), 4u) << run.Dump();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Near(pixels[i], {0x33, 0x66, 0xCC})) << "point " << i;
    EXPECT_TRUE(Near(pixels[3], {0xE0, 0x10, 0x40})) << "a later frame replaces the first";
}

TEST(PresentOnScreen, ResetToAnotherAspectShowsTheNewSizeLetterboxed) {
    HostOptions options;
    options.settings = kPointFilter;
    HostRun run = RunScript(
        "window 400 300 1500 700 topmost\ncreate\ndevice\nclear 0xffff0000\npresent 3\npixels 200 10 200 290\n"
        "reset w=400 h=150\nclear 0xff00ff00\npresent 3\npixels 200 10 200 80 200 150 200 220 200 290\n",
        options);
    std::vector<Rgb> pixels = Pixels(run);
    ASSERT_EQ(pixels.size(), 7u) << run.Dump();
    EXPECT_TRUE(Near(pixels[0], {255, 0, 0}));
    EXPECT_TRUE(Near(pixels[1], {255, 0, 0}));
    // 400 x 150 in a 400 x 300 window: bands of 75 rows above and below.
    EXPECT_TRUE(Near(pixels[2], {0, 0, 0})) << "top band";
    EXPECT_TRUE(Near(pixels[3], {0, 255, 0}));
    EXPECT_TRUE(Near(pixels[4], {0, 255, 0}));
    EXPECT_TRUE(Near(pixels[5], {0, 255, 0}));
    EXPECT_TRUE(Near(pixels[6], {0, 0, 0})) << "bottom band";
}

TEST(PresentOnScreen, GammaRampChangesThePresentedColourAsTheRampSays) {
    HostOptions options;
    options.settings = kPointFilter;
    HostRun run = RunScript(
        "window 320 240 1500 700 topmost\ncreate\ndevice\nclear 0xffc86432\ngamma scale 0.5 1 2\npresent 3\n"
        "pixels 160 120\ngamma identity\npresent 3\npixels 160 120\ngamma entry 200 0\npresent 3\n"
        "pixels 160 120\n",
        options);
    std::vector<Rgb> pixels = Pixels(run);
    ASSERT_EQ(pixels.size(), 3u) << run.Dump();
    EXPECT_TRUE(Near(pixels[0], {100, 100, 100})) << "red halved, green kept, blue doubled";
    EXPECT_TRUE(Near(pixels[1], {200, 100, 50})) << "the identity ramp leaves the colour alone";
    EXPECT_TRUE(Near(pixels[2], {0, 100, 50})) << "a single changed entry takes effect";
}

TEST(PresentOnScreen, MovieViewportIsClearedBlackAndTheFrameCentredAtItsAspect) {
    HostOptions options;
    options.core = true;
    options.settings = kPointFilter;
    // The game clears red, then sets the viewport for a 2:1 movie frame and clears what it believes is the whole
    // viewport green: only the centred 400 x 200 part is green, the bands are black.
    HostRun run = RunScript(
        "core\nwindow 400 300 1500 700 topmost\ncreate\ndevice\nclear 0xffff0000\nshared movieAspect 2\n"
        "viewport 0 0 400 300\nclear 0xff00ff00\npresent 3\npixels 200 20 200 60 200 150 200 240 200 280\n",
        options);
    std::vector<Rgb> pixels = Pixels(run);
    ASSERT_EQ(pixels.size(), 5u) << run.Dump();
    EXPECT_TRUE(Near(pixels[0], {0, 0, 0}));
    EXPECT_TRUE(Near(pixels[1], {0, 255, 0}));
    EXPECT_TRUE(Near(pixels[2], {0, 255, 0}));
    EXPECT_TRUE(Near(pixels[3], {0, 255, 0}));
    EXPECT_TRUE(Near(pixels[4], {0, 0, 0}));
}

}  // namespace
