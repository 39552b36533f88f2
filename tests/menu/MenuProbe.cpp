// Runs the core's native menu code inside a game folder beside the stand-in engine: it builds the game's
// pages, ticks a GUI controller and sends it keys and clicks the way the controller's patches hand them to
// the core, and records what it saw in the engine's journal ("probe ..." lines), in order with what the
// engine received. The core's log goes to Kelvane\core.log, the settings to Kelvane\VarnKelvane.ini.
//
//   MenuProbe.exe step...
//
// Steps:
//   video[:N] | video-swapped | look[:aliases] | main   a new page of the game, made the active page
//   page:I | page:none      the I-th page made (from 0) active again, or no active page
//   alone                   the active page moves into memory of its own (the engine's copy of it takes its place)
//   decommit                that memory is given back to the system: the page vanished, its pointer stays
//   reuse:I                 the engine throws the I-th page away and puts an object of another class in its memory
//   scale:F                 the active page's "fScaleTo"
//   aliascount:N            the active page's "AliasCount"
//   labeldim:N              the look pages' label array holds N elements (0: unreadable)
//   labelfield              the label struct gets one more 4-byte field
//   boxwidth:F              "FirstBoxWidth" of every combo of the active page
//   noclass:Name            the class of that name can no longer be found
//   tick                    one GUI controller tick
//   key:XX                  a key press (hex engine key code) as the controller receives it
//   focus:Text              the control with that text takes the page's focus
//   click:X,Y               a left click at menu position X,Y
//   dump                    the active page's controls, labels and properties
//   settings                the core's settings and the shared state
//   ini:Section,Key,Value   writes one key of the settings file (as the renderer's overlay saves it)
//   reload                  VarnKelvane_ReloadSettings (as the renderer's overlay calls it)
//   render:W,H              the render size in the shared state
//   accessors               the script bridge's typed accessors on fresh pages
//   extrafields:N           N more properties ahead of the existing fields of every class in the class chains of
//                           the pages, the controls and the controller (the game's long GUI classes)
//   benchtick:N             N GUI controller ticks, timed; records the cost per tick
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "EngineLayout.h"
#include "MenuPages.h"
#include "StandInCore.h"
#include "core/CoreSettingsSave.h"
#include "core/NativeMenu.h"
#include "core/ScriptBridge.h"
#include "shared/CoreExports.h"
#include "shared/Log.h"
#include "shared/Paths.h"
#include "shared/Settings.h"

namespace {

#define PROBE(...) StandIn_Journal("probe " __VA_ARGS__)

standin::UObject* g_controller = nullptr;
std::vector<standin::UObject*> g_pages;

template <typename T>
T& Raw(standin::UObject* object, int32_t offset) {
    return *reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(object) + offset);
}

template <typename T>
T& Prop(standin::UObject* object, const char* name) {
    return Raw<T>(object, StandIn_PropertyOffset(object, name));
}

bool Has(standin::UObject* object, const char* name) { return StandIn_PropertyOffset(object, name) >= 0; }

standin::UObject*& ActivePage() { return Raw<standin::UObject*>(g_controller, standin::menu_controller::kActivePage); }

kelvane::UObject* Core(standin::UObject* object) { return reinterpret_cast<kelvane::UObject*>(object); }

std::vector<standin::UObject*> Controls(standin::UObject* page) {
    std::vector<standin::UObject*> controls;
    if (!page) return controls;
    const standin::FArray& array = Prop<standin::FArray>(page, "Controls");
    for (int32_t i = 0; i < array.Num; ++i) controls.push_back(static_cast<standin::UObject**>(array.Data)[i]);
    return controls;
}

std::string Text(standin::UObject* object, const char* name = "Text") {
    return object && Has(object, name) ? StandIn_StringText(&Prop<standin::FArray>(object, name)) : "";
}

const char* ClassOf(standin::UObject* object) { return object ? StandIn_NameText(object->Class->Name.Index) : "null"; }

standin::UProperty* KeyNamesProperty() {
    standin::UClass* look = StandIn_FindClass("VarnMenuInputLookClient");
    for (standin::UField* field = look->Children; field; field = field->Next)
        if (strcmp(StandIn_NameText(field->Name.Index), "KeyNames") == 0)
            return static_cast<standin::UProperty*>(field);
    return nullptr;
}

void Dump() {
    standin::UObject* page = ActivePage();
    if (!page) return PROBE("dump no page");
    standin::UObject* focused = Has(page, "FocusedControl") ? Prop<standin::UObject*>(page, "FocusedControl") : nullptr;
    PROBE("page %s title=[%s] controls=%d scale=%g focus=[%s]", ClassOf(page), Text(page, "TitleText").c_str(),
          int(Controls(page).size()), double(Prop<float>(page, "fScaleTo")), Text(focused).c_str());
    if (Has(page, "LineSpace"))
        PROBE("page LineSpace=%d YOrg=%d OnRes=%d", Prop<int32_t>(page, "LineSpace"), Prop<int32_t>(page, "YOrg"),
              Prop<int32_t>(page, "OnRes"));
    std::vector<standin::UObject*> controls = Controls(page);
    for (size_t i = 0; i < controls.size(); ++i) {
        standin::UObject* c = controls[i];
        std::string extra;
        if (Has(c, "Items")) {
            const standin::FArray& items = Prop<standin::FArray>(c, "Items");
            extra += " index=" + std::to_string(Prop<int32_t>(c, "Index")) + " items=";
            for (int32_t k = 0; k < items.Num; ++k)
                extra += std::string(k ? "|" : "") + StandIn_StringText(&static_cast<standin::FArray*>(items.Data)[k]);
        }
        if (Has(c, "bChecked")) extra += std::string(" checked=") + ((Prop<uint32_t>(c, "bChecked") & 2) ? "1" : "0");
        if (Has(c, "bUseBorder"))
            extra += std::string(" border=") + ((Prop<uint32_t>(c, "bUseBorder") & 4) ? "1" : "0");
        PROBE("control %d %s [%s] visible=%d left=%g top=%.6g width=%g height=%.6g%s", int(i), ClassOf(c),
              Text(c).c_str(), int(Prop<uint32_t>(c, "bVisible") & 1), double(Prop<float>(c, "WinLeft")),
              double(Prop<float>(c, "WinTop")), double(Prop<float>(c, "WinWidth")), double(Prop<float>(c, "WinHeight")),
              extra.c_str());
    }
    if (strcmp(ClassOf(page), "VarnMenuInputLookClient") == 0) {
        for (int32_t i = 0; i < standin::kKeyNamesCount; ++i) {
            uint8_t* label = reinterpret_cast<uint8_t*>(page) + StandIn_KeyNamesOffset() + i * standin::kLabelSize;
            PROBE("label %d YPos=%g YSize=%g", int(i), double(*reinterpret_cast<float*>(label + 16)),
                  double(*reinterpret_cast<float*>(label + 24)));
        }
        PROBE("guard=0x%08x", Raw<uint32_t>(page, StandIn_GuardOffset()));
    }
}

void DumpSettings() {
    const kelvane::Settings& s = kelvane::GetSettings();
    kelvane::SharedState* shared = VarnKelvane_Shared();
    PROBE(
        "settings Mode=%d Aspect=%.6g Scale=%d Render=%dx%d Filter=%d Sharp=%g VSync=%d Fps=%d UI=%d Aniso=%d "
        "MSAA=%d Raw=%d Smooth=%d Sens=%g FOV=%g Skip=%d Font=%d",
        s.Mode, double(s.AspectRatio), s.RenderScale, s.RenderWidth, s.RenderHeight, s.ScalingFilter,
        double(s.Sharpness), s.VSync, s.MaxFPS, s.UIHeight, s.Anisotropy, s.MSAA, s.RawMouse, s.MouseSmoothing,
        double(s.Sensitivity), double(s.FOV), s.SkipIntro, s.FontStyle);
    PROBE("shared generation=%d mainMenuShown=%d heartbeat=%s", int(shared->settingsGeneration),
          int(shared->mainMenuShown),
          shared->menuHeartbeat == 0                       ? "never"
          : GetTickCount() - shared->menuHeartbeat < 5000u ? "fresh"
                                                           : "stale");
}

// The script bridge's typed accessors on the stand-in pages.
void Accessors() {
    using namespace kelvane;
    standin::UObject* video = StandIn_NewMenuPage("video", 5);
    UObject* page = Core(video);
    PROBE("int LineSpace=%d wrong type=%d missing=%d null=%d", GetIntProperty(page, "LineSpace", -1),
          GetIntProperty(page, "fScaleTo", -1), GetIntProperty(page, "NoSuchInt", -1),
          GetIntProperty(nullptr, "LineSpace", -1));
    SetIntProperty(page, "OnRes", 7);
    SetIntProperty(page, "fScaleTo", 7);
    SetFloatProperty(page, "YOrg", 2.5f);
    PROBE("after int writes OnRes=%d fScaleTo=%g YOrg=%d", Prop<int32_t>(video, "OnRes"),
          double(Prop<float>(video, "fScaleTo")), Prop<int32_t>(video, "YOrg"));
    SetFloatProperty(page, "fScaleTo", 0.5f);
    PROBE("after float write fScaleTo=%g", double(Prop<float>(video, "fScaleTo")));
    standin::UObject* combo = Prop<standin::UObject*>(video, "ResCombo");
    PROBE("object ResCombo=%d wrong type=%p missing=%p", GetObjectProperty(page, "ResCombo") == Core(combo),
          static_cast<void*>(GetObjectProperty(page, "LineSpace")),
          static_cast<void*>(GetObjectProperty(page, "NoSuch")));
    std::vector<UObject*> reversed;
    std::vector<standin::UObject*> before = Controls(video);
    for (auto it = before.rbegin(); it != before.rend(); ++it) reversed.push_back(Core(*it));
    bool replaced = ReplaceArrayItems(page, "Controls", reversed);
    PROBE("replace=%d first=[%s] last=[%s]", replaced, Text(Controls(video).front()).c_str(),
          Text(Controls(video).back()).c_str());
    reversed.pop_back();
    PROBE("replace shorter=%d first=[%s] wrong type=%d", ReplaceArrayItems(page, "Controls", reversed),
          Text(Controls(video).front()).c_str(), ReplaceArrayItems(page, "LineSpace", reversed));

    standin::UObject* look = StandIn_NewMenuPage("look", 3);
    StructArrayInfo labels = GetStructArrayInfo(Core(look), "KeyNames");
    PROBE("labels struct=%s dimension=%d", GetObjectName(labels.structType), labels.dimension);
    bool last = SetStructArrayFloat(Core(look), labels, 11, 28, 16, 5.0f);
    bool past = SetStructArrayFloat(Core(look), labels, 12, 28, 16, 6.0f);
    bool negative = SetStructArrayFloat(Core(look), labels, -1, 28, 16, 6.0f);
    bool outsideElement = SetStructArrayFloat(Core(look), labels, 0, 28, 26, 6.0f);
    uint8_t* eleven = reinterpret_cast<uint8_t*>(look) + StandIn_KeyNamesOffset() + 11 * 28;
    PROBE("label writes last=%d past=%d negative=%d outside=%d YPos11=%g guard=0x%08x", last, past, negative,
          outsideElement, double(*reinterpret_cast<float*>(eleven + 16)), Raw<uint32_t>(look, StandIn_GuardOffset()));
    StructArrayInfo wrong = GetStructArrayInfo(Core(look), "AliasCount");
    PROBE("struct of an int=%d", wrong.property != nullptr);
}

// Puts count more properties ahead of the existing fields of every class in the chains of the GUI classes,
// each class once, as the game's long component classes have them.
void PrependExtraFields(int32_t count) {
    std::vector<standin::UStruct*> padded;
    for (const char* name : {"VarnMenuVideoClientWindow", "VarnMenuInputLookClient", "VarnComboControl",
                             "VarnCheckBoxControl", "VarnButton", "GUIController"}) {
        for (standin::UField* c = StandIn_FindClass(name); c; c = c->SuperField) {
            auto* owner = static_cast<standin::UStruct*>(c);
            bool done = false;
            for (standin::UStruct* seen : padded) done = done || seen == owner;
            if (done) continue;
            padded.push_back(owner);
            auto* holder =
                reinterpret_cast<standin::UStruct*>(StandIn_NewObject(StandIn_FindClass("ScriptStruct"), "Extras"));
            standin::UField* last = nullptr;
            for (int32_t i = 0; i < count; ++i) {
                char field[32];
                snprintf(field, sizeof(field), "Extra%d", int(i));
                standin::UProperty* property = StandIn_DefineProperty(holder, "IntProperty", field, 0, 0);
                last = property;
            }
            if (!last) continue;
            last->Next = owner->Children;
            owner->Children = holder->Children;
        }
    }
    PROBE("extra fields %d in %d classes", int(count), int(padded.size()));
}

// Ticks the controller count times on its active page, in ten batches; the cost of one tick in the median
// batch, so that another program's burst on the machine does not count.
void BenchTicks(int32_t count) {
    constexpr int kBatches = 10;
    int32_t perBatch = count / kBatches > 0 ? count / kBatches : 1;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> batches;
    for (int b = 0; b < kBatches; ++b) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        for (int32_t i = 0; i < perBatch; ++i) kelvane::TickNativeMenu(Core(g_controller));
        QueryPerformanceCounter(&end);
        batches.push_back(double(end.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart) /
                          double(perBatch));
    }
    std::sort(batches.begin(), batches.end());
    PROBE("bench %s ticks=%d ms=%.5f", ClassOf(ActivePage()), int(perBatch * kBatches), batches[kBatches / 2]);
}

// As the controller's key-event patch hands an event to the core: first the core, then (unless consumed)
// the engine, then the core once more for a click.
void KeyEvent(uint8_t key) {
    bool consumed = kelvane::HandleNativeMenuKey(Core(g_controller), key, 1);
    PROBE("key %02x consumed=%d", key, consumed);
    if (consumed) return;
    if (key == 0x01) StandIn_ClickPage(g_controller);
    kelvane::HandleNativeMenuMouse(Core(g_controller), key, 1);
}

// The comma-separated parts of a step's argument; missing ones are empty.
std::vector<std::string> Parts(const std::string& text) {
    std::vector<std::string> parts(3);
    size_t first = text.find(','), second = first == std::string::npos ? first : text.find(',', first + 1);
    parts[0] = text.substr(0, first);
    if (first != std::string::npos)
        parts[1] = text.substr(first + 1, second == std::string::npos ? second : second - first - 1);
    if (second != std::string::npos) parts[2] = text.substr(second + 1);
    return parts;
}

void RunStep(const std::string& step) {
    size_t colon = step.find(':');
    std::string verb = step.substr(0, colon);
    std::string rest = colon == std::string::npos ? "" : step.substr(colon + 1);
    std::vector<std::string> args = Parts(rest);
    if (verb == "video" || verb == "video-swapped" || verb == "look" || verb == "main") {
        int32_t count = rest.empty() ? (verb == "look" ? 10 : 5) : atoi(rest.c_str());
        g_pages.push_back(StandIn_NewMenuPage(verb.c_str(), count));
        ActivePage() = g_pages.back();
    } else if (verb == "page") {
        ActivePage() = rest == "none" ? nullptr : g_pages.at(size_t(atoi(rest.c_str())));
    } else if (verb == "alone") {
        standin::UObject* page = ActivePage();
        void* memory = VirtualAlloc(nullptr, page->Class->InstanceSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        memcpy(memory, page, page->Class->InstanceSize);
        ActivePage() = g_pages.back() = static_cast<standin::UObject*>(memory);
    } else if (verb == "decommit") {
        VirtualFree(ActivePage(), ActivePage()->Class->InstanceSize, MEM_DECOMMIT);
    } else if (verb == "reuse") {
        g_pages.at(size_t(atoi(rest.c_str())))->Class = StandIn_FindClass("GUIComponent");
    } else if (verb == "scale") {
        Prop<float>(ActivePage(), "fScaleTo") = float(atof(rest.c_str()));
    } else if (verb == "aliascount") {
        Prop<int32_t>(ActivePage(), "AliasCount") = atoi(rest.c_str());
    } else if (verb == "labeldim") {
        KeyNamesProperty()->ArrayDim = atoi(rest.c_str());
    } else if (verb == "labelfield") {
        StandIn_DefineProperty(static_cast<standin::UStruct*>(KeyNamesProperty()->Struct), "FloatProperty", "Extra", 28,
                               0);
    } else if (verb == "boxwidth") {
        for (standin::UObject* control : Controls(ActivePage()))
            if (Has(control, "FirstBoxWidth")) Prop<float>(control, "FirstBoxWidth") = float(atof(rest.c_str()));
    } else if (verb == "noclass") {
        StandIn_FindClass(rest.c_str())->Name.Index = StandIn_Name("RemovedClass");
    } else if (verb == "extrafields") {
        PrependExtraFields(atoi(rest.c_str()));
    } else if (verb == "benchtick") {
        BenchTicks(atoi(rest.c_str()));
    } else if (verb == "accessors") {
        Accessors();
    } else if (verb == "tick") {
        kelvane::TickNativeMenu(Core(g_controller));
    } else if (verb == "key") {
        KeyEvent(uint8_t(strtoul(rest.c_str(), nullptr, 16)));
    } else if (verb == "focus") {
        for (standin::UObject* control : Controls(ActivePage()))
            if (Text(control) == rest) Prop<standin::UObject*>(ActivePage(), "FocusedControl") = control;
    } else if (verb == "click") {
        Raw<int32_t>(g_controller, standin::menu_controller::kMouseX) = atoi(args[0].c_str());
        Raw<int32_t>(g_controller, standin::menu_controller::kMouseY) = atoi(args[1].c_str());
        KeyEvent(0x01);
    } else if (verb == "dump") {
        Dump();
    } else if (verb == "settings") {
        DumpSettings();
    } else if (verb == "ini") {
        std::wstring section(args[0].begin(), args[0].end()), key(args[1].begin(), args[1].end()),
            value(args[2].begin(), args[2].end());
        WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), kelvane::SettingsFilePath().c_str());
    } else if (verb == "reload") {
        VarnKelvane_ReloadSettings();
    } else if (verb == "render") {
        VarnKelvane_Shared()->renderWidth = atoi(args[0].c_str());
        VarnKelvane_Shared()->renderHeight = atoi(args[1].c_str());
    } else {
        PROBE("unknown step %s", step.c_str());
    }
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> steps;
    for (int i = 1; i < count; ++i) {
        std::wstring argument = arguments[i];
        steps.emplace_back(argument.begin(), argument.end());
    }
    LocalFree(arguments);

    kelvane::OpenLog(L"core");
    for (const char* module : {"Engine.dll", "WinDrv.dll", "Window.dll", "GUI.dll"}) LoadLibraryA(module);
    StandIn_InitEngine("normal");
    // As the core's start-up does.
    kelvane::LoadCoreSettings();
    kelvane::GetStartupSettings();
    g_controller = StandIn_NewObject(StandIn_FindClass("GUIController"), "Controller");
    for (const std::string& step : steps) {
        StandIn_Journal("probe step %s", step.c_str());
        RunStep(step);
    }
    PROBE("done");
    return 0;
}
