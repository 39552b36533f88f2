/*
 * Declares the volume texture class on top of the shared texture base, which supplies the level
 * cache, the shadow and the dirty state its methods use.
 */
#pragma once
// The game's volume texture; its levels are Volume8 wrappers.
#include "TextureBase.h"
#include "Volume8.h"

namespace kelvane::d3d8 {

class VolumeTexture8 final : public TextureBase<IDirect3DVolumeTexture8, IDirect3DVolumeTexture9, Volume8> {
public:
    // The way to make one, as the constructor is private. `out` is set only on success.
    static HRESULT Create(Device8* device, UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture8** out);

    HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT Level, d8::D3DVOLUME_DESC* pDesc) override;
    HRESULT STDMETHODCALLTYPE GetVolumeLevel(UINT Level, IDirect3DVolume8** ppVolumeLevel) override;
    HRESULT STDMETHODCALLTYPE LockBox(UINT level, d8::D3DLOCKED_BOX* locked_box, const d8::D3DBOX* box,
                                      DWORD flags) override;
    HRESULT STDMETHODCALLTYPE UnlockBox(UINT Level) override;
    HRESULT STDMETHODCALLTYPE AddDirtyBox(const d8::D3DBOX* dirty_box) override;

private:
    // Takes over the references on both textures; the shadow is null for pools other than managed.
    VolumeTexture8(Device8* device, IDirect3DVolumeTexture9* texture, IDirect3DVolumeTexture9* shadow,
                   D3DPOOL poolAsked, UINT width, UINT height, UINT depth);

    // The level's wrapper, made and cached on first use; no reference is taken.
    HRESULT Level(UINT level, Volume8** out);

    // Extent of the top level in texels. The bounds for smaller levels are derived from it on each
    // lock.
    UINT width_;
    UINT height_;
    UINT depth_;
};

}  // namespace kelvane::d3d8
