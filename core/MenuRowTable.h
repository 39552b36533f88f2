#pragma once
// The rows the core adds to the game's video and look pages: one constant table that says, per row, which
// engine control it gets, its label in the five menu languages, the texts of its values and how the core's
// settings turn into the index the row shows and back. It knows nothing of the engine.
//
// Every text here is 8-bit Windows-1252, handed to the engine (an 8-bit build) unchanged.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "../shared/Settings.h"

namespace kelvane {

enum MenuRowKind : int32_t {
    MenuRowKindCombo = 0,  // a list of values stepped left and right
    MenuRowKindCheckbox = 1,
    MenuRowKindButton = 2,
};

// Menu languages, in the order of LocalizedText.
enum MenuLanguage : int32_t {
    MenuLanguageEnglish = 0,
    MenuLanguageGerman = 1,
    MenuLanguageFrench = 2,
    MenuLanguageSpanish = 3,
    MenuLanguageItalian = 4,
};
constexpr int32_t kMenuLanguageCount = 5;

// One text in every menu language (English, German, French, Spanish, Italian).
struct LocalizedText {
    const char* text[kMenuLanguageCount];
};

using MenuValueList = std::vector<std::string>;
using BuildValuesFn = MenuValueList (*)(int32_t language);
using GetIndexFn = int32_t (*)(const Settings& settings);
using SetIndexFn = void (*)(Settings& settings, int32_t index);
// Copies the settings fields the row stands for from source into target; true when any of them differed
// (only then is anything written).
using RestoreFieldsFn = bool (*)(Settings& target, const Settings& source);

struct MenuRowSpec {
    MenuRowKind kind;
    const LocalizedText* label;
    BuildValuesFn buildValues;      // combo rows only
    GetIndexFn getIndex;            // combo: index into the values; checkbox: 1 checked, 0 clear
    SetIndexFn setIndex;            // writes only the field(s) the index stands for; never saves
    bool restart;                   // takes effect only after the game is restarted
    RestoreFieldsFn restoreFields;  // rows with a value only
};

constexpr size_t kMenuRowCount = 18;
extern const MenuRowSpec MenuRowTable[kMenuRowCount];

// Rows recognised by their place in the table.
constexpr size_t kMenuRowAdvanced = 3;
constexpr size_t kMenuRowBack = 4;
constexpr size_t kMenuRowRenderScale = 5;
// The video page's rows are 0..13, the look page's 14..17.
constexpr size_t kMenuRowFirstLook = 14;

// Texts that the interaction uses beside the rows' own.
extern const LocalizedText kAdvancedVideoText;
extern const LocalizedText kRestartText;

// The text in that language (English for a language outside the five).
const char* LocalizedIn(const LocalizedText& text, int32_t language);
// The texts of the rows, in sequence order.
MenuValueList BuildLocalizedValueList(int32_t language, std::initializer_list<const LocalizedText*> rows);

MenuValueList BuildDisplayModeValues(int32_t language);
MenuValueList BuildAspectRatioValues(int32_t language);
MenuValueList BuildUpscalerValues(int32_t language);
MenuValueList BuildRenderScaleValues(int32_t language);
MenuValueList BuildSharpnessValues(int32_t language);
MenuValueList BuildOnOffValues(int32_t language);
MenuValueList BuildFPSCapValues(int32_t language);
MenuValueList BuildHUDSizeValues(int32_t language);
MenuValueList BuildAnisotropyValues(int32_t language);
MenuValueList BuildAntiAliasingValues(int32_t language);
MenuValueList BuildMenuFontValues(int32_t language);
MenuValueList BuildIntroMovieValues(int32_t language);
MenuValueList BuildSensitivityValues(int32_t language);
MenuValueList BuildFieldOfViewValues(int32_t language);

int32_t GetDisplayModeIndex(const Settings& settings);
void SetDisplayModeIndex(Settings& settings, int32_t index);
int32_t GetAspectRatioIndex(const Settings& settings);
void SetAspectRatioIndex(Settings& settings, int32_t index);
int32_t GetUpscalerIndex(const Settings& settings);
void SetUpscalerIndex(Settings& settings, int32_t index);
int32_t GetRenderScaleIndex(const Settings& settings);
void SetRenderScaleIndex(Settings& settings, int32_t index);
int32_t GetSharpnessIndex(const Settings& settings);
void SetSharpnessIndex(Settings& settings, int32_t index);
int32_t GetVSyncIndex(const Settings& settings);
void SetVSyncIndex(Settings& settings, int32_t index);
int32_t GetFPSCapIndex(const Settings& settings);
void SetFPSCapIndex(Settings& settings, int32_t index);
int32_t GetHUDSizeIndex(const Settings& settings);
void SetHUDSizeIndex(Settings& settings, int32_t index);
int32_t GetAnisotropyIndex(const Settings& settings);
void SetAnisotropyIndex(Settings& settings, int32_t index);
int32_t GetAntiAliasingIndex(const Settings& settings);
void SetAntiAliasingIndex(Settings& settings, int32_t index);
int32_t GetMenuFontIndex(const Settings& settings);
void SetMenuFontIndex(Settings& settings, int32_t index);
int32_t GetIntroMovieIndex(const Settings& settings);
void SetIntroMovieIndex(Settings& settings, int32_t index);
int32_t GetRawInputChecked(const Settings& settings);
void SetRawInputChecked(Settings& settings, int32_t value);
int32_t GetSensitivityIndex(const Settings& settings);
void SetSensitivityIndex(Settings& settings, int32_t index);
int32_t GetMouseSmoothingChecked(const Settings& settings);
void SetMouseSmoothingChecked(Settings& settings, int32_t value);
int32_t GetFieldOfViewIndex(const Settings& settings);
void SetFieldOfViewIndex(Settings& settings, int32_t index);

int32_t FindNearestRenderScaleIndex(const Settings& settings);
int32_t FindNearestSensitivityIndex(const Settings& settings);

}  // namespace kelvane
