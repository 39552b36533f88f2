// Movies: the frame's aspect ratio and a time stamp are published while the game's Direct3D module copies a
// movie frame to the screen (the renderer letterboxes it and keeps its language strip hidden), and the movie
// library's sound goes through its wave-out output instead of its DirectSound output.
#include "core/HookToolkit.h"
#include "core/Installers.h"
#include "shared/CoreExports.h"

#include <windows.h>

#include <cstdint>

namespace kelvane {

namespace {

constexpr const char kVideoCopyName[] = "?Video_CopyTexToScreen@UD3DRenderDevice@@UAEXHHHH@Z";

using VideoCopyFn = void(KELVANE_THISCALL*)(void* device, int32_t a, int32_t b, int32_t c, int32_t d);
VideoCopyFn g_videoCopy = nullptr;

// a and b are the movie frame's width and height.
void KELVANE_THISCALL VideoCopyTexToScreenDetour(void* device, int32_t a, int32_t b, int32_t c, int32_t d) {
    SharedState* shared = VarnKelvane_Shared();
    shared->movieAspect = a > 0 && b > 0 ? static_cast<float>(a) / static_cast<float>(b) : 0.0f;
    shared->movieTickStamp = GetTickCount();
    g_videoCopy(device, a, b, c, d);
    shared->movieAspect = 0.0f;
}

void InstallVideoCopyHooks() {
    if (void* target = FindExport("D3DDrv.dll", kVideoCopyName))
        InstallHook(target, VideoCopyTexToScreenDetour, &g_videoCopy, kVideoCopyName);
}

}  // namespace

void InstallMovieHooks() {
    // Both openers take the same argument and give the same result; without the library or its wave-out
    // opener the engine's own choice stays.
    if (HMODULE bink = GetModuleHandleA("binkw32.dll")) {
        if (void* waveOut = reinterpret_cast<void*>(GetProcAddress(bink, "_BinkOpenWaveOut@4")))
            RedirectImport("WinDrv.dll", "binkw32.dll", "_BinkOpenDirectSound@4", waveOut);
    }
    RunWhenModuleLoaded("D3DDrv.dll", InstallVideoCopyHooks);
}

}  // namespace kelvane
