#pragma once
// What the core's own DirectInput devices (the raw-input mouse, the virtual pad) have in common: the
// reference count, the device interface's QueryInterface, and one routine per result for the many slots
// a mouse or a pad does not support.
#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0800
#endif
#include <windows.h>

#include <dinput.h>

namespace kelvane::input {

// The one reference-count increment every interface object of the core uses.
ULONG IncrementReference(volatile LONG& count);

// A structure handed in by the caller is cleared over the size its first field declares, and that size is
// written back. Returns the declared size.
DWORD ClearDeclared(void* structure);

// Whether a field (offset, size) lies inside the part of a structure its caller declared: a caller that
// declares an older, shorter structure must not have the bytes after it overwritten.
inline bool FieldFits(DWORD declared, size_t offset, size_t size) { return offset + size <= declared; }

class InputDeviceBase : public IDirectInputDevice8A {
public:
    // IUnknown and IDirectInputDevice8A give this object; anything else E_NOINTERFACE.
    STDMETHOD(QueryInterface)(REFIID riid, void** out) override;
    STDMETHOD_(ULONG, AddRef)() override;

    // Stubs shared by every device of the core (the same results for the mouse and the pad).
    STDMETHOD(EnumObjects)(LPDIENUMDEVICEOBJECTSCALLBACKA, LPVOID, DWORD) override;
    STDMETHOD(GetProperty)(REFGUID, LPDIPROPHEADER) override;
    STDMETHOD(SetProperty)(REFGUID, LPCDIPROPHEADER) override;
    STDMETHOD(SetDataFormat)(LPCDIDATAFORMAT) override;
    STDMETHOD(SetEventNotification)(HANDLE) override;
    STDMETHOD(SetCooperativeLevel)(HWND, DWORD) override;
    STDMETHOD(GetObjectInfo)(LPDIDEVICEOBJECTINSTANCEA, DWORD, DWORD) override;
    STDMETHOD(RunControlPanel)(HWND, DWORD) override;
    STDMETHOD(Initialize)(HINSTANCE, DWORD, REFGUID) override;
    STDMETHOD(CreateEffect)(REFGUID, LPCDIEFFECT, LPDIRECTINPUTEFFECT*, LPUNKNOWN) override;
    STDMETHOD(EnumEffects)(LPDIENUMEFFECTSCALLBACKA, LPVOID, DWORD) override;
    STDMETHOD(GetEffectInfo)(LPDIEFFECTINFOA, REFGUID) override;
    STDMETHOD(GetForceFeedbackState)(LPDWORD) override;
    STDMETHOD(SendForceFeedbackCommand)(DWORD) override;
    STDMETHOD(EnumCreatedEffectObjects)(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, LPVOID, DWORD) override;
    STDMETHOD(Escape)(LPDIEFFESCAPE) override;
    STDMETHOD(SendDeviceData)(DWORD, LPCDIDEVICEOBJECTDATA, LPDWORD, DWORD) override;
    STDMETHOD(EnumEffectsInFile)(LPCSTR, LPDIENUMEFFECTSINFILECALLBACK, LPVOID, DWORD) override;
    STDMETHOD(WriteEffectToFile)(LPCSTR, DWORD, LPDIFILEEFFECT, DWORD) override;
    STDMETHOD(BuildActionMap)(LPDIACTIONFORMATA, LPCSTR, DWORD) override;
    STDMETHOD(SetActionMap)(LPDIACTIONFORMATA, LPCSTR, DWORD) override;
    STDMETHOD(GetImageInfo)(LPDIDEVICEIMAGEINFOHEADERA) override;

protected:
    // Not virtual: the interface table holds exactly the interface's slots; each device's Release frees
    // its own type.
    InputDeviceBase() = default;
    ~InputDeviceBase() = default;

    volatile LONG refCount_ = 1;
};

}  // namespace kelvane::input
