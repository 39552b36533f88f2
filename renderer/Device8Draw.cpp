// The draw calls. Before anything is drawn, every bound managed texture that the game wrote to since its last
// upload reaches the GPU, so a draw never samples stale texels.
#include "BaseTextureCommon.h"
#include "Buffer8.h"
#include "Device8.h"

namespace kelvane::d3d8 {

void Device8::UploadDirtyBoundTextures() {
    // An exchange, not a load and a store: a write on another thread between the two would be lost.
    if (!boundTexturesMayBeDirty.exchange(false, std::memory_order_acq_rel)) return;
    bool stillDirty = false;
    for (BaseTextureCommon* part : boundTextureParts) {
        if (!part) continue;
        part->FlushUpload();
        // A failed upload keeps its mark and is tried again at the next draw.
        stillDirty = stillDirty || part->UploadPending();
    }
    if (stillDirty) boundTexturesMayBeDirty.store(true, std::memory_order_release);
}

// A draw from the game's own memory with a stride of 0 reads one vertex over and over, so its triangles and lines
// have no area; it is not drawn (a point list would show a single point). Direct3D 8 takes it (D3D_OK) where
// Direct3D 9 refuses it, and, as after every such draw, stream 0 is unbound and, for an indexed draw, the index
// buffer with its base vertex index. While a state block records, Direct3D 9 would record those unbindings
// instead of making them, so they are left out then.
void Device8::ForgetUserPointerStreams(bool indexed) {
    if (indexed) baseVertexIndex = 0;
    if (recordingStateBlock) return;
    device9->SetStreamSource(0, nullptr, 0, 0);
    if (indexed) device9->SetIndices(nullptr);
    RereadBoundBuffers(1);
}

// A UP draw that succeeded has unbound stream 0 and kept the indices, an indexed one has unbound both:
// Direct3D 9 always does, so nothing needs to be asked after every such draw. A failed draw may have changed
// either or nothing: both are read back.
void Device8::TakeUserPointerUnbinding(HRESULT result, bool indexed) {
    if (recordingStateBlock) return;
    if (FAILED(result)) {
        RereadBoundBuffers(1);
        return;
    }
    boundStreams[0].Reset();
    if (indexed) boundIndices.Reset();
}

HRESULT STDMETHODCALLTYPE Device8::DrawPrimitive(d8::D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                                                 UINT PrimitiveCount) {
    UploadBoundTextures();
    return device9->DrawPrimitive(D3DPRIMITIVETYPE(PrimitiveType), StartVertex, PrimitiveCount);
}

HRESULT STDMETHODCALLTYPE Device8::DrawIndexedPrimitive(d8::D3DPRIMITIVETYPE PrimitiveType, UINT minIndex,
                                                        UINT NumVertices, UINT startIndex, UINT primCount) {
    UploadBoundTextures();
    const HRESULT result = device9->DrawIndexedPrimitive(D3DPRIMITIVETYPE(PrimitiveType), baseVertexIndex, minIndex,
                                                         NumVertices, startIndex, primCount);
    // Without an index buffer Direct3D 8 draws nothing and answers D3D_OK; Direct3D 9 refuses the draw. Asked
    // only after a refusal, so the game's draws pay nothing for it.
    if (result == kInvalidCall) {
        ComPtr<IDirect3DIndexBuffer9> indices;
        if (SUCCEEDED(device9->GetIndices(indices.Put())) && !indices) return kD3DOk;
    }
    return result;
}

HRESULT STDMETHODCALLTYPE Device8::DrawPrimitiveUP(d8::D3DPRIMITIVETYPE primitive_type, UINT primitive_count,
                                                   const void* data, UINT stride) {
    UploadBoundTextures();
    if (stride == 0) {
        ForgetUserPointerStreams(false);
        return kD3DOk;
    }
    const HRESULT result = device9->DrawPrimitiveUP(D3DPRIMITIVETYPE(primitive_type), primitive_count, data, stride);
    TakeUserPointerUnbinding(result, false);
    return result;
}

HRESULT STDMETHODCALLTYPE Device8::DrawIndexedPrimitiveUP(d8::D3DPRIMITIVETYPE primitive_type, UINT min_vertex_idx,
                                                          UINT vertex_count, UINT primitive_count,
                                                          const void* index_data, d8::D3DFORMAT index_format,
                                                          const void* data, UINT stride) {
    UploadBoundTextures();
    if (stride == 0) {
        ForgetUserPointerStreams(true);
        return kD3DOk;
    }
    const HRESULT result = device9->DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE(primitive_type), min_vertex_idx,
                                                           vertex_count, primitive_count, index_data,
                                                           D3DFORMAT(index_format), data, stride);
    // Direct3D 9 has unbound the index buffer; Direct3D 8 forgets the base vertex index that came with it.
    if (SUCCEEDED(result)) baseVertexIndex = 0;
    TakeUserPointerUnbinding(result, true);
    return result;
}

HRESULT STDMETHODCALLTYPE Device8::ProcessVertices(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount,
                                                   d8::IDirect3DVertexBuffer8* pDestBuffer, DWORD Flags) {
    if (!pDestBuffer) return kInvalidCall;
    return device9->ProcessVertices(SrcStartIndex, DestIndex, VertexCount,
                                    static_cast<VertexBuffer8*>(pDestBuffer)->Buffer9(), nullptr, Flags);
}

}  // namespace kelvane::d3d8
