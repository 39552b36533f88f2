// The core as the game loads it, with the default settings.
#include "InputHostFixture.h"

namespace kelvane::test {
namespace {

// Uses plain Run because this scenario makes no window, so the host writes no foregroundLost line.
TEST_F(InputHost, TheGameGetsTheWrapperTheSystemKeyboardAndTheRawMouse) {
    auto result = Run(L"devices");
    EXPECT_EQ(result["create"], "0x00000000");
    EXPECT_EQ(result["directInput"], "core");
    EXPECT_EQ(result["queryNarrowIsSame"], "1");
    EXPECT_EQ(result["queryWide"], "0x00000000");
    // The core's file is also named dinput8.dll, but OwnerOf reports its objects as "core", so the
    // file name here means the system's library.
    EXPECT_EQ(result["queryWideOwner"], "dinput8.dll");
    EXPECT_EQ(result["createWideOwner"], "dinput8.dll");
    EXPECT_EQ(result["keyboardResult"], "0x00000000");
    EXPECT_EQ(result["keyboard"], "dinput8.dll");
    EXPECT_EQ(result["mouse"], "core");
    EXPECT_EQ(result["mouseName"], "Varn Kelvane Raw Mouse");
    EXPECT_EQ(result["mouseEm2"], "core");
    // The host still holds the keyboard at this point, so the count must reach zero without it.
    EXPECT_EQ(result["released"], "0");
    // Each of the two mouse GUIDs logs its own device, while both share one start of the raw-input
    // thread.
    EXPECT_EQ(CountLog("Mouse device served by Raw Input"), 2);
    EXPECT_EQ(CountLog("Raw Input mouse active"), 1);
    std::vector<std::string> lines = LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("Shutdown"), std::string::npos) << lines.back();
}

TEST_F(InputHost, MovesButtonsAndWheelArriveInDeviceDataAndState) {
    auto result = RunInForeground(L"input 10 4 -3");
    EXPECT_EQ(result["mouse"], "core");
    EXPECT_EQ(result["x"], "40");
    EXPECT_EQ(result["y"], "-30");
    // Offsets 12 to 16 are the left, right, middle and two X buttons; 128 is a press and 0 a
    // release.
    EXPECT_EQ(result["buttons"], "12:128,12:0,13:128,13:0,14:128,14:0,15:128,15:0,16:128,16:0,");
    EXPECT_EQ(result["wheels"], "120,-240,");
    // The host reads the state once before sending the second batch, so only that batch counts: 10
    // * 4 = 40. Without that read the wheel would sum to 120 - 240 + 120 = 0.
    EXPECT_EQ(result["stateX"], "40");
    EXPECT_EQ(result["stateY"], "-30");
    EXPECT_EQ(result["stateWheel"], "120");
}

TEST_F(InputHost, NothingArrivesWhileTheOverlayIsOpen) {
    auto result = RunInForeground(L"overlay");
    EXPECT_EQ(result["openRecords"], "0");
    EXPECT_EQ(result["openState"], "0");
    // Only the single move sent after closing counts; the ten withheld moves delivered late would
    // make it 55.
    EXPECT_EQ(result["closedX"], "5");
    EXPECT_EQ(result["closedButtons"], "12:128,");
    // Withheld input is not counted as dropped.
    EXPECT_EQ(CountLog("Raw input dropped (acquired=1"), 0);
}

TEST_F(InputHost, InputWhileUnacquiredIsDroppedAndOnlyTheFirstFiveDropsAreLogged) {
    auto result = RunInForeground(L"drops");
    EXPECT_EQ(result["lateRecords"], "0");
    EXPECT_EQ(CountLog("Raw input dropped (acquired=0 focus=1)"), 5);
    // The host sends eight moves. The same count without the state in the text shows that no drop
    // was logged for another reason.
    EXPECT_EQ(CountLog("Raw input dropped"), 5);
}

TEST_F(InputHost, ButtonsAreLoggedForTheFirstTwentyOfEachDevice) {
    auto result = RunInForeground(L"buttonlog");
    std::string clicks;
    for (int i = 0; i < 12; ++i) clicks += "12:128,12:0,";
    EXPECT_EQ(result["firstButtons"], clicks);
    EXPECT_EQ(result["secondButtons"], "13:128,13:0,");
    // Twelve clicks are 24 transitions, and the first twenty are ten presses and ten releases. The
    // limit affects the log alone, as all 24 reach the game.
    EXPECT_EQ(CountLog("Mouse button ofs=12 down"), 10);
    EXPECT_EQ(CountLog("Mouse button ofs=12 up"), 10);
    EXPECT_EQ(CountLog("Mouse button ofs=13 down"), 1);
    EXPECT_EQ(CountLog("Mouse button ofs=13 up"), 1);
}

TEST_F(InputHost, TheGameEndsCleanlyWhileTheMouseMoves) {
    // RunInForeground cannot be used, since the host exits before it would write foregroundLost.
    auto result = Run(L"exit");
    EXPECT_NE(result["recordsBeforeExit"], "0");
    std::vector<std::string> lines = LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("Shutdown"), std::string::npos) << lines.back();
}

TEST_F(InputHost, UnloadingTheLibraryLeavesTheRawInputThreadRunnable) {
    auto result = Run(L"unload");
    EXPECT_EQ(result["thread"], "1");
    // Written only after the library is freed and twenty more moves are sent, so a crash in
    // between leaves the key missing.
    EXPECT_EQ(result["survived"], "1");
    EXPECT_EQ(result["done"], "0");
}

TEST_F(InputHost, AQuitMessageEndsTheRawInputThreadCleanly) {
    auto result = Run(L"quit");
    // The host has already released its mouse and DirectInput object, so the thread outlives them.
    EXPECT_EQ(result["thread"], "1");
    EXPECT_EQ(result["beforeRegistered"], "1");
    EXPECT_EQ(result["beforeWindow"], "1");
    EXPECT_EQ(result["threadEnded"], "1");
    EXPECT_EQ(result["afterRegistered"], "0");
    EXPECT_EQ(result["afterWindow"], "0");
    std::vector<std::string> lines = LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("Shutdown"), std::string::npos) << lines.back();
}

}  // namespace
}  // namespace kelvane::test
