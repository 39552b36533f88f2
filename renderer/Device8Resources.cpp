// Creation of textures, buffers and surfaces: not offered yet.
#include "Device8.h"

namespace kelvane::d3d8 {

HRESULT STDMETHODCALLTYPE Device8::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, d8::D3DFORMAT Format, d8::D3DPOOL Pool, d8::IDirect3DTexture8** ppTexture) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage, d8::D3DFORMAT Format, d8::D3DPOOL Pool, d8::IDirect3DVolumeTexture8** ppVolumeTexture) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, d8::D3DFORMAT Format, d8::D3DPOOL Pool, d8::IDirect3DCubeTexture8** ppCubeTexture) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, d8::D3DPOOL Pool, d8::IDirect3DVertexBuffer8** ppVertexBuffer) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::CreateIndexBuffer(UINT Length, DWORD Usage, d8::D3DFORMAT Format, d8::D3DPOOL Pool, d8::IDirect3DIndexBuffer8** ppIndexBuffer) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::CreateRenderTarget(UINT Width, UINT Height, d8::D3DFORMAT Format, d8::D3DMULTISAMPLE_TYPE MultiSample, WINBOOL Lockable, d8::IDirect3DSurface8** ppSurface) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::CreateDepthStencilSurface(UINT Width, UINT Height, d8::D3DFORMAT Format, d8::D3DMULTISAMPLE_TYPE MultiSample, d8::IDirect3DSurface8** ppSurface) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::CreateImageSurface(UINT Width, UINT Height, d8::D3DFORMAT Format, d8::IDirect3DSurface8** ppSurface) { return kInvalidCall; }

IDirect3DTexture9* Device8::CreateReplacementTexture(int32_t tag) { return nullptr; }

}  // namespace kelvane::d3d8
