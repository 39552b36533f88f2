/*
 * Defines the menu rows that edit the core's settings, tying each row's label to its value list,
 * getter, setter and restore function. The index is what joins them: position i in a built list,
 * in the value table behind it and in the getter and setter means the same choice, so they have to
 * change together. Getters map a stored value without an entry of its own to a nearest or fallback
 * index and leave the setting as it is. Setters and restore functions change only the Settings
 * object passed in. Button rows have a label and no functions, and checkbox rows have no value
 * list.
 */
#include "MenuRowTable.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace kelvane {

// Windows-1252 bytes as escapes: every source is compiled with the same (UTF-8) flags, so the engine's code
// page cannot come from the editor. A literal is closed after each escape, since an escape takes every hex
// digit that follows it.
namespace {

// Each text holds English, German, French, Spanish and Italian in this order, which is the
// language index LocalizedIn uses.
constexpr LocalizedText kDisplayModeText = {{"Display mode", "Anzeigemodus", "Mode d'affichage", "Modo de pantalla",
                                             "Modalit\xE0"
                                             " schermo"}};
constexpr LocalizedText kBorderlessText = {{"Borderless", "Rahmenlos", "Sans bordure", "Sin bordes", "Senza bordi"}};
// The letter after \xEA is t, which is no hex digit, so this literal can run on without being
// closed.
constexpr LocalizedText kWindowedText = {{"Windowed", "Fenster", "Fen\xEAtr\xE9", "Ventana", "Finestra"}};
constexpr LocalizedText kAspectRatioText = {{"Aspect ratio",
                                             "Seitenverh\xE4"
                                             "ltnis",
                                             "Format d'image",
                                             "Proporci\xF3"
                                             "n",
                                             "Formato immagine"}};
constexpr LocalizedText kAutoText = {{"Auto", "Auto", "Auto", "Auto", "Auto"}};
// Here the break matters: written in one piece, \xE9 followed by c would be read as the single
// escape \xE9c, which does not fit a char.
constexpr LocalizedText kUpscalerText = {{"Upscaler", "Skalierung",
                                          "Mise \xE0"
                                          " l'\xE9"
                                          "chelle",
                                          "Escalado", "Scalatura"}};
constexpr LocalizedText kNearestText = {{"Nearest", "Pixelgenau", "Pixel",
                                         "P\xED"
                                         "xel",
                                         "Pixel"}};
constexpr LocalizedText kRawInputText = {{"Raw input", "Raw Input", "Raw input", "Raw input", "Raw input"}};
constexpr LocalizedText kRawSensitivityText = {{"Raw sensitivity", "Raw-Empfindlichkeit",
                                                "Sensibilit\xE9"
                                                " raw",
                                                "Sensibilidad raw",
                                                "Sensibilit\xE0"
                                                " raw"}};
constexpr LocalizedText kMouseSmoothingText = {{"Mouse smoothing",
                                                "Mausgl\xE4"
                                                "ttung",
                                                "Lissage souris",
                                                "Suavizado rat\xF3"
                                                "n",
                                                "Smussatura mouse"}};
constexpr LocalizedText kFieldOfViewText = {{"Field of view", "Sichtfeld", "Champ de vision",
                                             "Campo de visi\xF3"
                                             "n",
                                             "Campo visivo"}};
constexpr LocalizedText kRenderScaleText = {{"Render scale",
                                             "Render-Aufl\xF6"
                                             "sung",
                                             "\xC9"
                                             "chelle rendu",
                                             "Escala render", "Scala render"}};
constexpr LocalizedText kSharpnessText = {{"FSR sharpness",
                                           "FSR-Sch\xE4"
                                           "rfe",
                                           "Nettet\xE9"
                                           " FSR",
                                           "Nitidez FSR", "Nitidezza FSR"}};
constexpr LocalizedText kVSyncText = {{"V-Sync", "V-Sync", "V-Sync", "V-Sync", "V-Sync"}};
constexpr LocalizedText kFPSCapText = {{"FPS cap", "FPS-Limit", "Limite FPS",
                                        "L\xED"
                                        "mite FPS",
                                        "Limite FPS"}};
// The first entry of the FPS cap list, not a row label.
constexpr LocalizedText kRefreshRateText = {{"Refresh rate", "Monitor",
                                             "\xC9"
                                             "cran",
                                             "Monitor", "Monitor"}};
constexpr LocalizedText kHUDSizeText = {{"HUD size",
                                         "HUD-Gr\xF6\xDF"
                                         "e",
                                         "Taille HUD",
                                         "Tama\xF1"
                                         "o HUD",
                                         "Dimensione HUD"}};
// Serves two entries of the menu font list, once alone and once with HD appended.
constexpr LocalizedText kOriginalText = {{"Original", "Original", "Original", "Original", "Originale"}};
constexpr LocalizedText kAnisotropicText = {{"Anisotropic", "Anisotropie", "Anisotropie",
                                             "Anisotr\xF3"
                                             "pico",
                                             "Anisotropico"}};
constexpr LocalizedText kAntiAliasingText = {{"Anti-aliasing",
                                              "Kantengl\xE4"
                                              "ttung",
                                              "Anticr\xE9"
                                              "nelage",
                                              "Antialiasing", "Antialiasing"}};
constexpr LocalizedText kMenuFontText = {{"Menu font",
                                          "Men\xFC"
                                          "schrift",
                                          "Police menus",
                                          "Fuente men\xFA"
                                          "s",
                                          "Font menu"}};
constexpr LocalizedText kIntroMoviesText = {{"Intro movies", "Intro-Videos",
                                             "Vid\xE9"
                                             "os d'intro",
                                             "V\xED"
                                             "deos intro",
                                             "Video intro"}};
constexpr LocalizedText kPlayText = {{"Play", "Abspielen", "Lire", "Ver", "Mostra"}};
constexpr LocalizedText kSkipText = {{"Skip",
                                      "\xDC"
                                      "berspringen",
                                      "Passer", "Saltar", "Salta"}};
constexpr LocalizedText kOnText = {{"On", "An", "Oui", "S\xED", "S\xEC"}};
constexpr LocalizedText kOffText = {{"Off", "Aus", "Non", "No", "No"}};
constexpr LocalizedText kAdvancedText = {{"Advanced", "Erweitert", "Avanc\xE9", "Avanzado", "Avanzate"}};
constexpr LocalizedText kBackText = {{"Back",
                                      "Zur\xFC"
                                      "ck",
                                      "Retour", "Volver", "Indietro"}};

// Value tables: float32 throughout, whole numbers included; entry i of a row's list stands for entry i here.
constexpr float kAspectRatios[] = {0.0f, 4.0f / 3.0f, 16.0f / 10.0f, 16.0f / 9.0f, 21.0f / 9.0f, 32.0f / 9.0f};
// Percentages. Entries above 100 take effect in windowed mode only; the setters cut them to 100
// otherwise.
constexpr float kRenderScales[] = {25, 33, 50, 67, 75, 85, 100, 125, 150, 200};
// The leading 1 is the stored value of the refresh-rate entry and the closing 0 that of Off, so
// neither is shown as a number.
constexpr float kFrameCaps[] = {1, 30, 60, 120, 144, 160, 0};
// Percentages of a HUD whose UI height is 600; GetHUDSizeIndex and SetHUDSizeIndex convert between
// the two.
constexpr float kHUDSizes[] = {50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150};
// Level 1 is shown as Off.
constexpr float kAnisotropyLevels[] = {1, 2, 4, 8, 16};
// A count of 0 is shown as Off.
constexpr float kSampleCounts[] = {0, 2, 4, 8};
constexpr float kSensitivities[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f, 2.5f, 3.0f, 4.0f};

constexpr int32_t kSharpnessSteps = 11;       // 0% .. 100% in steps of 10
constexpr int32_t kFieldOfViewSteps = 9;      // 70 .. 110 in steps of 5
constexpr float kDefaultFieldOfView = 85.0f;  // shown for FOV 0, the game's own
constexpr size_t kDefaultHUDIndex = 5;        // 100%

template <size_t N>
constexpr int32_t CountOf(const float (&)[N]) {
    return int32_t(N);
}

// An index outside the table takes its nearest end, so that a wrong caller cannot read past it.
template <size_t N>
float Entry(const float (&table)[N], int32_t index) {
    // A negative index gives the first entry; index 12 in a table of ten gives the last, entry 9.
    if (index < 0) index = 0;
    if (index >= int32_t(N)) index = int32_t(N) - 1;
    return table[index];
}

// Expects low to be no greater than high.
int32_t Clamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : value > high ? high : value; }

// Nearest integer, halves away from zero; an infinite or undefined value gives 0.
int32_t RoundToInt(float value) {
    if (!std::isfinite(value)) return 0;
    // So 2.5 gives 3 and -2.5 gives -3.
    float rounded = std::round(value);
    // 2147483520 is the largest float below 2^31. The next one up no longer fits an int32_t, and
    // converting it would be undefined, so values from here on are pinned to the limit.
    if (rounded >= 2147483520.0f) return INT32_MAX;
    // -2^31 is exact as a float, so this bound needs no margin.
    if (rounded <= -2147483648.0f) return INT32_MIN;
    return int32_t(rounded);
}

// Drops the fraction without a range check. It is used on entries of the value tables only, which
// are small and, where they pass through here, whole.
int32_t Truncate(float value) { return int32_t(value); }

std::string WholeNumber(float value) { return std::to_string(Truncate(value)); }

// The first entry within tolerance of value, else fallback.
template <size_t N>
int32_t FindMatch(const float (&table)[N], float value, float tolerance, int32_t first, int32_t fallback) {
    // The distance has to be strictly below the tolerance. An undefined value fails each
    // comparison and ends at the fallback.
    for (int32_t i = first; i < int32_t(N); ++i)
        if (std::fabs(table[i] - value) < tolerance) return i;
    return fallback;
}

// The nearest entry; on a tie the earlier one, unless the starting entry ties.
template <size_t N>
int32_t FindNearest(const float (&table)[N], float value, size_t start) {
    // Only a strictly smaller distance replaces the best so far, which is what settles ties; an
    // undefined value keeps the start. The start must be a valid index, as it is read without a
    // check.
    size_t best = start;
    for (size_t i = 0; i < N; ++i)
        if (std::fabs(table[i] - value) < std::fabs(table[best] - value)) best = i;
    return int32_t(best);
}

template <size_t N>
MenuValueList WithUnit(const float (&table)[N], const char* unit) {
    MenuValueList values;
    // Entry i of the result comes from entry i of the table, so these lists cannot drift from
    // their values.
    for (float value : table) values.push_back(WholeNumber(value) + unit);
    return values;
}

// Copies each named member from source when its bytes differ; true when one did.
template <auto... Members>
bool RestoreMembers(Settings& target, const Settings& source) {
    // The member list is fixed per row in the table, so putting one row back leaves the settings
    // of the others alone. Each listed member is handled, even after an earlier one differed.
    bool changed = false;
    auto restore = [&](auto member) {
        // Comparing bytes rather than values makes an undefined float equal to its own copy, so it
        // is not reported as changed over and over.
        if (std::memcmp(&(target.*member), &(source.*member), sizeof(target.*member)) == 0) return;
        target.*member = source.*member;
        changed = true;
    };
    (restore(Members), ...);
    return changed;
}

}  // namespace

const LocalizedText kAdvancedVideoText = {{"Advanced Video", "Erweiterte Grafik",
                                           "Vid\xE9"
                                           "o avanc\xE9"
                                           "e",
                                           "V\xED"
                                           "deo avanzado",
                                           "Video avanzate"}};
const LocalizedText kRestartText = {{"restart", "Neustart",
                                     "red\xE9"
                                     "marrage",
                                     "reinicio", "riavvio"}};

const char* LocalizedIn(const LocalizedText& text, int32_t language) {
    // An unknown language falls back to English, so the array is not read outside its bounds.
    if (language < 0 || language >= kMenuLanguageCount) language = MenuLanguageEnglish;
    return text.text[language];
}

MenuValueList BuildLocalizedValueList(int32_t language, std::initializer_list<const LocalizedText*> rows) {
    MenuValueList values;
    for (const LocalizedText* row : rows) values.push_back(LocalizedIn(*row, language));
    return values;
}

// Borderless is index 0 and Windowed index 1, as GetDisplayModeIndex reports them.
MenuValueList BuildDisplayModeValues(int32_t language) {
    return BuildLocalizedValueList(language, {&kBorderlessText, &kWindowedText});
}
// Off comes first, so the index equals the stored flag: 0 for false, 1 for true.
MenuValueList BuildOnOffValues(int32_t language) { return BuildLocalizedValueList(language, {&kOffText, &kOnText}); }
// The stored flag means skipping, so Play is index 0 and Skip index 1.
MenuValueList BuildIntroMovieValues(int32_t language) {
    return BuildLocalizedValueList(language, {&kPlayText, &kSkipText});
}

// Auto stands for the ratio 0 at the head of kAspectRatios; the five ratios follow in table order.
MenuValueList BuildAspectRatioValues(int32_t language) {
    return {LocalizedIn(kAutoText, language), "4:3", "16:10", "16:9", "21:9", "32:9"};
}
// The order has to follow the values of UpscaleFilter, because the index is cast straight to that
// type.
MenuValueList BuildUpscalerValues(int32_t language) {
    return {LocalizedIn(kNearestText, language), "Bilinear", "Lanczos", "FSR 1.0"};
}
// Seven texts for the seven entries of kFrameCaps, in the same order.
MenuValueList BuildFPSCapValues(int32_t language) {
    return {LocalizedIn(kRefreshRateText, language), "30", "60", "120", "144", "160", LocalizedIn(kOffText, language)};
}
MenuValueList BuildAnisotropyValues(int32_t language) {
    return {LocalizedIn(kOffText, language), "2x", "4x", "8x", "16x"};
}
MenuValueList BuildAntiAliasingValues(int32_t language) { return {LocalizedIn(kOffText, language), "2x", "4x", "8x"}; }
MenuValueList BuildMenuFontValues(int32_t language) {
    const char* original = LocalizedIn(kOriginalText, language);
    return {original, std::string(original) + " HD", "Segoe UI"};
}

MenuValueList BuildSensitivityValues(int32_t language) {
    MenuValueList values;
    for (float sensitivity : kSensitivities) {
        char text[16];
        snprintf(text, sizeof(text), "%.2f", double(sensitivity));
        size_t length = strlen(text);
        // Removes a single trailing zero: 0.50 becomes 0.5 and 1.00 becomes 1.0, while 0.25 stays.
        // Whole numbers therefore keep one decimal.
        if (length > 3 && text[length - 1] == '0') text[length - 1] = '\0';
        // The other languages write a decimal comma, so 0.5 is shown as 0,5.
        if (language != MenuLanguageEnglish)
            for (char* c = text; *c; ++c)
                if (*c == '.') *c = ',';
        values.push_back(text);
    }
    return values;
}

MenuValueList BuildFieldOfViewValues(int32_t) {
    MenuValueList values;
    // The last step, i = 8, gives 70 + 40 = 110.
    for (int32_t i = 0; i < kFieldOfViewSteps; ++i) values.push_back(std::to_string(70 + 5 * i));
    return values;
}
MenuValueList BuildRenderScaleValues(int32_t) { return WithUnit(kRenderScales, "%"); }
MenuValueList BuildSharpnessValues(int32_t) {
    MenuValueList values;
    // Shows 0% to 100%; the stored sharpness runs the other way, as GetSharpnessIndex explains.
    for (int32_t i = 0; i < kSharpnessSteps; ++i) values.push_back(std::to_string(10 * i) + "%");
    return values;
}
MenuValueList BuildHUDSizeValues(int32_t) { return WithUnit(kHUDSizes, "%"); }

// ---- getters and setters ----

int32_t GetDisplayModeIndex(const Settings& settings) { return settings.Mode == DisplayModeWindowed ? 1 : 0; }
// Any index but 0 selects windowed mode. Going borderless also cuts a render scale above 100, so
// 150 becomes 100; this is the same limit SetRenderScaleIndex keeps.
void SetDisplayModeIndex(Settings& settings, int32_t index) {
    if (index != 0) {
        settings.Mode = DisplayModeWindowed;
        return;
    }
    settings.Mode = DisplayModeBorderless;
    if (settings.RenderScale > 100) settings.RenderScale = 100;
}

// The search starts at 1, so Auto is not matched by value but serves as the fallback. A stored
// 1.78 lies 0.002 from 16:9 and gives index 3; 1.5 is near no entry and shows as Auto.
int32_t GetAspectRatioIndex(const Settings& settings) {
    return FindMatch(kAspectRatios, settings.AspectRatio, 0.01f, 1, 0);
}
void SetAspectRatioIndex(Settings& settings, int32_t index) { settings.AspectRatio = Entry(kAspectRatios, index); }

// The filter's numeric value is the index, with no table in between.
int32_t GetUpscalerIndex(const Settings& settings) { return int32_t(settings.ScalingFilter); }
void SetUpscalerIndex(Settings& settings, int32_t index) { settings.ScalingFilter = UpscaleFilter(index); }

// A scale between two entries shows the nearer one: 90 gives 85%, index 5. At 29 both 25 and 33
// are 4 away, and the earlier, index 0, is kept.
int32_t FindNearestRenderScaleIndex(const Settings& settings) {
    return FindNearest(kRenderScales, float(settings.RenderScale), 0);
}
int32_t GetRenderScaleIndex(const Settings& settings) { return FindNearestRenderScaleIndex(settings); }
// Choosing a scale also zeroes the explicit render size, which is why this row's restore function
// covers all three members.
void SetRenderScaleIndex(Settings& settings, int32_t index) {
    settings.RenderWidth = 0;
    settings.RenderHeight = 0;
    settings.RenderScale = Truncate(Entry(kRenderScales, index));
    // Outside windowed mode an index of 7 (125%) is stored as 100, so reading it back gives index
    // 6.
    if (settings.Mode != DisplayModeWindowed && settings.RenderScale > 100) settings.RenderScale = 100;
}

// The stored scale is reversed: 2.0 is 0% and 0.0 is 100%. A value of 0.4 gives (2.0 - 0.4) * 5 =
// 8, shown as 80%. Rounding absorbs the float error, and values outside the scale take the nearest
// end.
int32_t GetSharpnessIndex(const Settings& settings) {
    return Clamp(RoundToInt((2.0f - settings.Sharpness) * 5.0f), 0, kSharpnessSteps - 1);
}
// The inverse of the getter: index 8 stores 2.0 - 8 / 5 = 0.4.
void SetSharpnessIndex(Settings& settings, int32_t index) {
    settings.Sharpness = 2.0f - float(Clamp(index, 0, kSharpnessSteps - 1)) / 5.0f;
}

int32_t GetVSyncIndex(const Settings& settings) { return settings.VSync ? 1 : 0; }
void SetVSyncIndex(Settings& settings, int32_t index) { settings.VSync = index != 0; }

// A limit that is not in the table, such as 75, shows as the last entry, Off, while the stored
// number stays until the row is set.
int32_t GetFPSCapIndex(const Settings& settings) {
    return FindMatch(kFrameCaps, float(settings.MaxFPS), 0.001f, 0, CountOf(kFrameCaps) - 1);
}
void SetFPSCapIndex(Settings& settings, int32_t index) { settings.MaxFPS = Truncate(Entry(kFrameCaps, index)); }

// The size is 60000 / UIHeight percent, so 600 is 100% and a larger UI height means a smaller HUD.
// A height of 720 gives 83.3, nearest to 80%, index 3. Heights below 1 count as 100%, which also
// avoids a division by zero.
int32_t GetHUDSizeIndex(const Settings& settings) {
    float percent = settings.UIHeight >= 1 ? 60000.0f / float(settings.UIHeight) : 100.0f;
    return FindNearest(kHUDSizes, percent, kDefaultHUDIndex);
}
// At 70% this stores 60000 / 70 = 857.14, rounded to 857. Reading that back gives 70.01, so the
// same entry is found despite the rounding.
void SetHUDSizeIndex(Settings& settings, int32_t index) {
    settings.UIHeight = RoundToInt(60000.0f / Entry(kHUDSizes, index));
}

// A level without an entry, such as 3, falls back to the last one, 16x.
int32_t GetAnisotropyIndex(const Settings& settings) {
    return FindMatch(kAnisotropyLevels, float(settings.Anisotropy), 0.001f, 0, CountOf(kAnisotropyLevels) - 1);
}
void SetAnisotropyIndex(Settings& settings, int32_t index) {
    settings.Anisotropy = Truncate(Entry(kAnisotropyLevels, index));
}

// Unlike anisotropy, a sample count without an entry falls back to Off, index 0.
int32_t GetAntiAliasingIndex(const Settings& settings) {
    return FindMatch(kSampleCounts, float(settings.MSAA), 0.001f, 0, 0);
}
void SetAntiAliasingIndex(Settings& settings, int32_t index) { settings.MSAA = Truncate(Entry(kSampleCounts, index)); }

// A style outside 0 to 2 shows as the nearest end of the three-entry list.
int32_t GetMenuFontIndex(const Settings& settings) { return Clamp(settings.FontStyle, 0, 2); }
void SetMenuFontIndex(Settings& settings, int32_t index) { settings.FontStyle = index; }

int32_t GetIntroMovieIndex(const Settings& settings) { return settings.SkipIntro ? 1 : 0; }
void SetIntroMovieIndex(Settings& settings, int32_t index) { settings.SkipIntro = index != 0; }

// Checkbox rows use the value itself, 0 or 1, where combo rows use an index.
int32_t GetRawInputChecked(const Settings& settings) { return settings.RawMouse ? 1 : 0; }
void SetRawInputChecked(Settings& settings, int32_t value) { settings.RawMouse = value != 0; }

// A stored 1.1 is 0.1 from 1.0 and 0.15 from 1.25, so it gives index 3.
int32_t FindNearestSensitivityIndex(const Settings& settings) {
    return FindNearest(kSensitivities, settings.Sensitivity, 0);
}
int32_t GetSensitivityIndex(const Settings& settings) { return FindNearestSensitivityIndex(settings); }
void SetSensitivityIndex(Settings& settings, int32_t index) { settings.Sensitivity = Entry(kSensitivities, index); }

int32_t GetMouseSmoothingChecked(const Settings& settings) { return settings.MouseSmoothing ? 1 : 0; }
void SetMouseSmoothingChecked(Settings& settings, int32_t value) { settings.MouseSmoothing = value != 0; }

// A stored 0 is treated as 85, giving (85 - 70) / 5 = 3. A value between steps is rounded: 92
// gives 4.4, so index 4, shown as 90.
int32_t GetFieldOfViewIndex(const Settings& settings) {
    float v = settings.FOV > 0.0f ? settings.FOV : kDefaultFieldOfView;
    return Clamp(RoundToInt((v - 70.0f) / 5.0f), 0, kFieldOfViewSteps - 1);
}
void SetFieldOfViewIndex(Settings& settings, int32_t index) {
    float v = 70.0f + 5.0f * float(Clamp(index, 0, kFieldOfViewSteps - 1));
    // Index 3 is stored as 0 rather than 85, so choosing it hands the field of view back to the
    // game. The exact comparison works because these whole numbers are exact as floats.
    settings.FOV = v == kDefaultFieldOfView ? 0.0f : v;
}

// ---- the table ----

constexpr MenuRowSpec MenuRowTable[kMenuRowCount] = {
    {MenuRowKindCombo, &kDisplayModeText, &BuildDisplayModeValues, &GetDisplayModeIndex, &SetDisplayModeIndex, false,
     &RestoreMembers<&Settings::Mode>},
    {MenuRowKindCombo, &kAspectRatioText, &BuildAspectRatioValues, &GetAspectRatioIndex, &SetAspectRatioIndex, false,
     &RestoreMembers<&Settings::AspectRatio>},
    {MenuRowKindCombo, &kUpscalerText, &BuildUpscalerValues, &GetUpscalerIndex, &SetUpscalerIndex, false,
     &RestoreMembers<&Settings::ScalingFilter>},
    {MenuRowKindButton, &kAdvancedText, nullptr, nullptr, nullptr, false, nullptr},
    {MenuRowKindButton, &kBackText, nullptr, nullptr, nullptr, false, nullptr},
    {MenuRowKindCombo, &kRenderScaleText, &BuildRenderScaleValues, &GetRenderScaleIndex, &SetRenderScaleIndex, false,
     &RestoreMembers<&Settings::RenderScale, &Settings::RenderWidth, &Settings::RenderHeight>},
    {MenuRowKindCombo, &kSharpnessText, &BuildSharpnessValues, &GetSharpnessIndex, &SetSharpnessIndex, false,
     &RestoreMembers<&Settings::Sharpness>},
    {MenuRowKindCombo, &kVSyncText, &BuildOnOffValues, &GetVSyncIndex, &SetVSyncIndex, false,
     &RestoreMembers<&Settings::VSync>},
    {MenuRowKindCombo, &kFPSCapText, &BuildFPSCapValues, &GetFPSCapIndex, &SetFPSCapIndex, false,
     &RestoreMembers<&Settings::MaxFPS>},
    {MenuRowKindCombo, &kHUDSizeText, &BuildHUDSizeValues, &GetHUDSizeIndex, &SetHUDSizeIndex, false,
     &RestoreMembers<&Settings::UIHeight>},
    {MenuRowKindCombo, &kAnisotropicText, &BuildAnisotropyValues, &GetAnisotropyIndex, &SetAnisotropyIndex, false,
     &RestoreMembers<&Settings::Anisotropy>},
    {MenuRowKindCombo, &kAntiAliasingText, &BuildAntiAliasingValues, &GetAntiAliasingIndex, &SetAntiAliasingIndex, true,
     &RestoreMembers<&Settings::MSAA>},
    {MenuRowKindCombo, &kMenuFontText, &BuildMenuFontValues, &GetMenuFontIndex, &SetMenuFontIndex, true,
     &RestoreMembers<&Settings::FontStyle>},
    {MenuRowKindCombo, &kIntroMoviesText, &BuildIntroMovieValues, &GetIntroMovieIndex, &SetIntroMovieIndex, false,
     &RestoreMembers<&Settings::SkipIntro>},
    {MenuRowKindCheckbox, &kRawInputText, nullptr, &GetRawInputChecked, &SetRawInputChecked, true,
     &RestoreMembers<&Settings::RawMouse>},
    {MenuRowKindCombo, &kRawSensitivityText, &BuildSensitivityValues, &GetSensitivityIndex, &SetSensitivityIndex, false,
     &RestoreMembers<&Settings::Sensitivity>},
    {MenuRowKindCheckbox, &kMouseSmoothingText, nullptr, &GetMouseSmoothingChecked, &SetMouseSmoothingChecked, false,
     &RestoreMembers<&Settings::MouseSmoothing>},
    {MenuRowKindCombo, &kFieldOfViewText, &BuildFieldOfViewValues, &GetFieldOfViewIndex, &SetFieldOfViewIndex, false,
     &RestoreMembers<&Settings::FOV>},
};

// The injection and the interaction find these rows by their place.
static_assert(MenuRowTable[kMenuRowAdvanced].label == &kAdvancedText &&
              MenuRowTable[kMenuRowAdvanced].kind == MenuRowKindButton);
// Moving a row in the table without its constant stops the build here, instead of giving a button
// another row's behaviour.
static_assert(MenuRowTable[kMenuRowBack].label == &kBackText && MenuRowTable[kMenuRowBack].kind == MenuRowKindButton);
// Compares the setter as well as the label, so this place is tied to the function that changes the
// render scale.
static_assert(MenuRowTable[kMenuRowRenderScale].label == &kRenderScaleText &&
              MenuRowTable[kMenuRowRenderScale].setIndex == &SetRenderScaleIndex);
// Raw input opens the closing run of rows, followed by raw sensitivity, mouse smoothing and field
// of view.
static_assert(MenuRowTable[kMenuRowFirstLook].label == &kRawInputText);

}  // namespace kelvane
