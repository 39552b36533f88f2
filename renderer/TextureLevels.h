#pragma once
// Shared helpers of the texture kinds: level sizes and the Direct3D 8 view of a level description.
#include <algorithm>

#include "D3D8Interfaces.h"
#include "SurfaceFormat.h"

namespace kelvane::d3d8 {

inline UINT LevelExtent(UINT extent, UINT level) { return level >= 32 ? 1u : std::max(1u, extent >> level); }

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

// GetLevelDesc of the kinds whose levels are surfaces (plain and cube textures), in the pool the game asked for.
template <typename Texture9>
HRESULT GetSurfaceLevelDesc8(Texture9* texture, UINT level, D3DPOOL pool, d8::D3DSURFACE_DESC* out) {
    if (!out) return kInvalidCall;
    D3DSURFACE_DESC desc = {};
    const HRESULT result = texture->GetLevelDesc(level, &desc);
    if (FAILED(result)) return result;
    FillSurfaceDesc8(desc, pool, out);
    return result;
}

// A lock of a level of a 2D texture outside the default pool: Direct3D 8 takes any rectangle there and points
// the lock at its corner. Only a rectangle that passes the check reaches Direct3D 9 (or the shadow); for any
// other the whole level is locked and the pointer moved, so no rectangle makes Direct3D 9 or the upload of the
// shadow touch memory outside the level. lock(rect) locks the level with that rectangle or null.
template <typename Lock>
HRESULT LockLevelAnyRect(const RECT* rect, D3DFORMAT format, UINT width, UINT height, D3DLOCKED_RECT* locked,
                         Lock lock) {
    if (!rect || IsLockRectAccepted(*rect, format, width, height)) return lock(rect);
    const HRESULT result = lock(nullptr);
    if (SUCCEEDED(result) && locked)
        locked->pBits = static_cast<BYTE*>(locked->pBits) + LockRectOffset(*rect, format, locked->Pitch);
    return result;
}

// A failed lock of an image surface or a cube face leaves no pointer behind, as in Direct3D 8.
inline HRESULT ClearFailedLock(HRESULT result, D3DLOCKED_RECT* locked) {
    if (FAILED(result) && locked) {
        locked->pBits = nullptr;
        locked->Pitch = 0;
    }
    return result;
}

}  // namespace kelvane::d3d8
