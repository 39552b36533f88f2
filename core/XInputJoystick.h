#pragma once
// The first connected XInput controller, offered to the game as a DirectInput joystick: every state request
// asks the pad anew and reports it in the DIJOYSTATE layout (six axes, sixteen buttons). A pad that is not
// there reads as centred, so the game's poll loop never sees a failure.
#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0800
#endif
#include <windows.h>

#include <dinput.h>

#include <cstdint>

namespace kelvane::gamepad {

// One pad's state as XInputGetState reports it (16 bytes).
struct XInputState {
    uint32_t packetNumber;
    uint16_t buttons;
    uint8_t leftTrigger;   // 0..255
    uint8_t rightTrigger;  // 0..255
    int16_t thumbLX;
    int16_t thumbLY;
    int16_t thumbRX;
    int16_t thumbRY;
};
static_assert(sizeof(XInputState) == 16);

// XInputGetState(user index, state): ERROR_SUCCESS for a connected pad.
using XInputGetStateFn = DWORD(WINAPI*)(DWORD userIndex, XInputState* state);

constexpr const char* kGamepadName = "Varn Kelvane Gamepad (XInput)";

// A new pad device with reference count 1 and the range -1000..1000; logs each creation.
IDirectInputDevice8A* CreateXInputJoystick();
// Whether FindXInputPad finds a pad.
bool IsGamepadConnected();
// Hands the pad's device instance to an EnumDevices callback; false when the callback asked to stop.
bool EnumerateGamepadDevice(LPDIENUMDEVICESCALLBACKA callback, LPVOID context);
// Clears the instance over its declared size, writes the size back and describes the pad in it.
void FillGamepadInstance(DIDEVICEINSTANCEA* instance);
// The first user index (0..3) with a connected pad, its state in state; -1 when there is none or no XInput
// library provides XInputGetState (the search for one is repeated at the next call).
int FindXInputPad(XInputState* state);

struct StickPosition {
    float x;
    float y;
};
// A stick's raw position with a circular dead zone and a soft response curve: both outputs in [-1, 1].
StickPosition ApplyStickDeadZone(int16_t rawX, int16_t rawY, float deadZone);

// The axis value for v in [-1, 1] in the range minimum..maximum (minimum below maximum), and the range's
// centre. Neither overflows for any pair of int32 bounds.
int32_t MapAxis(float v, int32_t minimum, int32_t maximum);
int32_t AxisCentre(int32_t minimum, int32_t maximum);
// The joystick state the game reads for a pad's state, or for no pad at all (null: centred, nothing pressed).
void FillJoystickState(const XInputState* pad, int32_t minimum, int32_t maximum, DIJOYSTATE& state);

// Lets the DirectInput wrapper offer and create the pad.
void RegisterGamepadDevice();

}  // namespace kelvane::gamepad
