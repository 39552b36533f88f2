/*
 * Tests the swap effect, back buffer count and full-screen interval together, and logs the values
 * only when the answer is no.
 */
#include "PresentParameters.h"

#include "../shared/Log.h"

namespace kelvane::d3d8 {

namespace {

constexpr UINT kMostBackBuffers = 3;

// The intervals are separate bits, so a combination such as ONE | TWO (0x3) matches no case and is
// refused.
bool IntervalKnown(UINT interval) {
    switch (interval) {
    case D3DPRESENT_INTERVAL_DEFAULT:
    case D3DPRESENT_INTERVAL_ONE:
    case D3DPRESENT_INTERVAL_TWO:
    case D3DPRESENT_INTERVAL_THREE:
    case D3DPRESENT_INTERVAL_FOUR:
    case D3DPRESENT_INTERVAL_IMMEDIATE:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool PresentParametersAccepted(const d8::D3DPRESENT_PARAMETERS& parameters) {
    const d8::D3DSWAPEFFECT swap = parameters.SwapEffect;
    // A zeroed structure fails here, since DISCARD is 1.
    const bool swapKnown = swap >= d8::D3DSWAPEFFECT_DISCARD && swap <= d8::D3DSWAPEFFECT_COPY_VSYNC;
    const bool copies = swap == d8::D3DSWAPEFFECT_COPY || swap == d8::D3DSWAPEFFECT_COPY_VSYNC;
    // A count of 0 passes; 2 passes with DISCARD but not with COPY. Windowed mode skips the
    // interval test.
    const bool accepted = swapKnown && parameters.BackBufferCount <= kMostBackBuffers &&
                          !(copies && parameters.BackBufferCount > 1) &&
                          (parameters.Windowed || IntervalKnown(parameters.FullScreen_PresentationInterval));
    if (!accepted) {
        Log("Present parameters refused: swap=%d backbuffers=%u windowed=%d interval=0x%08x", int(swap),
            parameters.BackBufferCount, int(parameters.Windowed), parameters.FullScreen_PresentationInterval);
    }
    return accepted;
}

}  // namespace kelvane::d3d8
