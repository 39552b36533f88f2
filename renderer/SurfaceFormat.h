#pragma once
// Sizes of the surface formats the game can ask for, as Direct3D 8 reports them, and the checks every game
// rectangle and box passes before a surface is touched.
#include <windows.h>

#include <d3d9.h>

#include <cstddef>
#include <cstdint>

namespace kelvane::d3d8 {

// The size Direct3D 8 reports for one surface level of the format.
uint32_t GetSurfaceByteSize(D3DFORMAT format, uint32_t width, uint32_t height);

// DXT1 to DXT5.
bool IsBlockCompressed(D3DFORMAT format);

// Bytes of one 4x4 block for the block-compressed formats, else bytes of one pixel.
uint32_t GetBytesPerBlock(D3DFORMAT format);

// Direct3D 9Ex has no managed pool: managed resources live in the default pool.
inline D3DPOOL RemapPool(D3DPOOL pool) { return pool == D3DPOOL_MANAGED ? D3DPOOL_DEFAULT : pool; }

// Direct3D 8 (like Direct3D 9's own managed pool) refuses a managed texture with render-target, depth-stencil or
// dynamic usage; the default pool that stands in for it takes them all, so the check is made before the remap.
inline bool IsUsageAllowedInPool(D3DPOOL pool, DWORD usage) {
    return pool != D3DPOOL_MANAGED || !(usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_DYNAMIC));
}

// True when the rectangle is neither inverted nor empty and lies inside a width x height surface.
// Wine accepts locks and copies far outside a surface, so the game's rectangles are checked here.
bool IsRectInside(const RECT& rect, uint32_t width, uint32_t height);

// Direct3D 8's check of a lock rectangle where it checks one (image surfaces, cube faces, default-pool
// textures): not empty or inverted, inside the surface, and on block boundaries for the block-compressed
// formats (a right or bottom edge may also be the surface's own edge).
bool IsLockRectAccepted(const RECT& rect, D3DFORMAT format, uint32_t width, uint32_t height);

// Where Direct3D 8 points the lock of a rectangle: at its top-left corner, counted in blocks for the
// block-compressed formats. Any rectangle, also one outside the surface.
ptrdiff_t LockRectOffset(const RECT& rect, D3DFORMAT format, INT pitch);

// The same for boxes of a width x height x depth volume.
bool IsBoxInside(const D3DBOX& box, uint32_t width, uint32_t height, uint32_t depth);

}  // namespace kelvane::d3d8
