// Stand-in Engine.dll: the engine's font class, viewport console and game engine.
#include <windows.h>

#include "FontLayout.h"
#include "StandInCore.h"

using namespace standin;

// The font class, exported as data under its decorated name.
extern "C" UClass FontClassObject;
UClass FontClassObject = {};

// The console path, canvas and camera: EngineViewport.cpp.

// UGameEngine::GetMaxTickRate() -> ticks per second: the engine's fixed limit unless a test sets another.
float g_maxTickRate = 120.0f;
extern "C" STANDIN_THISCALL STANDIN_HOOKABLE float UGameEngine_GetMaxTickRate(UObject* self) {
    StandIn_Journal("UGameEngine::GetMaxTickRate");
    return g_maxTickRate;
}

extern "C" void __cdecl StandInSetMaxTickRate(float rate) { g_maxTickRate = rate; }

// UPlayerInput::SmoothMouse(mouse value, delta time, three outputs): the engine's own averaging, with outputs
// a test can tell apart from the raw value.
extern "C" STANDIN_THISCALL STANDIN_HOOKABLE void UPlayerInput_SmoothMouse(UObject* self, float mouse, float deltaTime,
                                                                           float& first, float& second, float& third) {
    StandIn_Journal("UPlayerInput::SmoothMouse %g", mouse);
    first = mouse * 0.25f;
    second = 7.0f;
    third = mouse * 0.75f;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        StandIn_RegisterClass(&FontClassObject, "Font", StandIn_FindClass("Object"), sizeof(UObject) + 16);
        StandIn_NewObject(&FontClassObject, "MenuFont");
        StandIn_NewObject(&FontClassObject, "SmallFont");
        StandIn_NewObject(StandIn_DefineClass("GameEngine", StandIn_FindClass("Object"), 0x100), "GameEngine0");
        StandIn_CreateFonts(&FontClassObject);
    }
    return TRUE;
}
