// Engine objects and script calls against the stand-in engine's object world.
#include <gtest/gtest.h>

#include <memory>

#include "ProbeSupport.h"

using namespace kelvane::test;

// Each test runs the bridge scenario in its own folder (the tests run as separate processes, side by side).
class ScriptBridge : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is named after the running test, so two of these tests running side by side
        // do not share a journal or a log. The whole scenario runs here, before the test body, and
        // each body then just reads the recorded lines.
        run_ = std::make_unique<ProbeRun>(RunProbe(
            std::string("ScriptBridge/") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), L"bridge"));
    }
    std::unique_ptr<ProbeRun> run_;
};

// Value returns the rest of the line, equals sign included, from the first line that holds the
// key. The key "font" is also the start of "font of wrong class", so the probe has to write the
// plain font line first.
TEST_F(ScriptBridge, FindsObjectsAndClassesByName) {
    const ProbeRun& run = *run_;
    EXPECT_EQ(run.Value("FindClass combo"), "=1");
    EXPECT_EQ(run.Value("FindClass missing"), "=00000000");
    EXPECT_EQ(run.Value("font"), "=MenuFont class=Font");
    EXPECT_EQ(run.Value("font of wrong class"), "=00000000");
    EXPECT_EQ(run.Value("null name"), "=[] class=null");
    EXPECT_EQ(run.Value("combo class"), "=VarnComboControl");
    EXPECT_EQ(run.Value("combo is component"), "=1 page=0 null=0");
}

TEST_F(ScriptBridge, PropertyWalkFollowsParentsSubclassWinsCaseIgnoredNonPropertiesSkipped) {
    const ProbeRun& run = *run_;
    // The offsets sit four bytes apart: Shared at 0x28 and OnlyBase at 0x2c in the base, then the
    // derived class's own Shared at 0x30. Asking the derived class for Shared must give 0x30 and
    // not the parent's 0x28, while OnlyBase is reached through the parent.
    EXPECT_EQ(run.Value("offset derived Shared"), "=0x30 shared=0x30");
    EXPECT_EQ(run.Value("offset base Shared"), "=0x28");
    EXPECT_EQ(run.Value("offset derived OnlyBase"), "=0x2c");
    EXPECT_EQ(run.Value("offset derived Lookalike"), "=0x34");  // the function of that name is not a property
    EXPECT_EQ(run.Value("offset missing"), "=-1 null=-1");
}

TEST_F(ScriptBridge, TypedPropertiesReadAndWriteOnlyTheirOwnBits) {
    const ProbeRun& run = *run_;
    EXPECT_EQ(run.Value("bChecked before"), "=0");
    // Both flags live in one word. Setting bChecked gives 0x3 and clearing bVisible then leaves
    // 0x2, so bChecked is bit 0x2 and bVisible bit 0x1. A write to the whole word would lose the
    // neighbour's bit.
    EXPECT_EQ(run.Value("bChecked after"), "=1 word=0x3");
    EXPECT_EQ(run.Value("bVisible cleared"), " word=0x2");
    EXPECT_EQ(run.Value("WinWidth"), "=0.25 missing=-1");
}

TEST_F(ScriptBridge, PropertyOfAnotherTypeIsNeitherReadNorWrittenAndLoggedOnce) {
    const ProbeRun& run = *run_;
    // The mismatched read is tried three times and gives -7 each time, yet the log below holds a
    // single line for it.
    EXPECT_EQ(CountLines(run.journal, "probe Index as float=-7"), 3);
    EXPECT_EQ(run.Value("Index as bool"), "=0");
    // This is the value the typed test reads for WinWidth, so the refused string write left the
    // float's bytes alone.
    EXPECT_EQ(run.Value("WinWidth after string write"), "=0.25");
    EXPECT_EQ(CountLines(run.log, "Engine property VarnComboControl.Index is IntProperty, not FloatProperty: skipped"),
              1);
    EXPECT_EQ(
        CountLines(run.log, "Engine property VarnComboControl.WinWidth is FloatProperty, not StrProperty: skipped"), 1);
}

TEST_F(ScriptBridge, StringPropertiesGoThroughTheEngineArray) {
    const ProbeRun& run = *run_;
    EXPECT_EQ(run.Value("Text engine"), "=[Resolution] core=[Resolution]");
    // The count includes the terminator: the text has 30 characters, so the array holds 31.
    EXPECT_EQ(run.Value("Text grown engine"), "=[A much longer text than before] count=31");
    // An array holding just a terminator has count 1 but must read back as an empty text.
    EXPECT_EQ(run.Value("Text terminator only"), "=[] count=1");
    EXPECT_EQ(run.Value("Text missing"), "=[]");
}

TEST_F(ScriptBridge, InsertArrayItemAppendsForMinusOneAndPastTheEndAndInsertsAtTheFront) {
    const ProbeRun& run = *run_;
    // The order shows where each item landed: 5 was put in front and the others follow it. The
    // trailing space belongs to the probe's line and has to match too.
    EXPECT_EQ(run.Value("Controls"), "=5 10 20 30 ");
    // A missing array gives a null data pointer with count 0, and inserting into it reports
    // failure.
    EXPECT_EQ(run.Value("missing array"), "=00000000,0 insert=0");
}

TEST_F(ScriptBridge, ScriptCallPassesArgumentsAndReturnsTheResult) {
    const ProbeRun& run = *run_;
    EXPECT_EQ(run.Value("CreateControl call"), "=1");
    EXPECT_GE(FindLine(run.journal, "VarnMenu.CreateControl VarnComboControl 308 0 300 29"), 0);
    // The 300 here is the third number passed to CreateControl in the line above, so the argument
    // reached its own slot and the returned object is the new control.
    EXPECT_EQ(run.Value("created class"), "=VarnComboControl WinWidth=300");
    EXPECT_GE(FindLine(run.journal, "VarnComboControl.SetSelectedIndex 3"), 0);
    EXPECT_EQ(run.Value("Index after select"), "=3");
    // Parameter offsets start at 0, so 0 means found. A parameter that does not exist gives -1, as
    // the SetArrows check in the unresolved-function test shows.
    EXPECT_EQ(run.Value("SetSelectedIndex param ind"), "=0");
}

TEST_F(ScriptBridge, StringArgumentsStayValidWhateverTheCallerDoesWithItsOwnText) {
    const ProbeRun& run = *run_;
    // The caller overwrote its buffer before the call: the engine still reads the text it was given.
    EXPECT_GE(FindLine(run.journal, "VarnComboControl.AddItem \"Ultra\""), 0);
    // Six strings kept by one call object, short and long: each header still points at its own text.
    EXPECT_GE(
        FindLine(run.journal, "ProbeDerived.TakesStrings a|bb|ccc|a text that does not fit a short-string buffer|e||"),
        0);
    // The sixth string is empty, hence the two bars at the end of the line above. The result 77
    // shows that the return value is still read correctly behind six string headers.
    EXPECT_EQ(run.Value("TakesStrings call"), "=1 result=77");
}

TEST_F(ScriptBridge, StringArgumentsLiveInEngineBuffersThatTheScriptMayReallocate) {
    const ProbeRun& run = *run_;
    EXPECT_GE(FindLine(run.journal, "ProbeDerived.RewritesString got [Short]"), 0);
    // The engine reallocated and finally freed only buffers of its own.
    EXPECT_EQ(CountLines(run.journal, "ENGINE FAULT"), 0);
    int called = FindLine(run.journal, "probe RewritesString call=1");
    int destroyed = FindLine(run.journal, "probe RewritesString destroyed");
    ASSERT_GE(called, 0);
    // The search starts at the call line, so a buffer emptied earlier in the scenario cannot
    // satisfy the check.
    int given = FindLine(run.journal, "FArray::Empty size=1 slack=0", called);
    EXPECT_GT(given, called);  // the reallocated buffer goes back to the engine with the call object
    // A missing "destroyed" line gives -1 and fails here as well, because the line found before it
    // has to be above zero.
    EXPECT_LT(given, destroyed);
}

TEST_F(ScriptBridge, UnresolvedFunctionsAreNotCalledAndLoggedOnce) {
    const ProbeRun& run = *run_;
    // Three attempts, one log line: the miss is reported the first time and the later calls fail
    // silently.
    EXPECT_EQ(CountLines(run.journal, "probe NoSuchFunction call=0"), 3);
    EXPECT_EQ(CountLines(run.log, "Script: VarnComboControl.NoSuchFunction not found"), 1);
    EXPECT_EQ(run.Value("null object call"), "=0");
    // With no object there is no class name to print, so the line says "null" in its place.
    EXPECT_GE(FindLine(run.log, "Script: null.AddItem not found"), 0);
    EXPECT_EQ(run.Value("unnamed call"), "=0");
    EXPECT_GE(FindLine(run.log, "Script: VarnComboControl.NeverNamedAnywhere not found"), 0);
    // A function without a result: 0, and the missing parameter logged once.
    EXPECT_EQ(CountLines(run.journal, "probe SetArrows result=0"), 2);
    EXPECT_EQ(CountLines(run.log, "Script: parameter ReturnValue not found"), 1);
    EXPECT_EQ(run.Value("SetArrows call"), "=1 param ind=-1");
    // More than 512 bytes of parameters: never called, nothing logged.
    EXPECT_EQ(run.Value("Huge call"), "=0 param=-1");
    // The engine writes a line when a script function of this kind runs, so no line means the call
    // was stopped before it reached the engine.
    EXPECT_EQ(CountLines(run.journal, "ProbeDerived.Huge"), 0);
    EXPECT_EQ(CountLines(run.log, "Huge"), 0);
}

TEST(ScriptBridgeLayout, ObjectsOfAnotherLayoutAreSkippedWithALineNotACrash) {
    ProbeRun run = RunProbe("ScriptBridge/Layout", L"layout");
    // Exit code 0 shows that the probe reached its normal end although it was given objects with
    // bad pointers.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.Value("bad class offset"), "=-1 class=[] isA=0");
    EXPECT_EQ(run.Value("bad class call"), "=0");
    // The first property lies before the break in the chain and is still found at 0x28; the second
    // lies behind it and counts as missing.
    EXPECT_EQ(run.Value("broken chain first"), "=0x28 second=-1");
    EXPECT_EQ(run.Value("bad string"), "=[]");
    EXPECT_EQ(run.Value("bad array"), "=00000000,0");
    EXPECT_EQ(run.Value("far float"), "=-3");
    EXPECT_GE(FindLine(run.log, "Engine string VarnComboControl.Text is not in readable memory: skipped"), 0);
    EXPECT_GE(FindLine(run.log, "Engine array VarnComboControl.Items is not in readable memory: skipped"), 0);
    EXPECT_GE(FindLine(run.log, "Engine property ProbeFar.Far is not in readable memory: skipped"), 0);
}

TEST(ScriptBridgeLayout, MissingFontClassIsLookedUpAndLoggedOnce) {
    ProbeRun run = RunProbe("ScriptBridge/FontMiss", L"font-miss");
    // The class is asked for three times but the export search is logged once, so a failed lookup
    // has to be remembered just like a successful one.
    EXPECT_EQ(CountLines(run.journal, "probe font class=00000000"), 3);
    EXPECT_EQ(CountLines(run.log, "Export not found: Engine.dll!?PrivateStaticClass@UFont@@0VUClass@@A"), 1);
}
