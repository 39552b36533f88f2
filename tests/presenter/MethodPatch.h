#pragma once
// Replaces one method of a COM class for as long as the patch lives: the slot is written in the method table
// that every object of the class shares, so objects made later (the presenter makes its own) get it too.
// For single-threaded test programs that provoke failures the system under test does not produce by itself.

#include <cstddef>

namespace kelvane::test {

class MethodPatch {
public:
    // object: any live object of the class; slot: the method's index in its table (see MethodSlots.h).
    MethodPatch(void* object, size_t slot, void* replacement);
    ~MethodPatch();
    MethodPatch(const MethodPatch&) = delete;
    MethodPatch& operator=(const MethodPatch&) = delete;

    // The method that was in the slot; the replacement calls it to pass a call on.
    void* Original() const { return original_; }

private:
    void Write(void* value);
    void** slot_ = nullptr;
    void* original_ = nullptr;
};

// Indices of the methods the presenter tests replace, in the tables of the system's interfaces.
extern const size_t kSlotGetRenderTargetData;  // IDirect3DDevice9
extern const size_t kSlotSurfaceLockRect;      // IDirect3DSurface9
extern const size_t kSlotGetSurfaceLevel;      // IDirect3DTexture9
extern const size_t kSlotGetSharedHandle;      // IDXGIResource
extern const size_t kSlotResizeBuffers;        // IDXGISwapChain

}  // namespace kelvane::test
