// Stand-in Engine.dll: the engine's font class, viewport console and game engine.
#include <windows.h>

#include "StandInCore.h"

using namespace standin;

// The font class, exported as data under its decorated name.
extern "C" UClass FontClassObject;
UClass FontClassObject = {};

// The console path, canvas and camera: EngineViewport.cpp.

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
