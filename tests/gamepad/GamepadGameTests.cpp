// The pad's bindings through the built core in the stand-in game: the engine's own map loads, input
// initialisations and per-tick input updates, with the stand-in XInput library in the game's folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StandInGame.h"
#include "XInputOverrides.h"

namespace kelvane::test {
namespace {

constexpr int kCommandCount = 20;

// For each input update, the commands the engine received during it (in order).
std::vector<std::vector<std::string>> CommandsPerUpdate(const std::vector<std::string>& journal) {
    std::vector<std::vector<std::string>> updates;
    bool inside = false;
    for (const std::string& line : journal) {
        if (line == "inputupdate")
            updates.emplace_back(), inside = true;
        else if (line == "inputupdate done")
            inside = false;
        else if (inside && line.rfind("UObject::StaticExec ", 0) == 0)
            updates.back().push_back(line.substr(20));
    }
    return updates;
}

struct GameRun {
    std::vector<std::string> journal;
    std::vector<std::string> log;
    std::string varnIni;
};

// The stand-in game under another name, so that only its own XInput load order is changed.
GameRun RunGame(const std::string& settings, const std::wstring& steps) {
    EXPECT_TRUE(LoadXInputFromTheGameFolderOnly(L"PadGame.exe"));
    GameFolder game("gamepad/" + CurrentTestName());
    StandInOptions options;
    options.settingsIni = settings;
    EXPECT_TRUE(InstallStandInGame(game, options));
    EXPECT_TRUE(CopyFileW(game.File(L"Varn.exe").c_str(), game.File(L"PadGame.exe").c_str(), FALSE));
    EXPECT_TRUE(game.CopyIn(STANDIN_XINPUT, L"xinput1_4.dll"));
    EXPECT_TRUE(game.WriteFile(L"pads.txt", "0 1 0 0 0 0 0 0 0\n"));
    EXPECT_EQ(game.Run(L"PadGame.exe", steps), 0);
    return {ReadJournal(game), ReadCoreLog(game), game.ReadFile(L"Varn.ini")};
}

TEST(GamepadGame, TheBindingsReachTheEngineAfterAMapLoadAndAfterAnInputInitialisation) {
    GameRun run =
        RunGame("[Input]\r\nGamepad=1\r\n",
                L"call:ResizeViewport inputupdate loadmap:Entry inputupdate inputupdate inputinit inputupdate "
                L"loadmap:Missing inputupdate");
    std::vector<std::vector<std::string>> updates = CommandsPerUpdate(run.journal);
    ASSERT_EQ(updates.size(), 5u);
    const std::vector<size_t> sent = {0, kCommandCount, 0, kCommandCount, 0};
    for (size_t i = 0; i < updates.size(); ++i) EXPECT_EQ(updates[i].size(), sent[i]) << "update " << i;
    for (const auto* batch : {&updates[1], &updates[3]}) {
        ASSERT_EQ(batch->size(), size_t(kCommandCount));
        EXPECT_EQ(batch->front(), "SET Input JoyX Axis aStrafe Speed=300.0 output=GLog");
        EXPECT_EQ((*batch)[4], "SET Input Joy8 Fire | onrelease UnFire output=GLog");
        EXPECT_EQ(batch->back(), "SET Input Joy16 InventoryPrevious output=GLog");
    }
    // The commands go out before the engine's own input update runs, and its binding tables are rebuilt.
    int update = FindLine(run.journal, "loadmap Entry -> level");
    int last = FindLine(run.journal, "UObject::StaticExec SET Input Joy16", update);
    ASSERT_GT(last, update);
    EXPECT_GT(FindLine(run.journal, "UViewport::OptimizeInputBindings", last), last);
    EXPECT_GT(FindLine(run.journal, "UWindowsViewport::UpdateInput", last), last);
    EXPECT_EQ(CountLines(run.log, "Gamepad bindings applied"), 2);
    EXPECT_NE(run.varnIni.find("UseJoystick=True"), std::string::npos) << run.varnIni;
}

TEST(GamepadGame, WithTheKeyAbsentOrOffNoBindingsAreSent) {
    for (const char* settings : {"[Input]\r\nRawMouse=1\r\n", "[Input]\r\nGamepad=0\r\n"}) {
        SCOPED_TRACE(settings);
        GameRun run = RunGame(settings, L"call:ResizeViewport loadmap:Entry inputupdate inputinit inputupdate");
        std::vector<std::vector<std::string>> updates = CommandsPerUpdate(run.journal);
        ASSERT_EQ(updates.size(), 2u);
        EXPECT_TRUE(updates[0].empty());
        EXPECT_TRUE(updates[1].empty());
        EXPECT_EQ(CountLines(run.journal, "UWindowsViewport::UpdateInput"), 2);
        EXPECT_EQ(CountLines(run.log, "Gamepad bindings applied"), 0);
        EXPECT_EQ(run.varnIni.find("UseJoystick"), std::string::npos) << run.varnIni;
    }
}

}  // namespace
}  // namespace kelvane::test
