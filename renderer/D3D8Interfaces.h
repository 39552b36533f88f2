#pragma once
// Direct3D 8 and Direct3D 9 declarations side by side. The toolchain's two header sets define many of the same
// names with different layouts (D3DPRESENT_PARAMETERS, D3DCAPS, the shader-token enums), so they cannot share
// one namespace: the Direct3D 9 names stay global, the Direct3D 8 ones live in kelvane::d3d8::d8, and the
// interface types and 8-suffixed records the renderer implements are brought into kelvane::d3d8 by name.
//
// Including the Direct3D 8 header redefines D3D_SDK_VERSION to 220; code that creates Direct3D 9 objects passes
// the Direct3D 9 SDK version as a literal.
#include <stdlib.h>
#include <windows.h>

#include <objbase.h>
#include <d3d9.h>

namespace kelvane::d3d8::d8 {
#include <d3d8.h>
}  // namespace kelvane::d3d8::d8

namespace kelvane::d3d8 {

using d8::IDirect3D8;
using d8::IDirect3DBaseTexture8;
using d8::IDirect3DCubeTexture8;
using d8::IDirect3DDevice8;
using d8::IDirect3DIndexBuffer8;
using d8::IDirect3DResource8;
using d8::IDirect3DSurface8;
using d8::IDirect3DSwapChain8;
using d8::IDirect3DTexture8;
using d8::IDirect3DVertexBuffer8;
using d8::IDirect3DVolume8;
using d8::IDirect3DVolumeTexture8;

using d8::D3DADAPTER_IDENTIFIER8;
using d8::D3DCAPS8;
using d8::D3DCLIPSTATUS8;
using d8::D3DLIGHT8;
using d8::D3DMATERIAL8;
using d8::D3DVIEWPORT8;

// Result codes, spelled out so that they read the same on both sides of the translation.
constexpr HRESULT kD3DOk = S_OK;
constexpr HRESULT kInvalidCall = HRESULT(0x8876086CL);
constexpr HRESULT kNotAvailable = HRESULT(0x8876086AL);
constexpr HRESULT kNotFound = HRESULT(0x88760866L);

// A result the way log lines show it, with "0x%08lx".
inline unsigned long Hex(HRESULT result) { return static_cast<unsigned long>(result); }

// D3DLOCK_DISCARD: the same bit in both versions.
constexpr DWORD kLockDiscard = 0x2000;

// The Direct3D 9 SDK version (the Direct3D 8 header redefines D3D_SDK_VERSION).
constexpr UINT kD3D9SdkVersion = 32;

// The structures below have the same layout in both versions; a copy between them is a plain byte copy.
static_assert(sizeof(d8::D3DDISPLAYMODE) == sizeof(::D3DDISPLAYMODE));
static_assert(sizeof(D3DVIEWPORT8) == sizeof(::D3DVIEWPORT9));
static_assert(sizeof(d8::D3DGAMMARAMP) == sizeof(::D3DGAMMARAMP));
static_assert(sizeof(d8::D3DRASTER_STATUS) == sizeof(::D3DRASTER_STATUS));
// The Direct3D 8 caps are the first 53 32-bit fields of the Direct3D 9 caps.
static_assert(sizeof(D3DCAPS8) == 53 * 4);

}  // namespace kelvane::d3d8
