// End to end: the stand-in game draws real scenes through the built d3d8.dll (lit, textured and fogged geometry
// from buffers, a render-to-texture pass, a managed texture written between frames and bound by a state block);
// the picture is read back from the back buffer and from a screenshot of the presented window.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

using kelvane::test::GameFolder;

struct Rgb {
    int r, g, b;
};

bool Near(const Rgb& a, const Rgb& e, int tolerance = 3) {
    return std::abs(a.r - e.r) <= tolerance && std::abs(a.g - e.g) <= tolerance && std::abs(a.b - e.b) <= tolerance;
}

std::string Text(const Rgb& c) { return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b); }

std::vector<Rgb> Parse(const std::vector<std::string>& lines, const char* prefix) {
    std::vector<Rgb> colors;
    for (const std::string& line : lines) {
        if (line.rfind(prefix, 0) != 0) continue;
        int x, y;
        unsigned value;
        Rgb c;
        if (std::string(prefix) == "readback " &&
            std::sscanf(line.c_str(), "readback %d %d: 0x%x", &x, &y, &value) == 3) {
            colors.push_back({int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF)});
        } else if (std::sscanf(line.c_str(), "pixel %d %d: %d %d %d", &x, &y, &c.r, &c.g, &c.b) == 5) {
            colors.push_back(c);
        }
    }
    return colors;
}

TEST(HostScenes, FramesDrawnFromBuffersTexturesFogAndStateBlocksReachTheScreen) {
    GameFolder game("RendererResources/HostScenes");
    ASSERT_TRUE(game.CopyIn(RENDERER_HOST, L"Varn.exe"));
    ASSERT_TRUE(game.CopyIn(KELVANE_RENDERER_DLL, L"d3d8.dll"));
    ASSERT_TRUE(game.WriteFile(L"script.txt",
                               "window 128 128 1760 400 topmost\ncreate\ndevice w=128 h=128 depth=1\n"
                               "scene 0xffff00ff\npresent 3\n"
                               "readback 32 32 96 32 16 96 48 96 96 96\npixels 32 32 96 32 16 96 48 96 96 96\n"
                               "scene 0xff00ffff\npresent 3\nreadback 96 96\npixels 96 96\n"
                               "scenerelease\nbadcopy\n"));
    ASSERT_EQ(game.Run(L"Varn.exe", L"script.txt results.txt"), 0);
    const auto lines = kelvane::test::SplitLines(game.ReadFile(L"results.txt"));
    std::string dump;
    for (const auto& line : lines) dump += line + "\n";

    // Lit green, fogged blue, the rendered texture (red left half, yellow), the managed texture of the frame.
    const std::vector<Rgb> expected = {{0, 255, 0},   {0, 0, 255},   {255, 0, 0},
                                       {255, 255, 0}, {255, 0, 255}, {0, 255, 255}};
    // A refused copy is answered and logged with both pools and formats.
    bool answered = false;
    for (const auto& line : lines) answered = answered || line == "badcopy: hr=0x8876086c";
    EXPECT_TRUE(answered) << dump;
    const std::string log = game.ReadFile(L"Kelvane\\renderer.log");
    EXPECT_NE(log.find("CopyRects failed 0x8876086c (src pool 2 fmt 21, dst pool 2 fmt 23)"), std::string::npos) << log;

    for (const char* prefix : {"readback ", "pixel "}) {
        const auto colors = Parse(lines, prefix);
        ASSERT_EQ(colors.size(), expected.size()) << prefix << "\n" << dump;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_TRUE(Near(colors[i], expected[i], 8))
                << prefix << "point " << i << ": " << Text(colors[i]) << ", expected " << Text(expected[i]);
        }
    }
}

// Multisampling is a player setting: the game knows nothing of it, so every way it reads its back buffer back
// must see the resolved picture, the same colours as without multisampling.
TEST(HostScenes, MultisampledBackBufferReadsBackResolvedByEveryPath) {
    GameFolder game("RendererResources/HostScenesMsaa");
    ASSERT_TRUE(game.CopyIn(RENDERER_HOST, L"Varn.exe"));
    ASSERT_TRUE(game.CopyIn(KELVANE_RENDERER_DLL, L"d3d8.dll"));
    const std::string points = "32 32 96 32 16 96 48 96 96 96";
    // The renderer reads its settings when it is loaded, before the host runs its script.
    ASSERT_TRUE(game.MakeFolder(L"Kelvane"));
    ASSERT_TRUE(game.WriteFile(L"Kelvane\\VarnKelvane.ini", "[Graphics]\nMSAA=4\n"));
    ASSERT_TRUE(game.WriteFile(L"script.txt",
                               "window 128 128 1760 400 topmost\ncreate\n"
                               "device w=128 h=128 depth=1\nscene 0xffff00ff\n"
                               "readback " +
                                   points + "\nreadback copy " + points + "\nreadback lock " + points +
                                   "\npresent 3\npixels " + points + "\n"));
    ASSERT_EQ(game.Run(L"Varn.exe", L"script.txt results.txt"), 0);
    const auto lines = kelvane::test::SplitLines(game.ReadFile(L"results.txt"));
    std::string dump;
    for (const auto& line : lines) dump += line + "\n";
    const std::string log = game.ReadFile(L"Kelvane\\renderer.log");
    ASSERT_NE(log.find("Back buffer 128x128 msaa=4"), std::string::npos) << "multisampling in force\n" << log;
    EXPECT_EQ(log.find("failed"), std::string::npos) << log;

    const std::vector<Rgb> once = {{0, 255, 0}, {0, 0, 255}, {255, 0, 0}, {255, 255, 0}, {255, 0, 255}};
    std::vector<Rgb> expected;
    for (int path = 0; path < 3; ++path) expected.insert(expected.end(), once.begin(), once.end());
    const auto readBack = Parse(lines, "readback ");
    ASSERT_EQ(readBack.size(), expected.size()) << dump;
    const char* paths[] = {"front-buffer read", "rectangle copy", "lock"};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(Near(readBack[i], expected[i], 8))
            << paths[i / once.size()] << ", point " << i % once.size() << ": " << Text(readBack[i]) << ", expected "
            << Text(expected[i]);
    }
    const auto shown = Parse(lines, "pixel ");
    ASSERT_EQ(shown.size(), once.size()) << dump;
    for (size_t i = 0; i < once.size(); ++i)
        EXPECT_TRUE(Near(shown[i], once[i], 8)) << "on screen, point " << i << ": " << Text(shown[i]);
}

}  // namespace
