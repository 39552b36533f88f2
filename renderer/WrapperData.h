#pragma once
// The identity tag that leads from a Direct3D 9 object back to the wrapper the game holds: the wrapper's
// address as 4 bytes of private data on the Direct3D 9 object.
#include <windows.h>

#include <d3d9.h>

namespace kelvane::d3d8 {

// {5C3D8A2E-3E1F-4F7C-9B0E-7A1D2C3B4E5F}
inline constexpr GUID WrapperDataGuid = {0x5C3D8A2E, 0x3E1F, 0x4F7C, {0x9B, 0x0E, 0x7A, 0x1D, 0x2C, 0x3B, 0x4E, 0x5F}};

// Tags a Direct3D 9 resource with its wrapper (plain bytes, no reference taken).
template <typename D3D9Object>
void TagWrapper(D3D9Object* object, const void* wrapper) {
    if (object) object->SetPrivateData(WrapperDataGuid, &wrapper, sizeof(wrapper), 0);
}

template <typename D3D9Object>
void UntagWrapper(D3D9Object* object) {
    if (object) object->FreePrivateData(WrapperDataGuid);
}

// The wrapper address a Direct3D 9 object carries, or null when it has none.
template <typename D3D9Object>
void* ReadWrapperTag(D3D9Object* object) {
    if (!object) return nullptr;
    void* wrapper = nullptr;
    DWORD size = sizeof(wrapper);
    if (FAILED(object->GetPrivateData(WrapperDataGuid, &wrapper, &size)) || size != sizeof(wrapper)) return nullptr;
    return wrapper;
}

// Maps an object that a Direct3D 9 getter handed out back to its wrapper and drops the getter's reference.
// Null when the object is null or carries no tag; the wrapper's count is not raised here.
template <typename D3D9Object>
void* TakeWrapperTag(D3D9Object* object) {
    if (!object) return nullptr;
    void* wrapper = ReadWrapperTag(object);
    object->Release();
    return wrapper;
}

}  // namespace kelvane::d3d8
