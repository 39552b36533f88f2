// The engine's configuration through its live cache and its INI file, with the built core in the stand-in
// game, and the settings reload export.
#include <gtest/gtest.h>

#include "ProbeSupport.h"

using namespace kelvane::test;

namespace {

// Each of the four display settings starts as the opposite of what the core forces, so finding the
// forced value proves that it was written. The engine class is the caller's choice, because the
// core's acceptance of the cache depends on it.
std::string GameIni(const char* gameEngine) {
    return std::string("[Engine.Engine]\r\nGameEngine=") + gameEngine +
           "\r\n[WinDrv.WindowsClient]\r\nStartupFullscreen=True\r\n"
           "[D3DDrv.D3DRenderDevice]\r\nUseFullscreen=True\r\nReduceMouseLag=True\r\nUse32BitTextures=False\r\n";
}

// Commands that make the game read the four forced settings and write each to the journal as a
// "Config [section] key=value" line. The literals join into one string, so the space at the end of
// the first one separates two commands.
const wchar_t* const kReadOverrides =
    L"config:WinDrv.WindowsClient,StartupFullscreen config:D3DDrv.D3DRenderDevice,UseFullscreen "
    L"config:D3DDrv.D3DRenderDevice,ReduceMouseLag config:D3DDrv.D3DRenderDevice,Use32BitTextures";

// The escapes are the UTF-8 bytes of the dash, spelled out so that the match doesn't depend on the
// source encoding. The space after the last one matters: a hex digit there would be read as part
// of the escape.
const char* const kNotRecognised = "Engine config cache layout NOT recognised \xE2\x80\x93 using Varn.ini only";

// Looks for key and value without their section, which is enough because GameIni uses each of
// these names once. A missing key doesn't stop the check, so one failing run reports all that are
// wrong.
void ExpectOverridesInIni(const GameFolder& game) {
    std::string ini = game.ReadFile(L"Varn.ini");
    EXPECT_NE(ini.find("StartupFullscreen=False"), std::string::npos) << ini;
    EXPECT_NE(ini.find("UseFullscreen=False"), std::string::npos) << ini;
    EXPECT_NE(ini.find("ReduceMouseLag=False"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Use32BitTextures=True"), std::string::npos) << ini;
}

}  // namespace

TEST(EngineConfig, ForcedSettingsLandInTheLiveCacheAndInVarnIni) {
    GameFolder game("EngineConfig/Validated");
    StandInOptions options;
    options.varnIni = GameIni("Engine.GameEngine");
    ASSERT_TRUE(InstallStandInGame(game, options));
    // Commands run in the order given, so Language is read back after it was set. The comma that
    // ends the Subtitles command leaves its value empty.
    ASSERT_EQ(game.Run(L"Varn.exe", std::wstring(kReadOverrides) +
                                        L" setstring:Engine.Engine,Language,deu setstring:Engine.Engine,Subtitles,"
                                        L" config:Engine.Engine,Language"),
              0);

    std::vector<std::string> journal = ReadJournal(game);
    // The four overrides, in order, as booleans through the cache's own function, for its default file.
    int first = FindLine(journal, "GConfig.SetBool [WinDrv.WindowsClient] StartupFullscreen=0 file=(default)");
    // The following checks count from this index, so a miss has to stop the test.
    ASSERT_GE(first, 0);
    EXPECT_EQ(FindLine(journal, "GConfig.SetBool [D3DDrv.D3DRenderDevice] UseFullscreen=0 file=(default)"), first + 1);
    EXPECT_EQ(FindLine(journal, "GConfig.SetBool [D3DDrv.D3DRenderDevice] ReduceMouseLag=0 file=(default)"), first + 2);
    EXPECT_EQ(FindLine(journal, "GConfig.SetBool [D3DDrv.D3DRenderDevice] Use32BitTextures=1 file=(default)"),
              first + 3);
    // The running engine sees them.
    EXPECT_GE(FindLine(journal, "Config [WinDrv.WindowsClient] StartupFullscreen=False"), 0);
    // Written as 0 through SetBool and read back as text, so this also checks the spelling the
    // engine gives a boolean.
    EXPECT_GE(FindLine(journal, "Config [D3DDrv.D3DRenderDevice] UseFullscreen=False"), 0);
    EXPECT_GE(FindLine(journal, "Config [D3DDrv.D3DRenderDevice] ReduceMouseLag=False"), 0);
    EXPECT_GE(FindLine(journal, "Config [D3DDrv.D3DRenderDevice] Use32BitTextures=True"), 0);
    // The renderer's export: the live cache, then the file, an empty value included.
    EXPECT_GE(FindLine(journal, "GConfig.SetString [Engine.Engine] Language=deu file=(default)"), 0);
    EXPECT_GE(FindLine(journal, "GConfig.SetString [Engine.Engine] Subtitles= file=(default)"), 0);
    EXPECT_GE(FindLine(journal, "Config [Engine.Engine] Language=deu"), 0);

    ExpectOverridesInIni(game);
    std::string ini = game.ReadFile(L"Varn.ini");
    EXPECT_NE(ini.find("Language=deu"), std::string::npos) << ini;
    // The line end right after the equals sign shows that the value is empty and the key was still
    // kept.
    EXPECT_NE(ini.find("Subtitles=\r\n"), std::string::npos) << ini;
    std::vector<std::string> log = ReadCoreLog(game);
    // Several writes go through the cache in this run, but its check may be logged only once.
    EXPECT_EQ(CountLines(log, "Engine config cache validated"), 1);
}

// Caches the core must not write to: another engine class, or a table that is not there.
struct UnusableCache {
    // Becomes part of both the game folder and the test name, so it must be unique and made of
    // letters, digits or underscores.
    const char* name;
    // Written to the INI file as GameEngine. With a readable cache, this is the value that decides
    // whether the core accepts it.
    const char* gameEngine;
    // Handed to the game as --config=, which selects the state of the cache the core will meet.
    const wchar_t* configMode;
    // False just for the cache that was never created: there is nothing to recognise, so the core
    // stays silent and uses the file.
    bool logsNotRecognised;
};

class EngineConfigUnusable : public ::testing::TestWithParam<UnusableCache> {};

// Runs once for each entry of the Caches list. A refused cache must cost nothing but the live
// update: no write reaches it, the file still gets every value, and the game ends normally.
TEST_P(EngineConfigUnusable, OnlyVarnIniIsWrittenAndTheGameRuns) {
    const UnusableCache& cache = GetParam();
    GameFolder game(std::string("EngineConfig/Unusable-") + cache.name);
    StandInOptions options;
    options.varnIni = GameIni(cache.gameEngine);
    ASSERT_TRUE(InstallStandInGame(game, options));
    ASSERT_EQ(game.Run(L"Varn.exe", std::wstring(L"--config=") + cache.configMode + L" " + kReadOverrides +
                                        L" setstring:Engine.Engine,Language,fra setstring:Engine.Engine,Language,ita"),
              0);

    std::vector<std::string> journal = ReadJournal(game);
    // The text is the common start of SetBool and SetString, so one count covers both.
    EXPECT_EQ(CountLines(journal, "GConfig.Set"), 0);
    EXPECT_EQ(CountLines(journal, "GConfig unexpected"), 0);
    EXPECT_GE(FindLine(journal, "exit"), 0);
    // Compared as a std::wstring, since comparing the bare pointers would compare addresses and
    // not text.
    if (std::wstring(cache.configMode) == L"normal") {
        // The live values stay as the engine read them.
        EXPECT_GE(FindLine(journal, "Config [WinDrv.WindowsClient] StartupFullscreen=True"), 0);
    }
    ExpectOverridesInIni(game);
    EXPECT_NE(game.ReadFile(L"Varn.ini").find("Language=ita"), std::string::npos);

    std::vector<std::string> log = ReadCoreLog(game);
    // Four forced settings and two string changes all meet the refused cache, yet the message may
    // appear only once.
    EXPECT_EQ(CountLines(log, kNotRecognised), cache.logsNotRecognised ? 1 : 0);
    EXPECT_EQ(CountLines(log, "validated"), 0);
    EXPECT_EQ(log.back(), "Shutdown");
}

// LongerEngineClass starts with the accepted name "Engine.GameEngine", so it catches a comparison
// that stops at the expected length. The last three use the accepted class and fail on the cache
// itself.
INSTANTIATE_TEST_SUITE_P(Caches, EngineConfigUnusable,
                         ::testing::Values(UnusableCache{"OtherEngineClass", "Mod.ModGameEngine", L"normal", true},
                                           UnusableCache{"LongerEngineClass", "Engine.GameEngineEx", L"normal", true},
                                           UnusableCache{"CacheNotCreated", "Engine.GameEngine", L"none", false},
                                           UnusableCache{"UnreadableTable", "Engine.GameEngine", L"garbage", true},
                                           UnusableCache{"NullFunctions", "Engine.GameEngine", L"nullslots", true}),
                         [](const ::testing::TestParamInfo<UnusableCache>& info) {
                             // Gives readable names such as
                             // Caches/EngineConfigUnusable.OnlyVarnIniIsWrittenAndTheGameRuns/NullFunctions
                             // instead of an index.
                             return std::string(info.param.name);
                         });

TEST(EngineConfig, GetEngineStringReadsOnlyTheLiveCache) {
    ProbeRun usable = RunProbe("EngineConfig/GetUsable", L"config normal");
    EXPECT_EQ(usable.Value("GetEngineString"), "=1 buffer=Engine.GameEngine");
    // A failed read must leave the caller's buffer as it was, so a default placed there beforehand
    // survives.
    EXPECT_EQ(usable.Value("GetEngineString missing"), "=0 buffer=untouched");
    EXPECT_GE(FindLine(usable.journal, "GConfig.SetBool [Probe.Section] On=1"), 0);
    EXPECT_GE(FindLine(usable.journal, "GConfig.SetBool [Probe.Section] Off=0"), 0);

    // Names the same folder as the probe run below, which gives this test access to the Varn.ini
    // that run leaves behind.
    GameFolder check("EngineConfig/GetUnusable");
    ProbeRun unusable = RunProbe("EngineConfig/GetUnusable", L"config none");
    // GetEngineString has no fallback to the file: without a cache it fails, although the writes
    // of the same run do reach Varn.ini.
    EXPECT_EQ(unusable.Value("GetEngineString"), "=0 buffer=untouched");
    std::string ini = check.ReadFile(L"Varn.ini");
    // Booleans as the engine writes them, an empty string as an empty value.
    EXPECT_NE(ini.find("On=True"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Off=False"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Empty=\r\n"), std::string::npos) << ini;
}

TEST(EngineConfig, ReloadSettingsExportLogsItsLine) {
    GameFolder game("EngineConfig/ReloadExport");
    ASSERT_TRUE(InstallStandInGame(game));
    ASSERT_EQ(game.Run(L"Varn.exe", L"reload"), 0);
    std::vector<std::string> log = ReadCoreLog(game);
    EXPECT_EQ(CountLines(log, "Settings reloaded"), 1);
    // The journal shows that the game made the call, the log that the core acted on it.
    EXPECT_GE(FindLine(ReadJournal(game), "VarnKelvane_ReloadSettings called"), 0);
}
TEST(EngineConfig, ReloadSettingsTakesAChangedKey) {
    StandInOptions options;
    // Only 1000 is set up here; 1234 has to come from a change during the probe's run.
    options.settingsIni = "[Display]\r\nWindowWidth=1000\r\n";
    ProbeRun run = RunProbe("EngineConfig/ReloadValue", L"reload", options);
    EXPECT_EQ(run.Value("WindowWidth before"), "=1000");
    EXPECT_EQ(run.Value("WindowWidth after"), "=1234");
    EXPECT_GE(FindLine(run.log, "Settings reloaded"), 0);
}
