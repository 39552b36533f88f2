/*
 * Implements a game volume texture the way the 2D kind is done: a default-pool Direct3D 9 texture,
 * joined by a system-memory shadow when the game asked for the managed pool. Box locks and dirty
 * boxes go to the shadow if there is one, and the wrapper is then marked so that the change can be
 * uploaded. Level volumes come from one helper that caches them and takes a reference on the
 * texture with each successful call, which its callers either pass to the game or give back.
 */
#include "VolumeTexture8.h"

#include "../shared/Log.h"
#include "Device8.h"
#include "TextureLevels.h"

namespace kelvane::d3d8 {

static_assert(sizeof(VolumeTexture8) <= TextureArena::kCapacity, "the wrapper fits a slot of the texture arena");

VolumeTexture8::VolumeTexture8(Device8* device, IDirect3DVolumeTexture9* texture, IDirect3DVolumeTexture9* shadow,
                               D3DPOOL poolAsked, UINT width, UINT height, UINT depth)
    : TextureBase(device, texture, shadow, poolAsked, texture->GetLevelCount()),
      width_(width),
      height_(height),
      depth_(depth) {}

HRESULT VolumeTexture8::Create(Device8* device, UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                               D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture8** out) {
    IDirect3DDevice9Ex* device9 = device->device9.Get();
    ComPtr<IDirect3DVolumeTexture9> texture;
    HRESULT result = device9->CreateVolumeTexture(width, height, depth, levels, usage, format, RemapPool(pool),
                                                  texture.Put(), nullptr);
    if (FAILED(result)) {
        Log("CreateVolumeTexture %ux%ux%u fmt=%d failed 0x%08lx", width, height, depth, static_cast<int>(format),
            static_cast<unsigned long>(result));
        return result;
    }
    ComPtr<IDirect3DVolumeTexture9> shadow;
    if (pool == D3DPOOL_MANAGED) {
        // The level count is read back from the texture so that levels = 0 gives both the same
        // chain, for example 7 levels for 64x32x8. Usage is 0 because the shadow only holds data
        // in system memory.
        result = device9->CreateVolumeTexture(width, height, depth, texture->GetLevelCount(), 0, format,
                                              D3DPOOL_SYSTEMMEM, shadow.Put(), nullptr);
        if (FAILED(result)) return result;
    }
    D3DVOLUME_DESC top = {};
    texture->GetLevelDesc(0, &top);
    *out = new VolumeTexture8(device, texture.Detach(), shadow.Detach(), pool, top.Width, top.Height, top.Depth);
    if (!*out) {
        Log("CreateVolumeTexture %ux%ux%u fmt=%d failed 0x%08lx", width, height, depth, static_cast<int>(format),
            static_cast<unsigned long>(E_OUTOFMEMORY));
        return E_OUTOFMEMORY;
    }
    return kD3DOk;
}

// On success the texture's count has gone up by one, since a level volume has no count of its own.
// The caller must have checked the level against ChildCount(), as the cache is indexed unchecked.
HRESULT VolumeTexture8::Level(UINT level, Volume8** out) {
    Volume8* volume = nullptr;
    const HRESULT result = LevelWrapper(
        level,
        [&](Volume8** child) {
            IDirect3DVolume9* level9 = nullptr;
            const HRESULT got = Typed()->GetVolumeLevel(level, &level9);
            if (FAILED(got)) return got;
            IDirect3DVolume9* shadowLevel = nullptr;
            if (TypedShadow()) TypedShadow()->GetVolumeLevel(level, &shadowLevel);
            *child = new Volume8(LiveDevice(), level9, this, shadowLevel, this);
            return kD3DOk;
        },
        &volume);
    if (SUCCEEDED(result)) *out = volume;
    return result;
}

// The description comes from the cached level volume, so the first call for a level also creates
// its wrapper.
HRESULT VolumeTexture8::GetLevelDesc(UINT level, d8::D3DVOLUME_DESC* pDesc) {
    if (level >= ChildCount()) return kInvalidCall;
    Volume8* volume = nullptr;
    const HRESULT made = Level(level, &volume);
    if (FAILED(made)) return made;
    const HRESULT result = volume->GetDesc(pDesc);
    // Gives back the reference Level() took; without it each query would keep the texture alive
    // for good.
    Release();
    return result;
}

HRESULT VolumeTexture8::GetVolumeLevel(UINT level, IDirect3DVolume8** ppVolumeLevel) {
    if (!ppVolumeLevel || level >= ChildCount()) return kInvalidCall;
    Volume8* volume = nullptr;
    const HRESULT result = Level(level, &volume);
    if (SUCCEEDED(result)) *ppVolumeLevel = volume;
    return result;
}

HRESULT VolumeTexture8::LockBox(UINT level, d8::D3DLOCKED_BOX* locked_box, const d8::D3DBOX* box, DWORD flags) {
    if (level >= LevelCount()) return kInvalidCall;
    const auto* box9 = reinterpret_cast<const D3DBOX*>(box);
    // The box is checked in every pool, against the size of this level: level 3 of a 64x32x4
    // texture is 8x4x1, as no extent drops below 1. A null box means the whole level and skips the
    // check.
    if (box9 &&
        !IsBoxInside(*box9, LevelExtent(width_, level), LevelExtent(height_, level), LevelExtent(depth_, level)))
        return kInvalidCall;
    auto* locked = reinterpret_cast<D3DLOCKED_BOX*>(locked_box);
    // The discard flag is dropped because it needs dynamic usage, which the shadow lacks.
    if (TypedShadow()) return TypedShadow()->LockBox(level, locked, box9, flags & ~kLockDiscard);
    return Typed()->LockBox(level, locked, box9, flags);
}

HRESULT VolumeTexture8::UnlockBox(UINT level) {
    if (!TypedShadow()) return Typed()->UnlockBox(level);
    const HRESULT result = TypedShadow()->UnlockBox(level);
    // The unlock result is handed on with the mark, and the game gets that same result.
    MarkWritten(result);
    return result;
}

HRESULT VolumeTexture8::AddDirtyBox(const d8::D3DBOX* dirty_box) {
    const auto* box9 = reinterpret_cast<const D3DBOX*>(dirty_box);
    // Dirty boxes are given in level 0 coordinates, so the stored top-level size is the bound.
    if (box9 && !IsBoxInside(*box9, width_, height_, depth_)) return kInvalidCall;
    if (!TypedShadow()) return Typed()->AddDirtyBox(box9);
    MarkDirty();
    return TypedShadow()->AddDirtyBox(box9);
}

}  // namespace kelvane::d3d8
