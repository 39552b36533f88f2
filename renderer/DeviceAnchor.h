#pragma once
// Resource wrappers do not count on their device (a device holding bound textures that counted on it would
// never be freed), yet a game may release the device before its last texture or buffer. Every wrapper
// therefore shares a small anchor with its device; the device clears it when it is destroyed, and a wrapper
// whose anchor is clear fails its calls into the device cleanly instead of using freed memory.
#include <memory>

#include "D3D8Interfaces.h"

namespace kelvane::d3d8 {

class Device8;

struct DeviceAnchor {
    Device8* device = nullptr;
};

using DeviceAnchorPtr = std::shared_ptr<DeviceAnchor>;

// The device's side: made with the device, cleared when the device's members are destroyed.
class DeviceAnchorOwner {
public:
    explicit DeviceAnchorOwner(Device8* device) : anchor_(std::make_shared<DeviceAnchor>(DeviceAnchor{device})) {}
    ~DeviceAnchorOwner() { anchor_->device = nullptr; }
    DeviceAnchorOwner(const DeviceAnchorOwner&) = delete;
    DeviceAnchorOwner& operator=(const DeviceAnchorOwner&) = delete;

    const DeviceAnchorPtr& Get() const { return anchor_; }

private:
    DeviceAnchorPtr anchor_;
};

// GetDevice of every resource wrapper: the device, its count raised; D3DERR_INVALIDCALL for a null out
// pointer or a device that is gone.
HRESULT HandOutDevice(const DeviceAnchorPtr& anchor, IDirect3DDevice8** out);

}  // namespace kelvane::d3d8
