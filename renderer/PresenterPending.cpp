// Stand-in for the presenter until it lands: it cannot start, so device creation fails as it must without one.
#include "Presenter.h"

namespace kelvane::d3d8 {

Presenter::~Presenter() = default;
bool Presenter::Initialize(HWND, IDirect3D9Ex*, UINT, IDirect3DDevice9Ex*) { return false; }
void Presenter::Present(IDirect3DSurface9*, const RECT*, const D3DGAMMARAMP*) {}
bool Presenter::EnsureSwapChain() { return false; }
void Presenter::PaceFrame() {}
void Presenter::ReleaseSharedTexture() {}
bool Presenter::RunFsr(const D3D11_VIEWPORT*, bool, float) { return false; }
bool Presenter::CreateSharedTexture() { return false; }
bool Presenter::UploadThroughSystemMemory() { return false; }

}  // namespace kelvane::d3d8
