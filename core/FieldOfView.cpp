/*
 * Hooks the constructor of the engine's camera scene node and changes the field of view it is
 * given. The detour reads the viewport's size, decides whether this camera is corrected, computes
 * the new angle, and then calls the original constructor through the pointer that InstallHook was
 * given to fill.
 */
#include "core/FieldOfView.h"

#include "core/HookToolkit.h"
#include "core/Installers.h"
#include "core/ViewportSize.h"
#include "shared/CoreExports.h"
#include "shared/Settings.h"

#include <algorithm>
#include <cmath>

namespace kelvane {

namespace {

// Passed by value through the hooked constructor, so size and member order have to match the
// engine's FVector, and likewise FRotator below.
struct EngineVector {
    float x, y, z;
};
struct EngineRotator {
    int32_t pitch, yaw, roll;
};

using CameraSceneNodeFn = void*(KELVANE_THISCALL*)(void* node, void* viewport, void* actor, EngineVector location,
                                                   EngineRotator rotation, float fov);
CameraSceneNodeFn g_cameraSceneNode = nullptr;

constexpr const char kCameraSceneNodeName[] =
    "??0FCameraSceneNode@@QAE@PAVUViewport@@PAVAActor@@VFVector@@VFRotator@@M@Z";

constexpr float kPi = 3.1415927f;

float TanOfHalfAngle(float degrees) {
    return static_cast<float>(std::tan(static_cast<double>(degrees * kPi / 180.0f * 0.5f)));
}

void* KELVANE_THISCALL CameraSceneNodeDetour(void* node, void* viewport, void* actor, EngineVector location,
                                             EngineRotator rotation, float fov) {
    int32_t width = 0, height = 0;
    if (ReadViewportSize(viewport, width, height)) {
        if (ShouldCorrectFOV(fov, height, VarnKelvane_Shared()->uiDrawDepth))
            fov = ComputeCorrectedFOV(fov, width, height, GetSettings().FOV);
    }
    return g_cameraSceneNode(node, viewport, actor, location, rotation, fov);
}

}  // namespace

bool ShouldCorrectFOV(float engineFOV, int32_t viewportHeight, int32_t uiDrawDepth) {
    // The height test also protects the division in ComputeCorrectedFOV.
    return uiDrawDepth == 0 && engineFOV > 1.0f && engineFOV < 170.0f && viewportHeight > 0;
}

float ComputeCorrectedFOV(float engineFOV, int32_t width, int32_t height, float settingFOV) {
    float t = TanOfHalfAngle(engineFOV);
    if (settingFOV > 0.0f) {
        // The setting is relative to 85 degrees: at 85 the factor is 1 and the view is unchanged.
        const float reference = static_cast<float>(std::tan(0.7417649030685425));  // 42.5 degrees
        t = t * (TanOfHalfAngle(settingFOV) / reference);
    }
    // For 90 degrees at 1920x1080, t is 1 and x is 1.333, which gives about 106.3 degrees.
    const float x = (static_cast<float>(width) / static_cast<float>(height)) / 1.3333334f * t;
    const float fov = 2.0f * static_cast<float>(std::atan(static_cast<double>(x))) * 180.0f / kPi;
    if (!(fov < 170.0f))  // NaN too
        return 170.0f;
    return fov;
}

void InstallFOVHooks() {
    if (void* target = FindExport("Engine.dll", kCameraSceneNodeName))
        InstallHook(target, reinterpret_cast<void*>(CameraSceneNodeDetour),
                    reinterpret_cast<void**>(&g_cameraSceneNode), kCameraSceneNodeName);
}

}  // namespace kelvane
