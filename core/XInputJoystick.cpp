/*
 * Presents the first connected XInput pad as a DirectInput joystick with six axes and sixteen
 * buttons. RegisterGamepadDevice hands over a table of three functions that test for a pad,
 * enumerate it and create the device. Each GetDeviceState call looks for a pad through
 * FindXInputPad and passes its reading to FillJoystickState, which applies dead zones and the axis
 * range set through SetProperty. The XInput entry point and the log-once flags are shared atomics,
 * while the range belongs to each device object.
 */
#include "XInputJoystick.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "../shared/Log.h"
#include "DirectInputWrapper.h"
#include "InputDeviceBase.h"
#include "InputGuids.h"

namespace kelvane::gamepad {
namespace {

using input::ClearDeclared;
using input::FieldFits;
using input::VirtualGamepadGuid;

constexpr DWORD kGamepadDeviceType = 0x215;  // gamepad, standard subtype
constexpr DWORD kJoystickStateSize = sizeof(DIJOYSTATE);
static_assert(kJoystickStateSize == 80);
static_assert(sizeof(DIDEVICEINSTANCEA) == 580);
static_assert(sizeof(DIDEVICEOBJECTINSTANCEA) == 316);

constexpr float kLeftDeadZone = 0.15f;
constexpr float kRightDeadZone = 0.12f;
constexpr uint8_t kTriggerPressed = 40;  // a trigger above this presses its button
constexpr BYTE kPressed = 0x80;
// A hat value of zero would mean pointing up, so a cleared state is not enough to report a hat at
// rest.
constexpr DWORD kPovCentred = 0xFFFFFFFF;

// The XInput button behind each DirectInput button, in button order.
constexpr uint16_t kButtonSources[] = {
    0x2000,  // B
    0x4000,  // X
    0x1000,  // A
    0x8000,  // Y
    0x0100,  // left shoulder
    0x0200,  // right shoulder
    0,       // left trigger (pressed by its travel)
    0,       // right trigger
    0x0020,  // Back
    0x0040,  // left thumb
    0x0080,  // right thumb
    0x0010,  // Start
    0x0001,  // d-pad up
    0x0008,  // d-pad right
    0x0002,  // d-pad down
    0x0004,  // d-pad left
};
// Entries 6 and 7 of the table are zero, so their mask test gives false until FillJoystickState
// replaces it with the trigger travel. Moving those entries means changing the indices there too.
constexpr DWORD kButtonCount = sizeof(kButtonSources) / sizeof(kButtonSources[0]);
static_assert(kButtonCount == 16);
constexpr DWORD kAxisCount = 6;

// The XInput libraries, in the order they are tried.
constexpr const wchar_t* kXInputLibraries[] = {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll"};

std::atomic<XInputGetStateFn> g_getState{nullptr};
std::atomic<bool> g_reportedNoLibrary{false};
std::atomic<bool> g_reportedNoPad{false};

// Returns the cached entry point or searches the libraries in order. Threads may race through the
// search without harm, since they store an equivalent pointer. A failed search is not cached, so
// later calls try again, but the log line is written once.
XInputGetStateFn FindGetState() {
    if (XInputGetStateFn found = g_getState.load(std::memory_order_acquire)) return found;
    for (const wchar_t* name : kXInputLibraries) {
        // A library without the export stays loaded; nothing is ever unloaded here.
        HMODULE library = LoadLibraryW(name);
        if (!library) continue;
        auto getState =
            reinterpret_cast<XInputGetStateFn>(reinterpret_cast<void*>(GetProcAddress(library, "XInputGetState")));
        if (!getState) continue;
        g_getState.store(getState, std::memory_order_release);
        return getState;
    }
    if (!g_reportedNoLibrary.exchange(true)) {
        Log("Gamepad: no XInput library (xinput1_4.dll, xinput1_3.dll, xinput9_1_0.dll) provides XInputGetState");
    }
    return nullptr;
}

// The axis description of the six axes, in DIJOYSTATE order.
struct AxisObject {
    const GUID* type;
    const char* name;
};
// The index doubles as the field position: EnumObjects reports axis i at offset i * sizeof(LONG),
// which must match lX to lRz in DIJOYSTATE.
const AxisObject kAxes[kAxisCount] = {
    {&GUID_XAxis, "X"},   {&GUID_YAxis, "Y"},   {&GUID_ZAxis, "Z"},
    {&GUID_RxAxis, "RX"}, {&GUID_RyAxis, "RY"}, {&GUID_RzAxis, "RZ"},
};

// DIPROP_RANGE is the published property identifier 4, passed in place of a GUID's address.
bool IsRangeProperty(REFGUID property) { return reinterpret_cast<uintptr_t>(&property) == 4; }

// A reference-counted device whose private destructor forces its lifetime to end through Release.
// It needs no acquisition, since GetDeviceState asks XInput directly.
class XInputJoystick final : public input::InputDeviceBase {
public:
    XInputJoystick() = default;

    STDMETHOD_(ULONG, Release)() override {
        LONG count = InterlockedDecrement(&refCount_);
        if (count == 0) delete this;
        // The count is held in a local because the object, and refCount_ with it, may already be
        // gone here.
        return static_cast<ULONG>(count);
    }

    STDMETHOD(GetCapabilities)(LPDIDEVCAPS caps) override {
        if (!caps) return E_POINTER;
        DWORD declared = ClearDeclared(caps);
        // Fields are written one by one, subject to FieldFits, so a caller declaring a shorter
        // structure is not written past its end.
        if (FieldFits(declared, offsetof(DIDEVCAPS, dwFlags), sizeof(DWORD)))
            caps->dwFlags = DIDC_ATTACHED | DIDC_EMULATED;
        if (FieldFits(declared, offsetof(DIDEVCAPS, dwDevType), sizeof(DWORD))) caps->dwDevType = kGamepadDeviceType;
        if (FieldFits(declared, offsetof(DIDEVCAPS, dwAxes), sizeof(DWORD))) caps->dwAxes = kAxisCount;
        if (FieldFits(declared, offsetof(DIDEVCAPS, dwButtons), sizeof(DWORD))) caps->dwButtons = kButtonCount;
        // The d-pad appears as buttons 12 to 15 in zero-based order, so no hat is declared.
        if (FieldFits(declared, offsetof(DIDEVCAPS, dwPOVs), sizeof(DWORD))) caps->dwPOVs = 0;
        return DI_OK;
    }

    // Offers the axes, then the buttons, at the DIJOYSTATE offsets that GetDeviceState fills. One
    // structure is reused for all of them, so the callback must copy what it wants to keep.
    // Stopping early still returns DI_OK, and a filter for other kinds, such as hats, offers
    // nothing.
    STDMETHOD(EnumObjects)(LPDIENUMDEVICEOBJECTSCALLBACKA callback, LPVOID context, DWORD flags) override {
        if (!callback) return DI_OK;
        DIDEVICEOBJECTINSTANCEA object;
        auto offer = [&](const GUID& type, DWORD offset, DWORD objectType, const char* name) {
            std::memset(&object, 0, sizeof(object));
            object.dwSize = sizeof(object);
            object.guidType = type;
            object.dwOfs = offset;
            object.dwType = objectType;
            lstrcpynA(object.tszName, name, MAX_PATH);
            return callback(&object, context) != DIENUM_STOP;
        };
        // DIDFT_ALL is zero, so a bit test alone would miss it.
        if (flags == DIDFT_ALL || (flags & DIDFT_AXIS) != 0) {
            for (DWORD axis = 0; axis < kAxisCount; ++axis) {
                if (!offer(*kAxes[axis].type, axis * sizeof(LONG), DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(axis),
                           kAxes[axis].name))
                    return DI_OK;
            }
        }
        if (flags != DIDFT_ALL && (flags & DIDFT_BUTTON) == 0) return DI_OK;
        for (DWORD button = 0; button < kButtonCount; ++button) {
            char name[16];
            wsprintfA(name, "Button %lu", static_cast<unsigned long>(button + 1));
            if (!offer(GUID_Button, DIJOFS_BUTTON(button), DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(button), name))
                return DI_OK;
        }
        return DI_OK;
    }

    STDMETHOD(GetProperty)(REFGUID property, LPDIPROPHEADER header) override {
        // Unsupported properties are refused here, whereas SetProperty accepts and ignores them so
        // that a game's setup can continue.
        if (!IsRangeProperty(property) || !header) return E_NOTIMPL;
        // The range follows the header; a header that declares less has no room for it.
        if (header->dwSize < sizeof(DIPROPRANGE)) return DIERR_INVALIDPARAM;
        auto* range = reinterpret_cast<DIPROPRANGE*>(header);
        range->lMin = minimum_;
        range->lMax = maximum_;
        return DI_OK;
    }

    // The header's object selector is not read, so a range meant for one axis applies to all six.
    // GetProperty reports the same pair.
    STDMETHOD(SetProperty)(REFGUID property, LPCDIPROPHEADER header) override {
        if (!IsRangeProperty(property) || !header) return DI_OK;
        if (header->dwSize < sizeof(DIPROPRANGE)) return DIERR_INVALIDPARAM;
        const auto* range = reinterpret_cast<const DIPROPRANGE*>(header);
        // An empty or reversed range would map every position to one end, or wrap.
        if (range->lMin >= range->lMax) return DIERR_INVALIDPARAM;
        minimum_ = range->lMin;
        maximum_ = range->lMax;
        return DI_OK;
    }

    STDMETHOD(Acquire)() override { return DI_OK; }
    STDMETHOD(Unacquire)() override { return DI_OK; }

    // Succeeds even without a pad, reporting centred axes and released buttons. A buffer shorter
    // than DIJOYSTATE comes back as zeros; in a longer one, the bytes beyond that structure stay
    // zero.
    STDMETHOD(GetDeviceState)(DWORD size, LPVOID buffer) override {
        if (!buffer) return E_POINTER;
        std::memset(buffer, 0, size);
        XInputState pad{};
        const bool found = FindXInputPad(&pad) >= 0;
        if (size < kJoystickStateSize) return DI_OK;
        FillJoystickState(found ? &pad : nullptr, minimum_, maximum_, *static_cast<DIJOYSTATE*>(buffer));
        return DI_OK;
    }

    // No events are buffered, so a caller relying on buffered input sees an empty queue.
    STDMETHOD(GetDeviceData)(DWORD, LPDIDEVICEOBJECTDATA, LPDWORD count, DWORD) override {
        if (count) *count = 0;
        return DI_OK;
    }

    STDMETHOD(GetDeviceInfo)(LPDIDEVICEINSTANCEA instance) override {
        if (!instance) return E_POINTER;
        FillGamepadInstance(instance);
        return DI_OK;
    }

    STDMETHOD(Poll)() override { return DI_OK; }

private:
    ~XInputJoystick() = default;

    // One range for all six axes.
    int32_t minimum_ = -1000;
    int32_t maximum_ = 1000;
};

const input::VirtualPad kXInputPad = {IsGamepadConnected, EnumerateGamepadDevice, CreateXInputJoystick};

}  // namespace

// The caller ends the object's life through Release. No pad has to be connected at this point, as
// the device looks for one on each state request.
IDirectInputDevice8A* CreateXInputJoystick() {
    IDirectInputDevice8A* device = new XInputJoystick();
    Log("Gamepad: XInput controller served as DirectInput joystick");
    return device;
}

bool IsGamepadConnected() {
    XInputState state{};
    return FindXInputPad(&state) >= 0;
}

// Returns false when the callback asks to stop. The callback must not be null, and the instance
// lives on this stack frame, so its pointer is valid only during the call.
bool EnumerateGamepadDevice(LPDIENUMDEVICESCALLBACKA callback, LPVOID context) {
    DIDEVICEINSTANCEA instance;
    std::memset(&instance, 0, sizeof(instance));
    // The size must be set before the fill, because FillGamepadInstance learns from the structure
    // how much of it may be written.
    instance.dwSize = sizeof(instance);
    FillGamepadInstance(&instance);
    return callback(&instance, context) != DIENUM_STOP;
}

// Used by both enumeration and GetDeviceInfo, so a device describes itself with the same
// identifiers it was listed under.
void FillGamepadInstance(DIDEVICEINSTANCEA* instance) {
    DWORD declared = ClearDeclared(instance);
    if (FieldFits(declared, offsetof(DIDEVICEINSTANCEA, guidInstance), sizeof(GUID)))
        instance->guidInstance = VirtualGamepadGuid;
    if (FieldFits(declared, offsetof(DIDEVICEINSTANCEA, guidProduct), sizeof(GUID)))
        instance->guidProduct = VirtualGamepadGuid;
    if (FieldFits(declared, offsetof(DIDEVICEINSTANCEA, dwDevType), sizeof(DWORD)))
        instance->dwDevType = kGamepadDeviceType;
    if (FieldFits(declared, offsetof(DIDEVICEINSTANCEA, tszInstanceName), MAX_PATH))
        lstrcpynA(instance->tszInstanceName, kGamepadName, MAX_PATH);
    if (FieldFits(declared, offsetof(DIDEVICEINSTANCEA, tszProductName), MAX_PATH))
        lstrcpynA(instance->tszProductName, kGamepadName, MAX_PATH);
}

// Tries user indices 0 to 3 and returns the first that answers, or -1. With several pads the
// lowest index wins, and a pad plugged in later is picked up by the next call. On -1 after a
// completed scan the state is all zeros.
int FindXInputPad(XInputState* state) {
    XInputGetStateFn getState = FindGetState();
    if (!getState) return -1;
    for (DWORD index = 0; index < 4; ++index) {
        std::memset(state, 0, sizeof(*state));
        if (getState(index, state) == ERROR_SUCCESS) return static_cast<int>(index);
    }
    std::memset(state, 0, sizeof(*state));
    if (!g_reportedNoPad.exchange(true)) Log("Gamepad: no XInput controller connected");
    return -1;
}

StickPosition ApplyStickDeadZone(int16_t rawX, int16_t rawY, float deadZone) {
    const float fx = static_cast<float>(rawX) / 32767.0f;
    const float fy = static_cast<float>(rawY) / 32767.0f;
    const float m = static_cast<float>(std::sqrt(static_cast<double>(fx * fx + fy * fy)));
    // This also catches a centred stick, where the division by m below would be zero by zero.
    if (m <= deadZone) return {0.0f, 0.0f};
    // Corners can reach m = 1.41, so t is capped; full diagonal travel then gives about 0.71 on
    // each axis.
    const float t = std::min((m - deadZone) / (1.0f - deadZone), 1.0f);
    const float r = t * t * 0.5f + t * 0.5f;
    return {std::clamp(fx / m * r, -1.0f, 1.0f), std::clamp(fy / m * r, -1.0f, 1.0f)};
}

// The span is taken in 64 bits: maximum - minimum does not fit in int32 for ranges wider than 2^31, and the
// float result is clamped to the range before it becomes an integer again.
int32_t MapAxis(float v, int32_t minimum, int32_t maximum) {
    // For -1000..1000 the span is 2000, so v = 0.29 maps to 290 and v = -1 to -1000.
    const float span = static_cast<float>(static_cast<int64_t>(maximum) - static_cast<int64_t>(minimum));
    const float value = (v + 1.0f) * 0.5f * span + static_cast<float>(minimum);
    const double rounded =
        std::clamp(std::round(static_cast<double>(value)), static_cast<double>(minimum), static_cast<double>(maximum));
    return static_cast<int32_t>(rounded);
}

// Halves round away from zero: 0..255 centres at 128, and -1000..1000 at 0.
int32_t AxisCentre(int32_t minimum, int32_t maximum) {
    const double span = static_cast<double>(static_cast<int64_t>(maximum) - static_cast<int64_t>(minimum));
    return static_cast<int32_t>(std::round(span * 0.5 + static_cast<double>(minimum)));
}

void FillJoystickState(const XInputState* pad, int32_t minimum, int32_t maximum, DIJOYSTATE& state) {
    std::memset(&state, 0, sizeof(state));
    const int32_t centre = AxisCentre(minimum, maximum);
    for (DWORD& pov : state.rgdwPOV) pov = kPovCentred;  // the d-pad is reported as buttons
    if (!pad) {
        // Zero is not neutral for every range; with 0..65535 it would read as fully left and up.
        state.lX = state.lY = state.lZ = state.lRx = state.lRy = state.lRz = centre;
        return;
    }
    const StickPosition left = ApplyStickDeadZone(pad->thumbLX, pad->thumbLY, kLeftDeadZone);
    const StickPosition right = ApplyStickDeadZone(pad->thumbRX, pad->thumbRY, kRightDeadZone);
    // Both triggers share one axis: right alone goes to the maximum, left alone to the minimum,
    // and equal pulls cancel out. A left pull of 51 gives -0.2, or -200 in the default range.
    const float triggers = (static_cast<float>(pad->rightTrigger) - static_cast<float>(pad->leftTrigger)) / 255.0f;
    // Up on a pad's stick is positive; up on a joystick is negative.
    state.lX = MapAxis(left.x, minimum, maximum);
    state.lY = MapAxis(-left.y, minimum, maximum);
    state.lZ = MapAxis(triggers, minimum, maximum);
    state.lRx = MapAxis(right.x, minimum, maximum);
    state.lRy = MapAxis(-right.y, minimum, maximum);
    state.lRz = centre;
    for (DWORD button = 0; button < kButtonCount; ++button) {
        bool pressed = (pad->buttons & kButtonSources[button]) != 0;
        // The trigger buttons ignore the shared axis, so both can be held at once. A travel of 40
        // is released and 41 is pressed.
        if (button == 6) pressed = pad->leftTrigger > kTriggerPressed;
        if (button == 7) pressed = pad->rightTrigger > kTriggerPressed;
        state.rgbButtons[button] = pressed ? kPressed : 0;
    }
}

// Passes the address of a namespace-level constant, so the pointer stays valid while this module
// is loaded.
void RegisterGamepadDevice() { input::SetVirtualPad(&kXInputPad); }

}  // namespace kelvane::gamepad
