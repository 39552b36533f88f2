/*
 * Drains the calling thread's message queue without blocking, and builds a small windowed Direct3D
 * 9Ex device; a failure releases whatever was already made, so the caller never holds half a pair.
 */
#include "PresenterTestDevice.h"

namespace kelvane::test {

void PumpMessages()
{
    MSG msg;
    // The null window filter also lets thread messages through.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool CreatePresenterDevice9(HWND deviceWindow, IDirect3D9Ex** d3d9, IDirect3DDevice9Ex** device9)
{
    *d3d9 = nullptr;
    *device9 = nullptr;
    if (FAILED(Direct3DCreate9Ex(D3D_SDK_VERSION, d3d9))) {
        *d3d9 = nullptr;
        return false;
    }
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = 64;
    pp.BackBufferHeight = 64;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = deviceWindow;
    pp.Windowed = TRUE;
    // D3DCREATE_FPU_PRESERVE keeps Direct3D from switching the thread to single precision, which
    // would alter the caller's double arithmetic.
    if (FAILED((*d3d9)->CreateDeviceEx(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, deviceWindow,
                                       D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE, &pp, nullptr,
                                       device9))) {
        *device9 = nullptr;
        (*d3d9)->Release();
        *d3d9 = nullptr;
        return false;
    }
    return true;
}

} // namespace kelvane::test
