#pragma once

#include "core/RenderSize.h"

#include <windows.h>

#include <cstdint>
#include <vector>

namespace kelvane {

inline constexpr int32_t RenderScalePresets[] = {33, 50, 67, 75, 85, 100};
inline constexpr int kRenderScalePresetCount = 6;

struct ResolutionList {
    RenderSize entries[8];
    int count = 0;
};
void AddUniqueResolution(ResolutionList& list, int32_t width, int32_t height);

// The sizes offered to the engine: each preset's size (unless a fixed size is set), then the current size,
// without duplicates, by ascending width.
ResolutionList BuildResolutionList(bool fixedSize, const RenderSize (&presetSizes)[kRenderScalePresetCount],
                                   RenderSize current);

// Reads " %dx%d" from the text after the command word; false unless both numbers are there.
bool ParseSetResSize(const char* text, int32_t& width, int32_t& height);

struct SetResSettings {
    int32_t renderScale;
    int32_t renderWidth;
    int32_t renderHeight;
    bool operator==(const SetResSettings&) const = default;
};
// What a SETRES request does to the render settings; the result equals the input when it changes nothing.
SetResSettings DecideSetRes(int32_t width, int32_t height, SetResSettings current, RenderSize currentRender,
                            const RenderSize (&presetSizes)[kRenderScalePresetCount]);

// Handles one console command that begins with SETRES; returns 1 (handled) whatever it held.
int HandleSetResCommand(const char* command);

}  // namespace kelvane
