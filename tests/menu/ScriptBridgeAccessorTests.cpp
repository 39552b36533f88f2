// The script bridge's typed accessors that the menu rows use, against the stand-in pages: each reads and
// writes only a property of its own type, and a fixed array of structs only inside its dimension.
#include <gtest/gtest.h>

#include "MenuProbeRun.h"

using namespace kelvane::test;

TEST(ScriptBridgeAccessors, TypedPropertiesAndFixedArrays) {
    MenuRun run = RunMenuProbe({"accessors"});
    EXPECT_EQ(run.Line("accessors", "int "), "int LineSpace=40 wrong type=-1 missing=-1 null=-1");
    EXPECT_EQ(run.Line("accessors", "after int writes"), "after int writes OnRes=7 fScaleTo=1 YOrg=60");
    EXPECT_EQ(run.Line("accessors", "after float write"), "after float write fScaleTo=0.5");
    EXPECT_EQ(run.Line("accessors", "object "), "object ResCombo=1 wrong type=00000000 missing=00000000");
    EXPECT_EQ(run.Line("accessors", "replace="), "replace=1 first=[Defaults] last=[Game option 0]");
    EXPECT_EQ(run.Line("accessors", "replace shorter"), "replace shorter=0 first=[Defaults] wrong type=0");
    EXPECT_EQ(run.Line("accessors", "labels "), "labels struct=VarnLabel dimension=12");
    EXPECT_EQ(run.Line("accessors", "label writes"),
              "label writes last=1 past=0 negative=0 outside=0 YPos11=5 guard=0xa5a5a5a5");
    EXPECT_EQ(run.Line("accessors", "struct of an int"), "struct of an int=0");
    // Each wrong type is named once.
    EXPECT_EQ(
        CountLines(run.log,
                   "Engine property VarnMenuVideoClientWindow.fScaleTo is FloatProperty, not IntProperty: skipped"),
        1);
    EXPECT_EQ(CountLines(run.log,
                         "Engine property VarnMenuVideoClientWindow.YOrg is IntProperty, not FloatProperty: skipped"),
              1);
    EXPECT_EQ(
        CountLines(run.log,
                   "Engine property VarnMenuInputLookClient.AliasCount is IntProperty, not StructProperty: skipped"),
        1);
}
