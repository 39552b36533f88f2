#pragma once
// The stand-in engine's viewport, canvas and camera objects: plain blocks of bytes whose fields sit at the
// offsets the game's engine build uses, so that code patching the engine reads and writes them where it would
// in the game. Fields at other offsets are the stand-in's own bookkeeping.
#include <windows.h>

#include <cstdint>

#include "EngineLayout.h"

namespace standin {

template <typename T>
T& FieldAt(void* object, size_t offset) {
    return *reinterpret_cast<T*>(static_cast<uint8_t*>(object) + offset);
}

// UViewport / UWindowsViewport.
constexpr size_t kViewportSize = 0x200;
constexpr size_t kViewportWidth = 0x88;       // int32
constexpr size_t kViewportHeight = 0x8C;      // int32
constexpr size_t kViewportBlitFlags = 0x1A4;  // int32; > 0 keeps the computed placement enforced
constexpr size_t kViewportWindow = 0x1C0;     // HWND of its window (stand-in bookkeeping)

// UCanvas.
constexpr size_t kCanvasSize = 0x80;
constexpr size_t kCanvasClipWidth = 0x3C;   // float
constexpr size_t kCanvasClipHeight = 0x40;  // float
constexpr size_t kCanvasWidth = 0x64;       // int32
constexpr size_t kCanvasHeight = 0x68;      // int32
constexpr size_t kCanvasViewport = 0x74;    // viewport pointer

// FCanvasUtil (stand-in bookkeeping only: the viewport size it was set up with).
constexpr size_t kCanvasUtilSize = 0x20;
constexpr size_t kCanvasUtilWidth = 0x0;
constexpr size_t kCanvasUtilHeight = 0x4;

// FCameraSceneNode (stand-in bookkeeping only: the field of view it was built with).
constexpr size_t kCameraSize = 0x40;
constexpr size_t kCameraFOV = 0x0;
constexpr size_t kCameraViewport = 0x4;

struct EngineVector {
    float x, y, z;
};
struct EngineRotator {
    int32_t pitch, yaw, roll;
};

// What the stand-in passes as the script frame of execDrawPortal: the portal's drawing, done inside the call.
struct PortalFrame {
    void (*draw)(void* context);
    void* context;
};

}  // namespace standin
