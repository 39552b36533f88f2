#pragma once
// The game's mouse fed from Windows raw input: a time-critical thread gathers the mouse's packets into
// process-wide sums, and every RawMouseDevice hands them to the game as DirectInput data, with the
// configured sensitivity applied.
#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0800
#endif
#include <windows.h>

#include <dinput.h>

#include <cstdint>

namespace kelvane::input {

// One button transition as the raw-input thread queues it: the DirectInput offset of the button (12 to 16)
// and whether it went down.
struct MouseButtonEvent {
    uint32_t offset;
    uint8_t pressed;
};
static_assert(sizeof(MouseButtonEvent) == 8);

// A new device with reference count 1, an empty event queue and no remainders. The first device starts the
// raw-input thread when it is enabled.
IDirectInputDevice8A* CreateRawMouseDevice();

// Lets the first raw mouse device start the raw-input thread (raw mouse input was on at load). The thread
// starts with the game's first mouse rather than at load: a game that closes within moments of loading
// would otherwise have its exit race the thread's start, and under Wine that race can abort the process
// before the core's shutdown.
void EnableRawInputThread();

// Whether a window of this process owns the foreground.
bool IsGameForeground();

// Adds one mouse packet to the shared sums, or drops it (counted and, the first few times, logged) while
// no device is acquired or the game is not in the foreground. Nothing at all happens while the overlay is
// open. Runs on the raw-input thread; the window procedure calls it with IsGameForeground.
void GatherMousePacket(const RAWMOUSE& mouse, bool (*isForeground)());

// The raw-input thread: a message-only window that receives the mouse's packets even without focus. Runs
// until WM_QUIT reaches it or the process ends.
DWORD WINAPI RawInputThreadProc(void* parameter);

}  // namespace kelvane::input
