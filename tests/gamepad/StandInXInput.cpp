// Stand-in for the system's XInput library, copied into a test's game folder under the names the core tries
// (xinput1_4.dll, xinput1_3.dll, xinput9_1_0.dll) and loaded in place of the system's through the process's
// DLL overrides. The pads it reports are fed by the test: "pads.txt" beside the executable gives their state
// when the library loads, and StandInXInput_SetPad changes it afterwards. Every XInputGetState call is counted.
#include <windows.h>

#include <cstdio>

#include "core/XInputJoystick.h"

using kelvane::gamepad::XInputState;

namespace {

struct PadSlot {
    bool connected;
    XInputState state;
};

PadSlot g_pads[4] = {};
volatile LONG g_calls = 0;
volatile LONG g_packet = 0;

// One line per pad: "index connected lx ly rx ry lt rt buttons" (buttons in hex).
void ReadPadsFile() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    wchar_t* slash = wcsrchr(path, L'\\');
    if (!slash) return;
    lstrcpyW(slash + 1, L"pads.txt");
    FILE* file = _wfopen(path, L"r");
    if (!file) return;
    unsigned index, connected, buttons;
    int lx, ly, rx, ry;
    unsigned lt, rt;
    while (fscanf(file, "%u %u %d %d %d %d %u %u %x", &index, &connected, &lx, &ly, &rx, &ry, &lt, &rt, &buttons) ==
           9) {
        if (index >= 4) continue;
        g_pads[index].connected = connected != 0;
        g_pads[index].state = XInputState{0,
                                          static_cast<uint16_t>(buttons),
                                          static_cast<uint8_t>(lt),
                                          static_cast<uint8_t>(rt),
                                          static_cast<int16_t>(lx),
                                          static_cast<int16_t>(ly),
                                          static_cast<int16_t>(rx),
                                          static_cast<int16_t>(ry)};
    }
    fclose(file);
}

}  // namespace

extern "C" DWORD WINAPI StandIn_XInputGetState(DWORD userIndex, XInputState* state) {
    InterlockedIncrement(&g_calls);
    if (userIndex >= 4 || !state) return ERROR_BAD_ARGUMENTS;
    if (!g_pads[userIndex].connected) return ERROR_DEVICE_NOT_CONNECTED;
    *state = g_pads[userIndex].state;
    state->packetNumber = static_cast<uint32_t>(InterlockedIncrement(&g_packet));
    return ERROR_SUCCESS;
}

// A pad plugged in (connected non-zero, with that state) or pulled out.
extern "C" void StandInXInput_SetPad(DWORD userIndex, int connected, const XInputState* state) {
    if (userIndex >= 4) return;
    g_pads[userIndex].connected = connected != 0;
    if (state) g_pads[userIndex].state = *state;
}

// XInputGetState calls so far.
extern "C" LONG StandInXInput_Calls() { return g_calls; }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        ReadPadsFile();
    }
    return TRUE;
}
