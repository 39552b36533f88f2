/*
 * Reads the device through the shared anchor at each call, so an empty or cleared anchor yields
 * null and kInvalidCall.
 */
#include "DeviceAnchor.h"

#include "Device8.h"

namespace kelvane::d3d8 {

HRESULT HandOutDevice(const DeviceAnchorPtr& anchor, IDirect3DDevice8** out) {
    if (!out) return kInvalidCall;
    Device8* device = anchor ? anchor->device : nullptr;
    if (!device) {
        *out = nullptr;
        return kInvalidCall;
    }
    device->AddRef();
    *out = device;
    return kD3DOk;
}

}  // namespace kelvane::d3d8
