// The hook toolkit on the stand-in engine: exports, inline hooks, deferred work for a late module and
// import redirection.
#include <gtest/gtest.h>

#include "ProbeSupport.h"

using namespace kelvane::test;

namespace {
const std::string kUpdateSize = "?UpdateSizeAndOffset@UWindowsViewport@@UAEXHH@Z";
const std::string kSetRes = "?SetRes@UD3DRenderDevice@@UAEHPAVUViewport@@HHH@Z";
}  // namespace

TEST(HookToolkit, HookRunsTheDetourThenTheOriginalAndASecondHookOnOneTargetFails) {
    ProbeRun run = RunProbe("HookToolkit/Hooks", L"hooks");
    EXPECT_EQ(run.Value("InitHooking"), "=1");
    EXPECT_EQ(run.Value("InstallHook null"), "=0");
    EXPECT_EQ(run.Value("first"), "=1");
    EXPECT_EQ(run.Value("second"), "=0");
    // The detour sees the caller's arguments, the engine's own code the ones the detour passed on.
    int detour = FindLine(run.journal, "probe detour UpdateSizeAndOffset 800x600");
    ASSERT_GE(detour, 0);
    EXPECT_EQ(FindLine(run.journal, "UWindowsViewport::UpdateSizeAndOffset 400x300", detour), detour + 1);

    EXPECT_EQ(CountLines(run.log, "Hooked " + kUpdateSize), 1);
    EXPECT_GE(FindLine(run.log, "Hook " + kUpdateSize + " failed: MH_ERROR_ALREADY_CREATED"), 0);
    EXPECT_EQ(CountLines(run.log, "null target"), 0);  // a null target writes no line
    EXPECT_GE(FindLine(run.log, "Export not found: WinDrv.dll!?NoSuchFunction@@YAXXZ"), 0);
    EXPECT_GE(FindLine(run.log, "Export not found: Absent.dll!?Anything@@YAXXZ"), 0);
    EXPECT_EQ(run.Value("missing export"), "=00000000");
}

// The render device loads after the core started, under its own name or another letter case.
struct LateModuleName {
    const wchar_t* file;
    const char* tag;  // folder names must differ by more than letter case
};
class DeferredHooks : public ::testing::TestWithParam<LateModuleName> {};

TEST_P(DeferredHooks, RunOnceInRegistrationOrderWhenTheModuleLoads) {
    StandInOptions options;
    options.d3dDrvName = GetParam().file;
    std::string name = Narrow(GetParam().file);
    ProbeRun run = RunProbe(std::string("HookToolkit/Deferred-") + GetParam().tag,
                            L"deferred " + std::wstring(GetParam().file), options);

    // Already loaded: the callback runs before RunWhenModuleLoaded returns.
    int now = FindLine(run.journal, "probe callback Engine.dll inside registration=1");
    int registered = FindLine(run.journal, "probe registered");
    EXPECT_GE(now, 0);
    EXPECT_LT(now, registered);
    int window = FindLine(run.journal, "probe callback window D3DDrv");
    int movie = FindLine(run.journal, "probe callback movie D3DDrv");
    int nested = FindLine(run.journal, "probe callback nested");
    int loaded = FindLine(run.journal, "probe loaded " + name + "=1");
    ASSERT_GT(window, registered);
    EXPECT_GT(movie, window);
    EXPECT_GT(nested, movie);
    EXPECT_LT(nested, loaded);
    // The hook installed from the callback is live.
    EXPECT_GE(FindLine(run.log, "Hooked " + kSetRes), 0);
    int detour = FindLine(run.journal, "probe detour SetRes 1024x768 fullscreen=1");
    ASSERT_GT(detour, loaded);
    EXPECT_EQ(FindLine(run.journal, "UD3DRenderDevice::SetRes 1024x768 fullscreen=0", detour), detour + 1);
    // Unloaded and loaded again: nothing runs a second time.
    EXPECT_EQ(run.Value("unloaded"), "=1");
    EXPECT_EQ(run.Value("reloaded"), "=1");
    EXPECT_EQ(CountLines(run.journal, "probe callback"), 4);
}

INSTANTIATE_TEST_SUITE_P(Names, DeferredHooks,
                         ::testing::Values(LateModuleName{L"D3DDrv.dll", "AsRegistered"},
                                           LateModuleName{L"d3ddrv.dll", "LowerCase"},
                                           LateModuleName{L"D3DDRV.DLL", "UpperCase"}),
                         [](const ::testing::TestParamInfo<LateModuleName>& info) {
                             return std::string(info.param.tag);
                         });

TEST(HookToolkit, RedirectImportRewritesANamedImportAndRefusesOrdinalOnes) {
    ProbeRun run = RunProbe("HookToolkit/Redirect", L"redirect");
    std::vector<int> calls;
    for (int line = FindLine(run.journal, "WinDrv imports"); line >= 0;
         line = FindLine(run.journal, "WinDrv imports", line + 1))
        calls.push_back(line);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_NE(run.journal[calls[0]].find("named=1001 ordinal=1002"), std::string::npos);
    EXPECT_NE(run.journal[calls[1]].find("named=2001 ordinal=1002"), std::string::npos);
    // The refused redirections changed nothing.
    EXPECT_NE(run.journal[calls[2]].find("named=2001 ordinal=1002"), std::string::npos);
    EXPECT_EQ(run.Value("named previous is original"), "=1");
    EXPECT_EQ(run.Value("ordinal"), "=00000000");
    EXPECT_EQ(run.Value("unknown function"), "=00000000");
    EXPECT_EQ(run.Value("unknown library"), "=00000000");
    EXPECT_EQ(run.Value("module not loaded"), "=00000000");

    EXPECT_GE(FindLine(run.log, "Import core.DLL!StandIn_NamedImport in WinDrv.dll redirected"), 0);
    EXPECT_GE(FindLine(run.log, "Import Core.dll!StandIn_OrdinalImport not found in WinDrv.dll"), 0);
    EXPECT_GE(FindLine(run.log, "Import Core.dll!StandIn_NoSuchImport not found in WinDrv.dll"), 0);
    EXPECT_GE(FindLine(run.log, "Import Absent.dll!StandIn_NamedImport not found in WinDrv.dll"), 0);
    EXPECT_EQ(CountLines(run.log, "in Absent.dll"), 0);  // a module that is not loaded writes no line
}
