// The stand-in D3DDrv's movie frame copy: the frame fills the viewport the engine sets for the whole back
// buffer, drawn in one colour and presented, and what the shared state said during the copy is recorded.
#include <windows.h>

#include <d3d8.h>

#include "RenderDevice.h"
#include "StandInCore.h"
#include "VideoPlayer.h"
#include "shared/SharedState.h"

using namespace standin;

namespace {

MovieCopyRecord g_record;
const kelvane::SharedState* g_shared = nullptr;

constexpr D3DCOLOR kMovieColour = 0xFFCC3322u;

}  // namespace

extern "C" {

// UD3DRenderDevice::Video_CopyTexToScreen(frame width, frame height, two more 32-bit values).
STANDIN_THISCALL STANDIN_HOOKABLE void UD3DRenderDevice_Video_CopyTexToScreen(UObject* self, int32_t a, int32_t b,
                                                                              int32_t c, int32_t d) {
    StandIn_Journal("UD3DRenderDevice::Video_CopyTexToScreen %d %d %d %d", a, b, c, d);
    ++g_record.copies;
    g_record.aspectDuringCopy = g_shared ? g_shared->movieAspect : -1.0f;
    g_record.tickStampDuringCopy = g_shared ? g_shared->movieTickStamp : 0;
    IDirect3DDevice8* device = StandInDevice8();
    IDirect3DSurface8* back = nullptr;
    if (!device || FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back))) return;
    D3DSURFACE_DESC desc = {};
    back->GetDesc(&desc);
    back->Release();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
    D3DVIEWPORT8 viewport = {0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
    device->SetViewport(&viewport);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kMovieColour, 1.0f, 0);
    device->Present(nullptr, nullptr, nullptr, nullptr);
}

void __cdecl StandInSetSharedState(void* sharedState) {
    g_shared = static_cast<const kelvane::SharedState*>(sharedState);
}
MovieCopyRecord* __cdecl StandInMovieCopyRecord() { return &g_record; }

}  // extern "C"
