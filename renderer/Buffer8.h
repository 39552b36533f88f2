#pragma once
// Vertex and index buffers: the game's Direct3D 8 buffer around a Direct3D 9 buffer. Buffers asked for in the
// managed pool live in the default pool, which Direct3D 9Ex keeps across everything the renderer does.
#include "ComPtr.h"
#include "D3D8Interfaces.h"
#include "DeviceAnchor.h"
#include "ResourcePriority.h"

namespace kelvane::d3d8 {

template <typename I8, typename I9, typename Desc>
class Buffer8 final : public I8 {
public:
    // Takes over the reference on the Direct3D 9 buffer and tags it; the new wrapper's count is 1.
    Buffer8(Device8* device, I9* buffer, DWORD usage, D3DPOOL poolAsked, UINT length);

    Buffer8(const Buffer8&) = delete;
    Buffer8& operator=(const Buffer8&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** ppDevice) override;
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID refguid, const void* data, DWORD dataSize, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID refguid, void* pData, DWORD* pSizeOfData) override;
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID refguid) override;
    DWORD STDMETHODCALLTYPE SetPriority(DWORD PriorityNew) override;
    DWORD STDMETHODCALLTYPE GetPriority() override;
    void STDMETHODCALLTYPE PreLoad() override;
    d8::D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override;
    HRESULT STDMETHODCALLTYPE Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags) override;
    HRESULT STDMETHODCALLTYPE Unlock() override;
    HRESULT STDMETHODCALLTYPE GetDesc(Desc* pDesc) override;

    I9* Buffer9() const { return buffer_.Get(); }

    // The device's hold while the buffer is bound (see BufferBinding); it does not show in the game's count.
    void AddBinding();
    void ReleaseBinding();

private:
    ~Buffer8();

    volatile LONG referenceCount_ = 1;  // the game's references, the count it reads
    volatile LONG lifeCount_ = 1;       // the game's references and the device's bindings: at 0 the buffer goes
    DeviceAnchorPtr anchor_;
    ComPtr<I9> buffer_;
    DWORD usage_;
    D3DPOOL poolAsked_;
    UINT length_;
    ResourcePriority priority_;
};

using VertexBuffer8 = Buffer8<IDirect3DVertexBuffer8, IDirect3DVertexBuffer9, d8::D3DVERTEXBUFFER_DESC>;
using IndexBuffer8 = Buffer8<IDirect3DIndexBuffer8, IDirect3DIndexBuffer9, d8::D3DINDEXBUFFER_DESC>;

// The device's hold on a buffer bound as a stream source or as the indices. Direct3D 8 keeps a bound buffer
// alive after the game's last release: drawing with it still works and GetStreamSource / GetIndices hand it
// back (its count raised from 0). The hold is given up when another buffer (or none) is bound.
template <typename Buffer>
class BufferBinding {
public:
    BufferBinding() = default;
    ~BufferBinding() { Reset(); }
    BufferBinding(const BufferBinding&) = delete;
    BufferBinding& operator=(const BufferBinding&) = delete;

    void Reset(Buffer* buffer = nullptr) {
        if (buffer == buffer_) return;
        if (buffer) buffer->AddBinding();
        Buffer* old = buffer_;
        buffer_ = buffer;
        if (old) old->ReleaseBinding();
    }
    Buffer* Get() const { return buffer_; }

private:
    Buffer* buffer_ = nullptr;
};

extern template class Buffer8<IDirect3DVertexBuffer8, IDirect3DVertexBuffer9, d8::D3DVERTEXBUFFER_DESC>;
extern template class Buffer8<IDirect3DIndexBuffer8, IDirect3DIndexBuffer9, d8::D3DINDEXBUFFER_DESC>;

}  // namespace kelvane::d3d8
