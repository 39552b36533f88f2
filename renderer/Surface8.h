#pragma once
// The Direct3D 8 surface the game holds: a stand-alone surface (the emulated back buffer, render targets,
// depth-stencil and image surfaces) or a level surface of a texture, around one Direct3D 9 surface.
#include "D3D8Interfaces.h"

namespace kelvane::d3d8 {

class Device8;
class BaseTextureCommon;

class Surface8 final : public IDirect3DSurface8 {
public:
    // Takes over the caller's references on surface and shadow and tags the surface with this wrapper.
    // container: the owning texture's interface for level surfaces (not counted), else null.
    Surface8(Device8* device, IDirect3DSurface9* surface, IDirect3DBaseTexture8* container, IDirect3DSurface9* shadow,
             BaseTextureCommon* owningTexture);

    Surface8(const Surface8&) = delete;
    Surface8& operator=(const Surface8&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetDevice(d8::IDirect3DDevice8** ppDevice) override;
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID refguid, const void* data, DWORD data_size, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID refguid, void* pData, DWORD* pSizeOfData) override;
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID refguid) override;
    HRESULT STDMETHODCALLTYPE GetContainer(REFIID riid, void** ppContainer) override;
    HRESULT STDMETHODCALLTYPE GetDesc(d8::D3DSURFACE_DESC* pDesc) override;
    HRESULT STDMETHODCALLTYPE LockRect(d8::D3DLOCKED_RECT* locked_rect, const RECT* rect, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE UnlockRect() override;

    // The fields, in their documented order.
    volatile LONG referenceCount = 1;  // used only while there is no container
    Device8* device = nullptr;         // not counted
    IDirect3DSurface9* surface = nullptr;
    IDirect3DSurface9* shadow = nullptr;
    IDirect3DBaseTexture8* container = nullptr;  // not counted
    BaseTextureCommon* owningTexture = nullptr;

    // Destroys the wrapper: removes the tag and releases the Direct3D 9 surfaces. Used by Release and by the
    // owning texture for its level surfaces.
    void Destroy();

private:
    ~Surface8() = default;
};

// The Size that Direct3D 8 reports for one surface level of this format and size.
UINT GetSurfaceByteSize(d8::D3DFORMAT format, UINT width, UINT height);

}  // namespace kelvane::d3d8
