/*
 * Supplies common behaviour for a DirectInput 8 device: reference counting, interface queries and
 * fixed answers for calls that do no work here. Those answers come in two kinds, success for
 * requests that can be ignored and E_NOTIMPL where the caller would expect a result or a real
 * action. ClearDeclared serves structures that state their own size in their first field.
 */
#include "InputDeviceBase.h"

#include <cstring>

#include "InputGuids.h"

namespace kelvane::input {

// Returns the count after the increment; the interlocked call keeps it exact when several threads
// take references.
ULONG IncrementReference(volatile LONG& count) { return static_cast<ULONG>(InterlockedIncrement(&count)); }

// Zeroes a structure but keeps the size in its first DWORD. With 80 there, 80 bytes are cleared
// and 80 is written back, so the memory must really be that long. A size of 4 or less clears
// nothing.
DWORD ClearDeclared(void* structure) {
    DWORD declared = *static_cast<const DWORD*>(structure);
    if (declared > sizeof(DWORD)) std::memset(structure, 0, declared);
    *static_cast<DWORD*>(structure) = declared;
    return declared;
}

HRESULT InputDeviceBase::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    if (SameGuid(riid, kIidUnknown) || SameGuid(riid, kIidDirectInputDevice8A)) {
        *out = static_cast<IDirectInputDevice8A*>(this);
        // The pointer handed out carries its own reference, which the caller has to release. A
        // refused interface adds none and sets the output to null.
        IncrementReference(refCount_);
        return DI_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG InputDeviceBase::AddRef() { return IncrementReference(refCount_); }

namespace {
// One routine per result: every unsupported slot answers through these.
HRESULT Succeed() { return DI_OK; }
HRESULT NotImplemented() { return E_NOTIMPL; }
}  // namespace

// Reports success without calling the callback, so the caller sees an enumeration with no objects.
HRESULT InputDeviceBase::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA, LPVOID, DWORD) { return Succeed(); }
// The header is left as the caller passed it, so its contents mean nothing after this result.
HRESULT InputDeviceBase::GetProperty(REFGUID, LPDIPROPHEADER) { return NotImplemented(); }
// Accepted but not stored: success here does not mean that the property took effect.
HRESULT InputDeviceBase::SetProperty(REFGUID, LPCDIPROPHEADER) { return Succeed(); }
HRESULT InputDeviceBase::SetDataFormat(LPCDIDATAFORMAT) { return Succeed(); }
HRESULT InputDeviceBase::SetEventNotification(HANDLE) { return Succeed(); }
HRESULT InputDeviceBase::SetCooperativeLevel(HWND, DWORD) { return Succeed(); }
HRESULT InputDeviceBase::GetObjectInfo(LPDIDEVICEOBJECTINSTANCEA, DWORD, DWORD) { return NotImplemented(); }
HRESULT InputDeviceBase::RunControlPanel(HWND, DWORD) { return Succeed(); }
HRESULT InputDeviceBase::Initialize(HINSTANCE, DWORD, REFGUID) { return Succeed(); }
// The effect pointer is not written, so a caller must go by the result code.
HRESULT InputDeviceBase::CreateEffect(REFGUID, LPCDIEFFECT, LPDIRECTINPUTEFFECT*, LPUNKNOWN) {
    return NotImplemented();
}
// Like the other enumerations, this one succeeds and finds nothing.
HRESULT InputDeviceBase::EnumEffects(LPDIENUMEFFECTSCALLBACKA, LPVOID, DWORD) { return Succeed(); }
HRESULT InputDeviceBase::GetEffectInfo(LPDIEFFECTINFOA, REFGUID) { return NotImplemented(); }
HRESULT InputDeviceBase::GetForceFeedbackState(LPDWORD) { return NotImplemented(); }
HRESULT InputDeviceBase::SendForceFeedbackCommand(DWORD) { return NotImplemented(); }
HRESULT InputDeviceBase::EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, LPVOID, DWORD) {
    return Succeed();
}
HRESULT InputDeviceBase::Escape(LPDIEFFESCAPE) { return NotImplemented(); }
HRESULT InputDeviceBase::SendDeviceData(DWORD, LPCDIDEVICEOBJECTDATA, LPDWORD, DWORD) { return NotImplemented(); }
HRESULT InputDeviceBase::EnumEffectsInFile(LPCSTR, LPDIENUMEFFECTSINFILECALLBACK, LPVOID, DWORD) { return Succeed(); }
HRESULT InputDeviceBase::WriteEffectToFile(LPCSTR, DWORD, LPDIFILEEFFECT, DWORD) { return NotImplemented(); }
HRESULT InputDeviceBase::BuildActionMap(LPDIACTIONFORMATA, LPCSTR, DWORD) { return NotImplemented(); }
HRESULT InputDeviceBase::SetActionMap(LPDIACTIONFORMATA, LPCSTR, DWORD) { return NotImplemented(); }
HRESULT InputDeviceBase::GetImageInfo(LPDIDEVICEIMAGEINFOHEADERA) { return NotImplemented(); }

}  // namespace kelvane::input
