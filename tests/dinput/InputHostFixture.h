#pragma once
// The built core as the game loads it: dinput8.dll next to a stand-in game executable (InputHost.exe) in a
// fresh game folder under Wine, with the mouse driven through SendInput on the virtual desktop.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace kelvane::test {

class InputHost : public ::testing::Test {
protected:
    void SetUp() override { Prepare(""); }

    // A fresh game folder holding the stand-in game and the core.
    void Prepare(const std::string& suffix) {
        std::string name = std::string("dinput/") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                           suffix;
        folder_ = std::make_unique<GameFolder>(name);
        ASSERT_TRUE(folder_->CopyIn(INPUT_HOST, L"InputHost.exe"));
        ASSERT_TRUE(folder_->CopyIn(KELVANE_CORE_DLL, L"dinput8.dll"));
    }

    void WriteSettings(const std::string& input) {
        ASSERT_TRUE(folder_->MakeFolder(L"Kelvane"));
        ASSERT_TRUE(folder_->WriteFile(L"Kelvane\\VarnKelvane.ini", "[Input]\r\n" + input));
    }

    // Runs a scenario and reads back its result lines.
    std::map<std::string, std::string> Run(const std::wstring& arguments, int expectedExit = 0) {
        int status = folder_->Run(L"InputHost.exe", arguments, 60000);
        EXPECT_EQ(status, expectedExit) << Narrow(arguments);
        std::map<std::string, std::string> result;
        for (const std::string& line : SplitLines(folder_->ReadFile(L"result.txt"))) {
            size_t equals = line.find('=');
            if (equals != std::string::npos) result[line.substr(0, equals)] = line.substr(equals + 1);
        }
        return result;
    }

    // Runs a scenario that needs the game's window in the foreground throughout. Another program on the
    // desktop can take the foreground for a moment; such a run is repeated, a few times at most.
    std::map<std::string, std::string> RunInForeground(const std::wstring& arguments) {
        std::map<std::string, std::string> result;
        for (int attempt = 0; attempt < 6; ++attempt) {
            result = Run(arguments);
            if (result["foregroundLost"] == "0" && CountLog("focus=0") == 0) break;
        }
        EXPECT_EQ(result["foregroundLost"], "0") << "the game's window kept losing the foreground";
        return result;
    }

    std::vector<std::string> LogLines() { return SplitLines(folder_->ReadFile(L"Kelvane\\core.log")); }

    int CountLog(const std::string& text) {
        int count = 0;
        for (const std::string& line : LogLines()) count += line.find(text) != std::string::npos;
        return count;
    }

    std::unique_ptr<GameFolder> folder_;
};

}  // namespace kelvane::test
