// The native menu rows at work in the stand-in game's pages, driven by the core's own code: keys and clicks
// change the settings, every change is saved at once and announced to the renderer, Escape takes the page's
// changes back.
#include <gtest/gtest.h>

#include "MenuProbeRun.h"

using namespace kelvane::test;

namespace {

// The value of "name=" in a probe line ("" when missing).
std::string Value(const std::string& line, const std::string& name) {
    size_t at = line.find(" " + name + "=");
    if (at == std::string::npos) return "<missing " + name + ">";
    at += name.size() + 2;
    return line.substr(at, line.find(' ', at) - at);
}

std::string Setting(const MenuRun& run, const std::string& name, int occurrence) {
    return Value(run.Line("settings", "settings", occurrence), name);
}
std::string Generation(const MenuRun& run, int occurrence) {
    return Value(run.Line("settings", "shared", occurrence), "generation");
}

// The dump line of the control with that text after the step's occurrence.
std::string ControlLine(const MenuRun& run, const std::string& text, int occurrence = 0) {
    for (const std::string& line : run.After("dump", occurrence))
        if (line.rfind("control ", 0) == 0 && line.find("[" + text + "]") != std::string::npos) return line;
    return "<no control " + text + ">";
}

std::string IniValue(const MenuRun& run, const std::string& key) {
    for (const std::string& line : SplitLines(run.settingsFile))
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return "<missing>";
}

std::string Consumed(const MenuRun& run, const std::string& key, int occurrence) {
    std::vector<std::string> lines = run.After("key:" + key, occurrence);
    for (const std::string& line : lines)
        if (line.rfind("key ", 0) == 0) return line;
    return "<no key line>";
}

}  // namespace

TEST(NativeMenuInteraction, KeysStepAComboSaveAtOnceAndTellTheRenderer) {
    MenuRun run = RunMenuProbe({"video", "tick", "focus:Aspect ratio", "key:27", "settings", "dump", "key:27", "key:27",
                                "key:27", "key:27", "settings", "key:27", "settings", "key:0d", "key:25", "settings"});
    EXPECT_EQ(Consumed(run, "27", 0), "key 27 consumed=1");
    EXPECT_EQ(Setting(run, "Aspect", 0), "1.33333");
    EXPECT_EQ(Generation(run, 0), "1");
    EXPECT_EQ(Value(ControlLine(run, "Aspect ratio"), "index"), "1");
    // At the last entry Right is consumed but changes and saves nothing.
    EXPECT_EQ(Setting(run, "Aspect", 1), "3.55556");
    EXPECT_EQ(Generation(run, 1), "5");
    EXPECT_EQ(Consumed(run, "27", 5), "key 27 consumed=1");
    EXPECT_EQ(Generation(run, 2), "5");
    // Enter on a combo goes on to the game.
    EXPECT_EQ(Consumed(run, "0d", 0), "key 0d consumed=0");
    EXPECT_EQ(Setting(run, "Aspect", 3), "2.33333");
    EXPECT_EQ(Generation(run, 3), "6");
    // One save and one reload per change: the file holds the last value.
    EXPECT_EQ(CountLines(run.log, "Settings reloaded"), 6);
    EXPECT_EQ(IniValue(run, "AspectRatio"), "21:9");
}

TEST(NativeMenuInteraction, CheckboxLeftChecksRightClears) {
    MenuRun run = RunMenuProbe({"look", "tick", "focus:Mouse smoothing", "key:25", "settings", "key:25", "settings",
                                "key:27", "settings", "dump"});
    EXPECT_EQ(Setting(run, "Smooth", 0), "1");
    EXPECT_EQ(Generation(run, 0), "1");
    EXPECT_EQ(Consumed(run, "25", 1), "key 25 consumed=1");
    EXPECT_EQ(Generation(run, 1), "1");
    EXPECT_EQ(Setting(run, "Smooth", 2), "0");
    EXPECT_EQ(Generation(run, 2), "2");
    EXPECT_EQ(Value(ControlLine(run, "Mouse smoothing"), "checked"), "0");
    EXPECT_EQ(IniValue(run, "MouseSmoothing"), "0");
}

TEST(NativeMenuInteraction, AdvancedAndBackSwitchTheVideoSubPage) {
    MenuRun run = RunMenuProbe({"video", "tick", "focus:Advanced", "key:25", "key:0d", "dump", "key:1b", "dump",
                                "focus:Advanced", "key:20", "focus:Back", "key:0d", "dump", "settings"});
    EXPECT_EQ(Consumed(run, "25", 0), "key 25 consumed=0");  // Left on a button goes on to the game
    EXPECT_EQ(Consumed(run, "0d", 0), "key 0d consumed=1");
    EXPECT_EQ(run.Line("dump", "page LineSpace", 0), "page LineSpace=36 YOrg=63 OnRes=1");
    EXPECT_NE(run.Line("dump", "page ", 0).find("title=[Advanced Video]"), std::string::npos);
    EXPECT_NE(run.Line("dump", "page ", 0).find("focus=[Render scale]"), std::string::npos);
    std::string first = run.Line("dump", "control 0 ", 0);
    EXPECT_NE(first.find("[Render scale] visible=1"), std::string::npos) << first;
    EXPECT_NE(run.Line("dump", "control 9 ", 0).find("[Back] visible=1"), std::string::npos);
    EXPECT_NE(ControlLine(run, "Display mode", 0).find("visible=0"), std::string::npos);
    // Escape on the advanced sub-page goes back to the main one with the page's own title, and is consumed.
    EXPECT_EQ(Consumed(run, "1b", 0), "key 1b consumed=1");
    EXPECT_NE(run.Line("dump", "page ", 1).find("title=[Video]"), std::string::npos);
    EXPECT_EQ(run.Line("dump", "page LineSpace", 1), "page LineSpace=39 YOrg=66 OnRes=1");
    EXPECT_NE(run.Line("dump", "control 0 ", 1).find("[Game option 0] visible=1"), std::string::npos);
    // Space presses a button too; Back returns.
    EXPECT_EQ(Consumed(run, "20", 0), "key 20 consumed=1");
    EXPECT_NE(run.Line("dump", "page ", 2).find("title=[Video]"), std::string::npos);
    EXPECT_EQ(Generation(run, 0), "0");
}

// Backspace works as Escape: it closes the advanced sub-page (consumed), and on the main sub-page it takes the
// page's changes back and goes on to the game.
TEST(NativeMenuInteraction, BackspaceClosesTheAdvancedSubPageAndTakesChangesBack) {
    MenuRun run = RunMenuProbe({"video", "tick", "focus:Advanced", "key:0d", "key:08", "dump", "focus:Aspect ratio",
                                "key:27", "settings", "key:08", "settings"});
    EXPECT_EQ(Consumed(run, "08", 0), "key 08 consumed=1");
    EXPECT_NE(run.Line("dump", "page ").find("title=[Video]"), std::string::npos) << run.Line("dump", "page ");
    EXPECT_EQ(run.Line("dump", "page LineSpace"), "page LineSpace=39 YOrg=66 OnRes=1");
    EXPECT_NE(ControlLine(run, "Display mode").find("visible=1"), std::string::npos);
    EXPECT_EQ(Setting(run, "Aspect", 0), "1.33333");
    EXPECT_EQ(Consumed(run, "08", 1), "key 08 consumed=0");
    EXPECT_EQ(Setting(run, "Aspect", 1), "0");
    EXPECT_EQ(Generation(run, 1), "2");
}

// A page that becomes active again is filled anew from the settings: a change saved on the earlier visit is
// where Escape now returns to, so Escape right after coming back takes nothing back.
TEST(NativeMenuInteraction, APageActiveAgainStartsFromTheSavedSettings) {
    MenuRun run = RunMenuProbe({"video", "tick", "focus:Aspect ratio", "key:27", "settings", "look", "tick", "page:0",
                                "tick", "key:1b", "settings", "focus:Aspect ratio", "key:27", "key:1b", "settings"});
    EXPECT_EQ(Setting(run, "Aspect", 0), "1.33333");
    EXPECT_EQ(Generation(run, 0), "1");
    EXPECT_EQ(Setting(run, "Aspect", 1), "1.33333");
    EXPECT_EQ(Generation(run, 1), "1");
    // A change on this visit is taken back to the value the visit began with.
    EXPECT_EQ(Setting(run, "Aspect", 2), "1.33333");
    EXPECT_EQ(Generation(run, 2), "3");
    EXPECT_EQ(IniValue(run, "AspectRatio"), "4:3");
}

TEST(NativeMenuInteraction, EscapeTakesThePagesChangesBackWithOneSave) {
    MenuRun run = RunMenuProbe({"video", "tick", "focus:Aspect ratio", "key:27", "focus:Upscaler", "key:25", "settings",
                                "key:1b", "settings", "key:1b", "settings"});
    EXPECT_EQ(Setting(run, "Aspect", 0), "1.33333");
    EXPECT_EQ(Setting(run, "Filter", 0), "2");
    EXPECT_EQ(Generation(run, 0), "2");
    EXPECT_EQ(Consumed(run, "1b", 0), "key 1b consumed=0");  // the game leaves the page as usual
    EXPECT_EQ(Setting(run, "Aspect", 1), "0");
    EXPECT_EQ(Setting(run, "Filter", 1), "3");
    EXPECT_EQ(Generation(run, 1), "3");
    EXPECT_EQ(CountLines(run.log, "Settings reloaded"), 3);
    // Nothing left to take back: no save.
    EXPECT_EQ(Generation(run, 2), "3");
    EXPECT_EQ(IniValue(run, "ScalingFilter"), "fsr");
}

// Values that match no entry of their row: shown as the nearest entry, but a visit, a change elsewhere on the
// page and Escape leave them exactly as they were, and Escape after stepping such a row away and back brings
// the exact value back, not the entry's.
TEST(NativeMenuInteraction, EscapeBringsBackExactValuesThatMatchNoEntry) {
    StandInOptions options;
    options.settingsIni =
        "[Display]\r\nMode=windowed\r\nMaxFPS=75\r\nAspectRatio=5:4\r\nUIHeight=0\r\nRenderScale=60\r\n"
        "RenderWidth=1600\r\nRenderHeight=900\r\n[Graphics]\r\nAnisotropy=3\r\nMSAA=6\r\n"
        "[Input]\r\nSensitivity=0.625\r\n[Game]\r\nFOV=72.5\r\n";
    MenuRun run = RunMenuProbe({"video",
                                "tick",
                                "focus:Upscaler",
                                "key:25",
                                "key:1b",
                                "settings",
                                "focus:Advanced",
                                "key:0d",
                                "focus:FPS cap",
                                "key:25",
                                "key:27",
                                "focus:Anisotropic",
                                "key:25",
                                "key:27",
                                "focus:Anti-aliasing",
                                "key:27",
                                "key:25",
                                "focus:HUD size",
                                "key:27",
                                "key:25",
                                "focus:Render scale",
                                "key:27",
                                "key:25",
                                "key:1b",
                                "focus:Aspect ratio",
                                "key:27",
                                "key:25",
                                "settings",
                                "key:1b",
                                "settings",
                                "look",
                                "tick",
                                "focus:Field of view",
                                "key:27",
                                "key:25",
                                "focus:Raw sensitivity",
                                "key:27",
                                "key:25",
                                "settings",
                                "key:1b",
                                "settings"},
                               options);
    const char* const exact[][2] = {{"Fps", "75"},          {"Aniso", "3"},  {"MSAA", "6"},
                                    {"Aspect", "1.25"},     {"UI", "0"},     {"Scale", "60"},
                                    {"Render", "1600x900"}, {"FOV", "72.5"}, {"Sens", "0.625"}};
    // A change elsewhere and Escape.
    for (const auto& field : exact) EXPECT_EQ(Setting(run, field[0], 0), field[1]) << field[0];
    // Each row stepped away and back holds its entry's value...
    const char* const stepped[][2] = {{"Fps", "0"},  {"Aniso", "16"}, {"MSAA", "0"},    {"Aspect", "0"},
                                      {"UI", "600"}, {"Scale", "67"}, {"Render", "0x0"}};
    for (const auto& field : stepped) EXPECT_EQ(Setting(run, field[0], 1), field[1]) << field[0];
    // ...until Escape brings the exact former values back.
    for (const auto& field : exact) EXPECT_EQ(Setting(run, field[0], 2), field[1]) << field[0];
    EXPECT_EQ(Setting(run, "FOV", 3), "75");
    EXPECT_EQ(Setting(run, "Sens", 3), "0.5");
    for (const auto& field : exact) EXPECT_EQ(Setting(run, field[0], 4), field[1]) << field[0];
    const char* const file[][2] = {{"MaxFPS", "75"},        {"Anisotropy", "3"},     {"MSAA", "6"},
                                   {"AspectRatio", "5:4"},  {"UIHeight", "0"},       {"RenderScale", "60"},
                                   {"RenderWidth", "1600"}, {"RenderHeight", "900"}, {"FOV", "72.5"},
                                   {"Sensitivity", "0.625"}};
    for (const auto& key : file) EXPECT_EQ(IniValue(run, key[0]), key[1]) << key[0];
    // The rows show the entries nearest to the exact values again.
    EXPECT_EQ(CountLines(run.log, "Native menu: rows not added"), 0);
}

// Borderless lowers the render scale; that side effect moves the render scale's point of return along, so
// Escape brings the window mode back but keeps the render scale that was really in force.
TEST(NativeMenuInteraction, SideEffectsOfARowShowAtOnceAndMoveTheOtherRowsPointOfReturn) {
    StandInOptions options;
    options.settingsIni = "[Display]\r\nMode=windowed\r\nRenderScale=150\r\n";
    MenuRun run = RunMenuProbe(
        {"video", "tick", "focus:Display mode", "key:25", "settings", "dump", "key:1b", "settings"}, options);
    EXPECT_EQ(Setting(run, "Mode", 0), "1");
    EXPECT_EQ(Setting(run, "Scale", 0), "100");
    EXPECT_EQ(Value(ControlLine(run, "Render scale"), "index"), "6");
    EXPECT_EQ(Setting(run, "Mode", 1), "2");
    EXPECT_EQ(Setting(run, "Scale", 1), "100");
}

TEST(NativeMenuInteraction, RenderScaleSelectsTheRenderSizeInTheResolutionCombo) {
    MenuRun run = RunMenuProbe({"render:1280,720", "video", "tick", "focus:Advanced", "key:0d", "focus:Render scale",
                                "key:25", "dump", "key:27", "key:27", "settings", "dump"});
    std::string resolution = ControlLine(run, "Resolution", 0);
    EXPECT_EQ(Value(resolution, "items"), "640x480|800x600|1024x768|1280x720");
    EXPECT_EQ(Value(resolution, "index"), "3");
    EXPECT_EQ(Value(run.Line("dump", "page LineSpace", 0), "OnRes"), "3");
    // 125% while borderless is stored as 100%, and the row snaps back within the same change.
    EXPECT_EQ(Setting(run, "Scale", 0), "100");
    EXPECT_EQ(Value(ControlLine(run, "Render scale", 1), "index"), "6");
    // The render size found the second time is not added again.
    EXPECT_EQ(Value(ControlLine(run, "Resolution", 1), "items"), "640x480|800x600|1024x768|1280x720");
    EXPECT_GE(FindLine(run.journal, "VarnComboControl.FindItemIndex \"1280x720\" -> 3"), 0);
}

TEST(NativeMenuInteraction, RestartMarkFollowsTheValueTheGameWasStartedWith) {
    MenuRun run = RunMenuProbe(
        {"video", "tick", "focus:Advanced", "key:0d", "focus:Anti-aliasing", "key:27", "dump", "key:25", "dump"});
    EXPECT_NE(ControlLine(run, "Anti-aliasing", 0).find("items=Off|2x (restart)|4x|8x"), std::string::npos);
    EXPECT_NE(ControlLine(run, "Anti-aliasing", 1).find("items=Off|2x|4x|8x"), std::string::npos);

    StandInOptions german;
    german.varnIni = "[Engine.Engine]\r\nLanguage=det\r\n";
    MenuRun de = RunMenuProbe(
        {"video", "tick", "focus:Advanced", "key:0d", "focus:Kantengl\xE4ttung", "key:27", "key:27", "key:27", "dump"},
        german, "-german");
    EXPECT_NE(ControlLine(de, "Kantengl\xE4ttung").find("items=Aus|2x|4x|8x (Neustart)"), std::string::npos);

    // The settings changed on disk after start-up, before the first GUI tick: the mark still compares with
    // what the game was started with.
    StandInOptions started;
    started.settingsIni = "[Graphics]\r\nMSAA=0\r\n";
    MenuRun later = RunMenuProbe({"ini:Graphics,MSAA,4", "reload", "video", "tick", "focus:Advanced", "key:0d", "dump"},
                                 started, "-later");
    EXPECT_NE(ControlLine(later, "Anti-aliasing").find("index=2 items=Off|2x|4x (restart)|8x"), std::string::npos)
        << ControlLine(later, "Anti-aliasing");
}

TEST(NativeMenuInteraction, ClicksStepByTheHalfOfTheValueBoxAndPressButtons) {
    // Display mode: left 308, right 608, 29 high from 222; with a first box of 100 the value box starts at 408.
    MenuRun run = RunMenuProbe({"video", "tick", "boxwidth:100", "click:560,230", "settings", "click:370,230",
                                "settings", "click:420,230", "settings", "click:450,350", "dump"});
    EXPECT_EQ(Setting(run, "Mode", 0), "2");
    EXPECT_EQ(Generation(run, 0), "1");
    EXPECT_EQ(Setting(run, "Mode", 1), "2");  // more than 0.9 row heights left of the value box
    EXPECT_EQ(Generation(run, 1), "1");
    EXPECT_EQ(Setting(run, "Mode", 2), "1");
    EXPECT_EQ(Generation(run, 2), "2");
    // The Advanced button (408..508, 339..368).
    EXPECT_NE(run.Line("dump", "page ").find("title=[Advanced Video]"), std::string::npos);

    // A checkbox takes the state the game's own click handling left it in.
    MenuRun look = RunMenuProbe({"look", "tick", "click:300,375", "settings", "dump"}, {}, "-look");
    EXPECT_GE(FindLine(look.journal, "click 300,375 on \"Mouse smoothing\""), 0);
    EXPECT_EQ(Setting(look, "Smooth", 0), "1");
    EXPECT_EQ(Generation(look, 0), "1");
    EXPECT_EQ(IniValue(look, "MouseSmoothing"), "1");
}

// Both pages keep their rows working when the game switches between them.
TEST(NativeMenuInteraction, SwitchingPagesKeepsTheRowsOfBothWorking) {
    MenuRun run = RunMenuProbe({"video",  "tick",     "focus:Advanced", "key:0d", "look",
                                "tick",   "page:0",   "tick",           "dump",   "focus:Aspect ratio",
                                "key:27", "settings", "page:1",         "tick",   "focus:Mouse smoothing",
                                "key:25", "settings", "page:0",         "tick",   "focus:Aspect ratio",
                                "key:27", "settings"});
    EXPECT_EQ(CountLines(run.log, "Native menu: 14 rows added to VarnMenuVideoClientWindow"), 1);
    EXPECT_EQ(CountLines(run.log, "Native menu: 4 rows added to VarnMenuInputLookClient"), 1);
    EXPECT_EQ(CountLines(run.log, "Native menu: rows not added"), 0);
    // Back on the video page: its main sub-page, filled anew.
    EXPECT_NE(run.Line("dump", "page ").find("title=[Video] controls=19"), std::string::npos);
    EXPECT_EQ(Setting(run, "Aspect", 0), "1.33333");
    EXPECT_EQ(Setting(run, "Smooth", 1), "1");
    EXPECT_EQ(Setting(run, "Aspect", 2), "1.6");
    EXPECT_EQ(Generation(run, 2), "3");
}

// The game's GUI classes are long: 300 more properties ahead of every name in each class of the chain change
// nothing the rows do.
TEST(NativeMenuInteraction, RowsWorkBehindLongClassChains) {
    MenuRun run = RunMenuProbe({"extrafields:300", "video", "tick", "focus:Aspect ratio", "key:27", "tick", "look",
                                "tick", "focus:Mouse smoothing", "key:25", "tick", "settings", "dump"});
    EXPECT_EQ(CountLines(run.log, "Native menu: 14 rows added to VarnMenuVideoClientWindow"), 1);
    EXPECT_EQ(CountLines(run.log, "Native menu: 4 rows added to VarnMenuInputLookClient"), 1);
    EXPECT_EQ(Setting(run, "Aspect", 0), "1.33333");
    EXPECT_EQ(Setting(run, "Smooth", 0), "1");
    EXPECT_EQ(Generation(run, 0), "2");
    EXPECT_EQ(Value(run.Line("dump", "page "), "scale"), "0.74");
}

// A page whose memory the engine gave back between two ticks is skipped with a line in the log: what the
// previous tick found readable is not taken for granted.
TEST(NativeMenuInteraction, APageThatVanishedBetweenTicksIsSkippedWithALine) {
    MenuRun run = RunMenuProbe({"video", "alone", "tick", "focus:Aspect ratio", "key:27", "tick", "decommit", "tick",
                                "key:27", "tick", "settings"});
    EXPECT_EQ(CountLines(run.log, "Native menu: 14 rows added to VarnMenuVideoClientWindow"), 1);
    EXPECT_EQ(Setting(run, "Aspect", 0), "1.33333");
    EXPECT_EQ(Generation(run, 0), "1");
    EXPECT_GE(FindLine(run.log, "is not readable memory: skipped"), 0);
}

TEST(NativeMenuInteraction, ChangesMadeElsewhereShowAtTheNextTickAndEscapeKeepsThem) {
    MenuRun run = RunMenuProbe({"look", "tick", "ini:Game,FOV,100", "reload", "tick", "dump", "key:1b", "settings"});
    EXPECT_EQ(Value(ControlLine(run, "Field of view"), "index"), "6");
    EXPECT_EQ(Setting(run, "FOV", 0), "100");
    EXPECT_EQ(Generation(run, 0), "0");
}
