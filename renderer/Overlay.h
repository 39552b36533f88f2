#pragma once
// The settings overlay drawn over presented frames. One process-wide instance, reached through GetOverlay; the
// presenter sets it up with its swap chain, draws it each frame and shuts it down when it goes.

#include <windows.h>
#include <d3d11.h>

#include <cstdint>

namespace kelvane::d3d8 {

class Overlay {
public:
    // Sets the overlay up on the game window and the presenter's device; does nothing when already set up.
    bool Initialize(HWND gameWindow, ID3D11Device* device, ID3D11DeviceContext* context);
    // Draws the overlay into the bound back buffer (width x height: the swap chain's size).
    void Render(uint32_t width, uint32_t height);
    // Undoes Initialize while the presenter's device still exists.
    void Shutdown();
    // Lets go of every reference to the swap chain's buffers (views, the buffers themselves): the presenter
    // calls it before it resizes them, which DXGI refuses while any reference is left. The next Render gets
    // them anew.
    void ReleaseSwapChainReferences();

    bool initialised = false;
    bool open = false;
};

Overlay& GetOverlay();

} // namespace kelvane::d3d8
