#pragma once
// The size in pixels the engine keeps in its viewport object. Several hooks read or change it around the
// engine's own calls; the fields are described here once so they can never disagree.
#include "core/EngineMemory.h"

#include <cstdint>

namespace kelvane {

constexpr EngineField<int32_t> kViewportWidth{0x88, "viewport width"};
constexpr EngineField<int32_t> kViewportHeight{0x8C, "viewport height"};

// Both values; false (logged once) when the viewport is null or its fields cannot be read.
inline bool ReadViewportSize(const void* viewport, int32_t& width, int32_t& height) {
    int32_t w = 0, h = 0;
    if (!ReadField(viewport, kViewportWidth, w) || !ReadField(viewport, kViewportHeight, h)) return false;
    width = w;
    height = h;
    return true;
}

// Both values or neither: false (logged once) when the viewport is null or its fields cannot be written.
inline bool WriteViewportSize(void* viewport, int32_t width, int32_t height) {
    int32_t oldWidth = 0, oldHeight = 0;
    if (!ReadViewportSize(viewport, oldWidth, oldHeight) || !WriteField(viewport, kViewportHeight, height))
        return false;
    if (!WriteField(viewport, kViewportWidth, width)) {
        WriteField(viewport, kViewportHeight, oldHeight);
        return false;
    }
    return true;
}

}  // namespace kelvane
