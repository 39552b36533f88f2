#include "Surface8.h"

#include "Device8.h"
#include "WrapperData.h"

namespace kelvane::d3d8 {

Surface8::Surface8(Device8* device, IDirect3DSurface9* surface, IDirect3DBaseTexture8* container,
                   IDirect3DSurface9* shadow, BaseTextureCommon* owningTexture)
    : device(device), surface(surface), shadow(shadow), container(container), owningTexture(owningTexture) {
    Surface8* self = this;
    if (surface) surface->SetPrivateData(WrapperDataGuid, &self, sizeof(self), 0);
}

void Surface8::Destroy() {
    if (surface) {
        surface->FreePrivateData(WrapperDataGuid);
        surface->Release();
        surface = nullptr;
    }
    if (shadow) {
        shadow->Release();
        shadow = nullptr;
    }
    delete this;
}

HRESULT STDMETHODCALLTYPE Surface8::QueryInterface(REFIID riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    if (riid == IID_IUnknown || riid == d8::IID_IDirect3DSurface8) {
        *ppvObject = static_cast<IDirect3DSurface8*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE Surface8::AddRef() {
    if (container) return container->AddRef();
    return ULONG(InterlockedIncrement(&referenceCount));
}

ULONG STDMETHODCALLTYPE Surface8::Release() {
    if (container) return container->Release();
    LONG count = InterlockedDecrement(&referenceCount);
    if (count == 0) Destroy();
    return ULONG(count);
}

HRESULT STDMETHODCALLTYPE Surface8::GetDevice(d8::IDirect3DDevice8** ppDevice) {
    if (!ppDevice) return kInvalidCall;
    device->AddRef();
    *ppDevice = device;
    return kD3DOk;
}

HRESULT STDMETHODCALLTYPE Surface8::SetPrivateData(REFGUID refguid, const void* data, DWORD data_size, DWORD flags) {
    return surface->SetPrivateData(refguid, data, data_size, flags);
}

HRESULT STDMETHODCALLTYPE Surface8::GetPrivateData(REFGUID refguid, void* pData, DWORD* pSizeOfData) {
    return surface->GetPrivateData(refguid, pData, pSizeOfData);
}

HRESULT STDMETHODCALLTYPE Surface8::FreePrivateData(REFGUID refguid) { return surface->FreePrivateData(refguid); }

HRESULT STDMETHODCALLTYPE Surface8::GetContainer(REFIID riid, void** ppContainer) {
    if (!ppContainer) return kInvalidCall;
    if (container) return container->QueryInterface(riid, ppContainer);
    return device->QueryInterface(riid, ppContainer);
}

HRESULT STDMETHODCALLTYPE Surface8::GetDesc(d8::D3DSURFACE_DESC* pDesc) {
    if (!pDesc) return kInvalidCall;
    D3DSURFACE_DESC desc9 = {};
    HRESULT result = surface->GetDesc(&desc9);
    if (FAILED(result)) return result;
    pDesc->Format = d8::D3DFORMAT(desc9.Format);
    pDesc->Type = d8::D3DRESOURCETYPE(desc9.Type);
    pDesc->Usage = desc9.Usage;
    pDesc->Pool = d8::D3DPOOL(desc9.Pool);
    pDesc->Size = GetSurfaceByteSize(pDesc->Format, desc9.Width, desc9.Height);
    pDesc->MultiSampleType = d8::D3DMULTISAMPLE_TYPE(desc9.MultiSampleType);
    pDesc->Width = desc9.Width;
    pDesc->Height = desc9.Height;
    return kD3DOk;
}

HRESULT STDMETHODCALLTYPE Surface8::LockRect(d8::D3DLOCKED_RECT* locked_rect, const RECT* rect, DWORD flags) {
    // A shadowed level is written in its system-memory copy; discarding it would lose the texture's content.
    if (shadow) return shadow->LockRect(reinterpret_cast<D3DLOCKED_RECT*>(locked_rect), rect, flags & ~DWORD(0x2000));
    return device->LockSurface(this, locked_rect, rect, flags);
}

HRESULT STDMETHODCALLTYPE Surface8::UnlockRect() {
    if (shadow) return shadow->UnlockRect();
    return device->UnlockSurface(this);
}

UINT GetSurfaceByteSize(d8::D3DFORMAT format, UINT width, UINT height) {
    const UINT blocks = ((width + 3) / 4) * ((height + 3) / 4);
    const UINT pixels = width * height;
    switch (UINT(format)) {
    case UINT(d8::D3DFMT_DXT1):
        return blocks * 8;
    case UINT(d8::D3DFMT_DXT2):
    case UINT(d8::D3DFMT_DXT3):
    case UINT(d8::D3DFMT_DXT4):
    case UINT(d8::D3DFMT_DXT5):
        return blocks * 16;
    case 20:  // R8G8B8
        return pixels * 3;
    case 21: case 22: case 31: case 32: case 33: case 34:  // A8R8G8B8 X8R8G8B8 A2B10G10R10 A8B8G8R8 X8B8G8R8 G16R16
    case 62: case 63: case 64:                            // X8L8V8U8 Q8W8V8U8 V16U16
    case 71: case 75: case 77: case 79:                   // D32 D24S8 D24X8 D24X4S4
        return pixels * 4;
    case 27: case 28: case 41: case 50: case 52:  // R3G3B2 A8 P8 L8 A4L4
        return pixels;
    default:
        return pixels * 2;
    }
}

}  // namespace kelvane::d3d8
