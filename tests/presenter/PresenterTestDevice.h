#pragma once
// What the presenter's host and benchmark both need around a presenter: the window-message pump and the
// Direct3D 9Ex device the way the renderer's device makes it (windowed on a small window of its own, never
// presenting).

#include <windows.h>
#include <d3d9.h>

namespace kelvane::test {

// Handles every waiting message of this thread's windows.
void PumpMessages();

// Direct3D 9Ex and a device on deviceWindow; false (both left null) when either cannot be made.
bool CreatePresenterDevice9(HWND deviceWindow, IDirect3D9Ex** d3d9, IDirect3DDevice9Ex** device9);

} // namespace kelvane::test
