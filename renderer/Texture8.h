#pragma once
// The game's 2D texture. A managed one is a default-pool texture plus its system-memory shadow.
#include "Surface8.h"
#include "TextureBase.h"

namespace kelvane::d3d8 {

class Texture8 final : public TextureBase<IDirect3DTexture8, IDirect3DTexture9, Surface8> {
public:
    static HRESULT Create(Device8* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture8** out);

    HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT Level, d8::D3DSURFACE_DESC* pDesc) override;
    HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT Level, IDirect3DSurface8** ppSurfaceLevel) override;
    HRESULT STDMETHODCALLTYPE LockRect(UINT Level, d8::D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                                       DWORD Flags) override;
    HRESULT STDMETHODCALLTYPE UnlockRect(UINT Level) override;
    HRESULT STDMETHODCALLTYPE AddDirtyRect(const RECT* pDirtyRect) override;

    // The texture dump, just before each managed upload.
    void OnBeforeUpload() override;

private:
    Texture8(Device8* device, IDirect3DTexture9* texture, IDirect3DTexture9* shadow, D3DPOOL poolAsked, UINT width,
             UINT height);

    UINT width_;
    UINT height_;
};

}  // namespace kelvane::d3d8
