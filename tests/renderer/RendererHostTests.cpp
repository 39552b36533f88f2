// The real d3d8.dll in the stand-in game host under Wine: the adapter object on Wine's adapter, the device and its
// emulated back buffer, and the state block shared with the (stand-in) core.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "HostRun.h"

using namespace kelvane::test;

namespace {

// Runs one script in the game host under the current test's name and returns everything it
// produced. Both checks are EXPECTs, so a bad exit code or a script that stopped early marks the
// test failed but still lets the caller's own checks run and add detail. A test that repeats runs
// under several names calls RunHost directly and goes without these two checks.
HostRun RunScript(const std::string& script, const HostOptions& options = {}) {
    HostRun run = RunHost(CurrentTestName(), script, options);
    EXPECT_EQ(run.exitCode, 0) << run.Dump();
    // The last result must be "end", which shows that the host got through the whole script. The
    // empty case is replaced by "" because back() must not be called on an empty vector.
    EXPECT_EQ(run.results.empty() ? "" : run.results.back(), "end") << run.Dump();
    return run;
}

// Searching backwards from position 0 can only match at the very start, so the rest of the text is
// never scanned. An empty prefix matches every text.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// "viewport: hr=0x00000000 -> X Y W H MINZ MAXZ" without the result code.
std::string Viewport(const std::string& line) {
    // The three characters skipped are the arrow and its space: "viewport: hr=0x00000000 -> 0 0
    // 640 480 0 1" gives "0 0 640 480 0 1". A line without an arrow is returned whole, so the
    // failed comparison prints what the host really said.
    size_t arrow = line.find("-> ");
    return arrow == std::string::npos ? line : line.substr(arrow + 3);
}

// Ends in a newline so that tests can append further commands directly. A device made this way has
// a 640x480 back buffer, which later size checks rely on.
constexpr const char* kDevice = "window 640 480\ncreate\ndevice\n";

// ---------------------------------------------------------------------------------------------------------------
// The adapter object on Wine's adapter.

TEST(AdapterOnWine, ModeListHoldsTheDesktopModeAndTheStandardSizesX8R8G8B8HalfFirst) {
    // The index 1000000 lies far past any real list and exercises the out-of-range answer checked
    // near the end.
    HostRun run = RunScript("create\ndisplaymode\nmodes\nenummode 1000000\n");
    unsigned desktopWidth = 0, desktopHeight = 0, refresh = 0;
    // The zero result code is part of the pattern and stands before the first number, so a failing
    // call converts nothing and the count of 3 is missed.
    ASSERT_EQ(std::sscanf(run.Result("displaymode:").c_str(), "displaymode: hr=0x00000000 %ux%u@%u fmt=22",
                          &desktopWidth, &desktopHeight, &refresh),
              3)
        << run.Dump();
    unsigned count = 0;
    ASSERT_EQ(std::sscanf(run.Result("modes:").c_str(), "modes: count=%u", &count), 1);
    ASSERT_GT(count, 0u);
    // Every size is listed once per format, so an odd count would mean the halves differ. The loop
    // below uses count / 2 as the border between the formats.
    ASSERT_EQ(count % 2, 0u);

    std::vector<std::string> modes = run.Results("mode ");
    ASSERT_EQ(modes.size(), count);
    std::set<std::pair<unsigned, unsigned>> sizes;
    bool desktopOffered = false;
    for (unsigned i = 0; i < count; ++i) {
        unsigned index = 0, width = 0, height = 0, rate = 0;
        int format = 0;
        ASSERT_EQ(std::sscanf(modes[i].c_str(), "mode %u: hr=0x00000000 %ux%u@%u fmt=%d", &index, &width, &height,
                              &rate, &format),
                  5)
            << modes[i];
        // With 10 modes, entries 0 to 4 must have format 22 and entries 5 to 9 format 23. A list
        // that alternated the formats would fail at entry 1.
        EXPECT_EQ(format, i < count / 2 ? 22 : 23) << modes[i];
        // A desktop that reports a rate of 0 is expected to be offered as 60, here and in the log
        // line below.
        EXPECT_EQ(rate, refresh ? refresh : 60u) << modes[i];
        EXPECT_GE(width, 640u);
        EXPECT_GE(height, 480u);
        // The upper limit is twice the desktop in each direction: a 1920x1080 desktop allows sizes
        // up to 3840x2160.
        EXPECT_LE(width, 2 * desktopWidth);
        EXPECT_LE(height, 2 * desktopHeight);
        if (width == desktopWidth && height == desktopHeight) desktopOffered = true;
        // Only the first half feeds the set. A size repeated there would be stored once and leave
        // the set smaller than count / 2, which the size check after the loop notices.
        if (i < count / 2) sizes.insert({width, height});
    }
    EXPECT_TRUE(desktopOffered);
    EXPECT_EQ(sizes.size(), count / 2) << "each half holds every size once";
    EXPECT_TRUE(sizes.count({640, 480}) && sizes.count({800, 600}) && sizes.count({1024, 768}));
    EXPECT_EQ(run.Result("enummode:"), "enummode: hr=0x8876086c");

    char expected[128];
    std::snprintf(expected, sizeof(expected), "Mode list: %u resolutions offered (desktop %ux%u@%u)", count / 2,
                  desktopWidth, desktopHeight, refresh ? refresh : 60u);
    // Exactly one line is wanted although the script asks for the count and for many modes, so the
    // list must not be logged anew on each query.
    EXPECT_EQ(run.LogLines(expected).size(), 1u) << run.Dump();
}

TEST(AdapterOnWine, CapsOfAdapterAndDeviceAreClampedToShaderModelOne) {
    // The same query goes once to the adapter object and once to the device, so the limits below
    // are tested on both paths.
    HostRun run = RunScript(std::string(kDevice) + "caps\ncaps device\n");
    std::vector<std::string> caps = run.Results("caps:");
    ASSERT_EQ(caps.size(), 2u) << run.Dump();
    for (const std::string& line : caps) {
        unsigned long intervals, vs, ps, constants, caps2, maxTexture;
        int deviceType;
        // All seven fields must be read. A failing result code, or a field missing from the middle
        // of the line, ends the scan early and gives a smaller number.
        ASSERT_EQ(std::sscanf(line.c_str(),
                              "caps: hr=0x00000000 intervals=0x%lx vs=0x%lx ps=0x%lx vsconst=%lu caps2=0x%lx "
                              "devtype=%d maxtexw=%lu",
                              &intervals, &vs, &ps, &constants, &caps2, &deviceType, &maxTexture),
                  7)
            << line;
        EXPECT_EQ(intervals, 0x80000001ul);
        // The low two bytes hold the shader version as major and minor, so the limits are 1.1 for
        // vertex and 1.4 for pixel shaders. These are upper limits because an adapter may offer
        // less; the presentation intervals above are compared exactly.
        EXPECT_LE(vs, 0xFFFE0101ul);
        EXPECT_LE(ps, 0xFFFF0104ul);
        EXPECT_LE(constants, 256ul);
        EXPECT_TRUE(caps2 & 0x00080000ul) << "rendering in a window must be offered";
        EXPECT_FALSE(caps2 & 0xC0000000ul) << "bits Direct3D 8 does not know must be clear";
        EXPECT_EQ(deviceType, 1);
        EXPECT_GT(maxTexture, 0ul) << "the fields after the clamped ones must come through";
    }
    // Comparing the whole lines covers each printed field, including those whose values depend on
    // the adapter and are only range-checked above.
    EXPECT_EQ(caps[0], caps[1]) << "the device must report what its adapter reports";
}

// The format stays text in the table because the same string builds the command and then finds its
// answer. A new case therefore needs only one more row, with the number written as the host echoes
// it.
TEST(AdapterOnWine, CheckDeviceTypeOffersOnlyBackBufferFormatsItCanShow) {
    const struct {
        const char* format;
        const char* result;
    } cases[] = {{"0", "0x00000000"},  {"21", "0x00000000"},        {"22", "0x00000000"}, {"23", "0x00000000"},
                 {"24", "0x00000000"}, {"25", "0x00000000"},        {"20", "0x8876086a"}, {"26", "0x8876086a"},
                 {"75", "0x8876086a"}, {"0x31545844", "0x8876086a"}};
    std::string script = "create\n";
    for (const auto& c : cases) script += std::string("checktype ") + c.format + " 0\n";
    HostRun run = RunScript(script);
    for (const auto& c : cases) {
        EXPECT_EQ(run.Result(std::string("checktype ") + c.format + ":"),
                  std::string("checktype ") + c.format + ": hr=" + c.result);
    }
}

TEST(AdapterOnWine, AdapterIdentifierReportsWhqlLevelOneWhateverTheFlags) {
    // The two calls differ only in their flags, so the final comparison of the lines shows that
    // the flags have no influence on the answer.
    HostRun run = RunScript("create\nidentifier 0\nidentifier 2\n");
    std::vector<std::string> lines = run.Results("identifier:");
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.rfind("identifier: hr=0x00000000 whql=1 ", 0), 0u) << line;
        // A blank directly after the equals sign is how an empty description would show up.
        EXPECT_EQ(line.find("description= "), std::string::npos) << "the description must come through: " << line;
    }
    EXPECT_EQ(lines[0], lines[1]);
}

TEST(AdapterOnWine, NullOutPointersAndQueryInterfaceFollowTheInterfaceRules) {
    // The device must exist before the queries on the Direct3D object, since its reference is part
    // of the expected counts. The back buffer is fetched last, just before it is queried.
    HostRun run =
        RunScript(std::string(kDevice) +
                  "nulls\nqi d3d unknown\nqi d3d d3d8\nqi d3d device8\nqi device unknown\nqi device device8\n"
                  "qi device d3d8\nbackbuffer bb 0\nqi bb surface8\nqi bb unknown\nqi bb texture8\nqi bb device8\n");
    EXPECT_EQ(run.Result("nulls:"),
              "nulls: enum=0x8876086c identifier=0x8876086c caps=0x8876086c qi=0x80004003 createdevice=0x8876086c "
              "software=0x8876086a");
    // The device holds one reference on its Direct3D 8 object; the back buffer counts only the game's references.
    EXPECT_EQ(run.Result("qi d3d unknown:"), "qi d3d unknown: hr=0x00000000 same=1 null=0 count=3");
    // The count of 3 is the game's reference, the device's reference and the one just handed out.
    // Seeing 3 again, not 4, shows that the reference from the query before was given back.
    EXPECT_EQ(run.Result("qi d3d d3d8:"), "qi d3d d3d8: hr=0x00000000 same=1 null=0 count=3");
    // A refused interface must clear the out pointer and add no reference, so the count stays at
    // the 2 that existed before. The refused queries on the device and back buffer below stay at 1
    // for the same reason.
    EXPECT_EQ(run.Result("qi d3d device8:"), "qi d3d device8: hr=0x80004002 same=0 null=1 count=2");
    EXPECT_EQ(run.Result("qi device unknown:"), "qi device unknown: hr=0x00000000 same=1 null=0 count=2");
    EXPECT_EQ(run.Result("qi device device8:"), "qi device device8: hr=0x00000000 same=1 null=0 count=2");
    EXPECT_EQ(run.Result("qi device d3d8:"), "qi device d3d8: hr=0x80004002 same=0 null=1 count=1");
    EXPECT_EQ(run.Result("qi bb surface8:"), "qi bb surface8: hr=0x00000000 same=1 null=0 count=2");
    EXPECT_EQ(run.Result("qi bb unknown:"), "qi bb unknown: hr=0x00000000 same=1 null=0 count=2");
    EXPECT_EQ(run.Result("qi bb texture8:"), "qi bb texture8: hr=0x80004002 same=0 null=1 count=1");
    EXPECT_EQ(run.Result("qi bb device8:"), "qi bb device8: hr=0x80004002 same=0 null=1 count=1");
}

TEST(AdapterOnWine, ValidateExportsAcceptAnythingAndClearTheErrorText) {
    // The script creates neither a window nor a Direct3D object, so the two exports must work
    // without any renderer state.
    HostRun run = RunScript("validate\n");
    EXPECT_EQ(run.Result("validate:"),
              "validate: pixel=0x00000000 cleared=1 vertex=0x00000000 cleared=1 notext=0x00000000/0x00000000 mute=1");
}

// ---------------------------------------------------------------------------------------------------------------
// The device and its emulated back buffer.

TEST(DeviceOnWine, CreateDeviceLogsTheGameParametersAndReportsTheGameFlagsPureDeviceIncluded) {
    // The flags are 0x50, the host's usual 0x40 plus the pure device bit 0x10. The game must read
    // back 0x50 even if the device underneath is created with other flags.
    HostRun run = RunScript("window 640 480\ncreate\ndevice flags=0x50 fmt=23 depth=1 depthfmt=75\ncreationparams\n");
    EXPECT_EQ(run.Result("device:"), "device: hr=0x00000000 null=0") << run.Dump();
    EXPECT_EQ(run.Result("creationparams:"),
              "creationparams: hr=0x00000000 adapter=0 type=1 window=1 flags=0x00000050");
    std::vector<std::string> lines = run.LogLines("CreateDevice adapter=0 flags=0x00000050 window=");
    ASSERT_EQ(lines.size(), 1u) << run.Dump();
    // This log line shows the request as the game made it, so the size is still 0x0. The back
    // buffer line checked next shows the size it became, 640x480.
    EXPECT_NE(lines[0].find(" 0x0 windowed=1 fmt=23 depth=1/75 ms=0 swap=1"), std::string::npos) << lines[0];
    EXPECT_EQ(run.LogLines("Back buffer 640x480 msaa=0 depth=1").size(), 1u) << run.Dump();
    EXPECT_EQ(run.LogLines("Device created").size(), 1u);
}

TEST(DeviceOnWine, BackBufferTakesTheClientSizeForZeroAndIsAlwaysX8R8G8B8) {
    // The device asks for format 23 and the reset for 25, yet both descriptions must say 22. The
    // sizes in bytes confirm four bytes per pixel: 640 * 480 * 4 = 1228800 and 1024 * 600 * 4 =
    // 2457600.
    HostRun run = RunScript(
        "window 640 480\ncreate\ndevice fmt=23\nbackbuffer bb 0\ndesc bb\n"
        "resize 1024 600\nreset w=0 h=0 fmt=25\nbackbuffer after 0\ndesc after\n");
    EXPECT_EQ(run.Result("desc bb:"),
              "desc bb: hr=0x00000000 640x480 fmt=22 pool=0 type=1 usage=0x1 size=1228800 ms=0");
    EXPECT_EQ(run.Result("resize:"), "resize: 1024x600");
    // The size actually used is written back; the format the game asked for is not.
    EXPECT_EQ(run.Result("reset:"), "reset: hr=0x00000000 size=1024x600 fmt=25");
    EXPECT_EQ(run.Result("desc after:"),
              "desc after: hr=0x00000000 1024x600 fmt=22 pool=0 type=1 usage=0x1 size=2457600 ms=0");
}

TEST(DeviceOnWine, DeviceWindowFallsBackToTheFocusWindow) {
    // The unusual window size of 300x200 makes the source visible: with no device window given,
    // only the focus window can supply these numbers.
    HostRun run = RunScript("window 300 200\ncreate\ndevice window=none\ncreationparams\nbackbuffer bb 0\ndesc bb\n");
    EXPECT_EQ(run.Result("creationparams:"),
              "creationparams: hr=0x00000000 adapter=0 type=1 window=1 flags=0x00000040");
    // The prefix runs on into the next field so that the height is matched completely; "300x200"
    // alone would also accept 300x2000.
    EXPECT_PRED2(StartsWith, run.Result("desc bb:"), "desc bb: hr=0x00000000 300x200 fm");
}

TEST(DeviceOnWine, GetBackBufferHandsOutIndexZeroOnlyWithOneReferencePerCall) {
    // The two failing calls come first and must leave the out pointer as it was. Then a and b
    // receive the same surface, one reference each, so the count is 2 and the releases return 1
    // and 0.
    HostRun run = RunScript(std::string(kDevice) +
                            "backbuffer one 1\nbackbuffer none nullout\nbackbuffer a 0\nbackbuffer b 0\nsame a b\n"
                            "count a\nsurfacedevice a\nrelease a\nrelease b\n");
    EXPECT_EQ(run.Result("backbuffer one:"), "backbuffer one: hr=0x8876086c untouched=1");
    EXPECT_EQ(run.Result("backbuffer none:"), "backbuffer none: hr=0x8876086c untouched=1");
    EXPECT_EQ(run.Result("backbuffer a:"), "backbuffer a: hr=0x00000000 untouched=0");
    EXPECT_EQ(run.Result("same a b:"), "same a b: 1");
    // Direct3D 8's implicit back buffer counts the game's references only.
    EXPECT_EQ(run.Result("count a:"), "count a: 2");
    // Asking the surface for its device must not change the surface's own count: the release that
    // follows still goes from 2 to 1.
    EXPECT_EQ(run.Result("surfacedevice a:"), "surfacedevice a: hr=0x00000000 same=1");
    EXPECT_EQ(run.Result("release a:"), "release a: 1");
    EXPECT_EQ(run.Result("release b:"), "release b: 0");
}

TEST(DeviceOnWine, DeviceHoldsOneReferenceOnItsDirect3DObjectUntilItIsDestroyed) {
    // The count is taken at four moments: after creation, with a device, after GetDirect3D, and
    // after the device is gone. The results keep script order, so the index into counts is the
    // moment.
    HostRun run = RunScript(
        "window 320 240\ncreate\ncount d3d\ndevice\ncount d3d\ncount device\ngetd3d\ncount d3d\n"
        "release device\ncount d3d\nrelease d3d\n");
    std::vector<std::string> counts = run.Results("count d3d:");
    ASSERT_EQ(counts.size(), 4u) << run.Dump();
    EXPECT_EQ(counts[0], "count d3d: 1");
    EXPECT_EQ(counts[1], "count d3d: 2");
    EXPECT_EQ(counts[2], "count d3d: 2") << "GetDirect3D's reference was given back";
    EXPECT_EQ(counts[3], "count d3d: 1");
    EXPECT_EQ(run.Result("count device:"), "count device: 1");
    EXPECT_EQ(run.Result("getd3d:"), "getd3d: hr=0x00000000 same=1");
    EXPECT_EQ(run.Result("release device:"), "release device: 0");
    // Reaching 0 here proves that the destroyed device left no reference behind; one left over
    // would show as 1.
    EXPECT_EQ(run.Result("release d3d:"), "release d3d: 0");
}

TEST(DeviceOnWine, ResetMakesANewBackBufferWhileTheOldSurfaceTheGameHoldsStaysUsable) {
    // The old surface is deliberately kept across the reset. Its description is read afterwards,
    // so it must still be alive and have its former size while the device already uses the new
    // one.
    HostRun run = RunScript(std::string(kDevice) +
                            "backbuffer old 0\nreset w=320 h=200 depth=1 depthfmt=77 interval=2\nbackbuffer new 0\n"
                            "same old new\ndesc old\ndesc new\ncount old\npresent\n");
    EXPECT_EQ(run.Result("reset:"), "reset: hr=0x00000000 size=320x200 fmt=22");
    EXPECT_EQ(run.Result("same old new:"), "same old new: 0");
    EXPECT_PRED2(StartsWith, run.Result("desc old:"), "desc old: hr=0x00000000 640x480 fm");
    EXPECT_PRED2(StartsWith, run.Result("desc new:"), "desc new: hr=0x00000000 320x200 fm");
    EXPECT_EQ(run.Result("count old:"), "count old: 1") << "the device gave up its reference on the old back buffer";
    EXPECT_EQ(run.Result("present:"), "present: hr=0x00000000");
    // The log has to repeat the game's own values, including the depth format 77 and the interval
    // 2.
    EXPECT_EQ(run.LogLines("Reset 320x200 windowed=1 fmt=22 depth=1/77 ms=0 swap=1 interval=2").size(), 1u)
        << run.Dump();
    EXPECT_EQ(run.LogLines("Back buffer 320x200 msaa=0 depth=1").size(), 1u);
}

TEST(DeviceOnWine, ResetWithoutParametersFailsAndChangesNothing) {
    // The surface is fetched before and after the failed call. The same pointer shows that the
    // back buffer was not rebuilt, and the Present shows that the device still works.
    HostRun run = RunScript(std::string(kDevice) +
                            "backbuffer before 0\nreset null=1\nbackbuffer after 0\nsame before after\n"
                            "present\n");
    EXPECT_PRED2(StartsWith, run.Result("reset:"), "reset: hr=0x8876086c");
    EXPECT_EQ(run.Result("same before after:"), "same before after: 1");
    EXPECT_EQ(run.Result("present:"), "present: hr=0x00000000");
    // A call without parameters has nothing to report, so it must not leave a reset line in the
    // log.
    EXPECT_TRUE(run.LogLines("Reset ").empty());
}

TEST(DeviceOnWine, ResetWhoseDepthSurfaceFailsKeepsABackBufferSoPresentStillWorks) {
    // 0x7fff is no usable depth format, so the depth surface fails after valid sizes were given.
    // The log shows the same value in decimal, 32767.
    HostRun run = RunScript(std::string(kDevice) +
                            "reset w=400 h=300 depth=1 depthfmt=0x7fff\nbackbuffer bb 0\ndesc bb\n"
                            "present\n");
    std::string reset = run.Result("reset:");
    EXPECT_FALSE(StartsWith(reset, "reset: hr=0x00000000")) << run.Dump();
    EXPECT_EQ(run.LogLines("CreateDepthStencilSurface (auto 400x300 fmt=32767) failed 0x").size(), 1u) << run.Dump();
    EXPECT_EQ(run.Result("backbuffer bb:"), "backbuffer bb: hr=0x00000000 untouched=0");
    // The size is the new 400x300 and not the former 640x480: the failed reset has already
    // replaced the back buffer, and the device keeps that new one.
    EXPECT_PRED2(StartsWith, run.Result("desc bb:"), "desc bb: hr=0x00000000 400x300 fm");
    EXPECT_EQ(run.Result("present:"), "present: hr=0x00000000");
}

TEST(DeviceOnWine, SimpleQueriesAnswerAsDirect3D8GamesExpect) {
    // These calls need nothing but a fresh device. Unsupported features must answer with an error
    // code instead of success, because a game decides by the code whether to go on using them.
    HostRun run = RunScript(std::string(kDevice) + "simple\ntexmem\ndevdisplaymode\n");
    EXPECT_EQ(run.Result("simple:"),
              "simple: coop=0x00000000 discard=0x00000000 info=0x00000001 swapchain=0x8876086a/1 cursor=0x8876086c "
              "patch=0x8876086c tripatch=0x8876086c deletepatch=0x8876086c "
              "nulls=0x8876086c/0x8876086c/0x8876086c/0x8876086c");
    EXPECT_EQ(run.LogLines("CreateAdditionalSwapChain: not supported").size(), 1u);
    // Eight characters are the label "texmem:" and its space, so the conversion starts at the
    // number. The value has to be above zero and at most 1 GiB, however much memory the adapter
    // has.
    unsigned long memory = std::strtoul(run.Result("texmem:").substr(8).c_str(), nullptr, 10);
    EXPECT_GT(memory, 0ul);
    EXPECT_LE(memory, 0x40000000ul);
    EXPECT_NE(run.Result("devdisplaymode:").find("hr=0x00000000"), std::string::npos);
    EXPECT_NE(run.Result("devdisplaymode:").find(" fmt=22"), std::string::npos);
}

TEST(DeviceOnWine, GammaRampStartsAsIdentityAndIsStoredAsGiven) {
    // The identity ramp holds index * 257, which spreads 0 to 255 over the full 16 bits: 10 gives
    // 2570 and 255 gives 65535. Setting entry 10 to 100 changes only the first of its three
    // values, and entry 255 keeps its own.
    HostRun run = RunScript(std::string(kDevice) + "getgamma 10\ngamma entry 10 100\ngetgamma 10\ngetgamma 255\n");
    std::vector<std::string> lines = run.Results("getgamma ");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "getgamma 10: 2570 2570 2570");
    EXPECT_EQ(lines[1], "getgamma 10: 100 2570 2570");
    EXPECT_EQ(lines[2], "getgamma 255: 65535 65535 65535");
}

TEST(DeviceOnWine, MultisamplingFollowsTheSettingsOrTheGameAndDropsWhatTheAdapterCannotDo) {
    // The rows cover a setting that applies alone, a setting of 1 that leaves the choice to the
    // game, a setting that overrides the game, and no multisampling at all.
    struct Case {
        int settingsSamples;
        int gameSamples;
    } cases[] = {{4, 0}, {1, 4}, {8, 4}, {0, 0}};
    for (const Case& c : cases) {
        HostOptions options;
        options.settings = "[Graphics]\nMSAA=" + std::to_string(c.settingsSamples) + "\n";
        std::string script = "window 320 240\ncreate\ncheckms 2\ncheckms 4\ncheckms 8\ndevice ms=" +
                             std::to_string(c.gameSamples) + "\n";
        // Each case runs under its own name, made from the settings value. That value must stay
        // different in every row, or two runs would share a name.
        HostRun run = RunHost(CurrentTestName() + "/" + std::to_string(c.settingsSamples), script, options);
        // A setting of 2 or more wins. Below that the game's count is taken, so {1, 4} wants 4 and
        // {8, 4} wants 8.
        int wanted = c.settingsSamples >= 2 ? c.settingsSamples : c.gameSamples;
        // The script's own checkms answers decide what to expect, so the test holds on any
        // adapter. A new row may only want a count that the script asks about, otherwise no answer
        // is found and it counts as unsupported.
        bool supported = wanted == 0 || run.Result("checkms " + std::to_string(wanted) + ":").find("hr=0x00000000") !=
                                            std::string::npos;
        // An adapter that cannot do the settings' count gets no multisampling, not the game's own count.
        std::string expected = "Back buffer 320x240 msaa=" + std::to_string(supported ? wanted : 0) + " depth=0";
        EXPECT_EQ(run.LogLines(expected).size(), 1u) << run.Dump();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The state block shared with the core.

TEST(SharedStateOnWine, UiDrawsEnlargeViewportsOnlyWhileTheCoreCountsThem) {
    HostOptions options;
    options.core = true;
    // The scale is set first and the draw depth second, so each can be seen to do nothing alone.
    // The 1280x960 target is large enough that no scaled viewport here is cut at its edge.
    HostRun run = RunScript(
        "core\nwindow 1280 960\ncreate\ndevice\nshared uiScale 1.5\nviewport 1 0 800 600 0.25 0.75\n"
        "shared uiDrawDepth 1\nviewport 1 0 800 600 0.25 0.75\nviewport 3 5 11 7\n"
        "shared uiDrawDepth 2\nviewport 0 0 853 640\n"
        "shared uiDrawDepth 0\nviewport 1 0 800 600\n",
        options);
    std::vector<std::string> ports = run.Results("viewport:");
    ASSERT_EQ(ports.size(), 5u) << run.Dump();
    EXPECT_EQ(Viewport(ports[0]), "1 0 800 600 0.25 0.75") << "uiScale alone changes nothing";
    // Traced at 1.5: x is 1 * 1.5 + 0.5 = 2, the width 1200.5 becomes 1200 and the height 900.5
    // becomes 900. The depth range is passed through unscaled.
    EXPECT_EQ(Viewport(ports[1]), "2 0 1200 900 0.25 0.75");
    EXPECT_EQ(Viewport(ports[2]), "5 8 17 11 0 1") << "each value times the scale plus 0.5, truncated";
    // A draw depth of 2 scales once, just as 1 does: 853 * 1.5 + 0.5 is 1280 and 640 becomes 960.
    // Nested UI draws must not multiply the scale.
    EXPECT_EQ(Viewport(ports[3]), "0 0 1280 960 0 1");
    EXPECT_EQ(Viewport(ports[4]), "1 0 800 600 0 1");
}

TEST(SharedStateOnWine, ScaledUiViewportStaysInsideTheRenderTarget) {
    HostOptions options;
    options.core = true;
    // The target is 800x600 and the scale 1.5, so each of these viewports would reach beyond the
    // edge if it were only enlarged.
    HostRun run = RunScript(
        "core\nwindow 800 600\ncreate\ndevice\nshared uiScale 1.5\nshared uiDrawDepth 1\n"
        "viewport 0 0 800 600\nviewport 1 0 799 600\nviewport 400 300 400 300\nviewport 700 500 100 100\n",
        options);
    std::vector<std::string> ports = run.Results("viewport:");
    ASSERT_EQ(ports.size(), 4u) << run.Dump();
    EXPECT_EQ(Viewport(ports[0]), "0 0 800 600 0 1");
    // x becomes 2 and the width 1199, but only 800 - 2 = 798 pixels are left beside it. The height
    // 900 is cut to 600.
    EXPECT_EQ(Viewport(ports[1]), "2 0 798 600 0 1");
    EXPECT_EQ(Viewport(ports[2]), "600 450 200 150 0 1");
    // The scaled origin 1050, 750 lies outside, so it is moved to the corner 800, 600 and no size
    // remains. The call must still succeed, as the loop below checks for every viewport.
    EXPECT_EQ(Viewport(ports[3]), "800 600 0 0 0 1");
    for (const std::string& port : ports) EXPECT_PRED2(StartsWith, port, "viewport: hr=0x00000000");
}

TEST(SharedStateOnWine, MovieFramesAreNarrowedToTheirAspectAndUiScalingWins) {
    HostOptions options;
    options.core = true;
    // The movie is 16:9. The first target is taller than that, the second wider and the third
    // viewport a square away from the origin, so bars are needed on different sides.
    HostRun run = RunScript(
        "core\nwindow 1024 768\ncreate\ndevice\nshared movieAspect 1.7777778\nviewport 0 0 1024 768\n"
        "reset w=1600 h=600\nviewport 0 0 1600 600\nviewport 10 20 300 300\n"
        "shared uiScale 1\nshared uiDrawDepth 1\nviewport 0 0 1600 600\n"
        "shared uiDrawDepth 0\nshared movieAspect 0\nviewport 0 0 1600 600\n",
        options);
    std::vector<std::string> ports = run.Results("viewport:");
    ASSERT_EQ(ports.size(), 5u) << run.Dump();
    // The width is kept and the height becomes 1024 / 1.7777778 = 576. The remaining 192 rows are
    // split evenly, which puts y at 96.
    EXPECT_EQ(Viewport(ports[0]), "0 96 1024 576 0 1");
    // Here the height is kept: 600 * 1.7777778 is 1066.67, rounded to 1067. Half of the remaining
    // 533 columns is 266.5, cut to 266.
    EXPECT_EQ(Viewport(ports[1]), "266 0 1067 600 0 1");
    // The height is 300 / 1.7777778 = 168.75, rounded to 169. Half of the remaining 131 rows is
    // 65, added to the viewport's own y of 20.
    EXPECT_EQ(Viewport(ports[2]), "10 85 300 169 0 1");
    // The UI scale is 1 here, so scaling itself changes nothing and an unchanged viewport can only
    // mean that the movie aspect was skipped.
    EXPECT_EQ(Viewport(ports[3]), "0 0 1600 600 0 1") << "no letterbox while UI draws are scaled";
    EXPECT_EQ(Viewport(ports[4]), "0 0 1600 600 0 1");
}

TEST(SharedStateOnWine, BackBufferSizeIsPublishedAtCreationAndReset) {
    HostOptions options;
    options.core = true;
    // The width is read once before any device exists and must still be 0. The height is not read
    // at that point, so heights[0] belongs with widths[1] and heights[1] with widths[2].
    HostRun run = RunScript(
        "core\nwindow 640 480\ngetshared backBufferWidth\ncreate\ndevice\ngetshared backBufferWidth\n"
        "getshared backBufferHeight\nreset w=320 h=200\ngetshared backBufferWidth\n"
        "getshared backBufferHeight\n",
        options);
    std::vector<std::string> widths = run.Results("getshared backBufferWidth:");
    std::vector<std::string> heights = run.Results("getshared backBufferHeight:");
    ASSERT_EQ(widths.size(), 3u) << run.Dump();
    ASSERT_EQ(heights.size(), 2u);
    EXPECT_EQ(widths[0], "getshared backBufferWidth: 0");
    EXPECT_EQ(widths[1], "getshared backBufferWidth: 640");
    EXPECT_EQ(heights[0], "getshared backBufferHeight: 480");
    EXPECT_EQ(widths[2], "getshared backBufferWidth: 320");
    EXPECT_EQ(heights[1], "getshared backBufferHeight: 200");
}

TEST(SharedStateOnWine, CoreIsFoundAfterItLoadedTheSystemDirectInput) {
    HostOptions options;
    options.core = true;
    // The system copy is loaded as well, as the core does for the game's first DirectInput call.
    HostRun run = RunScript(
        "core\nwindow 640 480\ncreate\nsystemdinput\ndevice\nshared uiScale 2\nshared uiDrawDepth 1\n"
        "viewport 0 0 320 240\ngetshared backBufferWidth\nrelease device\ndevice\n",
        options);
    // This confirms the situation under test: a lookup by the bare library name now gives the
    // system copy, so the renderer cannot find the core by that name alone.
    EXPECT_EQ(run.Result("systemdinput:"), "systemdinput: loaded=1 byname=system") << run.Dump();
    // The doubled size shows that the renderer really reads the core's state block, beyond having
    // logged a path.
    EXPECT_EQ(Viewport(run.Result("viewport:")), "0 0 640 480 0 1");
    EXPECT_EQ(run.Result("getshared backBufferWidth:"), "getshared backBufferWidth: 640");
    std::vector<std::string> found = run.LogLines("Core library found: ");
    ASSERT_EQ(found.size(), 1u) << "logged once for two devices\n" << run.Dump();
    EXPECT_NE(found[0].find("\\dinput8.dll"), std::string::npos);
    EXPECT_EQ(found[0].find("system32"), std::string::npos) << found[0];
    EXPECT_TRUE(run.LogLines("Core library not loaded").empty());
}

TEST(SharedStateOnWine, WithoutACoreTheRendererRunsWithoutTheSharedFeatures) {
    // The system library is loaded but no core, so the renderer must not take the former for the
    // latter. A second device is made to see whether the missing core is reported again.
    HostRun run = RunScript(
        "systemdinput\nwindow 640 480\ncreate\ndevice\nviewport 1 2 300 200\nclear 0xff00ff00\npresent 2\n"
        "release device\ndevice\npresent\n");
    EXPECT_EQ(run.Result("systemdinput:"), "systemdinput: loaded=1 byname=system");
    EXPECT_EQ(Viewport(run.Result("viewport:")), "1 2 300 200 0 1");
    for (const std::string& line : run.Results("present:")) EXPECT_EQ(line, "present: hr=0x00000000");
    // The number is checked before the loop because a loop over an empty list would pass without
    // testing anything.
    EXPECT_EQ(run.Results("device:").size(), 2u);
    for (const std::string& line : run.Results("device:")) EXPECT_EQ(line, "device: hr=0x00000000 null=0");
    EXPECT_EQ(run.LogLines("Core library not loaded").size(), 1u) << run.Dump();
}

TEST(SharedStateOnWine, SettingsAreReloadedAtThePresentAfterEachGenerationChange) {
    HostOptions options;
    options.core = true;
    options.settings = "[Graphics]\nLegacyRenderer=0\n";
    // Which Direct3D 8 a new Direct3DCreate8 hands out shows which settings the renderer holds.
    HostRun run = RunScript(
        "core\nwindow 320 240\ncreate\ndevice\nini Graphics LegacyRenderer 1\npresent\ncreate\n"
        "shared settingsGeneration 1\npresent\ncreate\n"
        "ini Graphics LegacyRenderer 0\npresent\npresent\ncreate\n"
        "shared settingsGeneration 2147483647\npresent\ncreate\n"
        "ini Graphics LegacyRenderer 1\nshared settingsGeneration -2147483648\npresent\ncreate\n",
        options);
    std::vector<std::string> creates = run.Results("create:");
    ASSERT_EQ(creates.size(), 6u) << run.Dump();
    // The first letter of the directory is left out so that both "System32" and "system32" match.
    auto legacy = [](const std::string& line) {
        return line.find("\\d3d8.dll") != std::string::npos && line.find("ystem32") != std::string::npos;
    };
    EXPECT_FALSE(legacy(creates[0]));
    EXPECT_FALSE(legacy(creates[1])) << "no reload without a new generation";
    EXPECT_TRUE(legacy(creates[2])) << "reloaded at the first Present after the change";
    EXPECT_TRUE(legacy(creates[3])) << "later Presents do not reload again";
    // The file has said 0 since before the last probe, but only this new generation brings it in.
    EXPECT_FALSE(legacy(creates[4]));
    // The generation goes from the largest to the smallest 32-bit value. A test for "greater than"
    // would miss this step, so the renderer has to compare for inequality.
    EXPECT_TRUE(legacy(creates[5])) << "a generation that wrapped around still differs";
}

TEST(LegacyRendererOnWine, LegacySwitchHandsOutTheSystemDirect3D8AndNothingElseRuns) {
    HostOptions options;
    options.core = true;
    options.settings = "[Graphics]\nLegacyRenderer=1\n";
    // Direct3D is created twice to show that the switch applies to every call. The device then
    // clears and presents, so the system library's objects must be usable and not merely handed
    // out.
    HostRun run =
        RunScript("core\nwindow 320 240\ncreate\ncreate\ndevice\nclear 0xff0000ff\npresent\nrelease device\n", options);
    std::vector<std::string> creates = run.Results("create:");
    ASSERT_EQ(creates.size(), 2u);
    for (const std::string& line : creates) {
        EXPECT_NE(line.find("ystem32\\d3d8.dll"), std::string::npos) << line;
    }
    EXPECT_EQ(run.Result("device:"), "device: hr=0x00000000 null=0");
    EXPECT_EQ(run.Result("present:"), "present: hr=0x00000000");
    EXPECT_EQ(run.LogLines("Direct3DCreate8(sdk=220): legacy system renderer").size(), 2u) << run.Dump();
    // The banner and the two legacy lines: nothing of the renderer's own adapter or device ran.
    EXPECT_EQ(run.log.size(), 3u) << run.Dump();
}

}  // namespace
