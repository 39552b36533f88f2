#pragma once
// The block of memory through which the two libraries meet while the game runs. The core owns the one
// instance; the renderer reaches it through the core's export VarnKelvane_Shared. Both libraries are built
// against this exact layout: it is a binary interface, with no version field.
#include <cstddef>
#include <cstdint>

namespace kelvane {

struct SharedState {
    volatile int32_t uiDrawDepth;            // scaled UI portal draws in progress (interlocked)
    volatile float uiScale;                  // factor for UI viewports while uiDrawDepth > 0
    volatile int32_t pendingReplacementTag;  // 1-based font page tag; 0 = none (renderer takes it by exchange)
    volatile float movieAspect;              // aspect of the movie frame being copied; 0 = none
    volatile int32_t overlayOpen;            // 1 while the renderer's overlay is open
    volatile int32_t backBufferWidth;        // renderer's back buffer; 0 = none yet
    volatile int32_t backBufferHeight;
    volatile int32_t renderWidth;  // core's render size; 0 = not yet computed
    volatile int32_t renderHeight;
    volatile int32_t settingsGeneration;  // incremented (interlocked) after the core's menu rows saved
    volatile int32_t mainMenuShown;       // 1 while the game's main menu page is active
    volatile uint32_t menuHeartbeat;      // tick count of the last GUI tick
    volatile uint32_t movieTickStamp;     // tick count of the last movie frame copy; 0 = never
};

static_assert(sizeof(SharedState) == 52, "SharedState is a binary interface of 52 bytes");
static_assert(offsetof(SharedState, uiDrawDepth) == 0);
static_assert(offsetof(SharedState, uiScale) == 4);
static_assert(offsetof(SharedState, pendingReplacementTag) == 8);
static_assert(offsetof(SharedState, movieAspect) == 12);
static_assert(offsetof(SharedState, overlayOpen) == 16);
static_assert(offsetof(SharedState, backBufferWidth) == 20);
static_assert(offsetof(SharedState, backBufferHeight) == 24);
static_assert(offsetof(SharedState, renderWidth) == 28);
static_assert(offsetof(SharedState, renderHeight) == 32);
static_assert(offsetof(SharedState, settingsGeneration) == 36);
static_assert(offsetof(SharedState, mainMenuShown) == 40);
static_assert(offsetof(SharedState, menuHeartbeat) == 44);
static_assert(offsetof(SharedState, movieTickStamp) == 48);

// The initial values the core's block starts with.
inline const SharedState kInitialSharedState = {0, 1.0f, 0, 0.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0};

}  // namespace kelvane
