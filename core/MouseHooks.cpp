// The mouse's engine integration: the engine's mouse smoothing, replaced unless MouseSmoothing is on, and
// the raw-input thread, enabled when raw mouse input is on at load.
#include <windows.h>

#include "../shared/Settings.h"
#include "HookToolkit.h"
#include "Installers.h"
#include "RawMouseDevice.h"

namespace kelvane {
namespace input {
namespace {

constexpr const char* kSmoothMouseName = "?SmoothMouse@UPlayerInput@@QAEXMMAAM00@Z";

// UPlayerInput::SmoothMouse(mouse value, delta time, three float outputs).
using SmoothMouseFn = void(KELVANE_THISCALL*)(void* self, float mouse, float deltaTime, float& first, float& second,
                                              float& third);
SmoothMouseFn g_smoothMouse = nullptr;

}  // namespace

void KELVANE_THISCALL SmoothMouseDetour(void* self, float mouse, float deltaTime, float& first, float& second,
                                        float& third) {
    if (GetSettings().MouseSmoothing) {
        g_smoothMouse(self, mouse, deltaTime, first, second, third);
        return;
    }
    // The raw value straight through: no averaging over earlier samples.
    first = mouse;
    second = 0.0f;
    third = mouse;
}

}  // namespace input

void InstallMouseHooks() {
    if (void* target = FindExport("Engine.dll", input::kSmoothMouseName)) {
        InstallHook(target, &input::SmoothMouseDetour, &input::g_smoothMouse, input::kSmoothMouseName);
    }
    if (GetSettings().RawMouse) input::EnableRawInputThread();
}

}  // namespace kelvane
