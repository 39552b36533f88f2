#pragma once
// Pieces the benchmark programs share: the clock, the message pump, their windows and the Direct3D 9Ex device
// a presenter is made on.
#include <windows.h>
#include <d3d9.h>

#include <cstdint>

namespace kelvane::test {

inline int64_t Now() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

inline double Frequency() {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
}

inline void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// A pop-up window at the screen's origin that never takes the foreground.
inline HWND MakeWindow(const wchar_t* title, int width, int height, bool visible) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KelvaneBenchWindow";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(WS_EX_NOACTIVATE, wc.lpszClassName, title, WS_POPUP, 0, 0, width, height, nullptr,
                                  nullptr, wc.hInstance, nullptr);
    if (window && visible) ShowWindow(window, SW_SHOWNOACTIVATE);
    Pump();
    return window;
}

// A windowed Direct3D 9Ex device with a 64 x 64 back buffer on the given window, as the renderer makes its own.
inline bool MakeDevice9(HWND deviceWindow, IDirect3D9Ex** d3d9, IDirect3DDevice9Ex** device9) {
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = 64;
    pp.BackBufferHeight = 64;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = deviceWindow;
    pp.Windowed = TRUE;
    return SUCCEEDED(Direct3DCreate9Ex(D3D_SDK_VERSION, d3d9)) &&
           SUCCEEDED((*d3d9)->CreateDeviceEx(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, deviceWindow,
                                             D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE, &pp, nullptr,
                                             device9));
}

}  // namespace kelvane::test
