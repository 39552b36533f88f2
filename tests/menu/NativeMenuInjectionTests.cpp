// The rows put into the stand-in game's video and look pages by the core's own code: recognition, geometry,
// log lines, and pages left alone when they are not what the rows expect.
#include <gtest/gtest.h>

#include <cstdio>

#include "MenuProbeRun.h"

using namespace kelvane::test;

namespace {

// Builds the "top=" text expected in a dump line, as a fraction of a 480-unit height. The scale is
// applied before the division: Top(66 + 39 * 8, 0.8f) is 378 * 0.8 / 480, giving "top=0.63".
// Printing six significant digits keeps float rounding noise out of the text comparison.
std::string Top(int numerator, float scale = 1.0f) {
    char text[32];
    snprintf(text, sizeof(text), "top=%.6g", double(float(numerator) * scale / 480.0f));
    return text;
}

// Plain substring match, so a part ending in a number also matches a longer number: "controls=5"
// would be found in "controls=50".
bool Contains(const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; }

}  // namespace

// The page starts with five controls: three game options, Resolution and Defaults. Twelve combo
// rows plus the Advanced and Back buttons bring it to 19, nine on the main sub-page and ten on the
// advanced one.
TEST(NativeMenuInjection, VideoPageGetsItsRowsOnTwoSubPages) {
    // The steps run in order and the rows are expected after "tick", so the dump has to follow it.
    MenuRun run = RunMenuProbe({"video", "tick", "dump"});
    EXPECT_EQ(CountLines(run.log, "Native menu: 14 rows added to VarnMenuVideoClientWindow"), 1);
    EXPECT_GE(FindLine(run.log, "Menu page: VarnMenuVideoClientWindow"), 0);
    EXPECT_TRUE(Contains(run.Line("dump", "page "), "controls=19"));
    EXPECT_EQ(run.Line("dump", "page LineSpace"), "page LineSpace=39 YOrg=66 OnRes=1");
    const char* main[] = {"[Game option 0]", "[Game option 1]", "[Game option 2]", "[Resolution]", "[Display mode]",
                          "[Aspect ratio]",  "[Upscaler]",      "[Advanced]",      "[Defaults]"};
    const char* advanced[] = {"[Render scale]", "[FSR sharpness]", "[V-Sync]",    "[FPS cap]",      "[HUD size]",
                              "[Anisotropic]",  "[Anti-aliasing]", "[Menu font]", "[Intro movies]", "[Back]"};
    for (int i = 0; i < 9; ++i) {
        // The space after the number keeps "control 1" from also matching "control 10".
        std::string line = run.Line("dump", "control " + std::to_string(i) + " ");
        SCOPED_TRACE(line);
        EXPECT_TRUE(Contains(line, main[i]));
        EXPECT_TRUE(Contains(line, "visible=1"));
        // Rows are spaced by the LineSpace and YOrg checked above: the last one, control 8, is at
        // 66 + 39 * 8 = 378.
        EXPECT_TRUE(Contains(line, Top(66 + 39 * i)));
    }
    for (int i = 0; i < 10; ++i) {
        // The hidden sub-page follows the nine visible controls in the list, at indexes 9 to 18.
        // The order is not fixed: once Advanced is pressed, Render scale becomes control 0.
        std::string line = run.Line("dump", "control " + std::to_string(9 + i) + " ");
        SCOPED_TRACE(line);
        EXPECT_TRUE(Contains(line, advanced[i]));
        EXPECT_TRUE(Contains(line, "visible=0"));
    }
    // Combo rows at 308/300 with the page's row height, buttons at 408/100 with a border.
    EXPECT_EQ(CountLines(run.journal, "VarnMenuVideoClientWindow.CreateControl VarnComboControl 308 0 300 29"), 12);
    EXPECT_EQ(CountLines(run.journal, "VarnMenuVideoClientWindow.CreateControl VarnButton 408 0 100 29"), 2);
    EXPECT_TRUE(Contains(run.Line("dump", "control 7 "), "border=1"));
    EXPECT_TRUE(Contains(run.Line("dump", "control 6 "), "items=Nearest|Bilinear|Lanczos|FSR 1.0"));
    // Each control was initialised into the page by the controller, and the first shown control took the focus.
    EXPECT_EQ(CountLines(run.journal, ".InitComponent MyController="), 14);
    EXPECT_GE(FindLine(run.journal, "VarnComboControl.SetFocus \"Game option 0\""), 0);
    EXPECT_TRUE(Contains(run.Line("dump", "page "), "title=[Video]"));
}

// At scale 0.8 a combo row's height goes from 29 to 23.2, while its left and width stay 308 and
// 300. A button keeps its full 29.
TEST(NativeMenuInjection, VideoRowsTakeThePagesScaleButButtonsDoNot) {
    MenuRun run = RunMenuProbe({"video", "scale:0.8", "tick", "dump"});
    EXPECT_EQ(CountLines(run.journal, "CreateControl VarnComboControl 308 0 300 23.2"), 12);
    EXPECT_EQ(CountLines(run.journal, "CreateControl VarnButton 408 0 100 29"), 2);
    // Positions are scaled even for a button: control 8 is Defaults, at 378 * 0.8 = 302.4 of 480.
    EXPECT_TRUE(Contains(run.Line("dump", "control 8 "), Top(66 + 39 * 8, 0.8f)));
}

// A look page built with 10 aliases has 13 controls, three more than its aliases; the four new
// rows make 17.
TEST(NativeMenuInjection, LookPageGetsFourRowsAndIsLaidOutAgain) {
    MenuRun run = RunMenuProbe({"look:10", "tick", "dump"});
    EXPECT_EQ(CountLines(run.log, "Native menu: 4 rows added to VarnMenuInputLookClient"), 1);
    EXPECT_TRUE(Contains(run.Line("dump", "page "), "controls=17 scale=0.74"));
    // Every row at the invert-mouse checkbox's left and width (0.25 and 0.5 of 640), 32 high.
    EXPECT_EQ(CountLines(run.journal, "VarnMenuInputLookClient.CreateControl VarnCheckBoxControl 160 0 320 32"), 2);
    EXPECT_EQ(CountLines(run.journal, "VarnMenuInputLookClient.CreateControl VarnComboControl 160 0 320 32"), 2);
    // Alias controls start at 46 and step by 28 without the page scale, so control 9 is at 46 + 28
    // * 9 = 298. Their labels sit two units higher, from 44 to 296.
    EXPECT_TRUE(Contains(run.Line("dump", "control 0 "), Top(46) + " width=0.8 height=0.05"));
    EXPECT_TRUE(Contains(run.Line("dump", "control 9 "), Top(298)));
    EXPECT_EQ(run.Line("dump", "label 0 "), "label 0 YPos=44 YSize=28");
    EXPECT_EQ(run.Line("dump", "label 9 "), "label 9 YPos=296 YSize=28");
    // An untouched label still has its starting values, YPos 1000 plus its index and YSize 7.
    EXPECT_EQ(run.Line("dump", "label 10 "), "label 10 YPos=1010 YSize=7");  // no alias of its own
    const char* below[] = {"[Mouse sensitivity]", "[Mouse look]",      "[Invert mouse]", "[Raw input]",
                           "[Raw sensitivity]",   "[Mouse smoothing]", "[Field of view]"};
    for (int k = 0; k < 7; ++k) {
        std::string line = run.Line("dump", "control " + std::to_string(10 + k) + " ");
        SCOPED_TRACE(line);
        EXPECT_TRUE(Contains(line, below[k]));
        // Unlike the alias controls, these seven rows are multiplied by the page scale of 0.74, so
        // a step of 40 comes out as 29.6.
        EXPECT_TRUE(Contains(line, Top(295 + 40 * k, 0.74f)));
    }
    EXPECT_TRUE(Contains(run.Line("dump", "control 16 "), Top(535, 0.74f)));
    EXPECT_EQ(run.Line("dump", "guard"), "guard=0xa5a5a5a5");
}

// The language code is matched without regard to case, and an unknown code such as "xyz" falls
// back to English.
TEST(NativeMenuInjection, MenuLanguageComesFromTheEngineConfiguration) {
    struct Case {
        const char* code;
        // Expected caption in single-byte text: \xE0 is one character, and the space after it ends
        // the hex escape.
        const char* displayMode;
    } cases[] = {{"DET", "Anzeigemodus"},        {"frt", "Mode d'affichage"}, {"est", "Modo de pantalla"},
                 {"itt", "Modalit\xE0 schermo"}, {"int", "Display mode"},     {"xyz", "Display mode"}};
    for (const Case& c : cases) {
        StandInOptions options;
        options.varnIni = std::string("[Engine.Engine]\r\nLanguage=") + c.code + "\r\n";
        MenuRun run = RunMenuProbe({"video", "tick", "dump"}, options, std::string("-") + c.code);
        EXPECT_TRUE(Contains(run.Line("dump", "control 4 "), std::string("[") + c.displayMode + "]")) << c.code;
    }
}

// Pages the rows do not recognise keep exactly what they had and are not tried again while they stay active;
// a later page that the rows recognise still gets them.
TEST(NativeMenuInjection, UnrecognisedPagesAreLeftAloneAndOthersStillGetTheirRows) {
    struct Case {
        std::vector<std::string> page;
        std::string line;
        int controls;
    } cases[] = {
        {{"video:6"}, "Native menu: video page layout not recognised (6 controls)", 6},
        {{"video-swapped"}, "Native menu: video page layout not recognised (5 controls)", 5},
        {{"look:10", "aliascount:9"}, "Native menu: look page layout not recognised (13 controls, 9 aliases)", 13},
        {{"labelfield", "look:10"}, "Native menu: look page labels not recognised", 13},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::vector<std::string> steps = c.page;
        steps.insert(steps.end(), {"dump", "tick", "tick", "dump", "video", "tick", "dump"});
        MenuRun run = RunMenuProbe(steps, {}, "-" + std::to_string(n++));
        SCOPED_TRACE(c.line);
        EXPECT_EQ(CountLines(run.log, c.line), 1);
        EXPECT_EQ(CountLines(run.log, "Native menu: rows not added"), 1);
        EXPECT_EQ(run.After("dump", 0), run.After("dump", 1)) << "the page changed";
        EXPECT_TRUE(Contains(run.Line("dump", "page ", 1), "controls=" + std::to_string(c.controls)));
        // The failure concerns that page only.
        EXPECT_EQ(CountLines(run.log, "Native menu: 14 rows added to VarnMenuVideoClientWindow"), 1);
        EXPECT_TRUE(Contains(run.Line("dump", "page ", 2), "controls=19"));
    }
}

// A row that cannot be made stops the build before any control reaches the page.
TEST(NativeMenuInjection, FailedRowLeavesNoControlInThePage) {
    // Display mode, Aspect ratio and Upscaler come before the Advanced button, so the build fails
    // partway, with three combos already created.
    MenuRun run = RunMenuProbe({"video", "noclass:VarnButton", "dump", "tick", "dump"});
    EXPECT_EQ(CountLines(run.log, "Native menu: rows not added"), 1);
    EXPECT_EQ(run.After("dump", 0), run.After("dump", 1));
    // Still the page's own five; attaching each row as it was made would have left eight.
    EXPECT_TRUE(Contains(run.Line("dump", "page ", 1), "controls=5"));
    // Three combo rows were made before the missing button class stopped the build.
    EXPECT_EQ(CountLines(run.journal, "CreateControl VarnComboControl"), 3);
}

// The label writes stay inside the page's fixed array, whose size is the engine property's dimension.
TEST(NativeMenuInjection, LabelWritesStayInsideTheLabelArray) {
    // With 14 aliases and 12 labels, labels are written up to index 11, at 44 + 28 * 11 = 352. The
    // controls are all laid out, so control 13 moves even though it has no label.
    MenuRun more = RunMenuProbe({"look:14", "tick", "dump"});
    EXPECT_EQ(CountLines(more.log, "Native menu: 4 rows added to VarnMenuInputLookClient"), 1);
    EXPECT_EQ(CountLines(more.log, "Native menu: look page has 14 aliases but 12 labels, the rest left in place"), 1);
    EXPECT_EQ(more.Line("dump", "label 11 "), "label 11 YPos=352 YSize=28");
    EXPECT_EQ(more.Line("dump", "guard"), "guard=0xa5a5a5a5");
    EXPECT_TRUE(Contains(more.Line("dump", "control 13 "), Top(46 + 28 * 13)));

    // Here the array is the shorter side: 5 labels for 8 aliases. Label 4 is moved to 44 + 28 * 4
    // = 156, and label 5 keeps its starting values although alias 5 exists.
    MenuRun fewer = RunMenuProbe({"labeldim:5", "look:8", "tick", "dump"}, {}, "-fewer");
    EXPECT_EQ(fewer.Line("dump", "label 4 "), "label 4 YPos=156 YSize=28");
    EXPECT_EQ(fewer.Line("dump", "label 5 "), "label 5 YPos=1005 YSize=7");

    // A dimension of 0 counts as unreadable. That gives up the label writes but not the injection:
    // the rows are added and the alias controls still move.
    MenuRun unknown = RunMenuProbe({"labeldim:0", "look:8", "tick", "dump"}, {}, "-unknown");
    EXPECT_EQ(CountLines(unknown.log, "Native menu: 4 rows added to VarnMenuInputLookClient"), 1);
    EXPECT_EQ(CountLines(unknown.log, "Native menu: look page label count unreadable, labels left in place"), 1);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(unknown.Line("dump", "label " + std::to_string(i) + " "),
                  "label " + std::to_string(i) + " YPos=" + std::to_string(1000 + i) + " YSize=7");
    EXPECT_TRUE(Contains(unknown.Line("dump", "control 7 "), Top(46 + 28 * 7)));
}

// A page that comes back after many others keeps or gets back working rows: the states of pages the engine
// threw away are dropped first; beyond that the page used longest ago gives its rows back and is injected anew
// when it comes back, on its main sub-page with its own title.
TEST(NativeMenuInjection, PagesComingBackAfterManyOthersHaveWorkingRows) {
    std::vector<std::string> many = {"video", "tick", "focus:Advanced", "key:0d"};
    for (int i = 0; i < 9; ++i) many.insert(many.end(), {"look", "tick"});
    many.insert(many.end(),
                {"page:0", "tick", "dump", "focus:Aspect ratio", "key:27", "settings", "look", "tick", "dump"});
    MenuRun run = RunMenuProbe(many);
    EXPECT_EQ(CountLines(run.log, "Native menu: 14 rows added to VarnMenuVideoClientWindow"), 2);
    EXPECT_EQ(CountLines(run.log, "Native menu: 4 rows added to VarnMenuInputLookClient"), 10);
    EXPECT_EQ(CountLines(run.log, "not recognised"), 0);
    EXPECT_EQ(CountLines(run.log, "rows not added"), 0);
    EXPECT_TRUE(Contains(run.Line("dump", "page ", 0), "title=[Video] controls=19")) << run.Line("dump", "page ", 0);
    EXPECT_TRUE(Contains(run.Line("settings", "settings"), "Aspect=1.33333"));
    EXPECT_TRUE(Contains(run.Line("settings", "shared"), "generation=1"));
    EXPECT_TRUE(Contains(run.Line("dump", "page ", 1), "controls=17"));

    // Two of the pages between are thrown away: their states go first and the video page keeps its rows.
    std::vector<std::string> reused = {"video", "tick"};
    for (int i = 0; i < 9; ++i) {
        reused.insert(reused.end(), {"look", "tick"});
        if (i == 5) reused.insert(reused.end(), {"reuse:2", "reuse:3"});
    }
    reused.insert(reused.end(), {"page:0", "tick", "focus:Aspect ratio", "key:27", "settings"});
    MenuRun kept = RunMenuProbe(reused, {}, "-reused");
    EXPECT_EQ(CountLines(kept.log, "Native menu: 14 rows added to VarnMenuVideoClientWindow"), 1);
    EXPECT_TRUE(Contains(kept.Line("settings", "shared"), "generation=1"));
}
