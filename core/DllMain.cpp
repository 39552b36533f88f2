#include <windows.h>

#include "../shared/Log.h"
#include "../shared/Paths.h"
#include "../shared/Settings.h"

using namespace kelvane;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        OpenLog(L"core");
        Log("Quellor %s core starting", "1.0");
        Log("Game dir: %ls", BaseFolder().c_str());
        LoadSettings(GetSettings());
    } else if (reason == DLL_PROCESS_DETACH) {
        Log("Shutdown");
    }
    return TRUE;
}
