// The core as the game loads it, under settings read from its settings file.
#include "InputHostFixture.h"
#include "StandInGame.h"

namespace kelvane::test {
namespace {

TEST_F(InputHost, WithRawMouseOffTheSystemMouseIsHandedOutUnchanged) {
    WriteSettings("RawMouse=0\r\n");
    auto result = Run(L"devices");
    EXPECT_EQ(result["directInput"], "core");
    EXPECT_EQ(result["mouseResult"], "0x00000000");
    EXPECT_EQ(result["mouse"], "dinput8.dll");
    EXPECT_NE(result["mouseName"], "Varn Kelvane Raw Mouse");
    EXPECT_NE(result["mouseEm2"], "core");  // whatever the system answers for it
    EXPECT_EQ(CountLog("Mouse device served by Raw Input"), 0);
    // The raw-input thread is only started while the setting is on.
    EXPECT_EQ(CountLog("Raw Input mouse active"), 0);
}

// Sensitivity in the settings file, the moves sent, and the motion the game must read.
struct MotionCase {
    const char* sensitivity;
    int moves, stepX, stepY;
    long long x, y;
};

TEST_F(InputHost, MovesButtonsAndWheelArriveWithTheConfiguredSensitivity) {
    const MotionCase cases[] = {{"1", 10, 4, -3, 40, -30}, {"0.5", 10, 3, -5, 15, -25}, {"2.5", 6, 2, 1, 30, 15}};
    for (const MotionCase& test : cases) {
        SCOPED_TRACE(test.sensitivity);
        Prepare(std::string("-") + test.sensitivity);
        WriteSettings(std::string("Sensitivity=") + test.sensitivity + "\r\n");
        auto result = RunInForeground(L"input " + std::to_wstring(test.moves) + L" " + std::to_wstring(test.stepX) +
                                      L" " + std::to_wstring(test.stepY));
        EXPECT_EQ(result["mouse"], "core");
        EXPECT_EQ(result["x"], std::to_string(test.x));
        EXPECT_EQ(result["y"], std::to_string(test.y));
        EXPECT_EQ(result["buttons"], "12:128,12:0,13:128,13:0,14:128,14:0,15:128,15:0,16:128,16:0,");
        EXPECT_EQ(result["wheels"], "120,-240,");
        // The immediate state is not scaled.
        EXPECT_EQ(result["stateX"], std::to_string(test.moves * test.stepX));
        EXPECT_EQ(result["stateY"], std::to_string(test.moves * test.stepY));
        EXPECT_EQ(result["stateWheel"], "120");
    }
}

// The engine's smoothing is asked for at every call.
TEST(MouseHooks, MouseSmoothingIsReadAtEachCall) {
    GameFolder game(std::string("dinput/") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    StandInOptions options;
    options.settingsIni = "[Input]\r\nMouseSmoothing=1\r\n";
    ASSERT_TRUE(InstallStandInGame(game, options));
    ASSERT_EQ(game.Run(L"Varn.exe", L"call:SmoothMouse ini:Input,MouseSmoothing,0 reload call:SmoothMouse"), 0);
    std::vector<std::string> journal = ReadJournal(game);
    int engine = FindLine(journal, "UPlayerInput::SmoothMouse 12");
    ASSERT_GE(engine, 0);
    int smoothed = FindLine(journal, "call SmoothMouse -> 3 7 9", engine);
    ASSERT_GT(smoothed, engine);
    EXPECT_GT(FindLine(journal, "call SmoothMouse -> 12 0 12", smoothed), smoothed);
    EXPECT_EQ(CountLines(journal, "UPlayerInput::SmoothMouse"), 1);
}

}  // namespace
}  // namespace kelvane::test
