#pragma once
// The checks Direct3D 8 makes on the game's present parameters before it creates or resets a device. Most of
// these fields have no effect here (the back buffer is emulated and never flipped), but a value Direct3D 8
// refuses is refused the same way, so a game sees the answer it was written against.
#include "D3D8Interfaces.h"

namespace kelvane::d3d8 {

// False for a swap effect Direct3D 8 does not know, more than three back buffers, more than one back buffer
// with a copy swap effect, or a full-screen presentation interval that is no single interval value.
bool PresentParametersAccepted(const d8::D3DPRESENT_PARAMETERS& parameters);

}  // namespace kelvane::d3d8
