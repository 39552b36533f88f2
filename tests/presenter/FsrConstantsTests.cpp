// The FSR 1 constant sets against the published reference's own constant functions, compiled here for the CPU.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <math.h>

#include "renderer/FsrConstants.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wmissing-braces"
#pragma GCC diagnostic ignored "-Wstrict-aliasing"
// Must be defined before the two headers are included: it selects their CPU branch, which supplies
// AU1, FsrEasuCon, FsrRcasCon and AU1_AH1_AF1 as ordinary C types and functions.
#define A_CPU 1
#include "ffx_a.h"
#include "ffx_fsr1.h"
#pragma GCC diagnostic pop

using namespace kelvane::d3d8;

namespace {

// Copies the bits instead of casting a pointer, which would break the aliasing rules; 0x3F800000
// comes back as 1.0f.
float FloatOf(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

struct EasuCase {
    float iw, ih, ow, oh;
};

TEST(FsrConstants, EasuConstantsEqualTheReferenceBitForBit) {
    const EasuCase cases[] = {
        {1280, 720, 1920, 1080},
        {1280, 720, 2560, 1440},
        {1707, 960, 2560, 1440},
        {640, 480, 1920, 1080},
        {1920, 1080, 3840, 2160},
        {960, 540, 1920, 1200},
        {1, 1, 7, 3},
        {1023, 767, 1024, 768},
        {800, 600, 1440, 1080},
        {2560, 1440, 2560, 1441},
        {3, 5, 1920, 1080},
        {1600, 900, 1919, 1079},
    };
    for (const EasuCase& c : cases) {
        uint32_t ours[4][4];
        AU1 ref[4][4];
        // The two fills differ, so a word that either function leaves unwritten shows up as a
        // mismatch instead of passing by chance.
        std::memset(ours, 0xCD, sizeof ours);
        std::memset(ref, 0xAB, sizeof ref);
        ComputeFsrEasuConstants(ours[0], ours[1], ours[2], ours[3], c.iw, c.ih, c.ow, c.oh);
        // The reference takes the input viewport and the input image size separately; here the
        // viewport is the whole image, so the same pair is passed twice.
        FsrEasuCon(ref[0], ref[1], ref[2], ref[3], c.iw, c.ih, c.iw, c.ih, c.ow, c.oh);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_EQ(ours[i][j], ref[i][j])
                    << c.iw << "x" << c.ih << " -> " << c.ow << "x" << c.oh << " con" << i << "[" << j << "]";
    }
}

TEST(FsrConstants, RcasConstantsEqualTheReferenceBitForBit) {
    // Across the setting's range, beyond it, and where the half conversion truncates, denormalises or saturates.
    const float sharpness[] = {0.0f,  0.1f,   0.2f,   0.25f,  0.5f,   1.0f,    1.5f,   2.0f,    3.0f,
                               7.3f,  14.0f,  14.9f,  15.0f,  17.5f,  23.9f,   24.0f,  24.5f,   30.0f,
                               -0.3f, -15.0f, -15.9f, -16.0f, -20.0f, -200.0f, 200.0f, 0.0001f, 0.7777f};
    // The factor is 2 to the power of minus the sharpness. 15 gives 2^-15, below the smallest
    // normal half (2^-14); -16 gives 65536, above the largest finite half (65504); -200 already
    // overflows the float itself.
    for (float s : sharpness) {
        uint32_t ours[4];
        AU1 ref[4];
        std::memset(ours, 0xCD, sizeof ours);
        std::memset(ref, 0xAB, sizeof ref);
        ComputeFsrRcasConstants(ours, s);
        FsrRcasCon(ref, s);
        for (int j = 0; j < 4; ++j) EXPECT_EQ(ours[j], ref[j]) << "sharpness " << s << " [" << j << "]";
    }
}

TEST(FsrConstants, HalfConversionMatchesTheReferenceForEveryExponent) {
    // Every float exponent, both signs, with mantissas that expose truncation.
    const uint32_t mantissas[] = {0u, 1u, 0x1FFFu, 0x2000u, 0x3FFFFFu, 0x400000u, 0x7FFFFFu, 0x12345u};
    // A half keeps 10 of a float's 23 mantissa bits, so for normal values the low 13 are dropped.
    // 0x1FFF sets exactly those and must vanish, where rounding would carry into the next bit;
    // 0x2000 is the lowest bit that survives. Exponent 255 brings in infinities and NaNs.
    for (uint32_t sign = 0; sign < 2; ++sign)
        for (uint32_t exponent = 0; exponent < 256; ++exponent)
            for (uint32_t m : mantissas) {
                const float f = FloatOf((sign << 31) | (exponent << 23) | m);
                EXPECT_EQ(FloatToHalfTruncated(f), AU1_AH1_AF1(f)) << std::hex << (sign << 31 | exponent << 23 | m);
            }
}

TEST(FsrConstants, SharpnessZeroAndTwoGiveTheDocumentedFactors) {
    uint32_t con[4];
    ComputeFsrRcasConstants(con, 0.0f);
    EXPECT_EQ(FloatOf(con[0]), 1.0f);
    EXPECT_EQ(con[1], 0x3C003C00u);  // 1.0 as two halves
    EXPECT_EQ(con[2], 0u);
    EXPECT_EQ(con[3], 0u);
    ComputeFsrRcasConstants(con, 2.0f);
    EXPECT_EQ(FloatOf(con[0]), 0.25f);
    // The exponent field of 0x3400 is 13, and 13 - 15 = -2 gives 2^-2.
    EXPECT_EQ(con[1], 0x34003400u);  // 0.25 as two halves
}

TEST(FsrConstants, EasuConstantsForTheLetterboxedExample) {
    // 1280 x 720 into a 1920 x 1080 target: two thirds of an input pixel per output pixel.
    uint32_t con0[4], con1[4], con2[4], con3[4];
    ComputeFsrEasuConstants(con0, con1, con2, con3, 1280, 720, 1920, 1080);
    EXPECT_FLOAT_EQ(FloatOf(con0[0]), 1280.0f / 1920.0f);
    // Maps the centre of output pixel 0 into the input: 0.5 * 2/3 is 0.3333, and taking off the
    // half pixel to the input's own first centre leaves -0.1667.
    EXPECT_FLOAT_EQ(FloatOf(con0[2]), 0.5f * 1280.0f / 1920.0f - 0.5f);
    EXPECT_EQ(FloatOf(con1[3]), -1.0f / 720.0f);
    EXPECT_EQ(FloatOf(con3[1]), 4.0f / 720.0f);
    EXPECT_EQ(con3[2], 0u);
    EXPECT_EQ(con3[3], 0u);
}

}  // namespace
