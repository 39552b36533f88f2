#include "core/IntroSkip.h"

#include "core/HookToolkit.h"
#include "core/Installers.h"
#include "shared/Log.h"
#include "shared/Settings.h"

#include <cstdint>
#include <cstring>

namespace kelvane {

namespace {

struct IntroMoviePrefix {
    const char* text;
    size_t length;
};

// Lower case, compared in this order.
constexpr IntroMoviePrefix IntroMoviePrefixes[] = {{"qel", 3}, {"devor", 5}, {"nvidia", 6}};

constexpr const char kOpenName[] = "?Open@UPCVideoPlayerDevice@@UAEHPBD@Z";
constexpr const char kPlayName[] = "?Play@UPCVideoPlayerDevice@@UAEXXZ";
constexpr const char kGetStatusName[] = "?uiGetStatus@UPCVideoPlayerDevice@@UAEIXZ";

using OpenFn = int32_t(KELVANE_THISCALL*)(void* device, const char* fileName);
using PlayFn = void(KELVANE_THISCALL*)(void* device);
using GetStatusFn = uint32_t(KELVANE_THISCALL*)(void* device);

OpenFn g_open = nullptr;
PlayFn g_play = nullptr;
GetStatusFn g_getStatus = nullptr;

// Set while a skipped movie stands in for an opened one, until the engine asks for its status.
bool IntroSkipFlag = false;

// Engine strings are 8-bit in the game's code page: only A-Z fold, so no byte indexes a table with a sign and no
// locale changes the result.
char FoldAsciiCase(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
}

int32_t KELVANE_THISCALL OpenDetour(void* device, const char* fileName) {
    if (GetSettings().SkipIntro && fileName != nullptr && IsIntroMovie(fileName)) {
        Log("Skipping intro movie %s", fileName);
        IntroSkipFlag = true;
        return 1;
    }
    IntroSkipFlag = false;
    return g_open(device, fileName);
}

void KELVANE_THISCALL PlayDetour(void* device) {
    if (IntroSkipFlag) return;
    g_play(device);
}

uint32_t KELVANE_THISCALL GetStatusDetour(void* device) {
    if (IntroSkipFlag) {
        IntroSkipFlag = false;
        return 0;
    }
    return g_getStatus(device);
}

template <typename Fn>
void HookWinDrv(const char* name, Fn detour, Fn* trampoline) {
    if (void* target = FindExport("WinDrv.dll", name)) InstallHook(target, detour, trampoline, name);
}

}  // namespace

bool IsIntroMovie(const char* fileName) {
    if (fileName == nullptr) return false;
    const char* base = fileName;
    for (const char* c = fileName; *c != '\0'; ++c) {
        if (*c == '\\' || *c == '/') base = c + 1;
    }
    char folded[64] = {};
    for (size_t i = 0; i < sizeof(folded) - 1 && base[i] != '\0'; ++i) folded[i] = FoldAsciiCase(base[i]);
    for (const IntroMoviePrefix& prefix : IntroMoviePrefixes) {
        if (std::strncmp(folded, prefix.text, prefix.length) == 0) return true;
    }
    return false;
}

void InstallIntroSkipHooks() {
    HookWinDrv(kOpenName, OpenDetour, &g_open);
    HookWinDrv(kPlayName, PlayDetour, &g_play);
    HookWinDrv(kGetStatusName, GetStatusDetour, &g_getStatus);
}

}  // namespace kelvane
