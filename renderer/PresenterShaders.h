#pragma once
// The presenter's shaders, compiled to bytecode at build time and embedded here, and the layout of the constant
// buffer of the four simple scaling filters (FsrConstants.h has the FSR passes' one).

#include <cstddef>

namespace kelvane::d3d8 {

struct ShaderBytecode {
    const void* data;
    size_t size;
};

extern const ShaderBytecode kFullscreenTriangleVS;
extern const ShaderBytecode kPointPS;
extern const ShaderBytecode kBilinearPS;
extern const ShaderBytecode kLanczosPS;
extern const ShaderBytecode kDownscalePS;
extern const ShaderBytecode kEasuPS;
extern const ShaderBytecode kRcasPS;

// Constant buffer b0 of PointPS, BilinearPS, LanczosPS and DownscalePS (48 bytes).
struct Params {
    float srcSize[4];  // source width, height, 1 / width, 1 / height
    float dstSize[4];  // viewport width, height, 1 / width, 1 / height
    float params[4];   // x = sharpness setting, y = gamma on (1) or off (0)
};
static_assert(sizeof(Params) == 48, "Params must match the shaders' constant buffer");

}  // namespace kelvane::d3d8
