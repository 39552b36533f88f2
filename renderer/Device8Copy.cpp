// Surface copies, readback and locks of surfaces without a system-memory copy: not offered yet.
#include "Device8.h"

namespace kelvane::d3d8 {

HRESULT STDMETHODCALLTYPE Device8::CopyRects(d8::IDirect3DSurface8* src_surface, const RECT* src_rects, UINT rect_count, d8::IDirect3DSurface8* dst_surface, const POINT* dst_points) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::UpdateTexture(d8::IDirect3DBaseTexture8* pSourceTexture, d8::IDirect3DBaseTexture8* pDestinationTexture) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::GetFrontBuffer(d8::IDirect3DSurface8* pDestSurface) { return kInvalidCall; }

HRESULT Device8::LockSurface(Surface8* surface, d8::D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
    return kInvalidCall;
}

HRESULT Device8::UnlockSurface(Surface8* surface) { return kInvalidCall; }

}  // namespace kelvane::d3d8
