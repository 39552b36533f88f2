#pragma once
// The game's Direct3D 8 surface: stand-alone surfaces (render targets, depth surfaces, image surfaces, the
// emulated back buffer) and the level surfaces of textures. A level of a managed texture carries the same
// level of the texture's system-memory shadow; the game's writes go there and mark the texture dirty.
#include "ComPtr.h"
#include "D3D8Interfaces.h"
#include "DeviceAnchor.h"

namespace kelvane::d3d8 {

class BaseTextureCommon;

class Surface8 final : public IDirect3DSurface8 {
public:
    // Takes over the references on the surface and the shadow and tags the surface; count 1. A level surface
    // names its texture as container and owning texture; its references are then the texture's.
    Surface8(Device8* device, IDirect3DSurface9* surface, IDirect3DBaseTexture8* container = nullptr,
             IDirect3DSurface9* shadow = nullptr, BaseTextureCommon* owningTexture = nullptr);

    Surface8(const Surface8&) = delete;
    Surface8& operator=(const Surface8&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** ppDevice) override;
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID refguid, const void* data, DWORD dataSize, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID refguid, void* pData, DWORD* pSizeOfData) override;
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID refguid) override;
    HRESULT STDMETHODCALLTYPE GetContainer(REFIID riid, void** ppContainer) override;
    HRESULT STDMETHODCALLTYPE GetDesc(d8::D3DSURFACE_DESC* pDesc) override;
    HRESULT STDMETHODCALLTYPE LockRect(d8::D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT STDMETHODCALLTYPE UnlockRect() override;

    // The renderer's surface behind a pointer the game hands in, or null when it is none of ours or no longer
    // alive; nothing of the object is read.
    static Surface8* FromGame(IDirect3DSurface8* surface);

    // The device, or null once it is gone.
    Device8* LiveDevice() const { return anchor ? anchor->device : nullptr; }

    // The device's own back buffer and depth surface, Direct3D 8's implicit surfaces: they start at count 0,
    // the game's references count on the device (the first takes a device reference, the last gives it
    // back), and a release to 0 (or one too many) does not free them while the device holds them.
    static Surface8* CreateImplicit(Device8* device, IDirect3DSurface9* surface);
    // The device lets go of its implicit surface: freed at once when the game holds no reference, else with
    // the game's last release.
    void ReleaseFromDevice();

    // Removes the tag, releases the Direct3D 9 surfaces and frees the wrapper. Used by Release and by the
    // owning texture for its level surfaces.
    void Destroy();
    void DestroyLevel() { Destroy(); }

    // The fields. The device is reached through the anchor it shares with its wrappers (not counted).
    volatile LONG referenceCount = 1;  // used only while there is no container
    DeviceAnchorPtr anchor;
    ComPtr<IDirect3DSurface9> surface;
    ComPtr<IDirect3DSurface9> shadow;
    IDirect3DBaseTexture8* container = nullptr;  // not counted
    BaseTextureCommon* owningTexture = nullptr;
    // The surface's size and format, read once, for checking the game's rectangles.
    UINT width = 0;
    UINT height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    bool implicitSurface = false;  // an implicit surface: its references count on the device
    bool heldByDevice = false;     // an implicit surface the device still uses

private:
    ~Surface8() = default;
};

// The device's hold on one of its implicit surfaces (see Surface8::CreateImplicit).
class ImplicitSurface {
public:
    ImplicitSurface() = default;
    ~ImplicitSurface() { Reset(); }
    ImplicitSurface(const ImplicitSurface&) = delete;
    ImplicitSurface& operator=(const ImplicitSurface&) = delete;

    void Reset(Surface8* surface = nullptr) {
        Surface8* old = surface_;
        surface_ = surface;
        if (old) old->ReleaseFromDevice();
    }
    Surface8* Get() const { return surface_; }
    Surface8* operator->() const { return surface_; }
    explicit operator bool() const { return surface_ != nullptr; }

private:
    Surface8* surface_ = nullptr;
};

}  // namespace kelvane::d3d8
