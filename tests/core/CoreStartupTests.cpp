// The built core loaded by the stand-in game: its start-up log, the DirectInput forwarding, the renderer's
// exports and the last line at shutdown.
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "StandInGame.h"

using namespace kelvane::test;

namespace {

// The image size and link time of a module file, read from its headers.
struct ImageFacts {
    // Both fields stay 0 when the file is too short to hold headers, and the caller treats a zero
    // timestamp as failure.
    unsigned long size = 0;
    unsigned long timestamp = 0;
};
// Reads the file on disk rather than the loaded module, so the expected values don't depend on
// anything the core reports. Under 0x400 bytes, which includes an empty result, the facts come
// back as zeros and no header is touched.
ImageFacts ReadImageFacts(const GameFolder& game, const std::wstring& file) {
    std::string bytes = game.ReadFile(file);
    ImageFacts facts;
    if (bytes.size() < 0x400) return facts;
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes.data());
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(bytes.data() + dos->e_lfanew);
    facts.size = nt->OptionalHeader.SizeOfImage;
    facts.timestamp = nt->FileHeader.TimeDateStamp;
    return facts;
}

// Lower case and zero-padded, because the result is searched for as text in the log: 0x1A000
// becomes "0x0001a000". That is ten characters and the terminator, so it fits the buffer.
std::string Hex8(unsigned long value) {
    char text[16];
    snprintf(text, sizeof(text), "0x%08lx", value);
    return text;
}

// The base address Varn.exe saw for a module ("module Core.dll base=XXXXXXXX" in the journal).
std::string JournalBase(const std::vector<std::string>& journal, const std::string& module) {
    // The 5 skips the length of "base=", and the rest of the line is the address. Without a
    // matching line the result is empty, which callers must check, since an empty string would be
    // found in any text.
    int line = FindLine(journal, "module " + module + " base=");
    return line < 0 ? "" : journal[line].substr(journal[line].find("base=") + 5);
}

}  // namespace

TEST(CoreStartup, LogsBannerFolderAndModulesInOrderAndShutdownLast) {
    GameFolder game("CoreStartup/Log");
    ASSERT_TRUE(InstallStandInGame(game));
    ASSERT_EQ(game.Run(L"Varn.exe"), 0);

    std::vector<std::string> log = ReadCoreLog(game);
    std::vector<std::string> journal = ReadJournal(game);
    // Ten lines are the least a good run leaves: banner, folder, six loaded modules, the
    // D3DDrv.dll line and the shutdown. Stopping here keeps the fixed indices up to log[8] inside
    // the vector.
    ASSERT_GE(log.size(), 10u) << game.ReadFile(L"Kelvane\\core.log");
    EXPECT_EQ(log[0], "Quellor 1.0 core starting");
    std::string folder = Narrow(game.Path());
    EXPECT_EQ(log[1], "Game dir: " + folder);

    // Six modules with what their images say, the late render device not yet.
    const char* modules[] = {"Varn.exe", "Core.dll", "Engine.dll", "WinDrv.dll", "Window.dll", "GUI.dll"};
    // Module i is expected at log[2 + i], so Varn.exe is log[2] and GUI.dll is log[7]. A change in
    // the order of the log's lines breaks this mapping.
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(modules[i]);
        std::string name = modules[i];
        char prefix[32];
        // Names are padded to 12 columns. "GUI.dll" gets five spaces of padding plus the one
        // before "base=", and the prefix is 20 characters long in each case.
        snprintf(prefix, sizeof(prefix), "  %-12s base=", modules[i]);
        // Searching backwards from position 0 can only match at the very start, so this is a
        // "starts with" test.
        ASSERT_EQ(log[2 + i].rfind(prefix, 0), 0u) << log[2 + i];
        ImageFacts facts = ReadImageFacts(game, Widen(name));
        // Zeros from an unread file must not become the expected values of the next check.
        ASSERT_NE(facts.timestamp, 0u);
        EXPECT_NE(log[2 + i].find(" size=" + Hex8(facts.size) + " timestamp=" + Hex8(facts.timestamp)),
                  std::string::npos)
            << log[2 + i];
        // Varn.exe gets no comparison of its base; the five DLLs are compared with what the game
        // wrote in its journal.
        if (i > 0) {
            std::string base = JournalBase(journal, name);
            ASSERT_FALSE(base.empty());
            // The space after the address makes the whole value match, not just its first digits.
            EXPECT_NE(log[2 + i].find("base=" + base + " "), std::string::npos) << log[2 + i] << " vs " << base;
        }
    }
    // Same 12-column layout as the loaded modules, with "not loaded" in place of the base, size
    // and timestamp.
    EXPECT_EQ(log[8], "  D3DDrv.dll   not loaded");
    EXPECT_EQ(log.back(), "Shutdown");
    // Per-monitor DPI awareness is granted or not by the system (Wine refuses it with 87): what this machine
    // answers, asked from a thread of our own, decides which log line start-up must have written.
    DWORD dpiError = 0;
    // The awareness context belongs to the calling thread, so the test's own thread keeps its
    // setting. The last error is per thread too and has to be read inside the lambda. Joining at
    // once keeps the captured reference valid and makes the result visible below.
    std::thread([&dpiError] {
        if (!SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) dpiError = GetLastError();
    }).join();
    // With error 87 the log must contain "SetThreadDpiAwarenessContext failed (87)"; with no error
    // there must be no such line.
    if (dpiError != 0) {
        EXPECT_GE(FindLine(log, "SetThreadDpiAwarenessContext failed (" + std::to_string(dpiError) + ")"), 0);
    } else {
        EXPECT_EQ(CountLines(log, "SetThreadDpiAwarenessContext failed"), 0);
    }
    EXPECT_EQ(CountLines(log, "MinHook init failed"), 0);
}

TEST(CoreStartup, DirectInput8CreateIsForwardedToTheSystemRuntime) {
    GameFolder game("CoreStartup/DirectInput8Create");
    ASSERT_TRUE(InstallStandInGame(game));
    ASSERT_EQ(game.Run(L"Varn.exe", L"di8create:A di8create:W di8create:old"), 0);

    std::vector<std::string> journal = ReadJournal(game);
    EXPECT_GE(FindLine(journal, "DirectInput8Create A version=0x0800 -> 0x00000000 object=set"), 0);
    EXPECT_GE(FindLine(journal, "DirectInput8Create W version=0x0800 -> 0x00000000 object=set"), 0);
    // A version the runtime refuses: its failure code comes back unchanged.
    int old = FindLine(journal, "DirectInput8Create old version=0x0100 -> 0x8");
    EXPECT_GE(old, 0);

    std::vector<std::string> log = ReadCoreLog(game);
    // The core's line doesn't tell A from W, so the two successful calls give the same text twice.
    EXPECT_EQ(CountLines(log, "DirectInput8Create(version=0x0800) -> 0x00000000"), 2);
    // The earlier check lets the test go on after a miss; this one has to stop it, because old is
    // used as an index next.
    ASSERT_GE(old, 0);
    // Skips the three characters of "-> " and takes ten, "0x" and eight digits. The code is taken
    // from the journal because it is the runtime's choice; the log must then show the same one.
    std::string code = journal[old].substr(journal[old].find("-> ") + 3, 10);
    EXPECT_GE(FindLine(log, "DirectInput8Create(version=0x0100) -> " + code), 0) << code;
    EXPECT_EQ(CountLines(log, "FATAL"), 0);
}

TEST(CoreStartup, WithoutTheSystemRuntimeEveryExportReturnsItsFallbackAndFatalIsLoggedOnce) {
    GameFolder game("CoreStartup/NoSystemRuntime");
    ASSERT_TRUE(InstallStandInGame(game));
    // DirectInput8Create is asked for at both ends of the list, so the second call meets a load
    // that has already failed.
    ASSERT_EQ(game.Run(L"Varn.exe",
                       L"--no-system-dinput8 di8create:A DllCanUnloadNow DllGetClassObject DllRegisterServer "
                       L"DllUnregisterServer GetdfDIJoystick di8create:A"),
              0);

    std::vector<std::string> journal = ReadJournal(game);
    EXPECT_EQ(CountLines(journal, "DirectInput8Create A version=0x0800 -> 0x80004005 object=untouched"), 2);
    EXPECT_GE(FindLine(journal, "DllCanUnloadNow -> 0x00000001"), 0);
    EXPECT_GE(FindLine(journal, "DllGetClassObject -> 0x80040111"), 0);
    EXPECT_GE(FindLine(journal, "DllRegisterServer -> 0x80004005"), 0);
    EXPECT_GE(FindLine(journal, "DllUnregisterServer -> 0x80004005"), 0);
    EXPECT_GE(FindLine(journal, "GetdfDIJoystick -> null"), 0);

    std::vector<std::string> log = ReadCoreLog(game);
    // Seven calls are made, yet the failed load may be logged only once, while each
    // DirectInput8Create call still gets its own result line.
    EXPECT_EQ(CountLines(log, "FATAL: could not load system dinput8.dll (126)"), 1);
    EXPECT_EQ(CountLines(log, "DirectInput8Create(version=0x0800) -> 0x80004005"), 2);
    EXPECT_EQ(log.back(), "Shutdown");
}

TEST(CoreStartup, SharedBlockIsOneStaticAddressWithItsInitialScale) {
    GameFolder game("CoreStartup/Shared");
    ASSERT_TRUE(InstallStandInGame(game));
    ASSERT_EQ(game.Run(L"Varn.exe", L"shared"), 0);
    EXPECT_GE(FindLine(ReadJournal(game), "VarnKelvane_Shared same=1 null=0 uiScale=1"), 0);
}

TEST(CoreStartup, MissingEngineExportIsLoggedOnceWithModuleAndName) {
    GameFolder game("CoreStartup/MissingExport");
    StandInOptions options;
    options.variant = StandInVariant::CoreWithoutConfig;
    ASSERT_TRUE(InstallStandInGame(game, options));
    // Two changes, so that a lookup repeated for each of them would show up as a second log line.
    ASSERT_EQ(game.Run(L"Varn.exe", L"setstring:Engine.Engine,Language,deu setstring:Engine.Engine,Language,fra"), 0);

    std::vector<std::string> log = ReadCoreLog(game);
    EXPECT_EQ(CountLines(log, "Export not found: Core.dll!?GConfig@@3PAVFConfigCache@@A"), 1);
    // Every change still reaches the game's INI file.
    std::string ini = game.ReadFile(L"Varn.ini");
    // The later of the two values has to be the one left in the file.
    EXPECT_NE(ini.find("Language=fra"), std::string::npos) << ini;
    // No command asks for this key: it is one of the settings the core forces by itself, and it
    // must reach the file without the cache as well.
    EXPECT_NE(ini.find("StartupFullscreen=False"), std::string::npos) << ini;
}
