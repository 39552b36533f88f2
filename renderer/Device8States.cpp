// State translation, state blocks, textures, streams, render targets and draws: not offered yet; every
// operation answers D3DERR_INVALIDCALL until the draw path lands.
#include "Device8.h"

namespace kelvane::d3d8 {

HRESULT STDMETHODCALLTYPE Device8::SetRenderTarget(d8::IDirect3DSurface8* pRenderTarget, d8::IDirect3DSurface8* pNewZStencil) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::GetRenderTarget(d8::IDirect3DSurface8** ppRenderTarget) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::GetDepthStencilSurface(d8::IDirect3DSurface8** ppZStencilSurface) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::SetRenderState(d8::D3DRENDERSTATETYPE State, DWORD Value) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::GetRenderState(d8::D3DRENDERSTATETYPE State, DWORD* pValue) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::BeginStateBlock() { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::EndStateBlock(DWORD* pToken) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::ApplyStateBlock(DWORD Token) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::CaptureStateBlock(DWORD Token) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::DeleteStateBlock(DWORD Token) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::CreateStateBlock(d8::D3DSTATEBLOCKTYPE Type, DWORD* pToken) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::GetTexture(DWORD Stage, d8::IDirect3DBaseTexture8** ppTexture) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::SetTexture(DWORD Stage, d8::IDirect3DBaseTexture8* pTexture) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::GetTextureStageState(DWORD Stage, d8::D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::SetTextureStageState(DWORD Stage, d8::D3DTEXTURESTAGESTATETYPE Type, DWORD Value) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::DrawPrimitive(d8::D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::DrawIndexedPrimitive(d8::D3DPRIMITIVETYPE PrimitiveType, UINT minIndex, UINT NumVertices, UINT startIndex, UINT primCount) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::DrawPrimitiveUP(d8::D3DPRIMITIVETYPE primitive_type, UINT primitive_count, const void* data, UINT stride) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::DrawIndexedPrimitiveUP(d8::D3DPRIMITIVETYPE primitive_type, UINT min_vertex_idx, UINT vertex_count, UINT primitive_count, const void* index_data, d8::D3DFORMAT index_format, const void* data, UINT stride) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::ProcessVertices(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount, d8::IDirect3DVertexBuffer8* pDestBuffer, DWORD Flags) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::SetStreamSource(UINT StreamNumber, d8::IDirect3DVertexBuffer8* pStreamData, UINT Stride) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::GetStreamSource(UINT StreamNumber, d8::IDirect3DVertexBuffer8** ppStreamData, UINT* pStride) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::SetIndices(d8::IDirect3DIndexBuffer8* pIndexData, UINT BaseVertexIndex) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::GetIndices(d8::IDirect3DIndexBuffer8** ppIndexData, UINT* pBaseVertexIndex) { return kInvalidCall; }


}  // namespace kelvane::d3d8
