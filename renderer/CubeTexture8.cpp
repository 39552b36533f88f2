/*
 * Presents a Direct3D 9 cube texture to the game as a Direct3D 8 one. A texture asked for in the
 * managed pool gets a second copy in system memory: locks, unlocks and dirty rectangles then go to
 * that copy, and MarkWritten or MarkDirty notes the change, while without a copy they go straight
 * to the texture itself. Faces and levels are checked before they reach Direct3D 9, and each face
 * of each level has its own slot for a surface wrapper.
 */
#include "CubeTexture8.h"

#include "Device8.h"
#include "../shared/Log.h"
#include "TextureLevels.h"

namespace kelvane::d3d8 {

static_assert(sizeof(CubeTexture8) <= TextureArena::kCapacity, "the wrapper fits a slot of the texture arena");

// The slot count comes from the finished texture, because a request for 0 levels means the full
// chain: an edge of 256 gives 9 levels and so 54 slots.
CubeTexture8::CubeTexture8(Device8* device, IDirect3DCubeTexture9* texture, IDirect3DCubeTexture9* shadow,
                           D3DPOOL poolAsked, UINT edge)
    : TextureBase(device, texture, shadow, poolAsked, size_t(texture->GetLevelCount()) * 6), edge_(edge) {}

HRESULT CubeTexture8::Create(Device8* device, UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                             IDirect3DCubeTexture8** out) {
    IDirect3DDevice9Ex* device9 = device->device9.Get();
    ComPtr<IDirect3DCubeTexture9> texture;
    HRESULT result =
        device9->CreateCubeTexture(edgeLength, levels, usage, format, RemapPool(pool), texture.Put(), nullptr);
    if (FAILED(result)) {
        Log("CreateCubeTexture %u fmt=%d failed 0x%08lx", edgeLength, static_cast<int>(format),
            static_cast<unsigned long>(result));
        return result;
    }
    ComPtr<IDirect3DCubeTexture9> shadow;
    if (pool == D3DPOOL_MANAGED) {
        // The level count is read from the texture, not taken from the argument, so both copies
        // have the same levels even when the game passed 0.
        result = device9->CreateCubeTexture(edgeLength, texture->GetLevelCount(), 0, format, D3DPOOL_SYSTEMMEM,
                                            shadow.Put(), nullptr);
        if (FAILED(result)) return result;
    }
    // The edge kept for AddDirtyRect is the width the texture really has.
    D3DSURFACE_DESC top = {};
    texture->GetLevelDesc(0, &top);
    *out = new CubeTexture8(device, texture.Detach(), shadow.Detach(), pool, top.Width);
    if (!*out) {
        Log("CreateCubeTexture %u fmt=%d failed 0x%08lx", edgeLength, static_cast<int>(format),
            static_cast<unsigned long>(E_OUTOFMEMORY));
        return E_OUTOFMEMORY;
    }
    return kD3DOk;
}

HRESULT CubeTexture8::GetLevelDesc(UINT Level, d8::D3DSURFACE_DESC* pDesc) {
    return GetSurfaceLevelDesc8(Typed(), Level, PoolAsked(), pDesc);
}

HRESULT CubeTexture8::GetCubeMapSurface(d8::D3DCUBEMAP_FACES FaceType, UINT Level,
                                        IDirect3DSurface8** ppCubeMapSurface) {
    if (!ppCubeMapSurface || static_cast<int>(FaceType) > 5) return kInvalidCall;
    // Face 2 of level 3 gives slot 2 + 3 * 6 = 20. The sum is unsigned and used only after the
    // checks below, so a bad level does no harm here.
    const size_t slot = static_cast<size_t>(static_cast<UINT>(FaceType)) + size_t(Level) * 6;
    if (!IsFace(FaceType) || Level >= LevelCount() || slot >= ChildCount()) return kInvalidCall;
    const auto face = static_cast<D3DCUBEMAP_FACES>(FaceType);
    Surface8* level = nullptr;
    const HRESULT result = LevelWrapper(
        slot,
        [&](Surface8** child) {
            // LevelWrapper is given this step to build the wrapper for the slot, pairing the
            // texture's surface with the matching one of the system-memory copy.
            IDirect3DSurface9* surface = nullptr;
            const HRESULT got = Typed()->GetCubeMapSurface(face, Level, &surface);
            if (FAILED(got)) return got;
            IDirect3DSurface9* shadowLevel = nullptr;
            if (TypedShadow()) TypedShadow()->GetCubeMapSurface(face, Level, &shadowLevel);
            *child = new Surface8(LiveDevice(), surface, this, shadowLevel, this);
            return kD3DOk;
        },
        &level);
    if (SUCCEEDED(result)) *ppCubeMapSurface = level;
    return result;
}

HRESULT CubeTexture8::LockRect(d8::D3DCUBEMAP_FACES face, UINT level, d8::D3DLOCKED_RECT* locked_rect, const RECT* rect,
                               DWORD flags) {
    auto* locked = reinterpret_cast<D3DLOCKED_RECT*>(locked_rect);
    if (!IsFace(face) || level >= LevelCount()) return ClearFailedLock(kInvalidCall, locked);
    D3DSURFACE_DESC desc = {};
    if (FAILED(Typed()->GetLevelDesc(level, &desc))) return ClearFailedLock(kInvalidCall, locked);
    // The rectangle is measured against this level's own size, not the top edge.
    if (rect && !IsLockRectAccepted(*rect, desc.Format, desc.Width, desc.Height))
        return ClearFailedLock(kInvalidCall, locked);
    const auto face9 = static_cast<D3DCUBEMAP_FACES>(face);
    // The discard flag is removed because Direct3D 9 takes it only for dynamic textures, which the
    // system-memory copy is not.
    if (TypedShadow())
        return ClearFailedLock(TypedShadow()->LockRect(face9, level, locked, rect, flags & ~kLockDiscard), locked);
    return ClearFailedLock(Typed()->LockRect(face9, level, locked, rect, flags), locked);
}

HRESULT CubeTexture8::UnlockRect(d8::D3DCUBEMAP_FACES FaceType, UINT Level) {
    if (!IsFace(FaceType) || Level >= LevelCount()) return kInvalidCall;
    const auto face9 = static_cast<D3DCUBEMAP_FACES>(FaceType);
    if (!TypedShadow()) return Typed()->UnlockRect(face9, Level);
    const HRESULT result = TypedShadow()->UnlockRect(face9, Level);
    MarkWritten(result);
    return result;
}

HRESULT CubeTexture8::AddDirtyRect(d8::D3DCUBEMAP_FACES face, const RECT* dirty_rect) {
    if (!IsFace(face)) return kInvalidCall;
    // Dirty rectangles are given in top-level texels and cube faces are square, so the edge bounds
    // both directions.
    if (dirty_rect && !IsRectInside(*dirty_rect, edge_, edge_)) return kInvalidCall;
    const auto face9 = static_cast<D3DCUBEMAP_FACES>(face);
    if (!TypedShadow()) return Typed()->AddDirtyRect(face9, dirty_rect);
    MarkDirty();
    return TypedShadow()->AddDirtyRect(face9, dirty_rect);
}

}  // namespace kelvane::d3d8
