/*
 * Implements the vertex and index buffer wrappers as one template that passes most calls to the
 * Direct3D 9 buffer. Two counts decide its lifetime: the game's AddRef and Release move both,
 * while the device's AddBinding and ReleaseBinding move lifeCount_ alone, and the wrapper is
 * deleted when that reaches 0. Lock and GetDesc adjust what passes through, so that the game meets
 * the limits and the pool it asked for rather than those of the buffer underneath.
 */
#include "Buffer8.h"

#include "Device8.h"
#include "WrapperData.h"

namespace kelvane::d3d8 {

namespace {

constexpr DWORD kUsageDynamic = 0x200;
constexpr DWORD kLockDiscardAndNoOverwrite = 0x3000;

// Names the Direct3D 9 descriptor that belongs to each buffer interface, so that GetDesc can be
// written once for both kinds.
template <typename I9>
struct DescOf;
template <>
struct DescOf<IDirect3DVertexBuffer9> {
    using Type = ::D3DVERTEXBUFFER_DESC;
};
template <>
struct DescOf<IDirect3DIndexBuffer9> {
    using Type = ::D3DINDEXBUFFER_DESC;
};

// Gives each kind its own interface id: a vertex buffer answers QueryInterface for the vertex id
// and refuses the index id, and the other way round.
template <typename I8>
const GUID& OwnIid();
template <>
const GUID& OwnIid<IDirect3DVertexBuffer8>() {
    return d8::IID_IDirect3DVertexBuffer8;
}
template <>
const GUID& OwnIid<IDirect3DIndexBuffer8>() {
    return d8::IID_IDirect3DIndexBuffer8;
}

}  // namespace

template <typename I8, typename I9, typename Desc>
Buffer8<I8, I9, Desc>::Buffer8(Device8* device, I9* buffer, DWORD usage, D3DPOOL poolAsked, UINT length)
    : anchor_(device->Anchor()), buffer_(buffer), usage_(usage), poolAsked_(poolAsked), length_(length) {
    TagWrapper(buffer_.Get(), this);
}

template <typename I8, typename I9, typename Desc>
Buffer8<I8, I9, Desc>::~Buffer8() {
    // The tag holds this wrapper's address and has to go while our reference still keeps the
    // Direct3D 9 buffer alive; Direct3D 9 may hold the buffer for longer than that.
    UntagWrapper(buffer_.Get());
    buffer_.Reset();
}

template <typename I8, typename I9, typename Desc>
HRESULT Buffer8<I8, I9, Desc>::QueryInterface(REFIID riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    if (riid == IID_IUnknown || riid == d8::IID_IDirect3DResource8 || riid == OwnIid<I8>()) {
        *ppvObject = static_cast<I8*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

template <typename I8, typename I9, typename Desc>
ULONG Buffer8<I8, I9, Desc>::AddRef() {
    // lifeCount_ goes up first here and comes down last in Release, so it is not below the game's
    // count at any moment between the two steps.
    InterlockedIncrement(&lifeCount_);
    return static_cast<ULONG>(InterlockedIncrement(&referenceCount_));
}

template <typename I8, typename I9, typename Desc>
ULONG Buffer8<I8, I9, Desc>::Release() {
    // A release too many changes nothing: the count stays at 0 and the device's binding keeps the buffer.
    LONG count = referenceCount_;
    do {
        if (count <= 0) return 0;
    } while (InterlockedCompareExchange(&referenceCount_, count - 1, count) != count);
    // With one game reference and one binding lifeCount_ is 2: the game's last Release returns 0
    // but leaves it at 1, and the buffer stays until ReleaseBinding.
    if (InterlockedDecrement(&lifeCount_) == 0) delete this;
    // Worked out from the local copy, since the object may have been deleted on the line above.
    return static_cast<ULONG>(count - 1);
}

template <typename I8, typename I9, typename Desc>
void Buffer8<I8, I9, Desc>::AddBinding() {
    InterlockedIncrement(&lifeCount_);
}

template <typename I8, typename I9, typename Desc>
void Buffer8<I8, I9, Desc>::ReleaseBinding() {
    if (InterlockedDecrement(&lifeCount_) == 0) delete this;
}

template <typename I8, typename I9, typename Desc>
HRESULT Buffer8<I8, I9, Desc>::GetDevice(IDirect3DDevice8** ppDevice) {
    return HandOutDevice(anchor_, ppDevice);
}

template <typename I8, typename I9, typename Desc>
HRESULT Buffer8<I8, I9, Desc>::SetPrivateData(REFGUID refguid, const void* data, DWORD dataSize, DWORD flags) {
    return buffer_->SetPrivateData(refguid, data, dataSize, flags);
}

template <typename I8, typename I9, typename Desc>
HRESULT Buffer8<I8, I9, Desc>::GetPrivateData(REFGUID refguid, void* pData, DWORD* pSizeOfData) {
    return buffer_->GetPrivateData(refguid, pData, pSizeOfData);
}

template <typename I8, typename I9, typename Desc>
HRESULT Buffer8<I8, I9, Desc>::FreePrivateData(REFGUID refguid) {
    return buffer_->FreePrivateData(refguid);
}

template <typename I8, typename I9, typename Desc>
DWORD Buffer8<I8, I9, Desc>::SetPriority(DWORD PriorityNew) {
    return priority_.Set(poolAsked_, buffer_.Get(), PriorityNew);
}

template <typename I8, typename I9, typename Desc>
DWORD Buffer8<I8, I9, Desc>::GetPriority() {
    return priority_.Get();
}

template <typename I8, typename I9, typename Desc>
void Buffer8<I8, I9, Desc>::PreLoad() {
    buffer_->PreLoad();
}

template <typename I8, typename I9, typename Desc>
d8::D3DRESOURCETYPE Buffer8<I8, I9, Desc>::GetType() {
    return static_cast<d8::D3DRESOURCETYPE>(buffer_->GetType());
}

// The size is compared with the room left after the offset, because a sum of the two could wrap
// around. For a length of 100 and an offset of 90, a size of 10 passes and 11 is refused.
template <typename I8, typename I9, typename Desc>
HRESULT Buffer8<I8, I9, Desc>::Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags) {
    // A range past the end would hand the game a pointer beyond the buffer (Wine does not refuse it).
    if (OffsetToLock > length_ || SizeToLock > length_ - OffsetToLock) return kInvalidCall;
    // Direct3D 9 defines these two flags for dynamic buffers only, so they are dropped for a
    // buffer created without that usage and the lock becomes an ordinary one.
    if (!(usage_ & kUsageDynamic)) Flags &= ~kLockDiscardAndNoOverwrite;
    return buffer_->Lock(OffsetToLock, SizeToLock, reinterpret_cast<void**>(ppbData), Flags);
}

template <typename I8, typename I9, typename Desc>
HRESULT Buffer8<I8, I9, Desc>::Unlock() {
    return buffer_->Unlock();
}

template <typename I8, typename I9, typename Desc>
HRESULT Buffer8<I8, I9, Desc>::GetDesc(Desc* pDesc) {
    // The two versions' buffer descriptors have the same layout.
    static_assert(sizeof(Desc) == sizeof(typename DescOf<I9>::Type));
    const HRESULT result = buffer_->GetDesc(reinterpret_cast<typename DescOf<I9>::Type*>(pDesc));
    // Direct3D 9 reports the pool the buffer really lives in; the game gets back the one it asked
    // for.
    if (SUCCEEDED(result) && pDesc) pDesc->Pool = static_cast<d8::D3DPOOL>(poolAsked_);
    return result;
}

// The member bodies are in this file and the header declares both instances extern, so a further
// kind of buffer needs its own line here to link.
template class Buffer8<IDirect3DVertexBuffer8, IDirect3DVertexBuffer9, d8::D3DVERTEXBUFFER_DESC>;
template class Buffer8<IDirect3DIndexBuffer8, IDirect3DIndexBuffer9, d8::D3DINDEXBUFFER_DESC>;

}  // namespace kelvane::d3d8
