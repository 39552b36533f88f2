// The native menu rows at work: each GUI tick keeps the rows' controls and the core's settings in step and
// saves a change at once; keys and clicks step the rows; the video page switches between its main and
// advanced sub-pages.
#include <windows.h>

#include <cstring>
#include <mutex>
#include <string>

#include "../shared/CoreExports.h"
#include "../shared/Log.h"
#include "CoreSettingsSave.h"
#include "EngineMemory.h"
#include "MenuCursor.h"
#include "NativeMenu.h"
#include "NativeMenuInjection.h"
#include "ScriptBridge.h"

namespace kelvane {
namespace {

// A control's bounds in menu units, as the engine's last layout pass left them.
struct ControlBounds {
    float left, top, right, bottom;
};

// GUI controller and control fields of the engine build.
constexpr EngineField<UObject*> kControllerActivePage{0x48, "GUI controller active page", "GUIController"};
constexpr EngineField<int32_t> kControllerMouseX{0x90, "GUI controller mouse x", "GUIController"};
constexpr EngineField<int32_t> kControllerMouseY{0x94, "GUI controller mouse y", "GUIController"};
constexpr EngineField<ControlBounds> kControlBounds{0x98, "GUI control bounds", "GUIComponent"};

constexpr uint8_t kKeyLeftMouse = 0x01, kKeyBackspace = 0x08, kKeyEnter = 0x0D, kKeyEscape = 0x1B, kKeySpace = 0x20,
                  kKeyLeft = 0x25, kKeyRight = 0x27;
constexpr uint8_t kActionPress = 1;

UObject* g_lastActivePage = nullptr;
// The active page whose injection failed: tried again when it becomes active again, not at every tick.
UObject* g_failedPage = nullptr;

UObject* ActivePage(UObject* controller) {
    UObject* page = nullptr;
    return ReadField(controller, kControllerActivePage, page) ? page : nullptr;
}

bool HasValue(const MenuRow& row) { return row.spec->kind != MenuRowKindButton; }

int32_t ValueCount(const MenuRow& row) {
    return row.spec->kind == MenuRowKindCheckbox ? 2 : int32_t(row.values.size());
}

int32_t ClampToRow(const MenuRow& row, int32_t value) {
    int32_t top = ValueCount(row) - 1;
    return value > top ? top : value < 0 ? 0 : value;
}

int32_t ReadRowValue(const MenuRow& row) {
    if (row.spec->kind == MenuRowKindCheckbox) return GetBoolProperty(row.control, "bChecked") ? 1 : 0;
    return GetIntProperty(row.control, "Index", 0);
}

// Saves the core's settings, reloads them as the renderer's reload would, and tells the renderer.
void SaveAndNotify() {
    WriteChangedCoreSettings();
    VarnKelvane_ReloadSettings();
    InterlockedIncrement(reinterpret_cast<volatile LONG*>(&VarnKelvane_Shared()->settingsGeneration));
}

// True when the window's state exists, has rows, and every row's control is still in the window; that state
// is then the current one.
bool IsInjectedPage(UObject* window) {
    return window && SelectNativeMenu(window) && ControlsHoldRows(CurrentNativeMenu());
}

MenuRow* FindFocusedRow(UObject* window) {
    UObject* focused = GetObjectProperty(window, "FocusedControl");
    if (!focused) return nullptr;
    for (MenuRow& row : CurrentNativeMenu().rows)
        if (row.control == focused) return &row;
    return nullptr;
}

void ShowRowValue(MenuRow& row, int32_t value) {
    row.shownIndex = value;
    if (row.spec->kind == MenuRowKindCheckbox) {
        SetBoolProperty(row.control, "bChecked", value != 0);
        return;
    }
    if (row.spec->restart) {
        int32_t start = row.spec->getIndex(GetStartupSettings());
        const char* restart = LocalizedIn(kRestartText, CurrentNativeMenu().language);
        ScriptCall(row.control, "Clear").Call();
        for (size_t i = 0; i < row.values.size(); ++i) {
            std::string text = row.values[i];
            if (int32_t(i) == value && value != start) text += std::string(" (") + restart + ")";
            ScriptCall add(row.control, "AddItem");
            add.SetStringParam("NewItem", text.c_str());
            add.Call();
        }
    }
    SetComboSelectedIndex(row.control, value);
}

void RefreshResolutionCombo() {
    UObject* window = CurrentNativeMenu().window;
    UObject* combo = GetObjectProperty(window, "ResCombo");
    SharedState* shared = VarnKelvane_Shared();
    if (!combo || shared->renderWidth <= 0) return;
    std::string text = std::to_string(shared->renderWidth) + "x" + std::to_string(shared->renderHeight);
    int32_t index = -1;
    {
        ScriptCall find(combo, "FindItemIndex");
        find.SetStringParam("Value", text.c_str());
        if (find.Call()) index = int32_t(find.GetReturnValue());
    }
    if (index < 0) {
        ScriptCall add(combo, "AddItem");
        add.SetStringParam("NewItem", text.c_str());
        add.Call();
        index = GetArrayProperty(combo, "Items").count - 1;
    }
    SetComboSelectedIndex(combo, index);
    SetIntProperty(window, "OnRes", index);
}

// Copies the row's fields of settings into a scratch copy of other; true when they differ.
bool RowFieldsDiffer(const MenuRow& row, const Settings& settings, const Settings& other) {
    Settings scratch = other;
    return row.spec->restoreFields(scratch, settings);
}

void SyncRowsWithSettings() {
    NativeMenuState& state = CurrentNativeMenu();
    Settings& settings = GetSettings();
    bool changed = false, renderScaleChanged = false;
    std::vector<bool> changedHere(state.rows.size(), false);
    for (size_t i = 0; i < state.rows.size(); ++i) {
        MenuRow& row = state.rows[i];
        if (!HasValue(row)) continue;
        int32_t value = ReadRowValue(row);
        if (row.shownIndex == -1 || value == row.shownIndex) continue;
        row.spec->setIndex(settings, ClampToRow(row, value));
        row.shownIndex = value;
        changed = true;
        changedHere[i] = true;
        renderScaleChanged = renderScaleChanged || row.spec == &MenuRowTable[kMenuRowRenderScale];
    }
    if (changed) SaveAndNotify();
    if (renderScaleChanged) RefreshResolutionCombo();
    for (size_t i = 0; i < state.rows.size(); ++i) {
        MenuRow& row = state.rows[i];
        if (!HasValue(row)) continue;
        // A row filled anew takes the settings as its point of return; so does a row whose fields changed
        // elsewhere (the overlay, or a side effect of another row), while the player's own change keeps it.
        if (row.shownIndex == -1 || (!changedHere[i] && RowFieldsDiffer(row, settings, state.seenSettings)))
            row.spec->restoreFields(row.revertSettings, settings);
        int32_t shown = row.spec->getIndex(settings);
        if (shown != row.shownIndex || (changed && row.spec->restart)) ShowRowValue(row, shown);
    }
    state.seenSettings = settings;
}

void StepRowValue(MenuRow& row, int32_t step) {
    int32_t current = ReadRowValue(row);
    int32_t value;
    if (row.spec->kind == MenuRowKindCheckbox) {
        value = step < 0 ? 1 : 0;
    } else {
        value = current + step;
        int32_t top = int32_t(row.values.size()) - 1;
        value = value > top ? top : value < 0 ? 0 : value;
    }
    if (value == current) return;
    if (row.spec->kind == MenuRowKindCheckbox)
        SetBoolProperty(row.control, "bChecked", value != 0);
    else
        SetComboSelectedIndex(row.control, value);
    SyncRowsWithSettings();
}

void PressRowButton(const MenuRow& row) {
    if (row.spec == &MenuRowTable[kMenuRowAdvanced])
        ShowVideoSubPage(true);
    else if (row.spec == &MenuRowTable[kMenuRowBack])
        ShowVideoSubPage(false);
}

// Escape and Backspace outside the advanced sub-page: every row the player changed since the page became
// active gets its exact former values back (one save for all); rows left alone are not written.
void RevertRows() {
    NativeMenuState& state = CurrentNativeMenu();
    Settings& settings = GetSettings();
    bool reverted = false;
    for (MenuRow& row : state.rows)
        if (HasValue(row) && row.spec->restoreFields(settings, row.revertSettings)) reverted = true;
    if (!reverted) return;
    SaveAndNotify();
    state.seenSettings = GetSettings();
}

}  // namespace

const Settings& GetStartupSettings() {
    static Settings startup;
    static std::once_flag taken;
    std::call_once(taken, [] { startup = GetSettings(); });
    return startup;
}

void ShowVideoSubPage(bool advanced) {
    NativeMenuState& state = CurrentNativeMenu();
    UObject* window = state.window;
    const std::vector<UObject*>& shown = advanced ? state.advancedControls : state.mainControls;
    const std::vector<UObject*>& hidden = advanced ? state.mainControls : state.advancedControls;
    std::vector<UObject*> order(shown);
    order.insert(order.end(), hidden.begin(), hidden.end());
    // The game may have added or removed a control: then the page is left as it is.
    if (!window || shown.empty() || !ReplaceArrayItems(window, "Controls", order)) return;
    for (UObject* control : shown) SetBoolProperty(control, "bVisible", true);
    for (UObject* control : hidden) SetBoolProperty(control, "bVisible", false);
    float scale = GetFloatProperty(window, "fScaleTo", 1.0f);
    int32_t n = int32_t(shown.size());
    int32_t lineSpace = (370 - 29 * n) / (n + 1) + 29;
    int32_t yOrg = lineSpace + 27;
    SetIntProperty(window, "LineSpace", lineSpace);
    SetIntProperty(window, "YOrg", yOrg);
    for (int32_t i = 0; i < n; ++i) SetFloatProperty(shown[i], "WinTop", float(yOrg + i * lineSpace) * scale / 480.0f);
    SetStringProperty(window, "TitleText",
                      advanced ? LocalizedIn(kAdvancedVideoText, state.language) : state.savedTitle.c_str());
    ScriptCall(shown.front(), "SetFocus").Call();
    state.advancedShown = advanced;
}

void TickNativeMenu(UObject* controller) {
    EngineAccessPass pass;
    GetStartupSettings();
    UObject* page = controller ? ActivePage(controller) : nullptr;
    bool pageChanged = page != g_lastActivePage;
    g_lastActivePage = page;
    const char* className = page ? GetObjectClassName(page) : "none";
    if (pageChanged) Log("Menu page: %s", className);
    SharedState* shared = VarnKelvane_Shared();
    shared->mainMenuShown = page && strcmp(className, "VarnMenu") == 0 && IsMenuOpen() ? 1 : 0;
    shared->menuHeartbeat = GetTickCount();
    if (!page) return;
    if (strcmp(className, "VarnMenuVideoClientWindow") != 0 && strcmp(className, "VarnMenuInputLookClient") != 0)
        return;
    if (IsInjectedPage(page)) {
        if (!pageChanged) {
            SyncRowsWithSettings();
            return;
        }
    } else {
        if (page == g_failedPage && !pageChanged) return;
        g_failedPage = InjectMenuRows(controller, page) ? nullptr : page;
        if (g_failedPage) return;
    }
    // The page became active: it opens on its main sub-page with every control filled from the settings.
    NativeMenuState& state = CurrentNativeMenu();
    if (state.advancedShown) ShowVideoSubPage(false);
    for (MenuRow& row : state.rows) row.shownIndex = -1;
    SyncRowsWithSettings();
}

bool HandleNativeMenuKey(UObject* controller, uint8_t key, uint8_t action) {
    EngineAccessPass pass;
    UObject* page = controller ? ActivePage(controller) : nullptr;
    if (action != kActionPress || !page || !IsInjectedPage(page)) return false;
    NativeMenuState& state = CurrentNativeMenu();
    if (key == kKeyEscape || key == kKeyBackspace) {
        if (state.advancedShown) {
            ShowVideoSubPage(false);
            return true;
        }
        RevertRows();
        return false;  // the game leaves the page as usual
    }
    MenuRow* row = FindFocusedRow(page);
    if (!row) return false;
    if (row->spec->kind == MenuRowKindButton) {
        if (key != kKeyEnter && key != kKeySpace) return false;
        PressRowButton(*row);
        return true;
    }
    if (key == kKeyLeft)
        StepRowValue(*row, -1);
    else if (key == kKeyRight)
        StepRowValue(*row, +1);
    else
        return false;
    return true;
}

void HandleNativeMenuMouse(UObject* controller, uint8_t key, uint8_t action) {
    if (key != kKeyLeftMouse || action != kActionPress) return;
    EngineAccessPass pass;
    UObject* page = controller ? ActivePage(controller) : nullptr;
    if (!page || !IsInjectedPage(page)) return;
    MenuRow* row = FindFocusedRow(page);
    if (!row) return;
    if (row->spec->kind == MenuRowKindCheckbox) {
        // The engine's own handling of the click has toggled it already.
        SyncRowsWithSettings();
        return;
    }
    int32_t mouseX = 0, mouseY = 0;
    ControlBounds bounds{};
    if (!ReadField(controller, kControllerMouseX, mouseX) || !ReadField(controller, kControllerMouseY, mouseY) ||
        !ReadField(row->control, kControlBounds, bounds))
        return;
    float x = float(mouseX), y = float(mouseY);
    float left = bounds.left, top = bounds.top, right = bounds.right, bottom = bounds.bottom;
    if (x < left || x > right || y < top || y > bottom) return;
    if (row->spec->kind == MenuRowKindButton) {
        PressRowButton(*row);
        return;
    }
    float width = right - left;
    float box = GetFloatProperty(row->control, "FirstBoxWidth", 0.0f);
    box = box > width ? width : box < 0.0f ? 0.0f : box;
    float start = left + box;
    if (x < start - 0.9f * (bottom - top)) return;
    StepRowValue(*row, x >= (start + right) / 2.0f ? +1 : -1);
}

}  // namespace kelvane
