// The native menu's row table: labels and value texts per language, and how settings become indexes and back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/MenuRowTable.h"

using namespace kelvane;

namespace {

// Spells text as single bytes, so the expected strings do not depend on how this source file is
// encoded.
std::string Bytes(std::initializer_list<unsigned char> bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string Label(size_t row, int32_t language) { return LocalizedIn(*MenuRowTable[row].label, language); }

// Every field the settings file holds, so that a setter touching one it should not is seen.
std::string Describe(const Settings& s) {
    // The nine digits of %.9g are enough to tell any two different floats apart. A field added to
    // Settings must be added here too, or a setter that changes it by mistake goes unnoticed.
    char text[512];
    snprintf(text, sizeof(text),
             "Mode=%d Window=%d,%d,%d,%d Aspect=%.9g Scale=%d Render=%dx%d Filter=%d Sharp=%.9g VSync=%d Fps=%d "
             "Monitor=%d UI=%d Aniso=%d MSAA=%d Legacy=%d Raw=%d Smooth=%d Sens=%.9g Pad=%d FOV=%.9g Skip=%d Font=%d "
             "Dump=%d",
             s.Mode, s.WindowWidth, s.WindowHeight, s.WindowX, s.WindowY, double(s.AspectRatio), s.RenderScale,
             s.RenderWidth, s.RenderHeight, s.ScalingFilter, double(s.Sharpness), s.VSync, s.MaxFPS, s.Monitor,
             s.UIHeight, s.Anisotropy, s.MSAA, s.LegacyRenderer, s.RawMouse, s.MouseSmoothing, double(s.Sensitivity),
             s.GamepadEnabled, double(s.FOV), s.SkipIntro, s.FontStyle, s.DumpTextures);
    return text;
}

// A combo has one index for each value text, a checkbox has 0 and 1. The English list stands for
// all languages. Buttons have no index, so callers skip them first.
size_t ValueCount(const MenuRowSpec& row) {
    return row.kind == MenuRowKindCombo ? row.buildValues(MenuLanguageEnglish).size() : 2;
}

}  // namespace

// Pins the table by position. The tests below name rows by number, so moving a row breaks their
// case tables as well as this test.
TEST(MenuRowTable, RowsAreInTheirPlacesWithTheirKindsAndRestartFlags) {
    const char* english[kMenuRowCount] = {
        "Display mode",    "Aspect ratio",    "Upscaler",     "Advanced",     "Back",
        "Render scale",    "FSR sharpness",   "V-Sync",       "FPS cap",      "HUD size",
        "Anisotropic",     "Anti-aliasing",   "Menu font",    "Intro movies", "Raw input",
        "Raw sensitivity", "Mouse smoothing", "Field of view"};
    for (size_t row = 0; row < kMenuRowCount; ++row) {
        SCOPED_TRACE(row);
        const MenuRowSpec& spec = MenuRowTable[row];
        EXPECT_EQ(Label(row, MenuLanguageEnglish), english[row]);
        // Advanced and Back are buttons, Raw input and Mouse smoothing are checkboxes, and the
        // other rows are combos.
        MenuRowKind kind = row == 3 || row == 4     ? MenuRowKindButton
                           : row == 14 || row == 16 ? MenuRowKindCheckbox
                                                    : MenuRowKindCombo;
        EXPECT_EQ(spec.kind, kind);
        // Anti-aliasing, Menu font and Raw input carry the restart flag.
        EXPECT_EQ(spec.restart, row == 11 || row == 12 || row == 14);
        // The function pointers follow the kind: a combo has all four, a checkbox lacks only
        // buildValues, and a button has none. The round-trip test below skips buttons and then
        // calls them without a null check.
        EXPECT_EQ(spec.buildValues != nullptr, kind == MenuRowKindCombo);
        EXPECT_EQ(spec.getIndex != nullptr, kind != MenuRowKindButton);
        EXPECT_EQ(spec.setIndex != nullptr, kind != MenuRowKindButton);
        EXPECT_EQ(spec.restoreFields != nullptr, kind != MenuRowKindButton);
    }
    // Ties the named row constants to the rows they stand for, which the numbered loop above
    // cannot do.
    EXPECT_STREQ(LocalizedIn(*MenuRowTable[kMenuRowAdvanced].label, 0), "Advanced");
    EXPECT_STREQ(LocalizedIn(*MenuRowTable[kMenuRowBack].label, 0), "Back");
    EXPECT_STREQ(LocalizedIn(*MenuRowTable[kMenuRowRenderScale].label, 0), "Render scale");
}

// Each accented letter must be one Windows-1252 byte: an a with a grave accent is 0xE0, where
// UTF-8 would hold 0xC3 0xA0. A \x escape takes in every hex digit that follows it, so an accent
// before a letter from a to f cannot stand in one plain literal: in \xFCck the c would join the
// escape. Such labels go through Bytes.
TEST(MenuRowTable, LabelsInEveryLanguageAreWindows1252Bytes) {
    struct Case {
        size_t row;
        int32_t language;
        std::string bytes;
    } cases[] = {
        {0, MenuLanguageItalian,
         Bytes({'M', 'o', 'd', 'a', 'l', 'i', 't', 0xE0, ' ', 's', 'c', 'h', 'e', 'r', 'm', 'o'})},
        {9, MenuLanguageGerman, Bytes({'H', 'U', 'D', '-', 'G', 'r', 0xF6, 0xDF, 'e'})},
        {5, MenuLanguageFrench, Bytes({0xC9, 'c', 'h', 'e', 'l', 'l', 'e', ' ', 'r', 'e', 'n', 'd', 'u'})},
        {2, MenuLanguageFrench,
         Bytes({'M', 'i', 's', 'e', ' ', 0xE0, ' ', 'l', '\'', 0xE9, 'c', 'h', 'e', 'l', 'l', 'e'})},
        {16, MenuLanguageSpanish, Bytes({'S', 'u', 'a', 'v', 'i', 'z', 'a', 'd', 'o', ' ', 'r', 'a', 't', 0xF3, 'n'})},
        {4, MenuLanguageGerman, Bytes({'Z', 'u', 'r', 0xFC, 'c', 'k'})},
        {12, MenuLanguageSpanish, Bytes({'F', 'u', 'e', 'n', 't', 'e', ' ', 'm', 'e', 'n', 0xFA, 's'})},
        {0, MenuLanguageGerman, "Anzeigemodus"},
        {1, MenuLanguageSpanish, "Proporci\xF3n"},
        {3, MenuLanguageItalian, "Avanzate"},
        {6, MenuLanguageGerman, "FSR-Sch\xE4rfe"},
        {8, MenuLanguageSpanish, "L\xEDmite FPS"},
        {10, MenuLanguageSpanish, "Anisotr\xF3pico"},
        {11, MenuLanguageFrench, "Anticr\xE9nelage"},
        {13, MenuLanguageFrench, "Vid\xE9os d'intro"},
        {14, MenuLanguageGerman, "Raw Input"},
        {15, MenuLanguageItalian, "Sensibilit\xE0 raw"},
        {17, MenuLanguageSpanish, "Campo de visi\xF3n"},
        {7, MenuLanguageItalian, "V-Sync"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(Label(c.row, c.language), c.bytes);
    }
    EXPECT_EQ(std::string(LocalizedIn(kAdvancedVideoText, MenuLanguageFrench)),
              Bytes({'V', 'i', 'd', 0xE9, 'o', ' ', 'a', 'v', 'a', 'n', 'c', 0xE9, 'e'}));
    EXPECT_STREQ(LocalizedIn(kAdvancedVideoText, MenuLanguageGerman), "Erweiterte Grafik");
    EXPECT_STREQ(LocalizedIn(kRestartText, MenuLanguageItalian), "riavvio");
    EXPECT_STREQ(LocalizedIn(kRestartText, MenuLanguageFrench), "red\xE9marrage");
    // A language outside the five reads as English.
    EXPECT_STREQ(LocalizedIn(kRestartText, 5), "restart");
    // One value above the range and one below it, so a lookup that checks just the upper end fails
    // here.
    EXPECT_STREQ(LocalizedIn(kRestartText, -1), "restart");
}

// The position of a text in its list is the index that getIndex returns and setIndex takes, so the
// order matters as much as the wording. The literal \xC9 is kept apart from "cran" because the c
// would otherwise join the escape.
TEST(MenuRowTable, ValueListsPerLanguage) {
    using L = MenuValueList;
    struct Case {
        size_t row;
        int32_t language;
        L values;
    } cases[] = {
        {0, MenuLanguageEnglish, {"Borderless", "Windowed"}},
        {0, MenuLanguageFrench, {"Sans bordure", Bytes({'F', 'e', 'n', 0xEA, 't', 'r', 0xE9})}},
        {1, MenuLanguageEnglish, {"Auto", "4:3", "16:10", "16:9", "21:9", "32:9"}},
        {2, MenuLanguageEnglish, {"Nearest", "Bilinear", "Lanczos", "FSR 1.0"}},
        {2, MenuLanguageGerman, {"Pixelgenau", "Bilinear", "Lanczos", "FSR 1.0"}},
        {5, MenuLanguageGerman, {"25%", "33%", "50%", "67%", "75%", "85%", "100%", "125%", "150%", "200%"}},
        {6, MenuLanguageEnglish, {"0%", "10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%", "100%"}},
        {7, MenuLanguageEnglish, {"Off", "On"}},
        {7, MenuLanguageSpanish, {"No", "S\xED"}},
        {7, MenuLanguageItalian, {"No", "S\xEC"}},
        {8, MenuLanguageEnglish, {"Refresh rate", "30", "60", "120", "144", "160", "Off"}},
        {8,
         MenuLanguageFrench,
         {"\xC9"
          "cran",
          "30", "60", "120", "144", "160", "Non"}},
        {9, MenuLanguageEnglish, {"50%", "60%", "70%", "80%", "90%", "100%", "110%", "120%", "130%", "140%", "150%"}},
        {10, MenuLanguageEnglish, {"Off", "2x", "4x", "8x", "16x"}},
        {11, MenuLanguageGerman, {"Aus", "2x", "4x", "8x"}},
        {12, MenuLanguageEnglish, {"Original", "Original HD", "Segoe UI"}},
        {12, MenuLanguageItalian, {"Originale", "Originale HD", "Segoe UI"}},
        {13,
         MenuLanguageGerman,
         {"Abspielen",
          "\xDC"
          "berspringen"}},
        {15, MenuLanguageEnglish, {"0.25", "0.5", "0.75", "1.0", "1.25", "1.5", "2.0", "2.5", "3.0", "4.0"}},
        {15, MenuLanguageGerman, {"0,25", "0,5", "0,75", "1,0", "1,25", "1,5", "2,0", "2,5", "3,0", "4,0"}},
        {17, MenuLanguageItalian, {"70", "75", "80", "85", "90", "95", "100", "105", "110"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " language " << c.language);
        EXPECT_EQ(MenuRowTable[c.row].buildValues(c.language), c.values);
    }
    // Case 19, counted from 0, is the German sensitivity list with decimal commas, and these three
    // languages must give the same one. A case added before it shifts the number.
    for (int32_t language : {MenuLanguageFrench, MenuLanguageSpanish, MenuLanguageItalian})
        EXPECT_EQ(MenuRowTable[15].buildValues(language), cases[19].values) << language;
}

// A setting can hold a number that its row does not list, so each getter has to choose an entry
// for it. How it chooses differs by row, and the cases fix each way.
TEST(MenuRowTable, GettersShowTheEntryOfTheSetting) {
    // Render scale takes the nearest entry, and the lower one on a tie: 60 is 7 from 67 and 10
    // from 50, so index 3; 29 is 4 from both 25 and 33, so index 0. FOV goes up on a tie, 72.5
    // showing 75. Frame cap and MSAA show Off when nothing matches, and aspect ratio shows Auto,
    // though 1.78 is close enough for 16:9. Anisotropy 3 shows 16x.
    struct Case {
        const char* what;
        void (*set)(Settings&);
        size_t row;
        // HUD size is stored as a height and shown as 600 / height: 480 is 125%, halfway between
        // 120% and 130%, and the lower wins; 4320 is about 14% and stops at 50%. Height 0 shows
        // 100%. Sharpness runs backwards, with 0 as 100% and 2 as 0%, so 0.2 is 90%.
        int32_t index;
    } cases[] = {
        {"fullscreen shows Borderless", [](Settings& s) { s.Mode = DisplayModeFullscreen; }, 0, 0},
        {"windowed", [](Settings& s) { s.Mode = DisplayModeWindowed; }, 0, 1},
        {"aspect 1.78 is 16:9", [](Settings& s) { s.AspectRatio = 1.78f; }, 1, 3},
        {"aspect 2.0 is Auto", [](Settings& s) { s.AspectRatio = 2.0f; }, 1, 0},
        {"aspect 5:4 is Auto", [](Settings& s) { s.AspectRatio = 1.25f; }, 1, 0},
        {"aspect 32:9", [](Settings& s) { s.AspectRatio = 32.0f / 9.0f; }, 1, 5},
        {"upscaler lanczos", [](Settings& s) { s.ScalingFilter = UpscaleFilterLanczos; }, 2, 2},
        {"render scale 60 shows 67%", [](Settings& s) { s.RenderScale = 60; }, 5, 3},
        {"render scale 29 ties to 25%", [](Settings& s) { s.RenderScale = 29; }, 5, 0},
        {"render scale 200", [](Settings& s) { s.RenderScale = 200; }, 5, 9},
        {"sharpness 0.2 shows 90%", [](Settings& s) { s.Sharpness = 0.2f; }, 6, 9},
        {"sharpness 0 shows 100%", [](Settings& s) { s.Sharpness = 0.0f; }, 6, 10},
        {"sharpness 2 shows 0%", [](Settings& s) { s.Sharpness = 2.0f; }, 6, 0},
        {"sharpness 3 clamps to 0%", [](Settings& s) { s.Sharpness = 3.0f; }, 6, 0},
        {"vsync off", [](Settings& s) { s.VSync = false; }, 7, 0},
        {"vsync on", [](Settings& s) { s.VSync = true; }, 7, 1},
        {"fps 0 is Off", [](Settings& s) { s.MaxFPS = 0; }, 8, 6},
        {"fps 75 matches nothing: Off", [](Settings& s) { s.MaxFPS = 75; }, 8, 6},
        {"fps 1 is Refresh rate", [](Settings& s) { s.MaxFPS = 1; }, 8, 0},
        {"fps 144", [](Settings& s) { s.MaxFPS = 144; }, 8, 4},
        {"UI 0 shows 100%", [](Settings& s) { s.UIHeight = 0; }, 9, 5},
        {"UI 600 shows 100%", [](Settings& s) { s.UIHeight = 600; }, 9, 5},
        {"UI 800 ties 70/80: 70%", [](Settings& s) { s.UIHeight = 800; }, 9, 2},
        {"UI 480 shows 120%", [](Settings& s) { s.UIHeight = 480; }, 9, 7},
        {"UI 240 shows 150%", [](Settings& s) { s.UIHeight = 240; }, 9, 10},
        {"UI 4320 shows 50%", [](Settings& s) { s.UIHeight = 4320; }, 9, 0},
        {"anisotropy 3 shows 16x", [](Settings& s) { s.Anisotropy = 3; }, 10, 4},
        {"anisotropy 1 is Off", [](Settings& s) { s.Anisotropy = 1; }, 10, 0},
        {"anisotropy 8", [](Settings& s) { s.Anisotropy = 8; }, 10, 3},
        {"MSAA 6 shows Off", [](Settings& s) { s.MSAA = 6; }, 11, 0},
        {"MSAA 4", [](Settings& s) { s.MSAA = 4; }, 11, 2},
        {"font 5 shows Segoe UI", [](Settings& s) { s.FontStyle = 5; }, 12, 2},
        {"font -1 shows Original", [](Settings& s) { s.FontStyle = -1; }, 12, 0},
        {"font 1", [](Settings& s) { s.FontStyle = 1; }, 12, 1},
        {"intro skipped", [](Settings& s) { s.SkipIntro = true; }, 13, 1},
        {"intro played", [](Settings& s) { s.SkipIntro = false; }, 13, 0},
        {"raw on", [](Settings& s) { s.RawMouse = true; }, 14, 1},
        {"raw off", [](Settings& s) { s.RawMouse = false; }, 14, 0},
        {"sensitivity 0.625 ties to 0.5", [](Settings& s) { s.Sensitivity = 0.625f; }, 15, 1},
        {"sensitivity 20 shows 4.0", [](Settings& s) { s.Sensitivity = 20.0f; }, 15, 9},
        {"sensitivity 1", [](Settings& s) { s.Sensitivity = 1.0f; }, 15, 3},
        {"smoothing on", [](Settings& s) { s.MouseSmoothing = true; }, 16, 1},
        {"FOV 0 shows 85", [](Settings& s) { s.FOV = 0.0f; }, 17, 3},
        {"FOV 150 shows 110", [](Settings& s) { s.FOV = 150.0f; }, 17, 8},
        {"FOV 60 shows 70", [](Settings& s) { s.FOV = 60.0f; }, 17, 0},
        {"FOV 72.5 shows 75", [](Settings& s) { s.FOV = 72.5f; }, 17, 1},
    };
    for (const Case& c : cases) {
        Settings settings;
        c.set(settings);
        const Settings before = settings;
        EXPECT_EQ(MenuRowTable[c.row].getIndex(settings), c.index) << c.what;
        EXPECT_EQ(Describe(settings), Describe(before)) << c.what << ": a getter changed the record";
    }
}

// Some setters touch more than their main field. Borderless lowers a render scale of 150 to 100,
// which Windowed leaves alone, and choosing 150% while borderless stores 100 and also resets
// RenderWidth and RenderHeight to 0.
TEST(MenuRowTable, SettersStoreTheValueOfTheEntry) {
    struct Case {
        const char* what;
        void (*prepare)(Settings&);
        size_t row;
        // Some entries store a number unlike their text: FOV 85 is stored as 0, Refresh rate as 1,
        // the frame cap's Off as 0 and sharpness 50% as 1. A checkbox takes any non-zero index as
        // checked, hence the -7.
        int32_t index;
        void (*expect)(Settings&);  // the record the setter must give, from the prepared one
    } cases[] = {
        {"Borderless lowers render scale",
         [](Settings& s) {
             s.Mode = DisplayModeWindowed;
             s.RenderScale = 150;
         },
         0, 0,
         [](Settings& s) {
             s.Mode = DisplayModeBorderless;
             s.RenderScale = 100;
         }},
        {"Windowed keeps render scale", [](Settings& s) { s.RenderScale = 150; }, 0, 1,
         [](Settings& s) { s.Mode = DisplayModeWindowed; }},
        {"Auto stores 0", [](Settings& s) { s.AspectRatio = 1.5f; }, 1, 0, [](Settings& s) { s.AspectRatio = 0.0f; }},
        {"21:9", [](Settings&) {}, 1, 4, [](Settings& s) { s.AspectRatio = 21.0f / 9.0f; }},
        {"upscaler bilinear", [](Settings&) {}, 2, 1, [](Settings& s) { s.ScalingFilter = UpscaleFilterBilinear; }},
        {"150% while borderless stores 100",
         [](Settings& s) {
             s.Mode = DisplayModeBorderless;
             s.RenderWidth = 1280;
             s.RenderHeight = 720;
         },
         5, 8,
         [](Settings& s) {
             s.RenderScale = 100;
             s.RenderWidth = 0;
             s.RenderHeight = 0;
         }},
        {"150% while windowed", [](Settings& s) { s.Mode = DisplayModeWindowed; }, 5, 8,
         [](Settings& s) { s.RenderScale = 150; }},
        {"33%", [](Settings&) {}, 5, 1, [](Settings& s) { s.RenderScale = 33; }},
        {"sharpness 50% stores 1", [](Settings&) {}, 6, 5, [](Settings& s) { s.Sharpness = 1.0f; }},
        {"sharpness 0% stores 2", [](Settings&) {}, 6, 0, [](Settings& s) { s.Sharpness = 2.0f; }},
        {"vsync off", [](Settings& s) { s.VSync = true; }, 7, 0, [](Settings& s) { s.VSync = false; }},
        {"fps Refresh rate stores 1", [](Settings&) {}, 8, 0, [](Settings& s) { s.MaxFPS = 1; }},
        {"fps Off stores 0", [](Settings& s) { s.MaxFPS = 75; }, 8, 6, [](Settings& s) { s.MaxFPS = 0; }},
        {"anisotropy 4x", [](Settings&) {}, 10, 2, [](Settings& s) { s.Anisotropy = 4; }},
        {"MSAA 8x", [](Settings&) {}, 11, 3, [](Settings& s) { s.MSAA = 8; }},
        {"font Original HD", [](Settings&) {}, 12, 1, [](Settings& s) { s.FontStyle = 1; }},
        {"intro Play", [](Settings&) {}, 13, 0, [](Settings& s) { s.SkipIntro = false; }},
        {"raw checked by any non-zero", [](Settings& s) { s.RawMouse = false; }, 14, -7,
         [](Settings& s) { s.RawMouse = true; }},
        {"raw cleared", [](Settings&) {}, 14, 0, [](Settings& s) { s.RawMouse = false; }},
        {"sensitivity 2.5", [](Settings&) {}, 15, 7, [](Settings& s) { s.Sensitivity = 2.5f; }},
        {"smoothing checked", [](Settings&) {}, 16, 1, [](Settings& s) { s.MouseSmoothing = true; }},
        {"FOV 85 stores 0", [](Settings& s) { s.FOV = 100.0f; }, 17, 3, [](Settings& s) { s.FOV = 0.0f; }},
        {"FOV 90 stores 90", [](Settings&) {}, 17, 4, [](Settings& s) { s.FOV = 90.0f; }},
    };
    for (const Case& c : cases) {
        Settings settings;
        c.prepare(settings);
        // Built from the prepared record, so a field the case does not mention must come through
        // the setter unchanged.
        Settings expected = settings;
        c.expect(expected);
        MenuRowTable[c.row].setIndex(settings, c.index);
        EXPECT_EQ(Describe(settings), Describe(expected)) << c.what;
    }
    // 600 divided by the percentage and rounded: 70% gives 857.14 and so 857, 90% gives 666.67 and
    // so 667, 130% gives 461.54 and so 462.
    const int32_t heights[] = {1200, 1000, 857, 750, 667, 600, 545, 500, 462, 429, 400};
    for (int32_t i = 0; i < 11; ++i) {
        Settings settings;
        SetHUDSizeIndex(settings, i);
        EXPECT_EQ(settings.UIHeight, heights[i]) << i;
    }
}

// Every entry of every row: the setter writes only the row's own fields and the getter shows the entry again.
TEST(MenuRowTable, EveryEntryRoundTripsAndTouchesOnlyItsRowsFields) {
    Settings base;
    base.Mode = DisplayModeWindowed;  // so that render scales above 100 are kept
    // 75 is below the Borderless limit of 100, so the display mode row leaves RenderScale alone
    // here; with 150 it would lower it. The width and height are non-zero so that a setter which
    // clears them is noticed.
    base.RenderScale = 75;
    base.RenderWidth = 1280;
    base.RenderHeight = 720;
    for (size_t row = 0; row < kMenuRowCount; ++row) {
        const MenuRowSpec& spec = MenuRowTable[row];
        if (spec.kind == MenuRowKindButton) continue;
        for (int32_t index = 0; index < int32_t(ValueCount(spec)); ++index) {
            SCOPED_TRACE(testing::Message() << "row " << row << " index " << index);
            Settings settings = base;
            spec.setIndex(settings, index);
            // Rounding in the stored value must not move the entry: HUD size 70% stores 857, and
            // 600 / 857 is 70.01%, still nearest to 70%.
            EXPECT_EQ(spec.getIndex(settings), index);
            Settings restored = settings;
            // Copies the row's own fields back from base. If restored still differs from base,
            // setIndex wrote a field that restoreFields does not count as the row's.
            bool wrote = spec.restoreFields(restored, base);
            EXPECT_EQ(Describe(restored), Describe(base)) << "the setter wrote a field of another row";
            // The return value tells whether anything had to be written: choosing Windowed stores
            // the mode base already has, so it must be false.
            EXPECT_EQ(wrote, Describe(settings) != Describe(base));
            EXPECT_FALSE(spec.restoreFields(restored, base)) << "restoring equal fields writes nothing";
        }
    }
}

// A setter can only store the values of entries, so a setting that matches none is lost once its
// row is changed. Only restoreFields, with a copy of the earlier record, brings it back.
TEST(MenuRowTable, RestoringFieldsBringsBackValuesThatMatchNoEntry) {
    Settings original;
    original.MaxFPS = 75;
    original.Anisotropy = 3;
    original.MSAA = 6;
    original.AspectRatio = 1.25f;
    original.UIHeight = 0;
    original.RenderScale = 60;
    original.RenderWidth = 1600;
    original.RenderHeight = 900;
    original.FOV = 72.5f;
    original.Sensitivity = 0.625f;
    Settings changed = original;
    for (size_t row = 0; row < kMenuRowCount; ++row) {
        const MenuRowSpec& spec = MenuRowTable[row];
        if (spec.kind == MenuRowKindButton) continue;
        // Step away and back to the entry shown: the nearest entry's value, not the original one.
        int32_t shown = spec.getIndex(changed);
        // The first step must land on another entry: 1 when 0 is shown, otherwise 0. With a frame
        // cap of 75 the row shows Off, index 6, so it goes to 0 and stores 1, then returns to 6
        // and stores 0, not 75.
        spec.setIndex(changed, shown == 0 ? 1 : 0);
        spec.setIndex(changed, shown);
    }
    // Proves that the steps above did lose values; without it the last check could pass with
    // nothing to restore.
    EXPECT_NE(Describe(changed), Describe(original));
    // Buttons have no restoreFields. The order of the rows does not matter, since each restores
    // from the same original.
    for (size_t row = 0; row < kMenuRowCount; ++row)
        if (MenuRowTable[row].restoreFields) MenuRowTable[row].restoreFields(changed, original);
    EXPECT_EQ(Describe(changed), Describe(original));
}
