// Stand-in Core.dll's console command path: the static UObject::StaticExec that every typed command goes
// through, and the engine's log device GLog that it writes its answers to. StaticExec records each command
// with the device it was given, so that tests see what reached the engine and through which device.
#define STANDIN_BUILDING_CORE
#include <windows.h>

#include "StandInCore.h"

namespace {

// The engine's log device: an object with a table of virtual functions, none of which the core calls.
struct OutputDevice {
    void** vtable;
    int32_t lines;
};
void* g_outputTable[4] = {};
OutputDevice g_logDevice = {g_outputTable, 0};

}  // namespace

// The log device pointer, exported as data; a test may set it to null.
extern "C" void* GLog;
void* GLog = &g_logDevice;

// UObject::StaticExec(command, output device) -> whether a handler took the command (SET always is).
extern "C" STANDIN_HOOKABLE int32_t __cdecl UObject_StaticExec(const char* command, void* output) {
    StandIn_Journal("UObject::StaticExec %s output=%s", command ? command : "(null)",
                    output == &g_logDevice ? "GLog"
                    : output               ? "other"
                                           : "null");
    if (output == &g_logDevice) ++g_logDevice.lines;
    return command && _strnicmp(command, "SET ", 4) == 0 ? 1 : 0;
}
