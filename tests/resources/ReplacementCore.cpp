// A stand-in core for the replacement-texture tests: the shared state block and an image for one tag.
// Tag 3 has a 200 x 100 image, green above row 50 and blue below; every other tag has none.
#include <windows.h>

#include <vector>

#include "shared/CoreExports.h"

namespace {

kelvane::SharedState g_sharedState = kelvane::kInitialSharedState;
volatile LONG g_lookups = 0;

const std::vector<uint32_t>& Image() {
    static const std::vector<uint32_t> pixels = [] {
        std::vector<uint32_t> image(200 * 100);
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 200; ++x) image[y * 200 + x] = y < 50 ? 0xFF00FF00u : 0xFF0000FFu;
        }
        return image;
    }();
    return pixels;
}

}  // namespace

extern "C" {

__declspec(dllexport) kelvane::SharedState* __cdecl VarnKelvane_Shared() { return &g_sharedState; }

__declspec(dllexport) int32_t __cdecl VarnKelvane_GetReplacement(int32_t tag, kelvane::ReplacementImage* out) {
    InterlockedIncrement(&g_lookups);
    if (tag != 3 || !out) return 0;
    out->width = 200;
    out->height = 100;
    out->pixels = Image().data();
    return 1;
}

__declspec(dllexport) LONG __cdecl ReplacementCore_Lookups() { return g_lookups; }

}  // extern "C"
