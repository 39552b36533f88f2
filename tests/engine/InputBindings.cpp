// Stand-in Engine.dll's map loading and input set-up: UGameEngine::LoadMap, whose result a test chooses
// through the map's name, UInput::Init and UViewport::OptimizeInputBindings.
#include <windows.h>

#include "InputBindings.h"
#include "StandInCore.h"

using namespace standin;

namespace {
UObject g_level = {};
}  // namespace

extern "C" {

// LoadMap(URL, pending level, options, error text) -> the new level, or null (with an error text) for the
// map named "Missing".
STANDIN_THISCALL STANDIN_HOOKABLE void* UGameEngine_LoadMap(UObject* self, const MapUrl* url, void* pending,
                                                            const void* options, FArray* error) {
    const char* map = url && url->map ? url->map : "(none)";
    const bool missing = _stricmp(map, "Missing") == 0;
    StandIn_Journal("UGameEngine::LoadMap %s -> %s", map, missing ? "null" : "level");
    if (missing) {
        if (error) StandIn_SetString(error, "Can't find map");
        return nullptr;
    }
    return &g_level;
}

// UInput::Init(viewport): the input object (re)reads its bindings.
STANDIN_THISCALL STANDIN_HOOKABLE void UInput_Init(UObject* self, void* viewport) {
    StandIn_Journal("UInput::Init viewport=%s", viewport ? "set" : "null");
}

// UViewport::OptimizeInputBindings(): the viewport rebuilds its binding tables after a change.
STANDIN_THISCALL STANDIN_HOOKABLE void UViewport_OptimizeInputBindings(void* viewport) {
    StandIn_Journal("UViewport::OptimizeInputBindings viewport=%p", viewport);
}

}  // extern "C"
