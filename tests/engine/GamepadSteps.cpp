// The stand-in game's steps for the pad's bindings: a map load, the input object's initialisation and the
// engine's per-tick input update, each called through the engine's exported function (so a hook shows).
//
//   loadmap:NAME    UGameEngine::LoadMap of that map (the stand-in engine loads none for "Missing")
//   inputinit       UInput::Init with a viewport
//   inputupdate     UWindowsViewport::UpdateInput
#include "GamepadSteps.h"

#include <windows.h>

#include "InputBindings.h"
#include "StandInCore.h"

namespace {

template <typename Fn>
Fn ExportOf(const char* module, const char* name) {
    HMODULE handle = GetModuleHandleA(module);
    return handle ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(handle, name))) : nullptr;
}

using JournalFn = void (*)(const char*, ...);
using LoadMapFn = void*(STANDIN_THISCALL*)(void*, const void*, void*, const void*, void*);
using InputInitFn = void(STANDIN_THISCALL*)(void*, void*);
using UpdateInputFn = void(STANDIN_THISCALL*)(void*, int32_t);

standin::UObject g_engine[4] = {};
standin::UObject g_input[4] = {};
standin::UObject g_viewport[16] = {};

}  // namespace

bool RunGamepadStep(const std::string& verb, const std::string& rest) {
    auto journal = ExportOf<JournalFn>("Core.dll", "StandIn_Journal");
    if (!journal) return verb == "loadmap" || verb == "inputinit" || verb == "inputupdate";
    if (verb == "loadmap") {
        auto loadMap = ExportOf<LoadMapFn>(
            "Engine.dll",
            "?LoadMap@UGameEngine@@UAEPAVULevel@@ABVFURL@@PAVUPendingLevel@@PBV?$TMap@VFString@@V1@@@AAVFString@@@Z");
        if (!loadMap) return journal("loadmap: function not available"), true;
        standin::MapUrl url{rest.c_str()};
        standin::FArray error{};
        void* level = loadMap(g_engine, &url, nullptr, nullptr, &error);
        journal("loadmap %s -> %s", rest.c_str(), level ? "level" : "null");
    } else if (verb == "inputinit") {
        auto init = ExportOf<InputInitFn>("Engine.dll", "?Init@UInput@@UAEXPAVUViewport@@@Z");
        if (!init) return journal("inputinit: function not available"), true;
        init(g_input, g_viewport);
    } else if (verb == "inputupdate") {
        auto update = ExportOf<UpdateInputFn>("WinDrv.dll", "?UpdateInput@UWindowsViewport@@UAEXH@Z");
        if (!update) return journal("inputupdate: function not available"), true;
        journal("inputupdate");
        update(g_viewport, 0);
        journal("inputupdate done");
    } else {
        return false;
    }
    return true;
}
