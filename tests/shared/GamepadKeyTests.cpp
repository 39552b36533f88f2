// The hand-written [Input] Gamepad key: it switches the gamepad on or off when it is in the file, leaves the
// switch as it was when it is not, and no save ever writes it or the switch.
#include <gtest/gtest.h>

#include <algorithm>

#include "SharedTestHelpers.h"
#include "TestSupport.h"
#include "shared/Settings.h"

using namespace kelvane;
using namespace kelvane::test;

namespace {

struct GamepadKeyCase {
    const char* label;
    const char* input;  // the [Input] section's lines
    bool before;        // the switch in the record before the load
    bool after;
};

TEST(GamepadKey, IsReadOnlyWhenPresent) {
    const GamepadKeyCase cases[] = {
        {"absent, off", "RawMouse=1\r\n", false, false},
        {"absent, on", "RawMouse=1\r\n", true, true},
        {"on", "Gamepad=1\r\n", false, true},
        {"off", "Gamepad=0\r\n", true, false},
        {"any other number is on", "Gamepad=2\r\n", false, true},
        {"a text that is no number is off", "Gamepad=yes\r\n", true, false},
        {"empty value keeps the switch", "Gamepad=\r\n", true, true},
        {"key names ignore letter case", "GAMEPAD=1\r\n", false, true},
        {"the switch's own name is no key", "GamepadEnabled=1\r\n", false, false},
    };
    for (const GamepadKeyCase& test : cases) {
        SCOPED_TRACE(test.label);
        GameFolder folder(std::string("GamepadKey/Read/") + test.label);
        ASSERT_TRUE(folder.WriteFile(L"VarnKelvane.ini", std::string("[Input]\r\n") + test.input));
        Settings settings;
        settings.GamepadEnabled = test.before;
        LoadSettingsFromFile(folder.File(L"VarnKelvane.ini"), settings);
        EXPECT_EQ(settings.GamepadEnabled, test.after);
    }
}

TEST(GamepadKey, ANewFileGetsTheTwentyFiveKeysAndNoGamepadKey) {
    GameFolder folder("GamepadKey/NewFile");
    Settings settings;
    settings.GamepadEnabled = true;
    SaveSettingsToFile(folder.File(L"VarnKelvane.ini"), settings);
    EXPECT_EQ(ParseIni(folder.ReadFile(L"VarnKelvane.ini")), DefaultIniLayout());
}

TEST(GamepadKey, ASaveLeavesTheHandWrittenKeyWhereItStands) {
    for (const char* value : {"1", "0"}) {
        SCOPED_TRACE(value);
        GameFolder folder(std::string("GamepadKey/Kept/") + value);
        ASSERT_TRUE(
            folder.WriteFile(L"VarnKelvane.ini", std::string("[Input]\r\nGamepad=") + value + "\r\nRawMouse=0\r\n"));
        Settings settings;
        LoadSettingsFromFile(folder.File(L"VarnKelvane.ini"), settings);
        EXPECT_EQ(settings.GamepadEnabled, value[0] == '1');
        // The switch changed in memory is not what the file says afterwards: the key is the user's alone.
        settings.GamepadEnabled = !settings.GamepadEnabled;
        SaveSettingsToFile(folder.File(L"VarnKelvane.ini"), settings);

        std::vector<IniSection> written = ParseIni(folder.ReadFile(L"VarnKelvane.ini"));
        ASSERT_FALSE(written.empty());
        ASSERT_EQ(written[0].name, "Input");
        ASSERT_GE(written[0].keys.size(), 1u);
        EXPECT_EQ(written[0].keys[0], (std::pair<std::string, std::string>{"Gamepad", value}));
        // Apart from that one line, the file holds the 25 keys in their order, as a save of a new file would.
        written[0].keys.erase(written[0].keys.begin());
        std::vector<IniSection> expected = DefaultIniLayout();
        for (IniSection& section : expected) {
            for (auto& key : section.keys) {
                if (key.first == "RawMouse") key.second = "0";
            }
        }
        std::stable_sort(expected.begin(), expected.end(), [](const IniSection& a, const IniSection& b) {
            return (a.name == "Input") > (b.name == "Input");
        });
        EXPECT_EQ(written, expected);
    }
}

}  // namespace
