// The engine's lookups answer by their arguments (package, exact class, global flag): the core's calls find
// what the game would find, and other arguments would not.
#include <gtest/gtest.h>

#include "ProbeSupport.h"

using namespace kelvane::test;

TEST(EngineLookups, TheCoreAsksForAnyPackageSubclassesAndTheCurrentState) {
    ProbeRun run = RunProbe("EngineLookups/Core", L"lookups");
    EXPECT_EQ(run.Value("core find subclass object"), "=MenuFont");
    EXPECT_EQ(run.Value("core call in state"), "=1");
    const int called = FindLine(run.journal, "Greet ran:");
    ASSERT_GE(called, 0);
    EXPECT_EQ(run.journal[called], "Greet ran: state") << "the object's state overrides its class";
}

TEST(EngineLookups, OtherArgumentsThanTheCoresFindOtherwise) {
    ProbeRun run = RunProbe("EngineLookups/Arguments", L"lookups");
    EXPECT_EQ(run.Value("engine find exact"), "=00000000 inexact=1") << "a font is no exact Object";
    EXPECT_EQ(run.Value("engine find outer null"), "=00000000 self=00000000") << "only any package finds it";
    EXPECT_EQ(run.Value("engine function state"), "=1 global=1");
}
