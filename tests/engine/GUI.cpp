// Stand-in GUI.dll: the game's script GUI classes (pages, controls) and the GUI controller. Each script
// function has a native body that records its arguments in the journal and acts on the object.
#include <windows.h>

#include <cstring>

#include "MenuPages.h"
#include "GuiController.h"
#include "ScriptFrame.h"
#include "StandInCore.h"

using namespace standin;

namespace {

// Instance layout of the GUI classes (object header 0x28 bytes, then the properties).
constexpr int32_t kWinLeft = 0x28, kWinTop = 0x2C, kWinWidth = 0x30, kWinHeight = 0x34;
// The flags share one 32-bit word, so code sets or flips single bits with |= or ^= and leaves the
// others alone. The masks 1, 2 and 4 given to StandIn_DefineProperty below are these same bits.
constexpr int32_t kFlags = 0x38;  // bVisible = bit 0, bChecked = bit 1, bUseBorder = bit 2
constexpr int32_t kText = 0x3C;   // StrProperty
// The text is a 12-byte array header, so a component ends at 0x3C + 12 = 0x48, which is where the
// next class in the chain puts its first property.
constexpr int32_t kComponentSize = 0x48;
constexpr int32_t kControls = 0x48;  // ArrayProperty of control references
constexpr int32_t kMultiSize = 0x54;
// Pages and combos both derive from GUIMultiComponent and both start their own properties at 0x54.
// The same offset therefore means fScaleTo on a page and Index on a combo, and is valid only once
// the object's class is known.
constexpr int32_t kScaleTo = 0x54, kTitleText = 0x58;  // pages
constexpr int32_t kPageSize = 0x64;
constexpr int32_t kIndex = 0x54, kItems = 0x58;  // combo: selected index, its items (array of strings)
constexpr int32_t kComboSize = 0x64;

// Keeps MyOwner in the component, where SetFocus in MenuPages.cpp later finds the page to update.
// The controller is only journaled.
void InitComponent(UObject* self, UFunction* function, uint8_t* frame) {
    Field<UObject*>(self, kMenuOwner) = Param<UObject*>(function, frame, "MyOwner");
    StandIn_Journal("%s.InitComponent MyController=%p MyOwner=%p", ClassName(self),
                    Param<void*>(function, frame, "MyController"), Param<void*>(function, frame, "MyOwner"));
}

// Creates a control of the requested class and hands it back. It neither appends the control to
// the page's Controls nor sets its owner, which NewControl in MenuPages.cpp does for the
// ready-made pages.
void CreateControl(UObject* self, UFunction* function, uint8_t* frame) {
    UClass* controlClass = Param<UClass*>(function, frame, "CtrlClass");
    float x = Param<float>(function, frame, "X"), y = Param<float>(function, frame, "Y");
    float w = Param<float>(function, frame, "W"), h = Param<float>(function, frame, "H");
    StandIn_Journal("%s.CreateControl %s %g %g %g %g", ClassName(self),
                    controlClass ? StandIn_NameText(controlClass->Name.Index) : "(null)", x, y, w, h);
    UObject* control = controlClass ? StandIn_NewObject(controlClass, "CreatedControl") : nullptr;
    if (control) {
        Field<float>(control, kWinLeft) = x;
        Field<float>(control, kWinTop) = y;
        Field<float>(control, kWinWidth) = w;
        Field<float>(control, kWinHeight) = h;
        Field<uint32_t>(control, kFlags) |= 1;
    }
    // Written on both paths, so a null class gives the script a null result instead of whatever
    // the parameter block held before.
    Param<UObject*>(function, frame, "ReturnValue") = control;
}

void AddItem(UObject* self, UFunction* function, uint8_t* frame) {
    const char* text = StandIn_StringText(&Param<FArray>(function, frame, "NewItem"));
    StandIn_Journal("%s.AddItem \"%s\"", ClassName(self), text);
    AppendComboItem(self, kItems, text);
}

void SetArrows(UObject* self, UFunction* function, uint8_t* frame) { StandIn_Journal("%s.SetArrows", ClassName(self)); }

// The index is stored exactly as passed, without comparing it with the item count, so the property
// and the journal both show what the caller sent.
void SetSelectedIndex(UObject* self, UFunction* function, uint8_t* frame) {
    int32_t index = Param<int32_t>(function, frame, "Ind");
    Field<int32_t>(self, kIndex) = index;
    StandIn_Journal("%s.SetSelectedIndex %d", ClassName(self), index);
}

// These properties sit on the base class, so pages, combos, check boxes and buttons share them.
// The last argument is the bit mask of a BoolProperty and 0 for the other kinds.
void DefineComponentProperties(UClass* c) {
    StandIn_DefineProperty(c, "FloatProperty", "WinLeft", kWinLeft, 0);
    StandIn_DefineProperty(c, "FloatProperty", "WinTop", kWinTop, 0);
    StandIn_DefineProperty(c, "FloatProperty", "WinWidth", kWinWidth, 0);
    StandIn_DefineProperty(c, "FloatProperty", "WinHeight", kWinHeight, 0);
    StandIn_DefineProperty(c, "BoolProperty", "bVisible", kFlags, 1);
    StandIn_DefineProperty(c, "StrProperty", "Text", kText, 0);
    // The 8 is the size of the parameter block, two 4-byte references at 0 and 4. The native body
    // asks for its parameters by name, so these names must match the strings in InitComponent.
    UFunction* init = StandIn_DefineFunction(c, "InitComponent", 8, &InitComponent);
    StandIn_DefineProperty(init, "ObjectProperty", "MyController", 0, 0);
    StandIn_DefineProperty(init, "ObjectProperty", "MyOwner", 4, 0);
}

// Each class is defined after its parent because the parent pointer is an argument. "Object" is
// looked up, not defined here, so it must exist already.
void DefineClasses() {
    UClass* object = StandIn_FindClass("Object");
    UClass* component = StandIn_DefineClass("GUIComponent", object, kComponentSize);
    DefineComponentProperties(component);

    UClass* multi = StandIn_DefineClass("GUIMultiComponent", component, kMultiSize);
    StandIn_DefineProperty(multi, "ArrayProperty", "Controls", kControls, 0);

    UClass* page = StandIn_DefineClass("GUIPage", multi, kPageSize);
    StandIn_DefineProperty(page, "FloatProperty", "fScaleTo", kScaleTo, 0);
    StandIn_DefineProperty(page, "StrProperty", "TitleText", kTitleText, 0);
    // Six 4-byte values make 24 bytes: the class, four floats, and the return value in the last
    // slot at 20.
    UFunction* create = StandIn_DefineFunction(page, "CreateControl", 24, &CreateControl);
    StandIn_DefineProperty(create, "ObjectProperty", "CtrlClass", 0, 0);
    StandIn_DefineProperty(create, "FloatProperty", "X", 4, 0);
    StandIn_DefineProperty(create, "FloatProperty", "Y", 8, 0);
    StandIn_DefineProperty(create, "FloatProperty", "W", 12, 0);
    StandIn_DefineProperty(create, "FloatProperty", "H", 16, 0);
    StandIn_DefineProperty(create, "ObjectProperty", "ReturnValue", 20, 0);
    StandIn_DefineClass("VarnMenu", page, kPageSize);

    UClass* combo = StandIn_DefineClass("VarnComboControl", multi, kComboSize);
    StandIn_DefineProperty(combo, "IntProperty", "Index", kIndex, 0);
    StandIn_DefineProperty(combo, "ArrayProperty", "Items", kItems, 0);
    // A string parameter is passed as its whole array header, hence 12 bytes for a single
    // argument.
    UFunction* add = StandIn_DefineFunction(combo, "AddItem", 12, &AddItem);
    StandIn_DefineProperty(add, "StrProperty", "NewItem", 0, 0);
    StandIn_DefineFunction(combo, "SetArrows", 0, &SetArrows);
    UFunction* select = StandIn_DefineFunction(combo, "SetSelectedIndex", 4, &SetSelectedIndex);
    StandIn_DefineProperty(select, "IntProperty", "Ind", 0, 0);

    // Derives straight from GUIComponent, so it has no Controls array. Mask 2 is the bit
    // StandIn_ClickPage flips when the box is clicked.
    UClass* check = StandIn_DefineClass("VarnCheckBoxControl", component, kComponentSize);
    StandIn_DefineProperty(check, "BoolProperty", "bChecked", kFlags, 2);
    UClass* button = StandIn_DefineClass("VarnButton", component, kComponentSize);
    StandIn_DefineProperty(button, "BoolProperty", "bUseBorder", kFlags, 4);

    // Gives the name a class to resolve to. StandInGuiController allocates its controllers itself
    // with kControllerSize, so this instance size does not decide how large they are.
    StandIn_DefineClass("GUIController", object, 0x100);
}

}  // namespace

// The GUI controller: GuiController.cpp.
void RaiseGuiInstanceSizes();

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    // Runs once, when the DLL is loaded into the process; thread notifications fall through.
    // DefineClasses must come first because the two calls after it find its classes by name.
    if (reason == DLL_PROCESS_ATTACH) {
        DefineClasses();
        DefineMenuPageClasses();
        RaiseGuiInstanceSizes();
    }
    return TRUE;
}
