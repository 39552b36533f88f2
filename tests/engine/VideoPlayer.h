#pragma once
// The stand-in WinDrv's movie player and movie sound, and the stand-in D3DDrv's movie frame copy: what reached
// them, for tests to read back.
#include <cstdint>

namespace standin {

struct VideoPlayerRecord {
    int32_t opens;  // Open calls that reached the player
    char lastOpened[128];
    int32_t plays;
    int32_t statusCalls;
    int32_t soundResult;  // what the movie library's sound opener returned to WinDrv (see Bink.cpp)
};

struct MovieCopyRecord {
    int32_t copies;
    float aspectDuringCopy;  // the shared state's movieAspect while the engine copied the frame
    uint32_t tickStampDuringCopy;
};

// WinDrv.dll (plain names).
using VideoPlayerRecordFn = VideoPlayerRecord*(__cdecl*)();
// The engine opens the movie sound through the library it imports it from; returns the opener's result.
using OpenMovieSoundFn = int32_t(__cdecl*)(uint32_t device);
// D3DDrv.dll (plain names): where the shared state is (the host hands over the core's), and the record.
using SetSharedStateFn = void(__cdecl*)(void* sharedState);
using MovieCopyRecordFn = MovieCopyRecord*(__cdecl*)();

}  // namespace standin
