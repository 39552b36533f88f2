#include "Overlay.h"

namespace kelvane::d3d8 {

// Nothing is drawn yet: the overlay's window, pages and fonts come later; the presenter already makes every call.
bool Overlay::Initialize(HWND, ID3D11Device*, ID3D11DeviceContext*)
{
    initialised = true;
    return true;
}

void Overlay::Render(uint32_t, uint32_t) {}

// Holds nothing of the swap chain yet.
void Overlay::ReleaseSwapChainReferences() {}

void Overlay::Shutdown()
{
    initialised = false;
}

Overlay& GetOverlay()
{
    static Overlay overlay;
    return overlay;
}

} // namespace kelvane::d3d8
