// Runs the core's own gamepad-binding code inside a game folder beside the stand-in engine and the stand-in
// XInput library, and records what it did in the engine's journal ("probe ..." lines), in order with what
// the engine received. The core's log goes to Kelvane\core.log and its settings come from
// Kelvane\VarnKelvane.ini, as in the game. The installer runs at start; then the steps, in order:
//
//   loadmap:NAME    UGameEngine::LoadMap of that map (the stand-in loads none for "Missing")
//   inputinit       UInput::Init
//   update          what the engine's input update runs first: ApplyGamepadBindings
//   viewport        the core has seen the game's viewport
//   glog:null|set   the engine's log device pointer cleared or set back
//   pad:0|1         the first pad of the stand-in xinput1_4.dll pulled out or plugged in
//   switch:0|1      the gamepad switch changed in memory
#include <windows.h>

#include <shellapi.h>

#include <string>

#include "InputBindings.h"
#include "StandInCore.h"
#include "core/GamepadBindings.h"
#include "core/HookToolkit.h"
#include "core/Installers.h"
#include "core/WindowPlacement.h"
#include "core/XInputJoystick.h"
#include "shared/Log.h"
#include "shared/Settings.h"

using namespace kelvane;

namespace {

#define PROBE(...) StandIn_Journal("probe " __VA_ARGS__)

template <typename Fn>
Fn ExportOf(const char* module, const char* name) {
    HMODULE handle = GetModuleHandleA(module);
    return handle ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(handle, name))) : nullptr;
}

using LoadMapFn = void*(KELVANE_THISCALL*)(void*, const void*, void*, const void*, void*);
using InputInitFn = void(KELVANE_THISCALL*)(void*, void*);
using SetPadFn = void (*)(DWORD, int, const gamepad::XInputState*);

standin::UObject g_engine[4] = {};
standin::UObject g_input[4] = {};
standin::UObject g_viewport[16] = {};
void* g_logDevice = nullptr;

void RunStep(const std::string& step) {
    size_t colon = step.find(':');
    std::string verb = step.substr(0, colon);
    std::string rest = colon == std::string::npos ? "" : step.substr(colon + 1);
    if (verb == "loadmap") {
        auto loadMap = ExportOf<LoadMapFn>(
            "Engine.dll",
            "?LoadMap@UGameEngine@@UAEPAVULevel@@ABVFURL@@PAVUPendingLevel@@PBV?$TMap@VFString@@V1@@@AAVFString@@@Z");
        if (!loadMap) return PROBE("loadmap: no LoadMap");
        standin::MapUrl url{rest.c_str()};
        standin::FArray error{};
        void* level = loadMap(g_engine, &url, nullptr, nullptr, &error);
        PROBE("loadmap %s -> %s", rest.c_str(), level ? "level" : "null");
    } else if (verb == "inputinit") {
        auto init = ExportOf<InputInitFn>("Engine.dll", "?Init@UInput@@UAEXPAVUViewport@@@Z");
        if (!init) return PROBE("inputinit: no UInput::Init");
        init(g_input, g_viewport);
        PROBE("inputinit done");
    } else if (verb == "update") {
        PROBE("update");
        gamepad::ApplyGamepadBindings();
        PROBE("update done");
    } else if (verb == "viewport") {
        GetWindowManagerState().currentViewport = g_viewport;
        PROBE("viewport %p", static_cast<void*>(g_viewport));
    } else if (verb == "glog") {
        auto** global = ExportOf<void**>("Core.dll", "?GLog@@3PAVFOutputDevice@@A");
        if (!global) return PROBE("glog: no GLog");
        if (!g_logDevice) g_logDevice = *global;
        *global = rest == "null" ? nullptr : g_logDevice;
        PROBE("glog %s", rest.c_str());
    } else if (verb == "pad") {
        // The stand-in in the folder, loaded here if the core has not asked for XInput yet.
        HMODULE library = LoadLibraryW(L"xinput1_4.dll");
        auto setPad = library ? reinterpret_cast<SetPadFn>(
                                    reinterpret_cast<void*>(GetProcAddress(library, "StandInXInput_SetPad")))
                              : nullptr;
        gamepad::XInputState centred{};
        if (setPad) setPad(0, rest == "1", &centred);
        PROBE("pad %s%s", rest.c_str(), setPad ? "" : " (no stand-in loaded)");
    } else if (verb == "switch") {
        GetSettings().GamepadEnabled = rest == "1";
        PROBE("switch %s", rest.c_str());
    } else {
        PROBE("unknown step %s", step.c_str());
    }
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    OpenLog(L"core");
    LoadSettings(GetSettings());
    for (const char* module : {"Engine.dll", "WinDrv.dll", "Window.dll", "GUI.dll"}) LoadLibraryA(module);
    StandIn_InitEngine("normal");
    PROBE("InitHooking=%d", InitHooking());
    InstallGamepadBindingHooks();
    PROBE("installed");
    for (int i = 1; i < count; ++i) {
        std::wstring wide = arguments[i];
        RunStep(std::string(wide.begin(), wide.end()));
    }
    LocalFree(arguments);
    PROBE("done");
    return 0;
}
