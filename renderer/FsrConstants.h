#pragma once
// Constant sets of the two FSR 1 passes (EASU upscaling, RCAS sharpening), computed on the CPU exactly as the
// published FSR 1 reference does, and the layout of the constant buffer the two pixel shaders read.

#include <cstdint>

namespace kelvane::d3d8 {

// Constant buffer b0 of EasuPS and RcasPS (112 bytes).
struct FsrConstants {
    uint32_t con0[4];  // EASU constants, bits of 32-bit floats
    uint32_t con1[4];
    uint32_t con2[4];
    uint32_t con3[4];
    uint32_t rcasCon[4];  // x = bits of the sharpness factor, y = the factor as two half floats
    float misc[4];        // y = gamma on (1) or off (0)
    float origin[4];      // x, y = pixel origin of the pass's output rectangle in its render target
};
static_assert(sizeof(FsrConstants) == 112, "FsrConstants must match the shaders' constant buffer");

// EASU constants for upscaling an inputWidth x inputHeight image (all of it) to outputWidth x outputHeight.
void ComputeFsrEasuConstants(uint32_t con0[4], uint32_t con1[4], uint32_t con2[4], uint32_t con3[4], float inputWidth,
                             float inputHeight, float outputWidth, float outputHeight);

// RCAS constants; sharpness is in stops, 0 the strongest.
void ComputeFsrRcasConstants(uint32_t con[4], float sharpness);

// 32-bit float to 16-bit half float, as the reference packs its constants: the mantissa is truncated, values
// too small for a half become zero (denormals kept), values beyond the half range (and infinities, NaNs) 65504.
uint16_t FloatToHalfTruncated(float value);

}  // namespace kelvane::d3d8
