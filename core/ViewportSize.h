#pragma once
// The size in pixels the engine keeps in its viewport object, at the engine build's layout. Several hooks read
// or change it around the engine's own calls; the offsets live here once so they can never disagree.
#include <cstdint>

namespace kelvane {

constexpr int kViewportWidthOffset = 0x88;
constexpr int kViewportHeightOffset = 0x8C;

inline int32_t& ViewportWidth(void* viewport)
{
    return *reinterpret_cast<int32_t*>(static_cast<char*>(viewport) + kViewportWidthOffset);
}

inline int32_t& ViewportHeight(void* viewport)
{
    return *reinterpret_cast<int32_t*>(static_cast<char*>(viewport) + kViewportHeightOffset);
}

} // namespace kelvane
