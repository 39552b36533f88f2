// Stand-in GUI.dll: the game's video and look pages, the script functions the menu rows call on pages and
// controls, and the engine's own click handling. Written from the names and layout facts the core relies on.
#include "MenuPages.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "ScriptFrame.h"
#include "StandInCore.h"

using namespace standin;

namespace {

// Properties the classes of GUI.cpp already have.
constexpr int32_t kWinLeft = 0x28, kWinTop = 0x2C, kWinWidth = 0x30, kWinHeight = 0x34;
// These offsets repeat the ones in GUI.cpp and have to stay equal to them, since the classes are
// registered there and the code here writes to the same objects.
constexpr int32_t kFlags = 0x38;  // bVisible = bit 0, bChecked = bit 1
constexpr int32_t kText = 0x3C;
constexpr int32_t kControls = 0x48;
constexpr int32_t kScaleTo = 0x54, kTitleText = 0x58;
constexpr int32_t kIndex = 0x54, kItems = 0x58;
// Added here.
constexpr int32_t kFocusedControl = 0x64;  // any page
// This lies beyond the 0x64 bytes a combo is first defined with. It belongs to the object only
// because the instance sizes are raised to at least 0xB0 before a combo is created.
constexpr int32_t kFirstBoxWidth = 0xA8;   // combo
// The video page's own fields start at 0xB0, just past the minimum size of a GUI object, so they
// cannot overlap the owner reference or the bounds. The last one ends at 0xC0 + 4 = 0xC4, the page
// size.
constexpr int32_t kResCombo = 0xB0, kDefaultButton = 0xB4, kLineSpace = 0xB8, kYOrg = 0xBC, kOnRes = 0xC0;
constexpr int32_t kVideoPageSize = 0xC4;
constexpr int32_t kInvMouseCheck = 0xB0, kAliasCount = 0xB4, kKeyNames = 0xB8;
// The guard word directly follows the last KeyNames label, so a write that runs past the array
// changes it. The offset moves by itself when the label count or size changes.
constexpr int32_t kGuard = kKeyNames + kKeyNamesCount * kLabelSize;
constexpr int32_t kLookPageSize = kGuard + 8;
// Offsets inside one label, not inside the page. They must agree with the VarnLabel properties
// defined below, where the text takes bytes 0 to 11 and the floats follow.
constexpr int32_t kLabelYPos = 16, kLabelYSize = 24;

const char* TextOf(UObject* object) { return StandIn_StringText(&Field<FArray>(object, kText)); }

// The engine's own array functions (Core.dll), so that arrays the core grows later are the engine's blocks.
using ArrayAddFn = int32_t(STANDIN_THISCALL*)(FArray*, int32_t, int32_t);
using ArrayEmptyFn = void(STANDIN_THISCALL*)(FArray*, int32_t, int32_t);
// The export is looked up on the first call and kept in a static, so Core.dll must be loaded by
// then. Callers use the returned number as the index of the element they have just added.
ArrayAddFn ArrayAdd() {
    static auto fn = reinterpret_cast<ArrayAddFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("Core.dll"), "?Add@FArray@@QAEHHH@Z")));
    return fn;
}
// Same lookup for the function that empties an array. Its arguments after the array are the
// element size and the number of elements to keep room for.
ArrayEmptyFn ArrayEmpty() {
    static auto fn = reinterpret_cast<ArrayEmptyFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("Core.dll"), "?Empty@FArray@@QAEXHH@Z")));
    return fn;
}

void AppendControl(UObject* page, UObject* control) {
    FArray& controls = Field<FArray>(page, kControls);
    // The element size is 4 because the array holds 32-bit pointers. Data is read only after this
    // call, since growing the array may move its block.
    int32_t index = ArrayAdd()(&controls, 1, 4);
    static_cast<UObject**>(controls.Data)[index] = control;
}

// Walks from the object's class up through its parents, so a derived class also matches. A null
// object gives false, and the name comparison is case-sensitive.
bool IsA(UObject* object, const char* className) {
    for (UField* c = object ? object->Class : nullptr; c; c = c->SuperField)
        if (strcmp(StandIn_NameText(c->Name.Index), className) == 0) return true;
    return false;
}

// ---- script functions ----

void Clear(UObject* self, UFunction*, uint8_t*) {
    FArray& items = Field<FArray>(self, kItems);
    // Each item is a string with a block of its own, so the strings are emptied before the array
    // that holds them; the other way round their blocks could no longer be reached. The element
    // size is 1 for characters here and 12 for the string headers below.
    for (int32_t i = 0; i < items.Num; ++i) ArrayEmpty()(&static_cast<FArray*>(items.Data)[i], 1, 0);
    ArrayEmpty()(&items, 12, 0);
    // -1 means that nothing is selected, the same value FindItemIndex returns when it finds no
    // match.
    Field<int32_t>(self, kIndex) = -1;
    StandIn_Journal("%s.Clear", ClassName(self));
}

// Returns the first item equal to the value, ignoring case, or -1. With the items 640x480, 800x600
// and 1024x768, the value "1024X768" gives 2.
void FindItemIndex(UObject* self, UFunction* function, uint8_t* frame) {
    const char* value = StandIn_StringText(&Param<FArray>(function, frame, "Value"));
    FArray& items = Field<FArray>(self, kItems);
    int32_t found = -1;
    for (int32_t i = 0; i < items.Num && found < 0; ++i)
        if (_stricmp(StandIn_StringText(&static_cast<FArray*>(items.Data)[i]), value) == 0) found = i;
    Param<int32_t>(function, frame, "ReturnValue") = found;
    StandIn_Journal("%s.FindItemIndex \"%s\" -> %d", ClassName(self), value, found);
}

void SetFocus(UObject* self, UFunction* function, uint8_t* frame) {
    UObject* owner = Field<UObject*>(self, kMenuOwner);
    // The owner is treated as a page, because kFocusedControl is an offset in GUIPage. A control
    // without an owner changes nothing and is only journaled.
    if (owner) Field<UObject*>(owner, kFocusedControl) = self;
    StandIn_Journal("%s.SetFocus \"%s\" Who=%p", ClassName(self), TextOf(self), Param<void*>(function, frame, "Who"));
}

// ---- pages as the game builds them ----

UObject* NewControl(UObject* page, const char* className, const char* text, float top) {
    // The text serves both as the object's name and as its visible Text. The class must already be
    // registered, as the lookup result is used directly.
    UObject* control = StandIn_NewObject(StandIn_FindClass(className), text);
    // Values up to 1.0 are fractions of the page, see Absolute. On the 640-unit width this control
    // runs from 64 to 64 + 512 = 576, and its height of 0.06 is 28.8 of 480 units.
    Field<float>(control, kWinLeft) = 0.1f;
    Field<float>(control, kWinTop) = top;
    Field<float>(control, kWinWidth) = 0.8f;
    Field<float>(control, kWinHeight) = 0.06f;
    Field<uint32_t>(control, kFlags) |= 1;
    // Set directly because InitComponent is not run for these controls; without it SetFocus would
    // have no page to record the focus in.
    Field<UObject*>(control, kMenuOwner) = page;
    StandIn_SetString(&Field<FArray>(control, kText), text);
    AppendControl(page, control);
    return control;
}

UObject* NewPage(const char* className, const char* title) {
    UObject* page = StandIn_NewObject(StandIn_FindClass(className), className);
    Field<float>(page, kScaleTo) = 1.0f;
    Field<uint32_t>(page, kFlags) |= 1;
    StandIn_SetString(&Field<FArray>(page, kTitleText), title);
    return page;
}

// Builds count rows: the resolution combo, a Defaults button in the last row, and filler combos
// elsewhere. With count 6 the resolution is row 4 and the button row 5; swapped moves the
// resolution to row 2. Its test comes first, so a swapped page needs at least 4 rows to have a
// button as well.
UObject* NewVideoPage(int32_t count, bool swapped) {
    UObject* page = NewPage("VarnMenuVideoClientWindow", "Video");
    int32_t resolutionAt = swapped ? 2 : count - 2;
    for (int32_t i = 0; i < count; ++i) {
        // Rows are 0.08 apart and 0.06 high, so a click in the gap between two rows hits nothing.
        // Row 11 is at 0.98; from row 12 the value exceeds 1.0 and Absolute would read it as
        // layout units.
        float top = 0.1f + 0.08f * float(i);
        if (i == resolutionAt) {
            UObject* combo = NewControl(page, "VarnComboControl", "Resolution", top);
            for (const char* size : {"640x480", "800x600", "1024x768"}) AppendComboItem(combo, kItems, size);
            // Selects the second entry, 800x600.
            Field<int32_t>(combo, kIndex) = 1;
            Field<UObject*>(page, kResCombo) = combo;
        } else if (i == count - 1) {
            Field<UObject*>(page, kDefaultButton) = NewControl(page, "VarnButton", "Defaults", top);
        } else {
            char text[32];
            snprintf(text, sizeof(text), "Game option %d", int(i));
            NewControl(page, "VarnComboControl", text, top);
        }
    }
    Field<int32_t>(page, kLineSpace) = 40;
    Field<int32_t>(page, kYOrg) = 60;
    Field<int32_t>(page, kOnRes) = 1;
    return page;
}

// Puts the alias buttons first and the mouse controls after them, so the position of the mouse
// controls in Controls shifts with the alias count.
UObject* NewLookPage(int32_t aliases) {
    UObject* page = NewPage("VarnMenuInputLookClient", "Controls");
    Field<int32_t>(page, kAliasCount) = aliases;
    for (int32_t i = 0; i < aliases; ++i) {
        char text[32];
        snprintf(text, sizeof(text), "Alias %d", int(i));
        // The buttons are 0.04 apart but 0.06 high, so neighbours overlap. Alias 0 covers 24 to
        // 52.8 units and Alias 1 starts at 43.2; a click at y = 48 goes to Alias 0, which comes
        // first in the array.
        NewControl(page, "VarnButton", text, 0.05f + 0.04f * float(i));
    }
    NewControl(page, "VarnComboControl", "Mouse sensitivity", 0.6f);
    NewControl(page, "VarnCheckBoxControl", "Mouse look", 0.7f);
    UObject* invert = NewControl(page, "VarnCheckBoxControl", "Invert mouse", 0.8f);
    // Narrower than the other rows: it spans 160 to 480 units instead of 64 to 576, so a click at
    // x = 100 misses it.
    Field<float>(invert, kWinLeft) = 0.25f;
    Field<float>(invert, kWinWidth) = 0.5f;
    Field<UObject*>(page, kInvMouseCheck) = invert;
    for (int32_t i = 0; i < kKeyNamesCount; ++i) {
        // KeyNames is a fixed array stored inside the page, not behind an array header, so a label
        // is reached by byte arithmetic. Each label gets a different YPos, 1000 plus its index,
        // which tells the elements apart when they are read back.
        uint8_t* label = reinterpret_cast<uint8_t*>(page) + kKeyNames + i * kLabelSize;
        *reinterpret_cast<float*>(label + kLabelYPos) = 1000.0f + float(i);
        *reinterpret_cast<float*>(label + kLabelYSize) = 7.0f;
    }
    Field<uint32_t>(page, kGuard) = kGuardWord;
    return page;
}

// Turns a position or size into layout units. Values up to and including 1.0 are fractions of the
// extent, so 0.1 of 480 is 48 and 1.0 is the full extent; a larger value such as 300 is already in
// units and stays as it is.
float Absolute(float value, float extent) { return value <= 1.0f ? value * extent : value; }

}  // namespace

void standin::AppendComboItem(UObject* combo, int32_t itemsOffset, const char* text) {
    FArray& items = Field<FArray>(combo, itemsOffset);
    int32_t index = ArrayAdd()(&items, 1, int32_t(sizeof(FArray)));
    // Taken after the array has grown, because its block may have moved. The new slot is then set
    // to an empty header, so that StandIn_SetString does not take leftover bytes for an existing
    // string.
    FArray* item = &static_cast<FArray*>(items.Data)[index];
    *item = FArray{nullptr, 0, 0};
    StandIn_SetString(item, text);
}

// Extends the classes from GUI.cpp and adds the video and look pages. It must run after
// DefineClasses and before the first GUI object is created, since objects need the raised sizes.
void standin::DefineMenuPageClasses() {
    // Every GUI object reaches past the owner reference and the bounds.
    for (const char* name : {"GUIComponent", "GUIMultiComponent", "GUIPage", "VarnMenu", "VarnComboControl",
                             "VarnCheckBoxControl", "VarnButton"}) {
        UClass* guiClass = StandIn_FindClass(name);
        // Sizes are only ever raised, so a class that is already large enough keeps its own.
        if (guiClass && guiClass->InstanceSize < uint32_t(kComponentInstanceSize))
            guiClass->InstanceSize = kComponentInstanceSize;
    }
    UClass* component = StandIn_FindClass("GUIComponent");
    StandIn_DefineProperty(component, "ObjectProperty", "MenuOwner", kMenuOwner, 0);
    UFunction* focus = StandIn_DefineFunction(component, "SetFocus", 4, &SetFocus);
    StandIn_DefineProperty(focus, "ObjectProperty", "Who", 0, 0);

    UClass* combo = StandIn_FindClass("VarnComboControl");
    StandIn_DefineProperty(combo, "FloatProperty", "FirstBoxWidth", kFirstBoxWidth, 0);
    StandIn_DefineFunction(combo, "Clear", 0, &Clear);
    // The 16 bytes are the 12-byte string header followed by the 4-byte return value at offset 12.
    UFunction* find = StandIn_DefineFunction(combo, "FindItemIndex", 16, &FindItemIndex);
    StandIn_DefineProperty(find, "StrProperty", "Value", 0, 0);
    StandIn_DefineProperty(find, "IntProperty", "ReturnValue", 12, 0);

    UClass* page = StandIn_FindClass("GUIPage");
    StandIn_DefineProperty(page, "ObjectProperty", "FocusedControl", kFocusedControl, 0);

    UClass* video = StandIn_DefineClass("VarnMenuVideoClientWindow", page, kVideoPageSize);
    StandIn_DefineProperty(video, "ObjectProperty", "ResCombo", kResCombo, 0);
    StandIn_DefineProperty(video, "ObjectProperty", "DefaultButton", kDefaultButton, 0);
    StandIn_DefineProperty(video, "IntProperty", "LineSpace", kLineSpace, 0);
    StandIn_DefineProperty(video, "IntProperty", "YOrg", kYOrg, 0);
    StandIn_DefineProperty(video, "IntProperty", "OnRes", kOnRes, 0);

    // Describes the layout of one label. Its property offsets count from the start of the label,
    // and KeyNames below refers to it.
    UStruct* label = reinterpret_cast<UStruct*>(StandIn_NewObject(StandIn_FindClass("ScriptStruct"), "VarnLabel"));
    StandIn_DefineProperty(label, "StrProperty", "Text", 0, 0);
    StandIn_DefineProperty(label, "FloatProperty", "XPos", 12, 0);
    StandIn_DefineProperty(label, "FloatProperty", "YPos", kLabelYPos, 0);
    StandIn_DefineProperty(label, "FloatProperty", "XSize", 20, 0);
    StandIn_DefineProperty(label, "FloatProperty", "YSize", kLabelYSize, 0);
    UClass* look = StandIn_DefineClass("VarnMenuInputLookClient", page, kLookPageSize);
    StandIn_DefineProperty(look, "ObjectProperty", "InvMouseCheck", kInvMouseCheck, 0);
    StandIn_DefineProperty(look, "IntProperty", "AliasCount", kAliasCount, 0);
    UProperty* keyNames = StandIn_DefineProperty(look, "StructProperty", "KeyNames", kKeyNames, 0);
    // These three fields turn the property into a fixed array of structs. The YPos of element i is
    // then at kKeyNames + i * kLabelSize + 16 in the page.
    keyNames->ArrayDim = kKeyNamesCount;
    keyNames->ElementSize = kLabelSize;
    keyNames->Struct = label;
}

// The count means rows for the two video kinds and alias buttons for "look"; "main" ignores it. An
// unknown kind gives null and is journaled as "(none)". The kind itself must not be null, as it
// goes straight to strcmp.
extern "C" UObject* StandIn_NewMenuPage(const char* kind, int32_t count) {
    UObject* page = nullptr;
    if (strcmp(kind, "video") == 0)
        page = NewVideoPage(count, false);
    else if (strcmp(kind, "video-swapped") == 0)
        page = NewVideoPage(count, true);
    else if (strcmp(kind, "look") == 0)
        page = NewLookPage(count);
    else if (strcmp(kind, "main") == 0)
        page = NewPage("VarnMenu", "Main");
    StandIn_Journal("page %s %s", kind, page ? ClassName(page) : "(none)");
    return page;
}

// Computes the bounds of each control on a 640 by 480 page. The Win values are only read, so the
// layout can be repeated at any time and picks up changes made to them.
extern "C" void StandIn_LayoutPage(UObject* page) {
    if (!page) return;
    FArray& controls = Field<FArray>(page, kControls);
    for (int32_t i = 0; i < controls.Num; ++i) {
        UObject* control = static_cast<UObject**>(controls.Data)[i];
        float left = Absolute(Field<float>(control, kWinLeft), 640.0f);
        float top = Absolute(Field<float>(control, kWinTop), 480.0f);
        Field<float>(control, kBoundsLeft) = left;
        Field<float>(control, kBoundsTop) = top;
        // The width is converted on its own before it is added, so an absolute left edge and a
        // fractional width can be mixed: 100 and 0.5 give 100 + 320 = 420.
        Field<float>(control, kBoundsRight) = left + Absolute(Field<float>(control, kWinWidth), 640.0f);
        Field<float>(control, kBoundsBottom) = top + Absolute(Field<float>(control, kWinHeight), 480.0f);
    }
}

// NativeKeyEvent calls this for key 1 with action 1. It returns the control that was hit, or null
// when there is no active page or nothing lies under the mouse.
extern "C" UObject* StandIn_ClickPage(UObject* controller) {
    UObject* page = Field<UObject*>(controller, menu_controller::kActivePage);
    if (!page) return nullptr;
    // Lays the page out first, so the hit test uses bounds that match the current Win values even
    // if a control was moved since the last layout.
    StandIn_LayoutPage(page);
    float x = float(Field<int32_t>(controller, menu_controller::kMouseX));
    float y = float(Field<int32_t>(controller, menu_controller::kMouseY));
    FArray& controls = Field<FArray>(page, kControls);
    for (int32_t i = 0; i < controls.Num; ++i) {
        UObject* control = static_cast<UObject**>(controls.Data)[i];
        // A control with bVisible clear is passed over, so one listed after it at the same place
        // can take the click.
        if (!(Field<uint32_t>(control, kFlags) & 1)) continue;
        // The edges count as inside. The first match in array order wins, not the one added last.
        if (x < Field<float>(control, kBoundsLeft) || x > Field<float>(control, kBoundsRight) ||
            y < Field<float>(control, kBoundsTop) || y > Field<float>(control, kBoundsBottom))
            continue;
        // Sets the focus directly instead of through the SetFocus script function, so the journal
        // shows a click and no SetFocus entry.
        Field<UObject*>(page, kFocusedControl) = control;
        // The exclusive or flips bChecked alone and keeps visibility. Check boxes of derived
        // classes toggle too.
        if (IsA(control, "VarnCheckBoxControl")) Field<uint32_t>(control, kFlags) ^= 2;
        StandIn_Journal("click %g,%g on \"%s\"", double(x), double(y), TextOf(control));
        return control;
    }
    StandIn_Journal("click %g,%g on nothing", double(x), double(y));
    return nullptr;
}

// The constants are private to this source file, so these two exports let a caller find the label
// array and the guard word in a look page.
extern "C" int32_t StandIn_KeyNamesOffset() { return kKeyNames; }
extern "C" int32_t StandIn_GuardOffset() { return kGuard; }
