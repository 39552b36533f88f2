// Runs the core's own hook toolkit, engine configuration and script bridge code inside a game folder beside
// the stand-in engine, and records what it observed in the engine's journal ("probe ..." lines), in order
// with what the engine received. The core's log goes to Kelvane\core.log as in the game.
//
//   CoreProbe.exe hooks | deferred <file name to load> | redirect | bridge | layout | font-miss |
//                 config <mode> | reload | fields | overrides | lookups
#include <windows.h>

#include <shellapi.h>

#include <cstring>
#include <string>

#include "EngineLayout.h"
#include "StandInCore.h"
#include "core/EngineConfig.h"
#include "core/EngineMemory.h"
#include "core/EngineObjects.h"
#include "core/HookToolkit.h"
#include "core/Installers.h"
#include "core/ScriptBridge.h"
#include "shared/CoreExports.h"
#include "shared/Log.h"
#include "shared/Paths.h"
#include "shared/Settings.h"

using namespace kelvane;

namespace {

#define PROBE(...) StandIn_Journal("probe " __VA_ARGS__)

// Loads the modules before the engine is set up. The handles are not kept or freed, so the modules
// stay loaded and later lookups by module name can find them.
void LoadEngine() {
    for (const char* module : {"Engine.dll", "WinDrv.dll", "Window.dll", "GUI.dll"}) LoadLibraryA(module);
    StandIn_InitEngine("normal");
}

// Looks only in modules that are already loaded and gives null when the module or the export is
// missing. The cast is not checked, so Fn must match the calling convention and parameters of the
// export exactly.
template <typename Fn>
Fn ExportOf(const char* module, const char* name) {
    HMODULE handle = GetModuleHandleA(module);
    return handle ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(handle, name))) : nullptr;
}

// ---- hooks ----

const char* const kUpdateSize = "?UpdateSizeAndOffset@UWindowsViewport@@UAEXHH@Z";
using UpdateSizeFn = void(KELVANE_THISCALL*)(void*, int32_t, int32_t);
// Filled in by InstallHook; the detour calls the engine's own function through it. Calling the
// export again from the detour would only lead back into the detour.
UpdateSizeFn g_updateSizeTrampoline = nullptr;

// Halves the size before passing it on, so 800x600 reaches the engine as 400x300. The two journal
// lines then show that both the detour and the trampoline worked.
void KELVANE_THISCALL UpdateSizeDetour(void* self, int32_t width, int32_t height) {
    PROBE("detour UpdateSizeAndOffset %dx%d", width, height);
    g_updateSizeTrampoline(self, width / 2, height / 2);
}

void Hooks() {
    LoadEngine();
    PROBE("InitHooking=%d", InitHooking());
    void* dummy = nullptr;
    // A null target stands for an export that was not found. The separate dummy keeps this attempt
    // away from the real trampoline.
    PROBE("InstallHook null=%d",
          InstallHook(nullptr, reinterpret_cast<void*>(&UpdateSizeDetour), &dummy, "null target"));
    void* target = FindExport("WinDrv.dll", kUpdateSize);
    PROBE("first=%d", InstallHook(target, &UpdateSizeDetour, &g_updateSizeTrampoline, kUpdateSize));
    // Hooks the same target again with the same trampoline variable. The call below shows whether
    // the detour still runs once and still reaches the engine.
    PROBE("second=%d", InstallHook(target, &UpdateSizeDetour, &g_updateSizeTrampoline, kUpdateSize));
    // A zeroed block with room for four objects serves as the viewport, since the function needs
    // some address to work on.
    standin::UObject viewport[4] = {};
    if (auto update = ExportOf<UpdateSizeFn>("WinDrv.dll", kUpdateSize)) update(viewport, 800, 600);
    PROBE("missing export=%p", FindExport("WinDrv.dll", "?NoSuchFunction@@YAXXZ"));
    PROBE("missing module=%p", FindExport("Absent.dll", "?Anything@@YAXXZ"));
}

// ---- deferred ----

const char* const kSetRes = "?SetRes@UD3DRenderDevice@@UAEHPAVUViewport@@HHH@Z";
using SetResFn = int32_t(KELVANE_THISCALL*)(void*, void*, int32_t, int32_t, int32_t);
SetResFn g_setResTrampoline = nullptr;
// True only while the first registration call in Deferred is running.
bool g_insideRegistration = false;

// Passes fullscreen as 0 whatever was asked for, so a request with 1 arrives at the engine changed
// and shows that the call went through this detour.
int32_t KELVANE_THISCALL SetResDetour(void* self, void* viewport, int32_t width, int32_t height, int32_t fullscreen) {
    PROBE("detour SetRes %dx%d fullscreen=%d", width, height, fullscreen);
    return g_setResTrampoline(self, viewport, width, height, 0);
}

// Prints 1 when the callback runs before RunWhenModuleLoaded has returned, which is how a module
// that is already loaded can be told from one that is waited for.
void AlreadyLoadedCallback() { PROBE("callback Engine.dll inside registration=%d", g_insideRegistration); }
// The hook can be placed only from this callback, because the export has no address until
// D3DDrv.dll is in the process.
void RenderDeviceHooks() {
    PROBE("callback window D3DDrv");
    InstallHook(FindExport("D3DDrv.dll", kSetRes), &SetResDetour, &g_setResTrampoline, kSetRes);
}
void NestedCallback() { PROBE("callback nested"); }
void MovieHooks() {
    PROBE("callback movie D3DDrv");
    // A callback may register more work: the list is not locked while callbacks run.
    RunWhenModuleLoaded("D3DDrv.dll", &NestedCallback);
}

// Registers work for one module that is loaded and for one that is not, then loads, calls, unloads
// and reloads the second. The file name comes from the command line, so the same steps can be run
// with another spelling of the name than the one registered.
void Deferred(const char* fileToLoad) {
    LoadEngine();
    InitHooking();
    g_insideRegistration = true;
    RunWhenModuleLoaded("Engine.dll", &AlreadyLoadedCallback);
    g_insideRegistration = false;
    RunWhenModuleLoaded("D3DDrv.dll", &RenderDeviceHooks);
    // A second callback for the same module shows whether both run and in which order.
    RunWhenModuleLoaded("D3DDrv.dll", &MovieHooks);
    PROBE("registered");
    HMODULE device = LoadLibraryA(fileToLoad);
    PROBE("loaded %s=%d", fileToLoad, device != nullptr);
    // One zeroed block supplies two different addresses: its start is the device and its third
    // element the viewport.
    standin::UObject object[4] = {};
    if (auto setRes = ExportOf<SetResFn>(fileToLoad, kSetRes))
        PROBE("SetRes=%d", setRes(object, object + 2, 1024, 768, 1));
    // Unloading takes the hooked code away, and g_setResTrampoline must not be used after this
    // point until the hook is placed again.
    FreeLibrary(device);
    PROBE("unloaded=%d", GetModuleHandleA(fileToLoad) == nullptr);
    // The journal after this second load shows whether the callbacks run again for a module that
    // came back.
    device = LoadLibraryA(fileToLoad);
    PROBE("reloaded=%d", device != nullptr);
}

// ---- redirect ----

int32_t ReplacementImport() { return 2001; }

// Replaces an entry in the import table of WinDrv.dll and has that module call its imports three
// times: before the change, after it, and after the four further requests.
void Redirect() {
    LoadEngine();
    auto callImports = ExportOf<void (*)()>("WinDrv.dll", "StandIn_CallImports");
    callImports();
    // Taken from Core.dll itself, so that the pointer returned by RedirectImport can be compared
    // with the real function and not just tested for null.
    void* original = reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("Core.dll"), "StandIn_NamedImport"));
    // The library is written core.DLL here to show that the comparison of library names ignores
    // case.
    void* previous =
        RedirectImport("WinDrv.dll", "core.DLL", "StandIn_NamedImport", reinterpret_cast<void*>(&ReplacementImport));
    PROBE("named previous is original=%d", previous == original && previous != nullptr);
    callImports();
    // This request and the next three each differ from the first in one respect: the function, the
    // library or the importing module. The pointers they print show whether anything was replaced.
    PROBE("ordinal=%p", RedirectImport("WinDrv.dll", "Core.dll", "StandIn_OrdinalImport",
                                       reinterpret_cast<void*>(&ReplacementImport)));
    PROBE("unknown function=%p", RedirectImport("WinDrv.dll", "Core.dll", "StandIn_NoSuchImport",
                                                reinterpret_cast<void*>(&ReplacementImport)));
    PROBE("unknown library=%p", RedirectImport("WinDrv.dll", "Absent.dll", "StandIn_NamedImport",
                                               reinterpret_cast<void*>(&ReplacementImport)));
    PROBE("module not loaded=%p",
          RedirectImport("Absent.dll", "Core.dll", "StandIn_NamedImport", reinterpret_cast<void*>(&ReplacementImport)));
    // Shows that the first redirect is still the one in effect after the other requests.
    callImports();
}

// ---- bridge ----

template <typename T>
T& Raw(UObject* object, int32_t offset) {
    // Reads or writes an object directly at a byte offset with no check at all. It gives the
    // scenarios a view of the memory that does not depend on the core's property functions, and
    // the offset must be a valid one.
    return *reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(object) + offset);
}

// A script function with six string parameters and a result: records the texts the engine received.
void TakesStrings(standin::UObject* self, standin::UFunction* function, uint8_t* frame) {
    // Finds each parameter by name in the frame and puts a bar behind each text, so an empty one
    // stays visible: the last two texts, e and an empty one, appear as e||.
    std::string texts;
    for (const char* name : {"A", "B", "C", "D", "E", "F"}) {
        texts += StandIn_StringText(reinterpret_cast<standin::FArray*>(frame + StandIn_ParamOffset(function, name)));
        texts += "|";
    }
    StandIn_Journal("ProbeDerived.TakesStrings %s", texts.c_str());
    *reinterpret_cast<int32_t*>(frame + StandIn_ParamOffset(function, "ReturnValue")) = 77;
}

void Huge(standin::UObject*, standin::UFunction*, uint8_t*) { StandIn_Journal("ProbeDerived.Huge ran"); }

// A script function that assigns a longer text to its string parameter, which reallocates its buffer.
void RewritesString(standin::UObject*, standin::UFunction* function, uint8_t* frame) {
    // The string in the frame gets a new buffer here, so the pointer that the caller put in is out
    // of date afterwards. Clean-up after the call has to use what the frame holds now.
    auto* text = reinterpret_cast<standin::FArray*>(frame + StandIn_ParamOffset(function, "Text"));
    StandIn_Journal("ProbeDerived.RewritesString got [%s]", StandIn_StringText(text));
    StandIn_SetString(text, "a replacement text longer than the original one");
}

// Takes the core's lookups, typed properties, strings, arrays and script calls through normal and
// failing input. The objects combo, check and page are used to the end, so later lines depend on
// the values written earlier.
void Bridge() {
    LoadEngine();
    // Fixture classes: a parent and a subclass that hides one of its properties and has a function named like
    // a parent property.
    standin::UClass* base = StandIn_DefineClass("ProbeBase", StandIn_FindClass("Object"), 0x60);
    StandIn_DefineProperty(base, "IntProperty", "Shared", 0x28, 0);
    StandIn_DefineProperty(base, "FloatProperty", "OnlyBase", 0x2C, 0);
    StandIn_DefineProperty(base, "IntProperty", "Lookalike", 0x34, 0);
    standin::UClass* derived = StandIn_DefineClass("ProbeDerived", base, 0x60);
    // A function in the subclass with the name of a property in the parent. A lookup that stops at
    // the first matching name would find the function, although only the property at 0x34 has an
    // offset to return.
    StandIn_DefineFunction(derived, "Lookalike", 0, nullptr);
    // The subclass has its own Shared at 0x30 while the parent's is at 0x28, so the offset printed
    // tells which of the two was found.
    StandIn_DefineProperty(derived, "IntProperty", "Shared", 0x30, 0);
    // The frame is 76 bytes: six strings of 12 bytes at 0 to 60 and a 4-byte result at 72.
    standin::UFunction* strings = StandIn_DefineFunction(derived, "TakesStrings", 76, &TakesStrings);
    int32_t offset = 0;
    for (const char* name : {"A", "B", "C", "D", "E", "F"}) {
        StandIn_DefineProperty(strings, "StrProperty", name, offset, 0);
        offset += 12;
    }
    StandIn_DefineProperty(strings, "IntProperty", "ReturnValue", 72, 0);
    standin::UFunction* rewrites = StandIn_DefineFunction(derived, "RewritesString", 12, &RewritesString);
    StandIn_DefineProperty(rewrites, "StrProperty", "Text", 0, 0);
    // Declares a frame of 600 bytes although its one parameter sits at offset 0, far more than the
    // 76 and 12 bytes of the other two.
    standin::UFunction* huge = StandIn_DefineFunction(derived, "Huge", 600, &Huge);
    StandIn_DefineProperty(huge, "IntProperty", "Ind", 0, 0);
    UObject* baseObject = reinterpret_cast<UObject*>(StandIn_NewObject(base, "BaseObject"));
    UObject* derivedObject = reinterpret_cast<UObject*>(StandIn_NewObject(derived, "DerivedObject"));

    // Lookups.
    UClass* comboClass = FindClass("VarnComboControl");
    // The last condition matters: if both lookups failed, two null pointers would compare equal
    // and print as success.
    PROBE("FindClass combo=%d",
          comboClass == reinterpret_cast<UClass*>(StandIn_FindClass("VarnComboControl")) && comboClass);
    PROBE("FindClass missing=%p", FindClass("NoSuchClass"));
    UObject* font = FindEngineObject(GetFontClass(), "menufont");
    PROBE("font=%s class=%s", GetObjectName(font), GetObjectClassName(font));
    // GameEngine0 is the name of an object that the scenario Fields looks up as a GameEngine.
    // Asked for as a font, it must not be returned just because the name fits.
    PROBE("font of wrong class=%p", FindEngineObject(GetFontClass(), "GameEngine0"));
    PROBE("null name=[%s] class=%s", GetObjectName(nullptr), GetObjectClassName(nullptr));
    UObject* combo = reinterpret_cast<UObject*>(StandIn_NewObject(StandIn_FindClass("VarnComboControl"), "ResCombo"));
    UObject* check = reinterpret_cast<UObject*>(StandIn_NewObject(StandIn_FindClass("VarnCheckBoxControl"), "Check"));
    UObject* page = reinterpret_cast<UObject*>(StandIn_NewObject(StandIn_FindClass("VarnMenu"), "MainPage"));
    PROBE("combo class=%s", GetObjectClassName(combo));
    PROBE("combo is component=%d page=%d null=%d", IsObjectOfClass(combo, FindClass("GUIComponent")),
          IsObjectOfClass(combo, FindClass("GUIPage")), IsObjectOfClass(nullptr, FindClass("GUIComponent")));

    // Property walk.
    PROBE("offset derived Shared=0x%x shared=0x%x", FindPropertyOffset(derivedObject, "Shared"),
          FindPropertyOffset(derivedObject, "shared"));
    PROBE("offset base Shared=0x%x", FindPropertyOffset(baseObject, "Shared"));
    // The name differs in case and the property belongs to the parent, so this covers both the
    // comparison and the walk up to the parent class.
    PROBE("offset derived OnlyBase=0x%x", FindPropertyOffset(derivedObject, "ONLYBASE"));
    PROBE("offset derived Lookalike=0x%x", FindPropertyOffset(derivedObject, "Lookalike"));
    PROBE("offset missing=%d null=%d", FindPropertyOffset(derivedObject, "Missing"),
          FindPropertyOffset(nullptr, "Shared"));

    // Typed properties.
    int32_t flags = StandIn_PropertyOffset(reinterpret_cast<standin::UObject*>(check), "bChecked");
    // Sets the whole word directly, so the starting state of the flags does not depend on
    // SetBoolProperty.
    Raw<uint32_t>(check, flags) = 1;  // bVisible only
    PROBE("bChecked before=%d", GetBoolProperty(check, "bChecked"));
    // bChecked and bVisible share one 32-bit word. Setting or clearing one must leave the other's
    // bit alone, which is why the raw word is printed along with the value.
    SetBoolProperty(check, "bChecked", true);
    PROBE("bChecked after=%d word=0x%x", GetBoolProperty(check, "bChecked"), Raw<uint32_t>(check, flags));
    SetBoolProperty(check, "bVisible", false);
    PROBE("bVisible cleared word=0x%x", Raw<uint32_t>(check, flags));
    Raw<float>(combo, StandIn_PropertyOffset(reinterpret_cast<standin::UObject*>(combo), "WinWidth")) = 0.25f;
    PROBE("WinWidth=%g missing=%g", GetFloatProperty(combo, "WinWidth", -1.0f),
          GetFloatProperty(combo, "NoWidth", -1.0f));
    // These bits are 1.0 when read as a float. A read that ignored the property's type would print
    // 1 and not the fallback of -7.
    Raw<int32_t>(combo, StandIn_PropertyOffset(reinterpret_cast<standin::UObject*>(combo), "Index")) = 0x3F800000;
    for (int i = 0; i < 3; ++i) PROBE("Index as float=%g", GetFloatProperty(combo, "Index", -7.0f));
    PROBE("Index as bool=%d", GetBoolProperty(combo, "Index"));
    // A string header is larger than a float, so writing one here without a type check would
    // destroy WinWidth and what lies behind it. The value read next should still be 0.25.
    SetStringProperty(combo, "WinWidth", "not a string");
    PROBE("WinWidth after string write=%g", GetFloatProperty(combo, "WinWidth", -1.0f));

    // Strings.
    SetStringProperty(combo, "Text", "Resolution");
    // Points at the string header inside the object. The header keeps its place when the text
    // changes and only its data pointer may move, so text stays valid through the writes below.
    auto* text =
        &Raw<standin::FArray>(combo, StandIn_PropertyOffset(reinterpret_cast<standin::UObject*>(combo), "Text"));
    PROBE("Text engine=[%s] core=[%s]", StandIn_StringText(text), GetStringProperty(combo, "Text").c_str());
    SetStringProperty(combo, "Text", "A much longer text than before");
    PROBE("Text grown engine=[%s] count=%d", StandIn_StringText(text), text->Num);
    // Leaves a string that holds nothing but its terminator, which is stored differently from one
    // that was never set but must also read as empty.
    StandIn_SetString(text, "");
    PROBE("Text terminator only=[%s] count=%d", GetStringProperty(combo, "Text").c_str(), text->Num);
    PROBE("Text missing=[%s]", GetStringProperty(combo, "NoText").c_str());

    // Arrays.
    for (uint32_t value : {10u, 20u}) InsertArrayItem(page, "Controls", -1, value);
    // Index 0 puts 5 in front of the 10 and 20 already there. The -1 used above and the 99 used
    // next lie outside the array, and the list printed below shows where those items went.
    InsertArrayItem(page, "Controls", 0, 5);
    InsertArrayItem(page, "Controls", 99, 30);
    // The view is taken after the inserts, because an insert may move the array and leave an older
    // data pointer behind.
    EngineArrayView controls = GetArrayProperty(page, "Controls");
    std::string items;
    for (int32_t i = 0; i < controls.count; ++i)
        items += std::to_string(static_cast<uint32_t*>(controls.data)[i]) + " ";
    PROBE("Controls=%s", items.c_str());
    EngineArrayView none = GetArrayProperty(page, "NoArray");
    PROBE("missing array=%p,%d insert=%d", none.data, none.count, InsertArrayItem(page, "NoArray", 0, 1));

    // Script calls.
    {
        // The normal course of a script call: name the object and function, set parameters by
        // name, call, then read the result. The braces end the ScriptCall before the next step, so
        // its clean-up is part of what is tested.
        ScriptCall call(page, "CreateControl");
        call.SetParam("CtrlClass", comboClass);
        call.SetParam("X", 308.0f);
        call.SetParam("Y", 0.0f);
        call.SetParam("W", 300.0f);
        call.SetParam("H", 29.0f);
        PROBE("CreateControl call=%d", call.Call());
        // The result comes back as a plain number and is turned into a pointer here, which works
        // because the engine's pointers are 32 bits wide.
        auto* created = reinterpret_cast<UObject*>(uintptr_t(call.GetReturnValue()));
        PROBE("created class=%s WinWidth=%g", GetObjectClassName(created),
              GetFloatProperty(created, "WinWidth", -1.0f));
    }
    {
        std::string label = "Ultra";
        ScriptCall call(combo, "AddItem");
        call.SetStringParam("NewItem", label.c_str());
        label.assign("XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX");  // the caller's storage changes before the call
        PROBE("AddItem call=%d", call.Call());
    }
    {
        ScriptCall call(derivedObject, "TakesStrings");
        // Short and long texts are mixed. A short std::string keeps its characters inside itself,
        // so moving it also moves them, and a pointer taken before the move would be wrong by the
        // time of the call.
        const char* texts[] = {"a", "bb", "ccc", "a text that does not fit a short-string buffer", "e", ""};
        const char* names[] = {"A", "B", "C", "D", "E", "F"};
        for (int i = 0; i < 6; ++i) call.SetStringParam(names[i], texts[i]);
        // Kept in a variable because the order in which function arguments are evaluated is not
        // fixed; inside PROBE the result could be read before the call was made.
        bool called = call.Call();
        PROBE("TakesStrings call=%d result=%u", called, call.GetReturnValue());
    }
    {
        ScriptCall call(derivedObject, "RewritesString");
        call.SetStringParam("Text", "Short");
        PROBE("RewritesString call=%d", call.Call());
    }
    // Reaching this line shows that the ScriptCall could clean up a string whose buffer the script
    // had replaced.
    PROBE("RewritesString destroyed");
    SetComboSelectedIndex(combo, 3);
    // Reads the field directly, so the line shows what the script function really left in the
    // object.
    PROBE("Index after select=%d",
          Raw<int32_t>(combo, StandIn_PropertyOffset(reinterpret_cast<standin::UObject*>(combo), "Index")));
    {
        ScriptCall call(combo, "SetArrows");
        bool called = call.Call();
        PROBE("SetArrows call=%d param ind=%d", called, call.FindParam("ind"));
        // Reads the result twice, since reading it should neither use it up nor change it.
        for (int i = 0; i < 2; ++i) PROBE("SetArrows result=%u", call.GetReturnValue());
    }
    {
        // The parameter is looked up without a call, for comparison with SetArrows, which is asked
        // for the same name above.
        ScriptCall select(combo, "SetSelectedIndex");
        PROBE("SetSelectedIndex param ind=%d", select.FindParam("ind"));
    }
    // A new ScriptCall for each round, so the failing lookup starts afresh three times and does
    // not rely on an object that already failed.
    for (int i = 0; i < 3; ++i) {
        ScriptCall call(combo, "NoSuchFunction");
        PROBE("NoSuchFunction call=%d", call.Call());
    }
    {
        // A call on no object has to fail in Call and not crash in the constructor.
        ScriptCall call(nullptr, "AddItem");
        PROBE("null object call=%d", call.Call());
    }
    {
        ScriptCall call(combo, "NeverNamedAnywhere");
        PROBE("unnamed call=%d", call.Call());
    }
    {
        ScriptCall call(derivedObject, "Huge");
        // The journal line of Huge itself tells whether the function ran, independent of what Call
        // returned.
        bool called = call.Call();
        PROBE("Huge call=%d param=%d", called, call.FindParam("Ind"));
    }
}

// ---- layout: objects of an engine whose layout differs ----

void Layout() {
    LoadEngine();
    auto* badClass = reinterpret_cast<UObject*>(StandIn_NewObject(StandIn_FindClass("VarnComboControl"), "BadClass"));
    // Overwrites the object's class pointer with an address in the lowest part of memory, which
    // Windows keeps unmapped. Following it without a check would end the process.
    Raw<uintptr_t>(badClass, 0x24) = 0x10;
    PROBE("bad class offset=%d class=[%s] isA=%d", FindPropertyOffset(badClass, "Text"), GetObjectClassName(badClass),
          IsObjectOfClass(badClass, FindClass("GUIComponent")));
    {
        ScriptCall call(badClass, "AddItem");
        PROBE("bad class call=%d", call.Call());
    }
    // A class whose field chain runs into unreadable memory.
    standin::UClass* broken = StandIn_DefineClass("ProbeBroken", nullptr, 0x40);
    StandIn_DefineProperty(broken, "IntProperty", "First", 0x28, 0);
    // First is still reachable before the break, but the search for Second has to follow the bad
    // link. The walk must report that as not found.
    broken->Children->Next = reinterpret_cast<standin::UField*>(uintptr_t(0x20));
    auto* brokenObject = reinterpret_cast<UObject*>(StandIn_NewObject(broken, "BrokenObject"));
    PROBE("broken chain first=0x%x second=%d", FindPropertyOffset(brokenObject, "First"),
          FindPropertyOffset(brokenObject, "Second"));
    // Strings and arrays whose headers point nowhere.
    auto* combo = reinterpret_cast<UObject*>(StandIn_NewObject(StandIn_FindClass("VarnComboControl"), "BadStrings"));
    auto* text =
        &Raw<standin::FArray>(combo, StandIn_PropertyOffset(reinterpret_cast<standin::UObject*>(combo), "Text"));
    // The header claims five characters at an address that cannot be read, so the counts look
    // plausible and only a check of the memory itself can catch it.
    text->Data = reinterpret_cast<void*>(uintptr_t(0x30));
    text->Num = 5;
    text->Max = 5;
    PROBE("bad string=[%s]", GetStringProperty(combo, "Text").c_str());
    auto* items =
        &Raw<standin::FArray>(combo, StandIn_PropertyOffset(reinterpret_cast<standin::UObject*>(combo), "Items"));
    // The same for an array: four items are claimed at an unreadable address.
    items->Data = reinterpret_cast<void*>(uintptr_t(0x40));
    items->Num = 4;
    EngineArrayView view = GetArrayProperty(combo, "Items");
    PROBE("bad array=%p,%d", view.data, view.count);
    // A property whose offset lies far outside any object.
    standin::UClass* distant = StandIn_DefineClass("ProbeFar", nullptr, 0x40);
    // The offset is added to the object's address and ends almost 2 GB away. The read should give
    // the fallback of -3 and not a stray value.
    StandIn_DefineProperty(distant, "FloatProperty", "Far", 0x7FFFFF00, 0);
    auto* farObject = reinterpret_cast<UObject*>(StandIn_NewObject(distant, "FarObject"));
    PROBE("far float=%g", GetFloatProperty(farObject, "Far", -3.0f));
}

// Asks for the font class without setting up the engine first, three times, so the journal shows
// whether a miss is answered the same way again.
void FontMiss() {
    for (int i = 0; i < 3; ++i) PROBE("font class=%p", GetFontClass());
}

void Config(const char* mode) {
    StandIn_InitEngine(mode);
    // The known text in the buffer shows whether a lookup wrote to it, including one that fails.
    char buffer[64] = "untouched";
    bool ok = GetEngineString("Engine.Engine", "GameEngine", buffer, sizeof(buffer));
    PROBE("GetEngineString=%d buffer=%s", ok, buffer);
    // The first lookup may have filled the buffer, so the text is put back before the key that
    // does not exist is tried.
    strcpy(buffer, "untouched");
    ok = GetEngineString("Engine.Engine", "NoSuchKey", buffer, sizeof(buffer));
    PROBE("GetEngineString missing=%d buffer=%s", ok, buffer);
    // Nothing is printed for these writes here. What counts is how the engine receives true, false
    // and an empty text.
    SetEngineBool("Probe.Section", "On", true);
    SetEngineBool("Probe.Section", "Off", false);
    SetEngineString("Probe.Section", "Empty", "");
}

// The settings file changes under the running core; the reload export takes the new value.
void Reload() {
    StandIn_InitEngine("normal");
    // Settings must be loaded once before the file is changed, or there would be no earlier value
    // to compare with.
    LoadSettings(GetSettings());
    PROBE("WindowWidth before=%d", GetSettings().WindowWidth);
    WritePrivateProfileStringW(L"Display", L"WindowWidth", L"1234", DataFilePath(L"VarnKelvane.ini").c_str());
    // Goes through the exported function, the same entry that another module would use. Until then
    // GetSettings keeps the old width.
    VarnKelvane_ReloadSettings();
    PROBE("WindowWidth after=%d", GetSettings().WindowWidth);
}

// ---- checked engine fields ----

void Fields() {
    LoadEngine();
    auto* combo = reinterpret_cast<UObject*>(StandIn_NewObject(StandIn_FindClass("VarnComboControl"), "FieldCombo"));
    UObject* engine = FindEngineObject(FindClass("GameEngine"), "GameEngine0");
    // A field is an offset, a label and, if given, the class that an object must belong to. kFar
    // names no class, so only the memory check can stop it.
    constexpr EngineField<int32_t> kTyped{0x28, "probe typed", "GUIComponent"};
    constexpr EngineField<int32_t> kUnknownClass{0x28, "probe unknown class", "NoSuchClass"};
    constexpr EngineField<int32_t> kFar{0x7FFFFF00, "probe far"};
    int32_t value = -1;
    PROBE("typed write=%d", WriteField(combo, kTyped, int32_t(77)));
    // The read is finished before value is printed. In one statement the two could be evaluated in
    // either order.
    bool read = ReadField(combo, kTyped, value);
    PROBE("typed read=%d value=%d", read, value);
    // Without this reset, value would still hold the 77 from the read above and a refused read
    // could not be told from a successful one.
    value = -1;
    read = ReadField(engine, kTyped, value);
    // The engine object is not a GUIComponent, so neither the read nor the write of 5 at that
    // offset may go through.
    PROBE("typed other class read=%d write=%d value=%d", read, WriteField(engine, kTyped, int32_t(5)), value);
    PROBE("unknown class read=%d", ReadField(combo, kUnknownClass, value));
    PROBE("far read=%d null=%d", ReadField(combo, kFar, value), ReadField(nullptr, kTyped, value));
    // Code is readable but not writable.
    constexpr EngineField<uint8_t> kCode{0, "probe code"};
    uint8_t byte = 0;
    void* code = reinterpret_cast<void*>(&StandIn_NamedImport);
    // If the write were accepted, it would replace a byte of executable code, so the core has to
    // test for write access separately from read access.
    PROBE("code read=%d write=%d", ReadField(code, kCode, byte), WriteField(code, kCode, uint8_t(0xCC)));
}

// ---- lookups the engine answers by its arguments ----

void GreetFromClass(standin::UObject*, standin::UFunction*, uint8_t*) { StandIn_Journal("Greet ran: class"); }
// Differs from GreetFromClass only in its journal line, which tells which of the two functions was
// chosen.
void GreetFromState(standin::UObject*, standin::UFunction*, uint8_t*) { StandIn_Journal("Greet ran: state"); }

// Compares what the core finds with what the engine's own exports answer when their arguments are
// changed. The core's lines come first, then the direct calls on the same objects.
void Lookups() {
    LoadEngine();
    // Through the core: any package, subclasses included, the state's function first.
    UObject* font = FindEngineObject(FindClass("Object"), "MenuFont");
    PROBE("core find subclass object=%s", GetObjectName(font));
    standin::UClass* stateful = StandIn_DefineClass("ProbeStateful", StandIn_FindClass("Object"), 0x40);
    StandIn_DefineFunction(stateful, "Greet", 0, &GreetFromClass);
    standin::UStruct* busy = StandIn_DefineState("Busy");
    StandIn_DefineStateFunction(busy, "Greet", 0, &GreetFromState);
    standin::UObject* object = StandIn_NewObject(stateful, "Greeter");
    // The object now has two functions named Greet, one from its class and one from its current
    // state, and a lookup has to prefer the one from the state.
    StandIn_SetState(object, busy);
    {
        ScriptCall call(reinterpret_cast<UObject*>(object), "Greet");
        PROBE("core call in state=%d", call.Call());
    }
    // The same engine functions called with other arguments than the core's answer otherwise.
    using StaticFindObjectFn = standin::UObject* (*)(standin::UClass*, standin::UObject*, const char*, int32_t);
    using FindFunctionFn = standin::UFunction*(KELVANE_THISCALL*)(standin::UObject*, standin::FName, int32_t);
    auto find = ExportOf<StaticFindObjectFn>("Core.dll", "?StaticFindObject@UObject@@SAPAV1@PAVUClass@@PAV1@PBDH@Z");
    auto findFunction = ExportOf<FindFunctionFn>("Core.dll", "?FindFunction@UObject@@QAEPAVUFunction@@VFName@@H@Z");
    // A pointer value of -1 is passed as the outer object to mean any package; null and a real
    // object, tried below, ask for something narrower.
    standin::UObject* anyPackage = reinterpret_cast<standin::UObject*>(intptr_t(-1));
    standin::UClass* objectClass = StandIn_FindClass("Object");
    // MenuFont is found under the class Object only when subclasses are allowed. The last argument
    // decides that: 1 asks for the exact class and 0 lets subclasses count.
    PROBE("engine find exact=%p inexact=%d", static_cast<void*>(find(objectClass, anyPackage, "MenuFont", 1)),
          find(objectClass, anyPackage, "MenuFont", 0) != nullptr);
    PROBE("engine find outer null=%p self=%p", static_cast<void*>(find(objectClass, nullptr, "MenuFont", 0)),
          static_cast<void*>(find(objectClass, object, "MenuFont", 0)));
    standin::FName greet{StandIn_Name("Greet")};
    standin::UFunction* stateFunction = findFunction(object, greet, 0);
    // The last argument of 1 skips the object's state, so the same name should now lead to the
    // class's function.
    standin::UFunction* globalFunction = findFunction(object, greet, 1);
    // The pointers are tested first, so a lookup that finds nothing prints 0 and does not crash on
    // Native.
    PROBE("engine function state=%d global=%d", stateFunction && stateFunction->Native == &GreetFromState,
          globalFunction && globalFunction->Native == &GreetFromClass);
}

}  // namespace

// Picks the scenario by exact name. No argument or an unknown one returns 2 without the closing
// journal line.
int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring scenario = count > 1 ? arguments[1] : L"";
    char argument[MAX_PATH] = {};
    // The second argument is narrowed because the functions that take it expect char text. The
    // length of -1 copies the terminator too, and without a second argument the text stays empty.
    if (count > 2) WideCharToMultiByte(CP_ACP, 0, arguments[2], -1, argument, MAX_PATH, nullptr, nullptr);
    // Can be freed here because the scenario name and the second argument have both been copied by
    // now.
    LocalFree(arguments);

    // The log has to be open before the scenario starts, so that messages from the core's first
    // calls are not lost.
    OpenLog(L"core");
    if (scenario == L"hooks")
        Hooks();
    else if (scenario == L"deferred")
        Deferred(argument);
    else if (scenario == L"redirect")
        Redirect();
    else if (scenario == L"bridge")
        Bridge();
    else if (scenario == L"layout")
        Layout();
    else if (scenario == L"font-miss")
        FontMiss();
    else if (scenario == L"config")
        Config(argument);
    else if (scenario == L"reload")
        Reload();
    else if (scenario == L"fields")
        Fields();
    else if (scenario == L"overrides")
        InstallEngineConfigOverrides();
    else if (scenario == L"lookups")
        Lookups();
    else
        return 2;
    // Written after the scenario has returned, so a journal without this line belongs to a run
    // that ended early.
    PROBE("done");
    return 0;
}
