// The engine's fixed tick-rate limit of 120 is lifted; any other limit the engine reports stays.
#include "core/HookToolkit.h"
#include "core/Installers.h"

namespace kelvane {

namespace {

constexpr const char kGetMaxTickRateName[] = "?GetMaxTickRate@UGameEngine@@UAEMXZ";
constexpr float kEngineTickRateLimit = 120.0f;
constexpr float kLiftedTickRate = 100000.0f;

using GetMaxTickRateFn = float(KELVANE_THISCALL*)(void* engine);
GetMaxTickRateFn g_getMaxTickRate = nullptr;

float KELVANE_THISCALL GetMaxTickRateDetour(void* engine) {
    const float rate = g_getMaxTickRate(engine);
    return rate == kEngineTickRateLimit ? kLiftedTickRate : rate;
}

}  // namespace

void InstallTickRateHooks() {
    if (void* target = FindExport("Engine.dll", kGetMaxTickRateName))
        InstallHook(target, GetMaxTickRateDetour, &g_getMaxTickRate, kGetMaxTickRateName);
}

}  // namespace kelvane
