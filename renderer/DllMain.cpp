#include <windows.h>

#include "../shared/Log.h"
#include "../shared/Settings.h"

using namespace kelvane;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        OpenLog(L"renderer");
        Log("Quellor %s renderer loaded", "1.0");
        LoadSettings(GetSettings());
    }
    return TRUE;
}
