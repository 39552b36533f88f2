// The core's checked access to engine object fields, against the stand-in engine's object world.
#include <gtest/gtest.h>

#include "ProbeSupport.h"

using namespace kelvane::test;

// A refusal shows in two places: the probe's result is 0 and the core's log names the field and
// the reason.
TEST(EngineFields, ReadAndWriteOnlyObjectsOfTheExpectedClassAndMemoryThatIsThere) {
    ProbeRun run = RunProbe("EngineFields/Checks", L"fields");
    EXPECT_EQ(run.Value("typed write"), "=1");
    EXPECT_EQ(run.Value("typed read"), "=1 value=77");
    // The -1 shows that the refused read left the caller's variable alone.
    EXPECT_EQ(run.Value("typed other class read"), "=0 write=0 value=-1") << "an object of another class is left alone";
    EXPECT_EQ(run.Value("unknown class read"), "=0");
    EXPECT_EQ(run.Value("far read"), "=0 null=0");
    // Code pages can be read but not written, so the two directions need separate checks.
    EXPECT_EQ(run.Value("code read"), "=1 write=0");
    // Both the read and the write were refused, yet only one line is expected.
    EXPECT_EQ(
        CountLines(run.log, "Engine field probe typed: the object is GameEngine, not of class GUIComponent: skipped"),
        1);
    EXPECT_EQ(
        CountLines(
            run.log,
            "Engine field probe unknown class: the object is VarnComboControl, not of class NoSuchClass: skipped"),
        1);
    EXPECT_EQ(CountLines(run.log, "Engine field probe far (offset 0x7FFFFF00) is not readable memory: skipped"), 1);
    EXPECT_EQ(CountLines(run.log, "Engine field probe code (offset 0x0) is not writable memory: skipped"), 1);
    EXPECT_EQ(CountLines(run.log, "probe typed (offset"), 0) << "a null object is the caller's ordinary case: no line";
}
