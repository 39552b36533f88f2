/*
 * Presents a Direct3D 9 surface to the game as a Direct3D 8 one. The constructor enters the
 * wrapper in the live table and tags its surface, and Destroy undoes both. References follow one
 * of three paths: a texture level passes them to its container, an implicit surface ties them to
 * the device, and other surfaces free themselves at zero. Locks and unlocks go to the shadow when
 * there is one, otherwise through the device.
 */
#include "Surface8.h"

#include "BaseTextureCommon.h"
#include "Device8.h"
#include "LiveWrappers.h"
#include "SurfaceFormat.h"
#include "TextureLevels.h"
#include "WrapperData.h"

namespace kelvane::d3d8 {

namespace {

using LiveSurfaces = LiveWrappers<IDirect3DSurface8, Surface8>;

}  // namespace

Surface8::Surface8(Device8* device, IDirect3DSurface9* surface, IDirect3DBaseTexture8* container,
                   IDirect3DSurface9* shadow, BaseTextureCommon* owningTexture)
    : anchor(device ? device->Anchor() : DeviceAnchorPtr()),
      surface(surface),
      shadow(shadow),
      container(container),
      owningTexture(owningTexture) {
    LiveSurfaces::Instance().Add(this, this);
    TagWrapper(surface, this);
    D3DSURFACE_DESC desc = {};
    // When no description can be read, width and height stay 0, and IsLockRectAccepted then
    // refuses every rectangle.
    if (surface && SUCCEEDED(surface->GetDesc(&desc))) {
        width = desc.Width;
        height = desc.Height;
        format = desc.Format;
    }
}

Surface8* Surface8::CreateImplicit(Device8* device, IDirect3DSurface9* surface) {
    auto* implicit = new Surface8(device, surface);
    // The device's hold is the heldByDevice flag and not a count, so the constructor's 1 is taken
    // back; AddRef relies on the game's first reference moving the count from 0 to 1.
    implicit->referenceCount = 0;
    implicit->implicitSurface = true;
    implicit->heldByDevice = true;
    return implicit;
}

void Surface8::ReleaseFromDevice() {
    // The flag is cleared even when the game still holds references, because Release reads it to
    // decide whether the last one frees the wrapper.
    heldByDevice = false;
    if (referenceCount == 0) Destroy();
}

Surface8* Surface8::FromGame(IDirect3DSurface8* surface) { return LiveSurfaces::Instance().Find(surface); }

void Surface8::Destroy() {
    // Leaving the table first stops FromGame from finding this address. Untagging needs the
    // surface, so it comes before the reset. Callers must not touch the object afterwards.
    LiveSurfaces::Instance().Remove(this);
    if (surface) {
        UntagWrapper(surface.Get());
        surface.Reset();
    }
    shadow.Reset();
    delete this;
}

HRESULT Surface8::QueryInterface(REFIID riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    if (riid == IID_IUnknown || riid == d8::IID_IDirect3DSurface8) {
        *ppvObject = static_cast<IDirect3DSurface8*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG Surface8::AddRef() {
    // A level has no count of its own: holding it keeps the whole texture alive, and
    // referenceCount is left alone.
    if (container) return container->AddRef();
    const LONG count = InterlockedIncrement(&referenceCount);
    // Only the step from 0 to 1 takes a device reference, so three AddRef calls in a row take one,
    // matched by the single device release in Release.
    if (implicitSurface && count == 1) {
        if (Device8* device = LiveDevice()) device->AddRef();
    }
    return static_cast<ULONG>(count);
}

ULONG Surface8::Release() {
    if (container) return container->Release();
    if (implicitSurface) {
        LONG count = 0;
        // The count must not drop below 0: a plain decrement on a surplus release would leave -1,
        // and the next AddRef would reach 0 and miss its device reference. The exchange retries if
        // another thread changed the count in between.
        do {
            count = referenceCount;
            if (count == 0) return 0;
        } while (InterlockedCompareExchange(&referenceCount, count - 1, count) != count);
        if (count > 1) return static_cast<ULONG>(count - 1);
        // The game's last reference: its device reference goes back, after the wrapper is done with itself
        // (the device may go away with it and let go of this surface).
        Device8* device = LiveDevice();
        // The device pointer was fetched beforehand because Destroy frees this object and its
        // anchor. A wrapper the device still holds stays at count 0 until ReleaseFromDevice.
        if (!heldByDevice) Destroy();
        if (device) device->Release();
        return 0;
    }
    const LONG count = InterlockedDecrement(&referenceCount);
    if (count == 0) Destroy();
    return static_cast<ULONG>(count);
}

HRESULT Surface8::GetDevice(IDirect3DDevice8** ppDevice) { return HandOutDevice(anchor, ppDevice); }

HRESULT Surface8::SetPrivateData(REFGUID refguid, const void* data, DWORD dataSize, DWORD flags) {
    return surface->SetPrivateData(refguid, data, dataSize, flags);
}

HRESULT Surface8::GetPrivateData(REFGUID refguid, void* pData, DWORD* pSizeOfData) {
    return surface->GetPrivateData(refguid, pData, pSizeOfData);
}

HRESULT Surface8::FreePrivateData(REFGUID refguid) { return surface->FreePrivateData(refguid); }

HRESULT Surface8::GetContainer(REFIID riid, void** ppContainer) {
    if (!ppContainer) return kInvalidCall;
    // A level answers with its texture; a surface without a container answers with the device.
    if (container) return container->QueryInterface(riid, ppContainer);
    Device8* device = LiveDevice();
    if (!device) {
        *ppContainer = nullptr;
        return kInvalidCall;
    }
    return device->QueryInterface(riid, ppContainer);
}

HRESULT Surface8::GetDesc(d8::D3DSURFACE_DESC* pDesc) {
    if (!pDesc) return kInvalidCall;
    D3DSURFACE_DESC desc = {};
    const HRESULT result = surface->GetDesc(&desc);
    if (FAILED(result)) return result;
    // A level of a managed texture lives in the default pool on Direct3D 9; the game asked for a managed one.
    FillSurfaceDesc8(desc, (owningTexture && owningTexture->Shadow()) ? D3DPOOL_MANAGED : desc.Pool, pDesc);
    return kD3DOk;
}

HRESULT Surface8::LockRect(d8::D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
    auto* locked = reinterpret_cast<D3DLOCKED_RECT*>(pLockedRect);
    const auto lock = [&](const RECT* rect) -> HRESULT {
        // Discard is meant for dynamic resources, and the shadow lies in system memory, so the
        // flag is masked out.
        if (shadow) return shadow->LockRect(locked, rect, Flags & ~kLockDiscard);
        Device8* device = LiveDevice();
        if (!device) return kInvalidCall;
        return device->LockSurface(this, pLockedRect, rect, Flags);
    };
    // A level of a 2D texture outside the default pool takes any rectangle, as its texture's LockRect does.
    if (container && container->GetType() == d8::D3DRTYPE_TEXTURE && owningTexture &&
        owningTexture->PoolAsked() != D3DPOOL_DEFAULT)
        return LockLevelAnyRect(pRect, format, width, height, locked, lock);
    // Default-pool texture levels return a refusal without passing through ClearFailedLock, unlike
    // the surfaces handled below.
    if (container && container->GetType() == d8::D3DRTYPE_TEXTURE) {
        if (pRect && !IsLockRectAccepted(*pRect, format, width, height)) return kInvalidCall;
        return lock(pRect);
    }
    // Image surfaces, render targets and cube faces.
    if (pRect && !IsLockRectAccepted(*pRect, format, width, height)) return ClearFailedLock(kInvalidCall, locked);
    return ClearFailedLock(lock(pRect), locked);
}

HRESULT Surface8::UnlockRect() {
    // This choice must match the one in LockRect, so that the surface unlocked is the one that was
    // locked.
    if (shadow) {
        const HRESULT result = shadow->UnlockRect();
        // The game's writes are in the shadow whatever the unlock says; the texture must upload them.
        if (owningTexture) owningTexture->MarkWritten(result);
        return result;
    }
    Device8* device = LiveDevice();
    // LockRect refuses without a device, but a lock taken earlier can still be ended directly on
    // the surface.
    if (!device) return surface->UnlockRect();
    return device->UnlockSurface(this);
}

}  // namespace kelvane::d3d8
