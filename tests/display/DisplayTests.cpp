// The display features through the real core and the stand-in engine under Wine: the game window's mode, size
// and placement, the render size the engine sees, point mapping, Alt+Enter, SETRES, the resolution list, the
// UI canvas and the field of view.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "StandInGame.h"
#include "TestSupport.h"

using namespace kelvane::test;

namespace {

// One line of readings from the host: "name: key=value key=value ...".
using Readings = std::map<std::string, std::string>;

std::map<std::string, Readings> ParseReport(const std::string& text)
{
    std::map<std::string, Readings> reports;
    for (const std::string& line : SplitLines(text)) {
        const size_t colon = line.find(": ");
        if (colon == std::string::npos)
            continue;
        Readings& readings = reports[line.substr(0, colon)];
        std::istringstream words(line.substr(colon + 2));
        std::string word;
        while (words >> word) {
            const size_t equals = word.find('=');
            if (equals != std::string::npos)
                readings[word.substr(0, equals)] = word.substr(equals + 1);
            else
                readings[word] = "";
        }
    }
    return reports;
}

// The window style without WS_CLIPSIBLINGS, which the system adds to every top-level window.
uint32_t Style(const std::string& text)
{
    return static_cast<uint32_t>(std::stoul(text, nullptr, 16)) & ~static_cast<uint32_t>(WS_CLIPSIBLINGS);
}

struct Game {
    explicit Game(const std::string& name, const std::string& settings = {}) : folder("Display/" + name)
    {
        StandInOptions options;
        options.settingsIni = settings;
        installed = InstallStandInGame(folder, options) && folder.CopyIn(DISPLAY_HOST, L"Varn.exe") &&
                    folder.CopyIn(KELVANE_RENDERER_DLL, L"d3d8.dll");
    }
    // Runs the host with these steps and reads its report.
    bool Run(const std::string& steps)
    {
        const int code = folder.Run(L"Varn.exe", Widen(steps), 60000);
        reports = ParseReport(folder.ReadFile(L"display.txt"));
        log = ReadCoreLog(folder);
        return code == 0;
    }
    const std::string& Get(const std::string& report, const std::string& key)
    {
        static const std::string missing = "<missing>";
        auto r = reports.find(report);
        if (r == reports.end())
            return missing;
        auto k = r->second.find(key);
        return k == r->second.end() ? missing : k->second;
    }
    std::string Dump() const { return folder.ReadFile(L"display.txt"); }

    GameFolder folder;
    bool installed = false;
    std::map<std::string, Readings> reports;
    std::vector<std::string> log;
};

TEST(DisplayWindow, BorderlessCoversTheMonitorAndTheEngineSeesTheRenderSize)
{
    Game game("Borderless");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run("open 640 480 1; frame; report a")) << game.Dump();
    EXPECT_EQ(game.Get("a", "window"), "0,0,1920,1080") << game.Dump();
    EXPECT_EQ(game.Get("a", "client"), "1920x1080");
    EXPECT_EQ(Style(game.Get("a", "style")), 0x92000000u) << game.Dump();
    EXPECT_EQ(game.Get("a", "engineClient"), "1920x1080");
    EXPECT_EQ(game.Get("a", "render"), "1920x1080");
    EXPECT_EQ(game.Get("a", "viewport"), "1920x1080");
    EXPECT_EQ(game.Get("a", "setRes"), "1920x1080");
    EXPECT_EQ(game.Get("a", "setResFull"), "0");
    EXPECT_EQ(game.Get("a", "resizeFlags"), "0");
    EXPECT_NE(FindLine(game.log, "Engine requested fullscreen"), -1);
    EXPECT_NE(FindLine(game.log, "Window placed: borderless 1920x1080 at 0,0"), -1);
}

} // namespace
