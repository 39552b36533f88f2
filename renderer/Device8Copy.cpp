// Rectangle copies between surfaces of any pools, texture updates, the front-buffer read and locks of surfaces
// without a system-memory copy. Direct3D 9 needs a different call for each pool combination; the emulated back
// buffer cannot be locked, so its locks go through a system-memory copy.
#include <algorithm>
#include <cstring>
#include <vector>

#include "../shared/Log.h"
#include "BaseTextureCommon.h"
#include "Device8.h"
#include "Surface8.h"
#include "SurfaceFormat.h"

namespace kelvane::d3d8 {

namespace {

// CopyRectsCpu passes this when it locks its source, which it reads and does not write.
constexpr DWORD kLockReadOnly = 0x10;

// The surface's copy in system memory: the shadow of a managed texture level, the surface itself when it lies
// in system memory, else none.
IDirect3DSurface9* SystemMemorySide(const Surface8* surface, const D3DSURFACE_DESC& desc) {
    // The shadow is tested first, so a surface that has one is read and written through it
    // whatever pool its Direct3D 9 surface lies in. A null result steers CopySurfaceRects to a
    // readback or a GPU copy.
    if (surface->shadow) return surface->shadow.Get();
    if (desc.Pool == D3DPOOL_SYSTEMMEM) return surface->surface.Get();
    return nullptr;
}

// A copy of a multisampled render target without multisampling, or null when the source is not multisampled.
HRESULT ResolveMultisampled(IDirect3DDevice9Ex* device9, IDirect3DSurface9* source, const D3DSURFACE_DESC& desc,
                            ComPtr<IDirect3DSurface9>& resolved) {
    // Success with resolved left empty means no resolve was needed, so callers must test resolved
    // and fall back to the source itself. The step exists because GetRenderTargetData refuses a
    // multisampled source.
    if (desc.MultiSampleType == D3DMULTISAMPLE_NONE) return kD3DOk;
    HRESULT result = device9->CreateRenderTarget(desc.Width, desc.Height, desc.Format, D3DMULTISAMPLE_NONE, 0, FALSE,
                                                 resolved.Put(), nullptr);
    if (SUCCEEDED(result)) result = device9->StretchRect(source, nullptr, resolved.Get(), nullptr, D3DTEXF_NONE);
    // A target that was created but not filled is dropped, so a failed resolve leaves nothing that
    // could pass for the picture.
    if (FAILED(result)) resolved.Reset();
    return result;
}

}  // namespace

// Copies one rectangle row by row between two lockable surfaces, without scaling; x and y are its
// top-left corner in the destination. It does not check bounds itself: CopySurfaceRects tests both
// rectangles before the call.
HRESULT CopyRectsCpu(IDirect3DSurface9* source, const RECT& sourceRect, IDirect3DSurface9* destination, LONG x, LONG y,
                     bool opaqueAlpha) {
    D3DSURFACE_DESC sourceDesc = {};
    D3DSURFACE_DESC destinationDesc = {};
    source->GetDesc(&sourceDesc);
    destination->GetDesc(&destinationDesc);
    // X8R8G8B8 into A8R8G8B8 is the one conversion: the front-buffer read into the surface Direct3D 8 asks for.
    const bool fillAlpha = opaqueAlpha && sourceDesc.Format == D3DFMT_X8R8G8B8 &&
                           destinationDesc.Format == D3DFMT_A8R8G8B8;
    if (sourceDesc.Format != destinationDesc.Format && !fillAlpha) return kInvalidCall;

    const LONG width = sourceRect.right - sourceRect.left;
    const LONG height = sourceRect.bottom - sourceRect.top;
    D3DLOCKED_RECT from = {};
    // Locking just the rectangle makes pBits point at its top-left corner, so the row loop needs
    // no further x or y offset.
    HRESULT result = source->LockRect(&from, &sourceRect, kLockReadOnly);
    if (FAILED(result)) return result;
    const RECT destinationRect = {x, y, x + width, y + height};
    D3DLOCKED_RECT to = {};
    result = destination->LockRect(&to, &destinationRect, 0);
    if (FAILED(result)) {
        // The source is already locked here and has to be released before leaving, or later locks
        // of it would fail.
        source->UnlockRect();
        return result;
    }
    const D3DFORMAT format = sourceDesc.Format;
    UINT rows = UINT(height);
    UINT rowBytes = GetBytesPerBlock(format) * UINT(width);
    // Compressed formats store blocks of 4 by 4 pixels, so rows and bytes are counted in blocks,
    // rounded up. A 10 by 6 rectangle gives (10 + 3) / 4 = 3 blocks across and (6 + 3) / 4 = 2
    // block rows.
    if (IsBlockCompressed(format)) {
        rows = (UINT(height) + 3) / 4;
        rowBytes = GetBytesPerBlock(format) * ((UINT(width) + 3) / 4);
    }
    for (UINT row = 0; row < rows; ++row) {
        // Each side steps by its own pitch, since the two may differ and may be larger than
        // rowBytes.
        const BYTE* fromRow = static_cast<const BYTE*>(from.pBits) + size_t(row) * from.Pitch;
        BYTE* toRow = static_cast<BYTE*>(to.pBits) + size_t(row) * to.Pitch;
        if (fillAlpha) {
            const auto* fromPixels = reinterpret_cast<const uint32_t*>(fromRow);
            auto* toPixels = reinterpret_cast<uint32_t*>(toRow);
            // The X byte carries no defined value, so alpha is forced to full: 0x00123456 becomes
            // 0xFF123456.
            for (LONG column = 0; column < width; ++column) toPixels[column] = fromPixels[column] | 0xFF000000u;
        } else {
            memcpy(toRow, fromRow, rowBytes);
        }
    }
    destination->UnlockRect();
    source->UnlockRect();
    return kD3DOk;
}

// Chooses a route by where the two surfaces live: a CPU copy when both have a system-memory side,
// StretchRect when neither has, UpdateSurface from system memory to the GPU, and a readback
// followed by a CPU copy for the opposite direction.
HRESULT Device8::CopySurfaceRects(Surface8* source, const RECT* rects, UINT count, Surface8* destination,
                                  const POINT* points, bool opaqueAlpha) {
    if (!source || !destination || !source->surface || !destination->surface) return kInvalidCall;
    D3DSURFACE_DESC sourceDesc = {};
    D3DSURFACE_DESC destinationDesc = {};
    source->surface->GetDesc(&sourceDesc);
    destination->surface->GetDesc(&destinationDesc);
    // Direct3D 8 copies no depth-stencil surface, not even a whole one (Direct3D 9's StretchRect would).
    if ((sourceDesc.Usage | destinationDesc.Usage) & D3DUSAGE_DEPTHSTENCIL) {
        Log("CopyRects of a depth-stencil surface refused (src fmt %d, dst fmt %d)",
            static_cast<int>(sourceDesc.Format), static_cast<int>(destinationDesc.Format));
        return kInvalidCall;
    }

    const RECT whole = {0, 0, LONG(sourceDesc.Width), LONG(sourceDesc.Height)};
    // A null rects pointer overrides any count and means one copy of the whole surface. If points
    // is given, its first entry still places that copy.
    if (count == 0 || !rects) {
        rects = &whole;
        count = 1;
    }

    IDirect3DSurface9* systemSource = SystemMemorySide(source, sourceDesc);
    IDirect3DSurface9* systemDestination = SystemMemorySide(destination, destinationDesc);

    ComPtr<IDirect3DSurface9> readback;
    // The whole source is read back once before the loop, so all the rectangles share a single GPU
    // transfer, which is the slow part.
    if (!systemSource && systemDestination) {
        ComPtr<IDirect3DSurface9> resolved;
        HRESULT result = ResolveMultisampled(device9.Get(), source->surface.Get(), sourceDesc, resolved);
        if (SUCCEEDED(result)) {
            result = device9->CreateOffscreenPlainSurface(sourceDesc.Width, sourceDesc.Height, sourceDesc.Format,
                                                          D3DPOOL_SYSTEMMEM, readback.Put(), nullptr);
            if (SUCCEEDED(result) && !readback) result = E_OUTOFMEMORY;
            if (SUCCEEDED(result))
                result =
                    device9->GetRenderTargetData(resolved ? resolved.Get() : source->surface.Get(), readback.Get());
        }
        if (FAILED(result)) {
            Log("CopyRects: readback failed 0x%08lx", Hex(result));
            return result;
        }
        // From here the loop takes the CPU branch. The raw pointer stays valid because readback
        // holds the surface until the function returns.
        systemSource = readback.Get();
    }

    HRESULT overall = kD3DOk;
    for (UINT i = 0; i < count; ++i) {
        const RECT& rect = rects[i];
        // Without points a rectangle lands at its own coordinates. With rect {10, 20, 50, 60} and
        // point {100, 0} the target is {100, 0, 140, 40}.
        const POINT point = points ? points[i] : POINT{rect.left, rect.top};
        const RECT target = {point.x, point.y, point.x + (rect.right - rect.left), point.y + (rect.bottom - rect.top)};
        HRESULT result;
        // A rectangle that leaves either surface is skipped with an error, while the remaining
        // ones are still copied.
        if (!IsRectInside(rect, sourceDesc.Width, sourceDesc.Height) ||
            !IsRectInside(target, destinationDesc.Width, destinationDesc.Height)) {
            result = kInvalidCall;
        } else if (systemSource && systemDestination) {
            result = CopyRectsCpu(systemSource, rect, systemDestination, point.x, point.y, opaqueAlpha);
        } else if (!systemSource) {
            // Reached when neither side is in system memory, as the readback above has covered a
            // system-memory destination. The target has the source rectangle's size, so nothing is
            // scaled.
            result =
                device9->StretchRect(source->surface.Get(), &rect, destination->surface.Get(), &target, D3DTEXF_NONE);
        } else {
            result = device9->UpdateSurface(systemSource, &rect, destination->surface.Get(), &point);
        }
        // The last failure becomes the answer; rectangles copied before or after it stay copied.
        if (FAILED(result)) overall = result;
    }

    // The copy went into the shadow, so the texture has to be marked for upload before the GPU
    // sees it. This happens even after a failure, since other rectangles may have been written.
    if (destination->shadow && destination->owningTexture) destination->owningTexture->MarkDirty();

    if (FAILED(overall)) {
        Log("CopyRects failed 0x%08lx (src pool %d fmt %d, dst pool %d fmt %d)", Hex(overall),
            static_cast<int>(sourceDesc.Pool), static_cast<int>(sourceDesc.Format),
            static_cast<int>(destinationDesc.Pool), static_cast<int>(destinationDesc.Format));
    }
    return overall;
}

HRESULT STDMETHODCALLTYPE Device8::CopyRects(d8::IDirect3DSurface8* src_surface, const RECT* src_rects, UINT rect_count,
                                             d8::IDirect3DSurface8* dst_surface, const POINT* dst_points) {
    // With opaqueAlpha false, a CPU copy between X8R8G8B8 and A8R8G8B8 is refused as a format
    // mismatch.
    return CopySurfaceRects(Surface8::FromGame(src_surface), src_rects, rect_count, Surface8::FromGame(dst_surface),
                            dst_points, false);
}

HRESULT STDMETHODCALLTYPE Device8::UpdateTexture(d8::IDirect3DBaseTexture8* pSourceTexture,
                                                 d8::IDirect3DBaseTexture8* pDestinationTexture) {
    BaseTextureCommon* source = CommonPartOf(pSourceTexture);
    BaseTextureCommon* destination = CommonPartOf(pDestinationTexture);
    if (!source || !destination) return kInvalidCall;
    // Direct3D 8 updates only from the system-memory pool into the default pool. A managed texture's Direct3D 9
    // part lies in the default pool, where Direct3D 9 would take it as either end.
    if (source->PoolAsked() == D3DPOOL_MANAGED || destination->PoolAsked() == D3DPOOL_MANAGED) {
        Log("UpdateTexture failed 0x%08lx (a managed texture)", Hex(kInvalidCall));
        return kInvalidCall;
    }
    source->FlushUpload();
    const HRESULT result = device9->UpdateTexture(source->Texture9(), destination->Texture9());
    if (FAILED(result)) Log("UpdateTexture failed 0x%08lx", Hex(result));
    return result;
}

// Answers from the emulated back buffer instead of the screen, through the same copy path as
// CopyRects.
HRESULT STDMETHODCALLTYPE Device8::GetFrontBuffer(d8::IDirect3DSurface8* pDestSurface) {
    Surface8* destination = Surface8::FromGame(pDestSurface);
    if (!destination || !backBuffer) return kInvalidCall;
    // Clamping to the smaller size keeps the rectangle inside both surfaces. An 800 by 600 back
    // buffer read into a 1024 by 768 surface fills the top-left 800 by 600 and leaves the rest as
    // it was.
    const LONG width = LONG(std::min<UINT>(destination->width, presentParameters.BackBufferWidth));
    const LONG height = LONG(std::min<UINT>(destination->height, presentParameters.BackBufferHeight));
    const RECT rect = {0, 0, width, height};
    const POINT origin = {0, 0};
    return CopySurfaceRects(backBuffer.Get(), &rect, 1, destination, &origin, true);
}

// Tries the surface's own lock first. Just the back buffer gets the fallback through
// readbackSurface; for other surfaces the direct result, failure included, is returned.
HRESULT Device8::LockSurface(Surface8* surface, d8::D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
    auto* locked = reinterpret_cast<D3DLOCKED_RECT*>(lockedRect);
    const HRESULT direct = surface->surface->LockRect(locked, rect, flags);
    if (SUCCEEDED(direct) || surface != backBuffer.Get()) return direct;

    D3DSURFACE_DESC desc = {};
    surface->surface->GetDesc(&desc);
    // The copy is kept and reused by later locks. GetRenderTargetData needs equal size and format,
    // so it must not outlast a change of either in the back buffer.
    if (!readbackSurface) {
        device9->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                             readbackSurface.Put(), nullptr);
        if (!readbackSurface) return kInvalidCall;
    }
    // A discarding lock does not ask for the current picture, so the costly readback is skipped.
    if (!(flags & kLockDiscard)) {
        ComPtr<IDirect3DSurface9> resolved;
        HRESULT result = ResolveMultisampled(device9.Get(), surface->surface.Get(), desc, resolved);
        if (SUCCEEDED(result))
            result =
                device9->GetRenderTargetData(resolved ? resolved.Get() : surface->surface.Get(), readbackSurface.Get());
        if (FAILED(result)) {
            // A lock that showed an old picture as the current one would mislead the game.
            Log("Back buffer readback failed 0x%08lx", Hex(result));
            return result;
        }
    }
    return readbackSurface->LockRect(locked, rect, flags);
}

HRESULT Device8::UnlockSurface(Surface8* surface) {
    // LockSurface may have locked either surface, so the system-memory copy is tried first; if its
    // unlock fails, the call falls through to the surface itself, which covers a direct lock.
    if (surface == backBuffer.Get() && readbackSurface) {
        const HRESULT result = readbackSurface->UnlockRect();
        if (SUCCEEDED(result)) return result;
    }
    return surface->surface->UnlockRect();
}

}  // namespace kelvane::d3d8
