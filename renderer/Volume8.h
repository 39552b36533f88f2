/*
 * Declares the Direct3D 8 view of a single volume level. The object holds the real volume and an
 * optional shadow by counted pointers, and its texture by plain ones. Its lifetime ends through
 * DestroyLevel and not through Release.
 */
#pragma once
// A level of a volume texture. It has no count of its own: its references are its texture's.
#include "ComPtr.h"
#include "D3D8Interfaces.h"
#include "DeviceAnchor.h"

namespace kelvane::d3d8 {

class BaseTextureCommon;

class Volume8 final : public IDirect3DVolume8 {
public:
    // Takes over the references on the volume and the shadow volume.
    Volume8(Device8* device, IDirect3DVolume9* volume, IDirect3DVolumeTexture8* container, IDirect3DVolume9* shadow,
            BaseTextureCommon* owningTexture);

    Volume8(const Volume8&) = delete;
    Volume8& operator=(const Volume8&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** ppDevice) override;
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID refguid, const void* data, DWORD dataSize, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID refguid, void* pData, DWORD* pSizeOfData) override;
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID refguid) override;
    HRESULT STDMETHODCALLTYPE GetContainer(REFIID riid, void** ppContainer) override;
    HRESULT STDMETHODCALLTYPE GetDesc(d8::D3DVOLUME_DESC* pDesc) override;
    HRESULT STDMETHODCALLTYPE LockBox(d8::D3DLOCKED_BOX* pLockedVolume, const d8::D3DBOX* pBox, DWORD Flags) override;
    HRESULT STDMETHODCALLTYPE UnlockBox() override;

    // Release only forwards to the container and the destructor is private, so this is the way a
    // level is deleted. No member may be used afterwards.
    void DestroyLevel() { delete this; }

private:
    ~Volume8();

    // Declared first and therefore destroyed last, after both volumes.
    DeviceAnchorPtr anchor_;
    ComPtr<IDirect3DVolume9> volume_;
    ComPtr<IDirect3DVolume9> shadow_;
    // Not counted: a reference held here would be one the texture holds on itself through its
    // level, and it would never reach zero.
    IDirect3DVolumeTexture8* container_;
    // VolumeTexture8 passes itself for both this and the container; this one may be null and is
    // checked before use.
    BaseTextureCommon* owningTexture_;
    UINT width_ = 0;
    UINT height_ = 0;
    UINT depth_ = 0;
};

}  // namespace kelvane::d3d8
