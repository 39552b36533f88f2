#pragma once
// The game's DirectInput 8 object: the system's own, wrapped so that the core decides which device
// objects the game gets (the raw-input mouse in place of the system mouse, the virtual pad as an extra
// joystick, the system's devices for everything else).
#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0800
#endif
#include <windows.h>

#include <dinput.h>

namespace kelvane::input {

// Takes over the caller's reference to the system object; the wrapper starts with a count of 1.
IDirectInput8A* CreateDirectInputWrapper(IDirectInput8A* real);

// How the wrapper reaches the virtual pad. Until a pad device is registered the wrapper never offers
// one and sends the pad's GUID to the system object like any other.
struct VirtualPad {
    bool (*isConnected)();                                                 // an XInput pad is there
    bool (*enumerate)(LPDIENUMDEVICESCALLBACKA callback, LPVOID context);  // false: callback said stop
    IDirectInputDevice8A* (*create)();                                     // a new pad device, count 1
};
void SetVirtualPad(const VirtualPad* pad);

}  // namespace kelvane::input
