// The mouse's engine hook and the raw-input thread's start, in the stand-in game with its engine modules.
#include <gtest/gtest.h>

#include "StandInGame.h"

namespace kelvane::test {
namespace {

constexpr const char* kSmoothMouse = "?SmoothMouse@UPlayerInput@@QAEXMMAAM00@Z";

GameFolder MakeGame(const std::string& settings = "") {
    GameFolder game(std::string("dinput/") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    StandInOptions options;
    options.settingsIni = settings;
    EXPECT_TRUE(InstallStandInGame(game, options));
    return game;
}

TEST(MouseHooks, WithoutMouseSmoothingTheEngineSeesTheRawValue) {
    GameFolder game = MakeGame();
    ASSERT_EQ(game.Run(L"Varn.exe", L"call:SmoothMouse"), 0);
    std::vector<std::string> journal = ReadJournal(game);
    EXPECT_GE(FindLine(journal, "call SmoothMouse -> 12 0 12"), 0);
    // FindLine answers -1 for a line that is absent: the engine's own smoothing must not have run.
    EXPECT_EQ(FindLine(journal, "UPlayerInput::SmoothMouse"), -1);
    EXPECT_GE(FindLine(ReadCoreLog(game), std::string("Hooked ") + kSmoothMouse), 0);
}

TEST(MouseHooks, AMissingEngineSkipsTheHook) {
    GameFolder game = MakeGame();
    ASSERT_EQ(game.Run(L"Varn.exe", L"--without=Engine.dll"), 0);
    std::vector<std::string> log = ReadCoreLog(game);
    EXPECT_GE(FindLine(log, std::string("Export not found: Engine.dll!") + kSmoothMouse), 0);
    EXPECT_EQ(CountLines(log, "Hooked ?SmoothMouse"), 0);
}

}  // namespace
}  // namespace kelvane::test
