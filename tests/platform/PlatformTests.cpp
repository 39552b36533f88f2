// The two libraries load into a process under Wine from the executable's folder, in place of Wine's own.
#include <gtest/gtest.h>

#include "TestSupport.h"

using namespace kelvane::test;

TEST(Platform, BothLibrariesLoadFromTheGameFolderAndOpenTheirLogs) {
    GameFolder game("Platform/BothLibrariesLoad");
    ASSERT_TRUE(game.CopyIn(LIBRARY_HOST, L"Varn.exe"));
    ASSERT_TRUE(game.CopyIn(KELVANE_CORE_DLL, L"dinput8.dll"));
    ASSERT_TRUE(game.CopyIn(KELVANE_RENDERER_DLL, L"d3d8.dll"));

    ASSERT_EQ(game.Run(L"Varn.exe", L"dinput8.dll d3d8.dll"), 0);

    // Wine's builtin copies write no logs: these lines prove that ours were the ones loaded.
    std::vector<std::string> core = SplitLines(game.ReadFile(L"Kelvane\\core.log"));
    ASSERT_FALSE(core.empty());
    EXPECT_NE(core.front().find("Quellor 1.0 core starting"), std::string::npos) << core.front();
    EXPECT_NE(core.back().find("Shutdown"), std::string::npos) << core.back();

    std::vector<std::string> renderer = SplitLines(game.ReadFile(L"Kelvane\\renderer.log"));
    ASSERT_FALSE(renderer.empty());
    EXPECT_NE(renderer.front().find("Quellor 1.0 renderer loaded"), std::string::npos) << renderer.front();
}
