#include "DirectInputWrapper.h"

#include "../shared/Log.h"
#include "../shared/Settings.h"
#include "InputDeviceBase.h"
#include "InputGuids.h"
#include "RawMouseDevice.h"

namespace kelvane::input {
namespace {

const VirtualPad* g_virtualPad = nullptr;

// Passes each device of the system's enumeration on to the game's callback, and remembers when that
// callback asked to stop, so that no later pass calls it again.
struct EnumerationRelay {
    LPDIENUMDEVICESCALLBACKA callback;
    LPVOID context;
    bool stopped;
};

BOOL CALLBACK RelayDevice(LPCDIDEVICEINSTANCEA instance, LPVOID relayPointer) {
    auto* relay = static_cast<EnumerationRelay*>(relayPointer);
    if (relay->stopped) return DIENUM_STOP;
    if (relay->callback(instance, relay->context) == DIENUM_STOP) {
        relay->stopped = true;
        return DIENUM_STOP;
    }
    return DIENUM_CONTINUE;
}

// A C caller can pass a null interface id or device GUID where C++ sees a reference. The empty asm keeps the
// compiler from assuming that the address of a reference is never null.
bool IsNullGuid(const GUID& guid) {
    const GUID* address = &guid;
    __asm__("" : "+r"(address));
    return address == nullptr;
}

bool IsPadDeviceType(DWORD type) {
    return type == DI8DEVCLASS_ALL || type == DI8DEVCLASS_GAMECTRL || type == DI8DEVTYPE_JOYSTICK ||
           type == DI8DEVTYPE_GAMEPAD;
}

class DirectInputWrapper final : public IDirectInput8A {
public:
    explicit DirectInputWrapper(IDirectInput8A* real) : real_(real) {}

    STDMETHOD(QueryInterface)(REFIID riid, void** out) override {
        if (!out || IsNullGuid(riid)) return E_POINTER;
        if (SameGuid(riid, kIidUnknown) || SameGuid(riid, kIidDirectInput8A)) {
            *out = static_cast<IDirectInput8A*>(this);
            IncrementReference(refCount_);
            return DI_OK;
        }
        return real_->QueryInterface(riid, out);
    }

    STDMETHOD_(ULONG, AddRef)() override { return IncrementReference(refCount_); }

    STDMETHOD_(ULONG, Release)() override {
        LONG count = InterlockedDecrement(&refCount_);
        if (count == 0) {
            real_->Release();
            delete this;
        }
        return static_cast<ULONG>(count);
    }

    STDMETHOD(CreateDevice)(REFGUID rguid, LPDIRECTINPUTDEVICE8A* out, LPUNKNOWN outer) override {
        if (IsNullGuid(rguid)) {
            if (out) *out = nullptr;
            return E_POINTER;
        }
        if (!out) return real_->CreateDevice(rguid, out, outer);
        const VirtualPad* pad = g_virtualPad;
        if (pad && SameGuid(rguid, VirtualGamepadGuid)) {
            *out = pad->create();
            return *out ? DI_OK : DIERR_OUTOFMEMORY;
        }
        if ((SameGuid(rguid, kSysMouse) || SameGuid(rguid, kSysMouseEm) || SameGuid(rguid, kSysMouseEm2)) &&
            GetSettings().RawMouse) {
            *out = CreateRawMouseDevice();
            Log("Mouse device served by Raw Input");
            return DI_OK;
        }
        return real_->CreateDevice(rguid, out, outer);
    }

    STDMETHOD(EnumDevices)(DWORD type, LPDIENUMDEVICESCALLBACKA callback, LPVOID context, DWORD flags) override {
        const VirtualPad* pad = g_virtualPad;
        // Without a callback there is nothing to offer the pad to: the system object reports the error.
        const bool offerPad = callback && pad && IsPadDeviceType(type) && GetSettings().GamepadEnabled &&
                              pad->isConnected();
        if (!offerPad) return real_->EnumDevices(type, callback, context, flags);

        if (!pad->enumerate(callback, context)) return DI_OK;
        // Real game controllers are never listed beside the pad.
        if (type != DI8DEVCLASS_ALL) return DI_OK;

        EnumerationRelay relay{callback, context, false};
        HRESULT keyboards = real_->EnumDevices(DI8DEVCLASS_KEYBOARD, RelayDevice, &relay, flags);
        if (FAILED(keyboards)) return keyboards;
        if (keyboards != DI_OK || relay.stopped) return DI_OK;
        return real_->EnumDevices(DI8DEVCLASS_POINTER, RelayDevice, &relay, flags);
    }

    STDMETHOD(GetDeviceStatus)(REFGUID instance) override { return real_->GetDeviceStatus(instance); }
    STDMETHOD(RunControlPanel)(HWND owner, DWORD flags) override { return real_->RunControlPanel(owner, flags); }
    STDMETHOD(Initialize)(HINSTANCE instance, DWORD version) override { return real_->Initialize(instance, version); }
    STDMETHOD(FindDevice)(REFGUID rguid, LPCSTR name, LPGUID instance) override {
        return real_->FindDevice(rguid, name, instance);
    }
    STDMETHOD(EnumDevicesBySemantics)
    (LPCSTR user, LPDIACTIONFORMATA format, LPDIENUMDEVICESBYSEMANTICSCBA callback, LPVOID context,
     DWORD flags) override {
        return real_->EnumDevicesBySemantics(user, format, callback, context, flags);
    }
    STDMETHOD(ConfigureDevices)
    (LPDICONFIGUREDEVICESCALLBACK callback, LPDICONFIGUREDEVICESPARAMSA parameters, DWORD flags,
     LPVOID context) override {
        return real_->ConfigureDevices(callback, parameters, flags, context);
    }

private:
    ~DirectInputWrapper() = default;

    volatile LONG refCount_ = 1;
    IDirectInput8A* real_;  // owned: released with the wrapper's last reference
};

}  // namespace

IDirectInput8A* CreateDirectInputWrapper(IDirectInput8A* real) { return new DirectInputWrapper(real); }

void SetVirtualPad(const VirtualPad* pad) { g_virtualPad = pad; }

}  // namespace kelvane::input
