// Creation of the game's textures, buffers and surfaces, and of the replacement textures bound in place of
// font pages.
#include "../shared/Log.h"
#include "Buffer8.h"
#include "CubeTexture8.h"
#include "Device8.h"
#include "Direct3D8.h"
#include "Surface8.h"
#include "SurfaceFormat.h"
#include "Texture8.h"
#include "VolumeTexture8.h"

namespace kelvane::d3d8 {

namespace {

// Logs the refusal and hands back the error code, so each texture creator can refuse in a single
// return statement.
HRESULT RefuseManagedUsage(const char* operation, DWORD usage) {
    Log("%s usage=0x%lx refused in the managed pool", operation, static_cast<unsigned long>(usage));
    return kInvalidCall;
}

}  // namespace

// Checks the request, then leaves the creation to Texture8::Create. Unlike the buffer creators
// below, it passes on the game's own pool without RemapPool. The out pointer is cleared before the
// usage check, so a refused call leaves null there.
HRESULT STDMETHODCALLTYPE Device8::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage,
                                                 d8::D3DFORMAT Format, d8::D3DPOOL Pool,
                                                 d8::IDirect3DTexture8** ppTexture) {
    if (!ppTexture) return kInvalidCall;
    *ppTexture = nullptr;
    if (!IsUsageAllowedInPool(D3DPOOL(Pool), Usage)) return RefuseManagedUsage("CreateTexture", Usage);
    return Texture8::Create(this, Width, Height, Levels, Usage, D3DFORMAT(Format), D3DPOOL(Pool), ppTexture);
}

// Same order as CreateTexture: null out pointer, cleared result, usage against pool, then the
// wrapper class creates. Depth is passed through unchecked here.
HRESULT STDMETHODCALLTYPE Device8::CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage,
                                                       d8::D3DFORMAT Format, d8::D3DPOOL Pool,
                                                       d8::IDirect3DVolumeTexture8** ppVolumeTexture) {
    if (!ppVolumeTexture) return kInvalidCall;
    *ppVolumeTexture = nullptr;
    if (!IsUsageAllowedInPool(D3DPOOL(Pool), Usage)) return RefuseManagedUsage("CreateVolumeTexture", Usage);
    return VolumeTexture8::Create(this, Width, Height, Depth, Levels, Usage, D3DFORMAT(Format), D3DPOOL(Pool),
                                  ppVolumeTexture);
}

HRESULT STDMETHODCALLTYPE Device8::CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, d8::D3DFORMAT Format,
                                                     d8::D3DPOOL Pool, d8::IDirect3DCubeTexture8** ppCubeTexture) {
    if (!ppCubeTexture) return kInvalidCall;
    *ppCubeTexture = nullptr;
    // The check takes the game's pool and usage as given, before anything is created, so a refusal
    // has nothing to release.
    if (!IsUsageAllowedInPool(D3DPOOL(Pool), Usage)) return RefuseManagedUsage("CreateCubeTexture", Usage);
    return CubeTexture8::Create(this, EdgeLength, Levels, Usage, D3DFORMAT(Format), D3DPOOL(Pool), ppCubeTexture);
}

// Creates the Direct3D 9 buffer first and wraps it only on success. Direct3D 9 gets the remapped
// pool, while the wrapper is given the pool the game asked for, together with usage and length.
// There is no usage check here: Direct3D 9 judges the combination.
HRESULT STDMETHODCALLTYPE Device8::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, d8::D3DPOOL Pool,
                                                      d8::IDirect3DVertexBuffer8** ppVertexBuffer) {
    if (!ppVertexBuffer) return kInvalidCall;
    ComPtr<IDirect3DVertexBuffer9> buffer;
    const HRESULT result =
        device9->CreateVertexBuffer(Length, Usage, FVF, RemapPool(D3DPOOL(Pool)), buffer.Put(), nullptr);
    // The log shows the game's pool, not the remapped one that Direct3D 9 was given.
    if (FAILED(result)) {
        Log("CreateVertexBuffer len=%u usage=0x%lx pool=%d failed 0x%08lx", Length, static_cast<unsigned long>(Usage),
            static_cast<int>(Pool), Hex(result));
        *ppVertexBuffer = nullptr;
        return result;
    }
    *ppVertexBuffer = new VertexBuffer8(this, buffer.Detach(), Usage, D3DPOOL(Pool), Length);
    return kD3DOk;
}

// Follows CreateVertexBuffer step by step, with an index format in place of the FVF. Detach gives
// the wrapper the one reference that creation returned; with Get, the ComPtr would release the
// buffer on return and leave the wrapper a dead pointer.
HRESULT STDMETHODCALLTYPE Device8::CreateIndexBuffer(UINT Length, DWORD Usage, d8::D3DFORMAT Format, d8::D3DPOOL Pool,
                                                     d8::IDirect3DIndexBuffer8** ppIndexBuffer) {
    if (!ppIndexBuffer) return kInvalidCall;
    ComPtr<IDirect3DIndexBuffer9> buffer;
    const HRESULT result =
        device9->CreateIndexBuffer(Length, Usage, D3DFORMAT(Format), RemapPool(D3DPOOL(Pool)), buffer.Put(), nullptr);
    if (FAILED(result)) {
        Log("CreateIndexBuffer len=%u usage=0x%lx pool=%d failed 0x%08lx", Length, static_cast<unsigned long>(Usage),
            static_cast<int>(Pool), Hex(result));
        *ppIndexBuffer = nullptr;
        return result;
    }
    *ppIndexBuffer = new IndexBuffer8(this, buffer.Detach(), Usage, D3DPOOL(Pool), Length);
    return kD3DOk;
}

// A multisample type the adapter cannot do for the format: Direct3D 8 answers D3DERR_NOTAVAILABLE where
// Direct3D 9's creation answers D3DERR_INVALIDCALL.
bool Device8::MultiSampleAvailable(d8::D3DFORMAT format, d8::D3DMULTISAMPLE_TYPE type) const {
    // Plain surfaces need no query, so the common case costs no call to the adapter.
    if (type == d8::D3DMULTISAMPLE_NONE) return true;
    // TRUE asks about windowed mode, and the null last argument says that the number of quality
    // levels is not wanted.
    return SUCCEEDED(owner->Direct3D9()->CheckDeviceMultiSampleType(adapter, D3DDEVTYPE_HAL, D3DFORMAT(format), TRUE,
                                                                    D3DMULTISAMPLE_TYPE(type), nullptr));
}

HRESULT STDMETHODCALLTYPE Device8::CreateRenderTarget(UINT Width, UINT Height, d8::D3DFORMAT Format,
                                                      d8::D3DMULTISAMPLE_TYPE MultiSample, WINBOOL Lockable,
                                                      d8::IDirect3DSurface8** ppSurface) {
    if (!ppSurface) return kInvalidCall;
    // Asked before creation, because afterwards the two causes could not be told apart: an
    // unsupported sample type must give kNotAvailable, while a bad size or format keeps the error
    // of Direct3D 9.
    if (!MultiSampleAvailable(Format, MultiSample)) {
        *ppSurface = nullptr;
        return kNotAvailable;
    }
    ComPtr<IDirect3DSurface9> surface;
    // The 0 after the sample type is the multisample quality, an argument that Direct3D 8 does not
    // have; 0 is the lowest level and valid for every supported type.
    const HRESULT result = device9->CreateRenderTarget(
        Width, Height, D3DFORMAT(Format), D3DMULTISAMPLE_TYPE(MultiSample), 0, Lockable, surface.Put(), nullptr);
    if (FAILED(result)) {
        *ppSurface = nullptr;
        Log("CreateRenderTarget %ux%u fmt=%d failed 0x%08lx", Width, Height, static_cast<int>(Format), Hex(result));
        return result;
    }
    *ppSurface = new Surface8(this, surface.Detach());
    return result;
}

// Works as CreateRenderTarget does, including the multisample answer, but the game has no say in
// whether the surface can be locked.
HRESULT STDMETHODCALLTYPE Device8::CreateDepthStencilSurface(UINT Width, UINT Height, d8::D3DFORMAT Format,
                                                             d8::D3DMULTISAMPLE_TYPE MultiSample,
                                                             d8::IDirect3DSurface8** ppSurface) {
    if (!ppSurface) return kInvalidCall;
    if (!MultiSampleAvailable(Format, MultiSample)) {
        *ppSurface = nullptr;
        return kNotAvailable;
    }
    ComPtr<IDirect3DSurface9> surface;
    // FALSE is the discard argument of Direct3D 9. With TRUE the depth contents could be lost when
    // another depth surface is set, and the Direct3D 8 call gives the game no way to agree to
    // that.
    const HRESULT result = device9->CreateDepthStencilSurface(
        Width, Height, D3DFORMAT(Format), D3DMULTISAMPLE_TYPE(MultiSample), 0, FALSE, surface.Put(), nullptr);
    if (FAILED(result)) {
        *ppSurface = nullptr;
        Log("CreateDepthStencilSurface %ux%u fmt=%d failed 0x%08lx", Width, Height, static_cast<int>(Format),
            Hex(result));
        return result;
    }
    *ppSurface = new Surface8(this, surface.Detach());
    return result;
}

// A Direct3D 8 image surface lives in system memory, for which Direct3D 9 has the offscreen plain
// surface. It has no sample type, so no multisample query is needed.
HRESULT STDMETHODCALLTYPE Device8::CreateImageSurface(UINT Width, UINT Height, d8::D3DFORMAT Format,
                                                      d8::IDirect3DSurface8** ppSurface) {
    if (!ppSurface) return kInvalidCall;
    ComPtr<IDirect3DSurface9> surface;
    const HRESULT result = device9->CreateOffscreenPlainSurface(Width, Height, D3DFORMAT(Format), D3DPOOL_SYSTEMMEM,
                                                                surface.Put(), nullptr);
    if (FAILED(result)) {
        *ppSurface = nullptr;
        Log("CreateImageSurface %ux%u fmt=%d failed 0x%08lx", Width, Height, static_cast<int>(Format), Hex(result));
        return result;
    }
    *ppSurface = new Surface8(this, surface.Detach());
    return result;
}

// Builds a texture from the pixels the lookup gives for the tag, by way of a system-memory copy.
// Null means that no replacement is to be used, whether none exists or a step failed. The caller
// owns the returned reference and, as the texture is in the default pool, must release it before a
// device reset.
IDirect3DTexture9* Device8::CreateReplacementTexture(int32_t tag) {
    if (!replacementLookup) return nullptr;
    // Starts out empty, so a lookup that reports success without filling in pixels is caught by
    // the null test below.
    ReplacementImage image = {0, 0, nullptr};
    if (replacementLookup(tag, &image) == 0 || !image.pixels) return nullptr;
    // The sizes are signed and must be tested before the casts: a width of -1 would become
    // 4294967295 as a UINT.
    if (image.width <= 0 || image.height <= 0) {
        Log("Replacement texture %dx%d failed 0x%08lx", image.width, image.height, Hex(kInvalidCall));
        return nullptr;
    }
    const UINT width = UINT(image.width);
    const UINT height = UINT(image.height);

    // A default-pool texture without dynamic usage cannot be locked, so the pixels go into system
    // memory first. UpdateTexture also demands this pairing: source in system memory, destination
    // in the default pool.
    ComPtr<IDirect3DTexture9> staging;
    if (FAILED(device9->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, staging.Put(), nullptr)))
        return nullptr;
    D3DLOCKED_RECT locked = {};
    HRESULT result = staging->LockRect(0, &locked, nullptr, 0);
    if (FAILED(result)) {
        // An empty image bound in place of the font page would blank its text: keep the game's own texture.
        Log("Replacement texture %dx%d failed 0x%08lx", image.width, image.height, Hex(result));
        return nullptr;
    }
    // A8R8G8B8 takes four bytes per pixel, so a row of 100 pixels is 400 bytes.
    const size_t rowBytes = size_t(width) * 4;
    // Copied row by row because the pitch may exceed the row's bytes, while the source rows follow
    // each other without gaps. With width 100 and a pitch of 512, row 2 goes to byte 1024 and
    // comes from element 200.
    for (UINT y = 0; y < height; ++y) {
        memcpy(static_cast<BYTE*>(locked.pBits) + size_t(y) * locked.Pitch, image.pixels + size_t(y) * width, rowBytes);
    }
    // Must come before UpdateTexture, which fails on a texture that is still locked.
    staging->UnlockRect(0);

    ComPtr<IDirect3DTexture9> final;
    // Zero levels together with automatic generation lets the driver build the smaller mipmaps, so
    // the single level of the staging texture is enough.
    result = device9->CreateTexture(width, height, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                    final.Put(), nullptr);
    if (SUCCEEDED(result)) {
        // Set before the upload, so that the mipmaps generated from it use linear filtering.
        final->SetAutoGenFilterType(D3DTEXF_LINEAR);
        result = device9->UpdateTexture(staging.Get(), final.Get());
    }
    // Catches a failed creation as well as a failed upload; both ComPtrs release what they hold on
    // return.
    if (FAILED(result)) {
        Log("Replacement texture %dx%d failed 0x%08lx", image.width, image.height, Hex(result));
        return nullptr;
    }
    Log("Replacement texture tag %ld attached (%dx%d)", static_cast<long>(tag), image.width, image.height);
    return final.Detach();
}

}  // namespace kelvane::d3d8
