/*
 * Creates extra menu controls inside a live game window and keeps a separate record of them for
 * each window. Injection drops any old record for the window, makes a new one current, then runs
 * the video or look page builder. A builder first checks that the page has the layout it expects,
 * creates its controls through script calls, and attaches them to the page after the last one
 * exists. Control creation writes its rows into the current record, so that record must be
 * selected before a builder runs. If a builder fails, the record is dropped and a failure flag
 * stays set.
 */
#include "NativeMenuInjection.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "../shared/Log.h"
#include "EngineConfig.h"
#include "ScriptBridge.h"

namespace kelvane {
namespace {

// InjectMenuRows treats a window of any other class as the look page, so callers must pass one of
// the two pages.
const char* const kVideoPageClass = "VarnMenuVideoClientWindow";

// Pages the rows were put into. The game may keep both pages alive and switch between them, so each keeps
// its own state; pages it has thrown away leave theirs behind, which only ever match a window by address, so
// the list is kept short.
constexpr size_t kMaxInjectedPages = 8;
// Held by pointer so that a record keeps its address, and g_current stays valid, when the vector
// grows or drops another entry.
std::vector<std::unique_ptr<NativeMenuState>> g_pages;
// Points into g_pages without owning; null while no page is selected.
NativeMenuState* g_current = nullptr;
bool g_injectionFailed = false;

// Reset on every call, so nothing written to the shared fallback survives into the next call. A
// reference kept from an earlier call sees its contents cleared.
NativeMenuState& EmptyState() {
    static NativeMenuState empty;
    empty = NativeMenuState{};
    return empty;
}

void ForgetPage(UObject* window) {
    // Must come before the erase, which frees the record g_current may point to.
    if (g_current && g_current->window == window) g_current = nullptr;
    g_pages.erase(std::remove_if(g_pages.begin(), g_pages.end(),
                                 [&](const std::unique_ptr<NativeMenuState>& page) { return page->window == window; }),
                  g_pages.end());
}

// The menu language from the engine's configuration: English unless it names one of the other four.
int32_t ReadMenuLanguage() {
    char code[16] = {};
    if (!GetEngineString("Engine.Engine", "Language", code, sizeof(code))) return MenuLanguageEnglish;
    code[sizeof(code) - 1] = '\0';
    // Same order as MenuLanguage, because the loop returns the position as the language: "frt" is
    // at 2, MenuLanguageFrench.
    const char* const codes[kMenuLanguageCount] = {"int", "det", "frt", "est", "itt"};
    for (int32_t i = 0; i < kMenuLanguageCount; ++i)
        if (_stricmp(code, codes[i]) == 0) return i;
    return MenuLanguageEnglish;
}

// Gives null for an index outside the array, so a layout check on a short or empty array fails
// instead of reading past its end.
UObject* ArrayItem(const EngineArrayView& array, int32_t index) {
    return index >= 0 && index < array.count ? static_cast<UObject**>(array.data)[index] : nullptr;
}

// Adds the controls to the window's "Controls" in order, once all of them exist.
bool AttachControls(UObject* window, const std::vector<UObject*>& controls) {
    for (UObject* control : controls)
        if (!InsertArrayItem(window, "Controls", -1, uint32_t(uintptr_t(control)))) return false;
    return true;
}

const char* ControlClassName(MenuRowKind kind) {
    switch (kind) {
    case MenuRowKindCombo:
        return "VarnComboControl";
    case MenuRowKindCheckbox:
        return "VarnCheckBoxControl";
    default:
        return "VarnButton";
    }
}

// The look page's label struct as the page lays it out: offsets of "YPos" and "YSize" and the element size.
struct LabelLayout {
    int32_t yPos = -1;
    int32_t ySize = -1;
    int32_t size = 0;
};

// Walks the struct's fields to find the two offsets and takes the furthest field end as the
// element size. The caller writes into the array by these numbers, so a struct with another name,
// a missing field or a size other than 28 is refused.
bool ReadLabelLayout(UObject* structType, LabelLayout& layout) {
    constexpr int kMaxFields = 256;
    UObject* field = FirstChildField(structType);
    for (int count = 0; field && count < kMaxFields; ++count, field = NextField(field)) {
        int32_t offset = -1;
        if (!ReadPropertyOffset(field, offset)) return false;
        const char* name = GetObjectName(field);
        if (strcmp(name, "YPos") == 0)
            layout.yPos = offset;
        else if (strcmp(name, "YSize") == 0)
            layout.ySize = offset;
        // A string field takes 12 bytes in the 32-bit engine (a data pointer and two counts);
        // other fields are taken as 4. One string and four such fields, for example, end at 12 +
        // 16 = 28.
        int32_t end = offset + (strcmp(GetObjectClassName(field), "StrProperty") == 0 ? 12 : 4);
        layout.size = std::max(layout.size, end);
    }
    return strcmp(GetObjectName(structType), "VarnLabel") == 0 && layout.yPos >= 0 && layout.ySize >= 0 &&
           layout.size == 28;
}

}  // namespace

NativeMenuState& CurrentNativeMenu() { return g_current ? *g_current : EmptyState(); }

// Makes an already injected page current again. On false the previous selection is left as it was.
bool SelectNativeMenu(UObject* window) {
    for (auto& page : g_pages) {
        if (page->window != window) continue;
        g_current = page.get();
        return true;
    }
    return false;
}

bool NativeMenuInjectionFailed() { return g_injectionFailed; }

void InjectMenuRows(UObject* controller, UObject* window) {
    ForgetPage(window);
    // The front entry is the one injected longest ago. g_current may still point to it, but is
    // reassigned before its next use.
    if (g_pages.size() >= kMaxInjectedPages) g_pages.erase(g_pages.begin());
    g_pages.push_back(std::make_unique<NativeMenuState>());
    g_current = g_pages.back().get();
    g_current->window = window;
    g_current->language = ReadMenuLanguage();
    const char* className = GetObjectClassName(window);
    bool built = strcmp(className, kVideoPageClass) == 0 ? BuildVideoPage(controller, window)
                                                         : BuildLookPage(controller, window);
    if (built) {
        Log("Native menu: %u rows added to %s", unsigned(g_current->rows.size()), className);
        return;
    }
    ForgetPage(window);
    g_injectionFailed = true;
    Log("Native menu: rows not added");
}

// Creates and initialises one control, fills it from the table row and records it in the current
// state. Returns null, with no row recorded, if the class is missing or creation fails.
UObject* CreateMenuRowControl(UObject* controller, UObject* window, const MenuRowSpec& spec, float x, float y, float w,
                              float h) {
    UClass* controlClass = FindClass(ControlClassName(spec.kind));
    if (!controlClass) return nullptr;
    UObject* control = nullptr;
    {
        ScriptCall create(window, "CreateControl");
        create.SetParam("CtrlClass", controlClass);
        create.SetParam("X", x);
        create.SetParam("Y", y);
        create.SetParam("W", w);
        create.SetParam("H", h);
        if (!create.Call()) return nullptr;
        control = reinterpret_cast<UObject*>(uintptr_t(create.GetReturnValue()));
    }
    if (!control || !IsObjectOfClass(control, controlClass)) return nullptr;
    {
        ScriptCall init(control, "InitComponent");
        init.SetParam("MyController", controller);
        init.SetParam("MyOwner", window);
        init.Call();
    }
    NativeMenuState& state = CurrentNativeMenu();
    SetStringProperty(control, "Text", LocalizedIn(*spec.label, state.language));
    MenuRow row;
    row.spec = &spec;
    row.control = control;
    if (spec.kind == MenuRowKindCombo) {
        row.values = spec.buildValues(state.language);
        // Items are added in the order of row.values, so the control's positions match the indices
        // that getIndex and setIndex use.
        for (const std::string& value : row.values) {
            ScriptCall add(control, "AddItem");
            add.SetStringParam("NewItem", value.c_str());
            add.Call();
        }
        ScriptCall(control, "SetArrows").Call();
    } else if (spec.kind == MenuRowKindButton) {
        SetBoolProperty(control, "bUseBorder", true);
    }
    // Rows are stored in creation order, not table order: on the video page Back, table row 4,
    // lands last at position 13. Use row.spec to tell which table row an entry is.
    state.rows.push_back(std::move(row));
    return control;
}

bool AddVideoRowControl(UObject* controller, UObject* window, float scale, const MenuRowSpec& spec,
                        std::vector<UObject*>& list) {
    bool button = spec.kind == MenuRowKindButton;
    // Both shapes share a centre line: 408 + 100 / 2 and 308 + 300 / 2 are both 458. The button's
    // height is not scaled.
    UObject* control = button ? CreateMenuRowControl(controller, window, spec, 408.0f, 0.0f, 100.0f, 29.0f)
                              : CreateMenuRowControl(controller, window, spec, 308.0f, 0.0f, 300.0f, 29.0f * scale);
    if (!control) return false;
    list.push_back(control);
    return true;
}

bool BuildVideoPage(UObject* controller, UObject* window) {
    NativeMenuState& state = CurrentNativeMenu();
    UObject* resolution = GetObjectProperty(window, "ResCombo");
    UObject* defaults = GetObjectProperty(window, "DefaultButton");
    EngineArrayView controls = GetArrayProperty(window, "Controls");
    // The steps below rely on exactly five controls, with the resolution list fourth and the
    // defaults button fifth.
    if (!resolution || !defaults || controls.count != 5 || ArrayItem(controls, 3) != resolution ||
        ArrayItem(controls, 4) != defaults) {
        Log("Native menu: video page layout not recognised (%d controls)", int(controls.count));
        return false;
    }
    for (int32_t i = 0; i < 4; ++i) state.mainControls.push_back(ArrayItem(controls, i));
    float scale = GetFloatProperty(window, "fScaleTo", 1.0f);

    // The page's "Controls" take the new rows in this order, after the page's own five.
    std::vector<UObject*> added;
    for (size_t row : {0u, 1u, 2u, unsigned(kMenuRowAdvanced)}) {
        if (!AddVideoRowControl(controller, window, scale, MenuRowTable[row], state.mainControls)) return false;
        added.push_back(state.mainControls.back());
    }
    // The defaults button closes the main list, after four original and four new controls,
    // although in the page's "Controls" it stays ahead of the new ones.
    state.mainControls.push_back(defaults);
    for (size_t row = kMenuRowRenderScale; row < kMenuRowFirstLook; ++row) {
        if (!AddVideoRowControl(controller, window, scale, MenuRowTable[row], state.advancedControls)) return false;
        added.push_back(state.advancedControls.back());
    }
    if (!AddVideoRowControl(controller, window, scale, MenuRowTable[kMenuRowBack], state.advancedControls))
        return false;
    added.push_back(state.advancedControls.back());
    if (!AttachControls(window, added)) return false;

    state.savedTitle = GetStringProperty(window, "TitleText");
    ShowVideoSubPage(false);
    return true;
}

bool BuildLookPage(UObject* controller, UObject* window) {
    UObject* invert = GetObjectProperty(window, "InvMouseCheck");
    EngineArrayView controls = GetArrayProperty(window, "Controls");
    int32_t aliases = GetIntProperty(window, "AliasCount", 0);
    // Expects one control per alias, then three more ending with the invert checkbox; 10 aliases
    // need 13 controls.
    if (!invert || aliases < 0 || controls.count != aliases + 3 || ArrayItem(controls, controls.count - 1) != invert) {
        Log("Native menu: look page layout not recognised (%d controls, %d aliases)", int(controls.count),
            int(aliases));
        return false;
    }
    StructArrayInfo labels = GetStructArrayInfo(window, "KeyNames");
    LabelLayout layout;
    if (!labels.property || !labels.structType || !ReadLabelLayout(labels.structType, layout)) {
        Log("Native menu: look page labels not recognised");
        return false;
    }

    // Window positions are stored as fractions of a 640 by 480 page, while creation takes units:
    // 0.5 becomes 320. The new rows take over the checkbox's left edge and width.
    float x = GetFloatProperty(invert, "WinLeft", 0.0f) * 640.0f;
    float w = GetFloatProperty(invert, "WinWidth", 0.0f) * 640.0f;
    std::vector<UObject*> added;
    for (size_t row = kMenuRowFirstLook; row < kMenuRowCount; ++row) {
        UObject* control = CreateMenuRowControl(controller, window, MenuRowTable[row], x, 0.0f, w, 32.0f);
        if (!control) return false;
        added.push_back(control);
    }
    if (!AttachControls(window, added)) return false;

    SetFloatProperty(window, "fScaleTo", 0.74f);
    // Read again because the insertions raised the count and may have moved the array's storage.
    controls = GetArrayProperty(window, "Controls");
    // The label array has a fixed number of elements, which need not match the number of aliases.
    if (labels.dimension == 0)
        Log("Native menu: look page label count unreadable, labels left in place");
    else if (aliases > labels.dimension)
        Log("Native menu: look page has %d aliases but %d labels, the rest left in place", int(aliases),
            int(labels.dimension));
    for (int32_t i = 0; i < aliases && i < controls.count; ++i) {
        // For i = 2, y is 102 and WinTop 0.2125. The control is 0.05 * 480 = 24 high, and its
        // label runs from 100 to 128, two units beyond it on both sides.
        int32_t y = 46 + 28 * i;
        UObject* control = ArrayItem(controls, i);
        SetFloatProperty(control, "WinTop", float(y) / 480.0f);
        SetFloatProperty(control, "WinHeight", 0.05f);
        // An alias without a label element still has its control moved; just the label write is
        // skipped.
        if (i >= labels.dimension) continue;
        SetStructArrayFloat(window, labels, i, layout.size, layout.yPos, float(y - 2));
        SetStructArrayFloat(window, labels, i, layout.size, layout.ySize, 28.0f);
    }
    // Covers the three original controls after the aliases and the four new rows. The last, k = 6,
    // would start at 535, below the 480-high page; the 0.74 factor brings it to about 396.
    for (int32_t k = 0; aliases + k < controls.count; ++k) {
        UObject* control = ArrayItem(controls, aliases + k);
        SetFloatProperty(control, "WinTop", float(295 + 40 * k) * 0.74f / 480.0f);
        SetFloatProperty(control, "WinHeight", 32.0f * 0.74f / 480.0f);
    }
    return true;
}

}  // namespace kelvane
