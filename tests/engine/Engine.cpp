// Stand-in Engine.dll: the engine's font class, viewport console and game engine.
#include <windows.h>

#include "StandInCore.h"

using namespace standin;

// The font class, exported as data under its decorated name.
extern "C" UClass FontClassObject;
UClass FontClassObject = {};

// UViewport::Exec(command, output device) -> handled.
extern "C" STANDIN_THISCALL STANDIN_HOOKABLE int32_t UViewport_Exec(UObject* self, const char* command, void* output) {
    StandIn_Journal("UViewport::Exec %s", command ? command : "(null)");
    return 0;
}

// UGameEngine::GetMaxTickRate() -> ticks per second.
extern "C" STANDIN_THISCALL STANDIN_HOOKABLE float UGameEngine_GetMaxTickRate(UObject* self) {
    StandIn_Journal("UGameEngine::GetMaxTickRate");
    return 90.0f;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        StandIn_RegisterClass(&FontClassObject, "Font", StandIn_FindClass("Object"), sizeof(UObject) + 16);
        StandIn_NewObject(&FontClassObject, "MenuFont");
        StandIn_NewObject(&FontClassObject, "SmallFont");
        StandIn_NewObject(StandIn_DefineClass("GameEngine", StandIn_FindClass("Object"), 0x100), "GameEngine0");
    }
    return TRUE;
}
