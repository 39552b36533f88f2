/*
 * Implements a game 2D texture on top of one or two Direct3D 9 textures. A texture asked for in
 * the managed pool is created in the default pool with a system-memory shadow, and the game's
 * locks, unlocks and dirty rectangles go to the shadow while the wrapper is marked for upload;
 * without a shadow they go straight to the texture. Level surfaces are made on first request,
 * cached by the base class, and share the texture's reference count.
 */
#include "Texture8.h"

#include "../shared/Log.h"
#include "Device8.h"
#include "TextureDump.h"
#include "TextureLevels.h"

namespace kelvane::d3d8 {

// The arena's operator new returns null above 120 bytes (128 less the 8-byte header), so a larger
// wrapper would make every creation fail at run time.
static_assert(sizeof(Texture8) <= TextureArena::kCapacity, "the wrapper fits a slot of the texture arena");

Texture8::Texture8(Device8* device, IDirect3DTexture9* texture, IDirect3DTexture9* shadow, D3DPOOL poolAsked,
                   UINT width, UINT height)
    : TextureBase(device, texture, shadow, poolAsked, texture->GetLevelCount()), width_(width), height_(height) {}

HRESULT Texture8::Create(Device8* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                         D3DPOOL pool, IDirect3DTexture8** out) {
    IDirect3DDevice9Ex* device9 = device->device9.Get();
    ComPtr<IDirect3DTexture9> texture;
    HRESULT result =
        device9->CreateTexture(width, height, levels, usage, format, RemapPool(pool), texture.Put(), nullptr);
    if (FAILED(result)) {
        Log("CreateTexture %ux%u fmt=%d usage=0x%lx pool=%d failed 0x%08lx", width, height, static_cast<int>(format),
            static_cast<unsigned long>(usage), static_cast<int>(pool), static_cast<unsigned long>(result));
        return result;
    }
    ComPtr<IDirect3DTexture9> shadow;
    if (pool == D3DPOOL_MANAGED) {
        // The shadow takes the level count of the finished texture, not the argument: levels = 0
        // asks for the full chain, 9 levels for 256x256, and both textures must match level by
        // level.
        result = device9->CreateTexture(width, height, texture->GetLevelCount(), 0, format, D3DPOOL_SYSTEMMEM,
                                        shadow.Put(), nullptr);
        if (FAILED(result)) {
            Log("CreateTexture shadow %ux%u fmt=%d failed 0x%08lx", width, height, static_cast<int>(format),
                static_cast<unsigned long>(result));
            return result;
        }
    }
    D3DSURFACE_DESC top = {};
    texture->GetLevelDesc(0, &top);
    *out = new Texture8(device, texture.Detach(), shadow.Detach(), pool, top.Width, top.Height);
    if (!*out) {
        Log("CreateTexture %ux%u fmt=%d usage=0x%lx pool=%d failed 0x%08lx", width, height, static_cast<int>(format),
            static_cast<unsigned long>(usage), static_cast<int>(pool), static_cast<unsigned long>(E_OUTOFMEMORY));
        return E_OUTOFMEMORY;
    }
    return kD3DOk;
}

HRESULT Texture8::GetLevelDesc(UINT Level, d8::D3DSURFACE_DESC* pDesc) {
    return GetSurfaceLevelDesc8(Typed(), Level, PoolAsked(), pDesc);
}

HRESULT Texture8::GetSurfaceLevel(UINT Level, IDirect3DSurface8** ppSurfaceLevel) {
    // LevelWrapper indexes its cache unchecked, so the level has to be bounded here.
    if (!ppSurfaceLevel || Level >= ChildCount()) return kInvalidCall;
    Surface8* level = nullptr;
    const HRESULT result = LevelWrapper(
        Level,
        [&](Surface8** child) {
            IDirect3DSurface9* surface = nullptr;
            const HRESULT got = Typed()->GetSurfaceLevel(Level, &surface);
            if (FAILED(got)) return got;
            IDirect3DSurface9* shadowLevel = nullptr;
            if (TypedShadow()) TypedShadow()->GetSurfaceLevel(Level, &shadowLevel);
            *child = new Surface8(LiveDevice(), surface, this, shadowLevel, this);
            return kD3DOk;
        },
        &level);
    if (SUCCEEDED(result)) *ppSurfaceLevel = level;
    return result;
}

HRESULT Texture8::LockRect(UINT Level, d8::D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
    if (Level >= LevelCount()) return kInvalidCall;
    D3DSURFACE_DESC desc = {};
    if (FAILED(Typed()->GetLevelDesc(Level, &desc))) return kInvalidCall;
    auto* locked = reinterpret_cast<D3DLOCKED_RECT*>(pLockedRect);
    IDirect3DTexture9* target = TypedShadow() ? TypedShadow() : Typed();
    // Discard is only valid on dynamic textures, and the shadow is created with usage 0.
    const DWORD flags = TypedShadow() ? Flags & ~kLockDiscard : Flags;
    const auto lock = [&](const RECT* rect) { return target->LockRect(Level, locked, rect, flags); };
    // On a 64-wide level, a rectangle from column 60 to 70 locks the whole level here and moves
    // the pointer to column 60; in the default pool the same rectangle is refused below.
    if (PoolAsked() != D3DPOOL_DEFAULT)
        return LockLevelAnyRect(pRect, desc.Format, desc.Width, desc.Height, locked, lock);
    if (pRect && !IsLockRectAccepted(*pRect, desc.Format, desc.Width, desc.Height)) return kInvalidCall;
    return lock(pRect);
}

HRESULT Texture8::UnlockRect(UINT Level) {
    if (!TypedShadow()) return Typed()->UnlockRect(Level);
    const HRESULT result = TypedShadow()->UnlockRect(Level);
    MarkWritten(result);
    return result;
}

HRESULT Texture8::AddDirtyRect(const RECT* pDirtyRect) {
    // Dirty rectangles are in level 0 coordinates, hence the check against the top level's size.
    if (pDirtyRect && !IsRectInside(*pDirtyRect, width_, height_)) return kInvalidCall;
    if (!TypedShadow()) return Typed()->AddDirtyRect(pDirtyRect);
    MarkDirty();
    return TypedShadow()->AddDirtyRect(pDirtyRect);
}

// The shadow is dumped because it can be locked for reading; a default-pool texture without
// dynamic usage cannot.
void Texture8::OnBeforeUpload() { DumpTextureLevel0(TypedShadow()); }

}  // namespace kelvane::d3d8
