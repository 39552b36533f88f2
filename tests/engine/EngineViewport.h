#pragma once
// The stand-in Engine's console path, canvas and camera: what the engine did, for tests to read back.
#include <cstdint>

namespace standin {

struct EngineViewportRecord {
    int32_t execCalls;        // commands that reached the engine's own UViewport::Exec
    char lastExec[128];       // the last of them
    int32_t unrecognized;     // commands no handler took
    char consoleOutput[256];  // the console's last line
};

using ConsoleCommandFn = int32_t(__cdecl*)(void* viewport, const char* command);
using EngineViewportRecordFn = EngineViewportRecord*(__cdecl*)();

}  // namespace standin
