// What the desktop shows: the presented frame reaches the game window (on this platform through the
// system-memory copy), read back from the screen.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

using namespace kelvane::test;

namespace {

// Rows run top to bottom with no padding, four bytes a pixel in BGRA order: the layout the host's
// image command reads and its captures write, so the strings compare directly.
std::string Pixels(int width, int height) {
    std::string bytes(static_cast<size_t>(width) * height * 4, '\0');
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            char* p = &bytes[(static_cast<size_t>(y) * width + x) * 4];
            // Blue tells columns apart up to 26 wide; at x = 26 the value 260 would no longer fit
            // a byte.
            p[0] = static_cast<char>(x * 10);
            p[1] = static_cast<char>(((x / 2 + y / 2) % 2) ? 230 : 20);
            // Red differs between the halves, so an upside-down picture cannot match.
            p[2] = static_cast<char>(y < height / 2 ? 250 : 30);
            // The host's screenshot sets each alpha byte to 255, so the source needs the same
            // value to compare equal.
            p[3] = static_cast<char>(255);
        }
    return bytes;
}

TEST(PresenterDesktop, PresentedFrameIsWhatTheWindowShows) {
    GameFolder folder("presenter_desktop/window");
    ASSERT_TRUE(folder.CopyIn(PRESENTER_HOST, L"presenter_host.exe"));
    const std::string source = Pixels(24, 16);
    ASSERT_TRUE(folder.WriteFile(L"source.bgra", source));
    // Off the usual window positions of other tests, on top of everything.
    ASSERT_TRUE(folder.WriteFile(L"script.txt",
                                 "window 24 16 1700 900\nimage 24 16 source.bgra\npresent 4\n"
                                 "screenshot same\n"));
    EXPECT_EQ(folder.Run(L"presenter_host.exe", L"", 120000), 0);
    std::vector<std::string> results = SplitLines(folder.ReadFile(L"results.txt"));
    ASSERT_FALSE(results.empty());
    // Checked separately because the host still exits with 0 when the presenter's Initialize
    // fails.
    EXPECT_EQ(results.front(), "init 1");
    bool captured = false;
    for (const std::string& line : results) captured = captured || line == "capture same 24 16";
    ASSERT_TRUE(captured) << folder.ReadFile(L"results.txt");
    // Image and client area are both 24 x 16, so no scaling alters the bytes.
    EXPECT_EQ(folder.ReadFile(L"same.bgra"), source);
}

TEST(PresenterDesktop, ScaledFrameOnScreenEqualsTheSwapChainImage) {
    GameFolder folder("presenter_desktop/scaled");
    ASSERT_TRUE(folder.CopyIn(PRESENTER_HOST, L"presenter_host.exe"));
    ASSERT_TRUE(folder.WriteFile(L"source.bgra", Pixels(24, 16)));
    ASSERT_TRUE(folder.WriteFile(L"script.txt",
                                 "window 60 40 1700 900\nimage 24 16 source.bgra\nset filter 3\n"
                                 "present 4\ncapture chain\nscreenshot screen\n"));
    EXPECT_EQ(folder.Run(L"presenter_host.exe", L"", 120000), 0) << folder.ReadFile(L"results.txt");
    const std::string chain = folder.ReadFile(L"chain.bgra");
    // 9600 bytes; this also keeps two empty captures from passing as equal below.
    ASSERT_EQ(chain.size(), 60u * 40u * 4u);
    EXPECT_EQ(folder.ReadFile(L"screen.bgra"), chain);
}

}  // namespace
