// The core's entry point: start-up inside the game's process.
#include <windows.h>

#include "../shared/Log.h"
#include "../shared/Paths.h"
#include "../shared/Settings.h"
#include "CoreSettingsSave.h"
#include "HookToolkit.h"
#include "Installers.h"
#include "NativeMenu.h"
#include "XInputJoystick.h"

using namespace kelvane;

namespace {

// The game's modules as they are at start-up; the image size and link time come from the module's headers.
void LogGameModules() {
    for (const char* name :
         {"Varn.exe", "Core.dll", "Engine.dll", "WinDrv.dll", "Window.dll", "GUI.dll", "D3DDrv.dll"}) {
        HMODULE module = GetModuleHandleA(name);
        if (!module) {
            Log("  %-12s not loaded", name);
            continue;
        }
        auto* base = reinterpret_cast<const BYTE*>(module);
        auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        unsigned long size = 0, timestamp = 0;
        if (dos->e_magic == IMAGE_DOS_SIGNATURE && nt->Signature == IMAGE_NT_SIGNATURE) {
            size = nt->OptionalHeader.SizeOfImage;
            timestamp = nt->FileHeader.TimeDateStamp;
        }
        Log("  %-12s base=%p size=0x%08lx timestamp=0x%08lx", name, static_cast<const void*>(module), size, timestamp);
    }
}

void StartUp(HINSTANCE instance) {
    DisableThreadLibraryCalls(instance);
    OpenLog(L"core");
    Log("Quellor %s core starting", "1.0");
    Log("Game dir: %ls", BaseFolder().c_str());
    LoadCoreSettings();
    // The restart marks of the menu rows compare against the settings the game was started with.
    GetStartupSettings();
    LogGameModules();
    // The pad is offered whether or not the engine can be patched.
    gamepad::RegisterGamepadDevice();
    if (!SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2))
        Log("SetThreadDpiAwarenessContext failed (%lu)", GetLastError());
    if (!InitHooking()) return;
    // Each installer reports its own failures; one that fails does not stop the others.
    InstallEngineConfigOverrides();
    InstallWindowHooks();
    InstallCanvasHooks();
    InstallFOVHooks();
    InstallMouseHooks();
    InstallIntroSkipHooks();
    InstallMenuCursorHooks();
    InstallTickRateHooks();
    InstallFontTextureHooks();
    InstallMovieHooks();
    InstallSaveBackup();
    InstallGamepadBindingHooks();
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        StartUp(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        // Nothing is undone: the game is ending. A non-null reserved pointer means the whole process ends,
        // and the threads the system killed first may have left the log locked.
        if (reserved) {
            LogAtProcessExit("Shutdown");
        } else {
            Log("Shutdown");
        }
    }
    return TRUE;
}
