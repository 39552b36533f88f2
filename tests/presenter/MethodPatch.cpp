// Compiled with the C view of the COM interfaces, where each method table is a plain struct of pointers whose
// member offsets give the slot indices.
#define CINTERFACE
#include "MethodPatch.h"

#include <windows.h>
#include <d3d9.h>
#include <dxgi.h>

namespace kelvane::test {

#define KELVANE_SLOT(table, method) (offsetof(table, method) / sizeof(void*))

const size_t kSlotGetRenderTargetData = KELVANE_SLOT(IDirect3DDevice9Vtbl, GetRenderTargetData);
const size_t kSlotSurfaceLockRect = KELVANE_SLOT(IDirect3DSurface9Vtbl, LockRect);
const size_t kSlotGetSurfaceLevel = KELVANE_SLOT(IDirect3DTexture9Vtbl, GetSurfaceLevel);
const size_t kSlotGetSharedHandle = KELVANE_SLOT(IDXGIResourceVtbl, GetSharedHandle);
const size_t kSlotResizeBuffers = KELVANE_SLOT(IDXGISwapChainVtbl, ResizeBuffers);

MethodPatch::MethodPatch(void* object, size_t slot, void* replacement) {
    void** table = *static_cast<void***>(object);
    slot_ = &table[slot];
    original_ = *slot_;
    Write(replacement);
}

MethodPatch::~MethodPatch() { Write(original_); }

void MethodPatch::Write(void* value) {
    DWORD protection = 0;
    VirtualProtect(slot_, sizeof(void*), PAGE_READWRITE, &protection);
    *slot_ = value;
    VirtualProtect(slot_, sizeof(void*), protection, &protection);
    FlushInstructionCache(GetCurrentProcess(), slot_, sizeof(void*));
}

}  // namespace kelvane::test
