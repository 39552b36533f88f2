// The stand-in WinDrv's movie player device: opens, plays and reports the status of one movie at a time, and
// the engine's opening of the movie sound through the movie library it imports.
#include <windows.h>

#include <cstdio>

#include "StandInCore.h"
#include "VideoPlayer.h"

using namespace standin;

// Imported by name from binkw32.dll, as the game's window module does.
extern "C" __declspec(dllimport) int32_t __stdcall _BinkOpenDirectSound(uint32_t device);

namespace {

VideoPlayerRecord g_record;
bool g_playing = false;

}  // namespace

extern "C" {

// UPCVideoPlayerDevice::Open(file name) -> success.
STANDIN_THISCALL STANDIN_HOOKABLE int32_t UPCVideoPlayerDevice_Open(void* device, const char* fileName) {
    ++g_record.opens;
    snprintf(g_record.lastOpened, sizeof(g_record.lastOpened), "%s", fileName ? fileName : "(null)");
    g_playing = false;
    StandIn_Journal("UPCVideoPlayerDevice::Open %s", g_record.lastOpened);
    return 1;
}

// UPCVideoPlayerDevice::Play().
STANDIN_THISCALL STANDIN_HOOKABLE void UPCVideoPlayerDevice_Play(void* device) {
    ++g_record.plays;
    g_playing = true;
    StandIn_Journal("UPCVideoPlayerDevice::Play");
}

// UPCVideoPlayerDevice::uiGetStatus() -> 0 when the movie has finished, 1 while it plays.
STANDIN_THISCALL STANDIN_HOOKABLE uint32_t UPCVideoPlayerDevice_uiGetStatus(void* device) {
    ++g_record.statusCalls;
    StandIn_Journal("UPCVideoPlayerDevice::uiGetStatus");
    return g_playing ? 1u : 0u;
}

int32_t __cdecl StandInOpenMovieSound(uint32_t device) {
    g_record.soundResult = _BinkOpenDirectSound(device);
    return g_record.soundResult;
}

VideoPlayerRecord* __cdecl StandInVideoPlayerRecord() { return &g_record; }

}  // extern "C"
