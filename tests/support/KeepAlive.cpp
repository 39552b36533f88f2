// Stays running under Wine between tests so that explorer.exe, and with it the desktop, does not shut down
// and restart around every test process. A console program here would hang ctest; this one has a window.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"KelvaneKeepAlive";
    RegisterClassW(&windowClass);
    CreateWindowExW(0, L"KelvaneKeepAlive", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}
