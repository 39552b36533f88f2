#pragma once
// Every Direct3D 9 buffer, surface and texture that a wrapper owns carries the wrapper's address as 4 bytes of
// private data under this GUID, so that Direct3D 9 objects handed back by the device map to the game's wrapper.
#include <windows.h>

namespace kelvane::d3d8 {

// {5C3D8A2E-3E1F-4F7C-9B0E-7A1D2C3B4E5F}
inline constexpr GUID WrapperDataGuid = {0x5C3D8A2E, 0x3E1F, 0x4F7C, {0x9B, 0x0E, 0x7A, 0x1D, 0x2C, 0x3B, 0x4E, 0x5F}};

}  // namespace kelvane::d3d8
