// The draw calls. Before anything is drawn, every bound managed texture that the game wrote to since its last
// upload reaches the GPU, so a draw never samples stale texels.
#include "BaseTextureCommon.h"
#include "Buffer8.h"
#include "Device8.h"

namespace kelvane::d3d8 {

void Device8::UploadBoundTextures() {
    for (BaseTextureCommon* part : boundTextureParts) {
        if (part) part->FlushUpload();
    }
}

HRESULT STDMETHODCALLTYPE Device8::DrawPrimitive(d8::D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                                                 UINT PrimitiveCount) {
    UploadBoundTextures();
    return device9->DrawPrimitive(D3DPRIMITIVETYPE(PrimitiveType), StartVertex, PrimitiveCount);
}

HRESULT STDMETHODCALLTYPE Device8::DrawIndexedPrimitive(d8::D3DPRIMITIVETYPE PrimitiveType, UINT minIndex,
                                                        UINT NumVertices, UINT startIndex, UINT primCount) {
    UploadBoundTextures();
    return device9->DrawIndexedPrimitive(D3DPRIMITIVETYPE(PrimitiveType), baseVertexIndex, minIndex, NumVertices,
                                         startIndex, primCount);
}

HRESULT STDMETHODCALLTYPE Device8::DrawPrimitiveUP(d8::D3DPRIMITIVETYPE primitive_type, UINT primitive_count,
                                                   const void* data, UINT stride) {
    UploadBoundTextures();
    const HRESULT result = device9->DrawPrimitiveUP(D3DPRIMITIVETYPE(primitive_type), primitive_count, data, stride);
    // A UP draw leaves stream 0 (and the indices) unbound.
    RereadBoundBuffers(1);
    return result;
}

HRESULT STDMETHODCALLTYPE Device8::DrawIndexedPrimitiveUP(d8::D3DPRIMITIVETYPE primitive_type, UINT min_vertex_idx,
                                                          UINT vertex_count, UINT primitive_count,
                                                          const void* index_data, d8::D3DFORMAT index_format,
                                                          const void* data, UINT stride) {
    UploadBoundTextures();
    const HRESULT result =
        device9->DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE(primitive_type), min_vertex_idx, vertex_count,
                                        primitive_count, index_data, D3DFORMAT(index_format), data, stride);
    RereadBoundBuffers(1);
    return result;
}

HRESULT STDMETHODCALLTYPE Device8::ProcessVertices(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount,
                                                   d8::IDirect3DVertexBuffer8* pDestBuffer, DWORD Flags) {
    if (!pDestBuffer) return kInvalidCall;
    return device9->ProcessVertices(SrcStartIndex, DestIndex, VertexCount,
                                    static_cast<VertexBuffer8*>(pDestBuffer)->Buffer9(), nullptr, Flags);
}

}  // namespace kelvane::d3d8
