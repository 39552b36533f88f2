#include "FsrConstants.h"

#include <cmath>
#include <cstring>

namespace kelvane::d3d8 {

namespace {

uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace

void ComputeFsrEasuConstants(uint32_t con0[4], uint32_t con1[4], uint32_t con2[4], uint32_t con3[4], float inputWidth,
                             float inputHeight, float outputWidth, float outputHeight) {
    // Each reciprocal once, as 1 / value; the whole input image is the viewport.
    const float rcpOutputWidth = 1.0f / outputWidth;
    const float rcpOutputHeight = 1.0f / outputHeight;
    const float rcpInputWidth = 1.0f / inputWidth;
    const float rcpInputHeight = 1.0f / inputHeight;

    // Output pixel position to input pixel position.
    con0[0] = Bits(inputWidth * rcpOutputWidth);
    con0[1] = Bits(inputHeight * rcpOutputHeight);
    con0[2] = Bits(0.5f * inputWidth * rcpOutputWidth - 0.5f);
    con0[3] = Bits(0.5f * inputHeight * rcpOutputHeight - 0.5f);
    // Input pixel position to texture coordinates, and the offsets of the four gathers.
    con1[0] = Bits(rcpInputWidth);
    con1[1] = Bits(rcpInputHeight);
    con1[2] = Bits(1.0f * rcpInputWidth);
    con1[3] = Bits(-1.0f * rcpInputHeight);
    con2[0] = Bits(-1.0f * rcpInputWidth);
    con2[1] = Bits(2.0f * rcpInputHeight);
    con2[2] = Bits(1.0f * rcpInputWidth);
    con2[3] = Bits(2.0f * rcpInputHeight);
    con3[0] = Bits(0.0f * rcpInputWidth);
    con3[1] = Bits(4.0f * rcpInputHeight);
    con3[2] = 0;
    con3[3] = 0;
}

uint16_t FloatToHalfTruncated(float value) {
    const uint32_t bits = Bits(value);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const uint32_t exponent = (bits >> 23) & 0xFFu;
    const uint32_t mantissa = bits & 0x7FFFFFu;
    uint32_t half;
    if (exponent < 103) {
        half = 0;  // below the smallest half denormal
    } else if (exponent < 113) {
        // Half denormal: the implicit leading one and as many mantissa bits as fit, truncated.
        half = (1u << (exponent - 103)) + (mantissa >> (126 - exponent));
    } else if (exponent < 143) {
        half = ((exponent - 112) << 10) + (mantissa >> 13);
    } else {
        half = 0x7BFF;  // beyond the half range, infinities and NaNs: the largest finite half
    }
    return static_cast<uint16_t>(sign | half);
}

void ComputeFsrRcasConstants(uint32_t con[4], float sharpness) {
    // Stops to a linear factor.
    const float factor = std::exp2(-sharpness);
    const uint32_t half = FloatToHalfTruncated(factor);
    con[0] = Bits(factor);
    con[1] = half | (half << 16);
    con[2] = 0;
    con[3] = 0;
}

}  // namespace kelvane::d3d8
