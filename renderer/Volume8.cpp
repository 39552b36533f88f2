/*
 * Presents one Direct3D 9 volume through the Direct3D 8 interface. Descriptions and private data
 * come from the real volume, while locks go to the shadow volume when there is one; unlocking the
 * shadow then reports to the owning texture. Reference calls and container queries go straight to
 * the container.
 */
#include "Volume8.h"

#include "BaseTextureCommon.h"
#include "Device8.h"
#include "SurfaceFormat.h"

namespace kelvane::d3d8 {

Volume8::Volume8(Device8* device, IDirect3DVolume9* volume, IDirect3DVolumeTexture8* container,
                 IDirect3DVolume9* shadow, BaseTextureCommon* owningTexture)
    : anchor_(device ? device->Anchor() : DeviceAnchorPtr()),
      volume_(volume),
      shadow_(shadow),
      container_(container),
      owningTexture_(owningTexture) {
    // The extent is read once here, because LockBox checks boxes against it. It stays 0 x 0 x 0
    // when the description cannot be had.
    D3DVOLUME_DESC desc = {};
    if (volume_ && SUCCEEDED(volume_->GetDesc(&desc))) {
        width_ = desc.Width;
        height_ = desc.Height;
        depth_ = desc.Depth;
    }
}

// The explicit resets let go of the real volume before its shadow; left to the members, the order
// would be the reverse. The anchor goes after both.
Volume8::~Volume8() {
    volume_.Reset();
    shadow_.Reset();
}

HRESULT Volume8::QueryInterface(REFIID riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    if (riid == IID_IUnknown || riid == d8::IID_IDirect3DVolume8) {
        *ppvObject = static_cast<IDirect3DVolume8*>(this);
        // The reference is counted on the container, which is where the caller's later Release
        // ends up.
        container_->AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG Volume8::AddRef() { return container_->AddRef(); }

ULONG Volume8::Release() { return container_->Release(); }

HRESULT Volume8::GetDevice(IDirect3DDevice8** ppDevice) { return HandOutDevice(anchor_, ppDevice); }

HRESULT Volume8::SetPrivateData(REFGUID refguid, const void* data, DWORD dataSize, DWORD flags) {
    return volume_->SetPrivateData(refguid, data, dataSize, flags);
}

HRESULT Volume8::GetPrivateData(REFGUID refguid, void* pData, DWORD* pSizeOfData) {
    return volume_->GetPrivateData(refguid, pData, pSizeOfData);
}

HRESULT Volume8::FreePrivateData(REFGUID refguid) { return volume_->FreePrivateData(refguid); }

HRESULT Volume8::GetContainer(REFIID riid, void** ppContainer) { return container_->QueryInterface(riid, ppContainer); }

HRESULT Volume8::GetDesc(d8::D3DVOLUME_DESC* pDesc) {
    if (!pDesc) return kInvalidCall;
    D3DVOLUME_DESC desc = {};
    const HRESULT result = volume_->GetDesc(&desc);
    if (FAILED(result)) return result;
    pDesc->Format = static_cast<d8::D3DFORMAT>(desc.Format);
    pDesc->Type = static_cast<d8::D3DRESOURCETYPE>(desc.Type);
    pDesc->Usage = desc.Usage;
    // A shadow exists only for a texture asked for in the managed pool, so the caller is told that
    // pool and not the one the real volume lives in.
    pDesc->Pool = (owningTexture_ && owningTexture_->Shadow()) ? d8::D3DPOOL_MANAGED
                                                               : static_cast<d8::D3DPOOL>(desc.Pool);
    // The Direct3D 9 description has no size field, so it is worked out as one slice times the
    // depth: slices of 4096 bytes and a depth of 8 give 32768.
    pDesc->Size = GetSurfaceByteSize(desc.Format, desc.Width, desc.Height) * desc.Depth;
    pDesc->Width = desc.Width;
    pDesc->Height = desc.Height;
    pDesc->Depth = desc.Depth;
    return kD3DOk;
}

HRESULT Volume8::LockBox(d8::D3DLOCKED_BOX* pLockedVolume, const d8::D3DBOX* pBox, DWORD Flags) {
    const auto* box = reinterpret_cast<const D3DBOX*>(pBox);
    // A null box means the whole level and needs no check.
    if (box && !IsBoxInside(*box, width_, height_, depth_)) return kInvalidCall;
    auto* locked = reinterpret_cast<D3DLOCKED_BOX*>(pLockedVolume);
    return (shadow_ ? shadow_ : volume_)->LockBox(locked, box, Flags);
}

HRESULT Volume8::UnlockBox() {
    if (!shadow_) return volume_->UnlockBox();
    const HRESULT result = shadow_->UnlockBox();
    // The texture is handed the result of the unlock, failed or not, and the caller gets the same
    // value.
    if (owningTexture_) owningTexture_->MarkWritten(result);
    return result;
}

}  // namespace kelvane::d3d8
