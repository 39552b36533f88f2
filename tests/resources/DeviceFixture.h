#pragma once
// A renderer device made in this process on a small window of its own, with helpers that draw screen-space
// quads the way the game's interface does and read the picture back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "renderer/D3D8Interfaces.h"
#include "renderer/Device8.h"

namespace kelvane::d3d8::test {

constexpr UINT kSize = 64;
inline DWORD FloatBits(float value) {
    DWORD bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// A8R8G8B8 colours as ReadFrame returns them.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;

constexpr DWORD kQuadFvf = 0x144;  // XYZRHW | DIFFUSE | TEX1

struct QuadVertex {
    float x, y, z, rhw;
    DWORD color;
    float u, v;
};

class DeviceFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A second device pointer typed as the renderer's own class, for looking at its Direct3D 9 state.
    Device8* Renderer() const { return static_cast<Device8*>(device_); }

    // The fixture's windowed kSize x kSize X8R8G8B8 parameters, with or without a D24S8 automatic depth surface.
    d8::D3DPRESENT_PARAMETERS WindowedParameters(BOOL autoDepth) const;

    // Screen-space quad covering [left, right) x [top, bottom) pixels, texture coordinates 0..1.
    void DrawQuad(float left, float top, float right, float bottom, DWORD color, float z = 0.5f);
    // Untextured drawing: the diffuse colour passes, the texture stage is off.
    void UseDiffuseOnly();
    // Textured drawing: colour and alpha from the texture of stage 0.
    void UseTextureOnly();

    // Draws the texture over the whole frame with point sampling (bound on stage 0) and returns the frame.
    std::vector<uint32_t> DrawTextured(d8::IDirect3DBaseTexture8* texture);

    // The last frame drawn, read with GetFrontBuffer into an A8R8G8B8 image surface.
    std::vector<uint32_t> ReadFrame();
    static uint32_t Pixel(const std::vector<uint32_t>& frame, UINT x, UINT y) { return frame[y * kSize + x]; }

    // A managed A8R8G8B8 texture filled with one colour per texel row-major from the list (width x height).
    d8::IDirect3DTexture8* MakeTexture(UINT width, UINT height, const std::vector<uint32_t>& texels,
                                       d8::D3DPOOL pool = d8::D3DPOOL_MANAGED);
    void FillLevel(d8::IDirect3DTexture8* texture, const std::vector<uint32_t>& texels, UINT width, UINT height);

    HWND window_ = nullptr;
    IDirect3D8* direct3D_ = nullptr;
    IDirect3DDevice8* device_ = nullptr;
};

// Channel-wise comparison with a tolerance, for filtered and blended results.
::testing::AssertionResult NearColor(uint32_t actual, uint32_t expected, int tolerance = 3);

}  // namespace kelvane::d3d8::test
