#include "GamepadBindings.h"

#include <atomic>
#include <cstdint>

#include "../shared/Log.h"
#include "../shared/Settings.h"
#include "EngineConfig.h"
#include "EngineMemory.h"
#include "HookToolkit.h"
#include "Installers.h"
#include "WindowPlacement.h"
#include "XInputJoystick.h"

namespace kelvane {
namespace gamepad {

// JoyX, JoyY, JoyU, JoyV and Joy1 to Joy16 are the engine's own names for the joystick's axes and its
// buttons 0 to 15 as the pad device reports them.
const char* const GamepadBindingCommands[20] = {
    "SET Input JoyX Axis aStrafe Speed=300.0",
    "SET Input JoyY Axis aBaseY Speed=-300.0",
    "SET Input JoyU Axis aBaseX Speed=220.0",
    "SET Input JoyV Axis aLookUp Speed=-160.0",
    "SET Input Joy8 Fire | onrelease UnFire",
    "SET Input Joy7 AltFire | onrelease UnFire",
    "SET Input Joy3 Jump",
    "SET Input Joy1 Duck",
    "SET Input Joy2 Reload",
    "SET Input Joy4 NextWeapon",
    "SET Input Joy6 Grab",
    "SET Input Joy5 QuickHeal",
    "SET Input Joy10 Walking",
    "SET Input Joy11 CenterView",
    "SET Input Joy12 Showmenu",
    "SET Input Joy9 ShowScores | onrelease HideScores",
    "SET Input Joy13 NextWeapon",
    "SET Input Joy15 PrevWeapon",
    "SET Input Joy14 InventoryNext",
    "SET Input Joy16 InventoryPrevious",
};

namespace {

constexpr const char* kLoadMapName =
    "?LoadMap@UGameEngine@@UAEPAVULevel@@ABVFURL@@PAVUPendingLevel@@PBV?$TMap@VFString@@V1@@@AAVFString@@@Z";
constexpr const char* kInputInitName = "?Init@UInput@@UAEXPAVUViewport@@@Z";
constexpr const char* kStaticExecName = "?StaticExec@UObject@@SAHPBDAAVFOutputDevice@@@Z";
constexpr const char* kLogDeviceName = "?GLog@@3PAVFOutputDevice@@A";
constexpr const char* kOptimizeBindingsName = "?OptimizeInputBindings@UViewport@@UAEXXZ";

// UGameEngine::LoadMap(URL, pending level, options, error text) -> the new level or null.
using LoadMapFn = void*(KELVANE_THISCALL*)(void* engine, const void* url, void* pendingLevel, const void* options,
                                           void* error);
// UInput::Init(viewport).
using InputInitFn = void(KELVANE_THISCALL*)(void* input, void* viewport);
// The static UObject::StaticExec(command, output device) -> whether it was handled.
using StaticExecFn = int32_t(__cdecl*)(const char* command, void* output);
// UViewport::OptimizeInputBindings().
using OptimizeBindingsFn = void(KELVANE_THISCALL*)(void* viewport);

LoadMapFn g_loadMap = nullptr;
InputInitFn g_inputInit = nullptr;

// Set by a map load or an input initialisation, taken by the next input update.
std::atomic<uint8_t> g_bindingsPending{0};

void* KELVANE_THISCALL LoadMapDetour(void* engine, const void* url, void* pendingLevel, const void* options,
                                     void* error) {
    void* level = g_loadMap(engine, url, pendingLevel, options, error);
    if (level) g_bindingsPending.exchange(1);
    return level;
}

void KELVANE_THISCALL InputInitDetour(void* input, void* viewport) {
    g_inputInit(input, viewport);
    g_bindingsPending.exchange(1);
}

// The exported global that holds the engine's log device.
constexpr EngineField<void*> kLogDevice{0, "engine log device"};

// The engine's log device as its exported global holds it now; null when the global cannot be read.
void* CurrentLogDevice(const void* global) {
    void* device = nullptr;
    if (!ReadField(global, kLogDevice, device)) return nullptr;
    return device;
}

}  // namespace

void ApplyGamepadBindings() {
    if (g_bindingsPending.exchange(0) == 0) return;
    // The request is used up either way: the commands wait for the next map load or input initialisation.
    if (!GetSettings().GamepadEnabled) return;
    XInputState pad{};
    if (FindXInputPad(&pad) < 0) return;

    static const auto staticExec = reinterpret_cast<StaticExecFn>(FindExport("Core.dll", kStaticExecName));
    static const void* const logDeviceGlobal = FindExport("Core.dll", kLogDeviceName);
    if (!staticExec || !logDeviceGlobal || !CurrentLogDevice(logDeviceGlobal)) return;
    for (const char* command : GamepadBindingCommands) {
        // The engine may replace its log device at any time; a command never goes out with none.
        void* output = CurrentLogDevice(logDeviceGlobal);
        if (!output) return;
        staticExec(command, output);
    }

    static const auto optimizeBindings =
        reinterpret_cast<OptimizeBindingsFn>(FindExport("Engine.dll", kOptimizeBindingsName));
    if (optimizeBindings) {
        if (void* viewport = GetCurrentViewport()) optimizeBindings(viewport);
    }
    Log("Gamepad bindings applied");
}

}  // namespace gamepad

void InstallGamepadBindingHooks() {
    if (!GetSettings().GamepadEnabled) return;
    SetEngineBool("WinDrv.WindowsClient", "UseJoystick", true);
    if (void* target = FindExport("Engine.dll", gamepad::kLoadMapName))
        InstallHook(target, &gamepad::LoadMapDetour, &gamepad::g_loadMap, gamepad::kLoadMapName);
    if (void* target = FindExport("Engine.dll", gamepad::kInputInitName))
        InstallHook(target, &gamepad::InputInitDetour, &gamepad::g_inputInit, gamepad::kInputInitName);
}

}  // namespace kelvane
