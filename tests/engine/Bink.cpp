// Stand-in binkw32.dll: the movie library's two sound openers, which tell by their result which one ran.
#include <windows.h>

#include <cstdint>

#include "StandInCore.h"

// The opener's argument is the sound device the library may use; both return a handle-like 32-bit value.
extern "C" int32_t __stdcall BinkOpenWaveOut(uint32_t device) {
    StandIn_Journal("binkw32 BinkOpenWaveOut %u", device);
    return 1000 + int32_t(device);
}

extern "C" int32_t __stdcall BinkOpenDirectSound(uint32_t device) {
    StandIn_Journal("binkw32 BinkOpenDirectSound %u", device);
    return 2000 + int32_t(device);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
