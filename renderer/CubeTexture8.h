/*
 * Puts a Direct3D 8 cube texture interface in front of a Direct3D 9 cube texture, with the common
 * parts inherited from TextureBase. The constructor is private, so callers obtain an instance
 * through the static Create. The overrides here are the calls that name a face, a level or both.
 */
#pragma once
// The game's cube texture; level wrappers are kept per face and level (slot face + level * 6).
#include "Surface8.h"
#include "TextureBase.h"

namespace kelvane::d3d8 {

class CubeTexture8 final : public TextureBase<IDirect3DCubeTexture8, IDirect3DCubeTexture9, Surface8> {
public:
    static HRESULT Create(Device8* device, UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DCubeTexture8** out);

    HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT Level, d8::D3DSURFACE_DESC* pDesc) override;
    HRESULT STDMETHODCALLTYPE GetCubeMapSurface(d8::D3DCUBEMAP_FACES FaceType, UINT Level,
                                                IDirect3DSurface8** ppCubeMapSurface) override;
    HRESULT STDMETHODCALLTYPE LockRect(d8::D3DCUBEMAP_FACES face, UINT level, d8::D3DLOCKED_RECT* locked_rect,
                                       const RECT* rect, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE UnlockRect(d8::D3DCUBEMAP_FACES FaceType, UINT Level) override;
    HRESULT STDMETHODCALLTYPE AddDirtyRect(d8::D3DCUBEMAP_FACES face, const RECT* dirty_rect) override;

private:
    CubeTexture8(Device8* device, IDirect3DCubeTexture9* texture, IDirect3DCubeTexture9* shadow, D3DPOOL poolAsked,
                 UINT edge);

    // The cast to int makes negative values fail as well. Without this range the slot formula
    // would overlap: face 6 at level 0 gives slot 6, which belongs to face 0 at level 1.
    bool IsFace(d8::D3DCUBEMAP_FACES face) const { return static_cast<int>(face) >= 0 && static_cast<int>(face) <= 5; }

    UINT edge_;
};

}  // namespace kelvane::d3d8
