#pragma once
// Shared helpers of the texture kinds: level sizes and the Direct3D 8 view of a level description.
#include <algorithm>

#include "D3D8Interfaces.h"
#include "SurfaceFormat.h"

namespace kelvane::d3d8 {

inline UINT LevelExtent(UINT extent, UINT level) {
    return level >= 32 ? 1u : std::max(1u, extent >> level);
}

inline void FillSurfaceDesc8(const D3DSURFACE_DESC& desc, D3DPOOL pool, d8::D3DSURFACE_DESC* out) {
    out->Format = static_cast<d8::D3DFORMAT>(desc.Format);
    out->Type = static_cast<d8::D3DRESOURCETYPE>(desc.Type);
    out->Usage = desc.Usage;
    out->Pool = static_cast<d8::D3DPOOL>(pool);
    out->Size = GetSurfaceByteSize(desc.Format, desc.Width, desc.Height);
    out->MultiSampleType = static_cast<d8::D3DMULTISAMPLE_TYPE>(desc.MultiSampleType);
    out->Width = desc.Width;
    out->Height = desc.Height;
}

constexpr DWORD kTextureLockDiscard = 0x2000;

}  // namespace kelvane::d3d8
