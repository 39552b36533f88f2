/*
 * Gives each test a real windowed device of the project's Direct3D 8 layer on top of Direct3D 9Ex,
 * with helpers to fill textures, draw a quad and read the picture back. SetUp builds window,
 * Direct3D object and device in that order, and TearDown gives them up in reverse. A typical test
 * creates a texture, draws it and compares pixels of the returned frame within a tolerance. The
 * helpers share one device, so stage states and bound textures stay set until another call changes
 * them.
 */
#include "DeviceFixture.h"

#include <cstdio>
#include <cstdlib>

#include "renderer/Direct3D8.h"
#include "shared/Settings.h"

namespace kelvane::d3d8::test {

// The global settings are fixed first, so that values from an earlier test cannot change filtering
// or sampling. A failed ASSERT leaves SetUp early, and TearDown still runs with only some of the
// objects made.
void DeviceFixture::SetUp() {
    GetSettings().Anisotropy = 1;
    GetSettings().MSAA = 0;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"ResourceTestWindow";
    // The class is never unregistered, so in later tests of the same process this call fails and
    // the existing class is used. The check on the window catches real trouble.
    RegisterClassW(&windowClass);
    // Never shown: the picture is read from the back buffer, and other tests read the screen.
    window_ = CreateWindowExW(0, L"ResourceTestWindow", L"resources", WS_POPUP, 0, 0, kSize, kSize, nullptr, nullptr,
                              windowClass.hInstance, nullptr);
    ASSERT_NE(window_, nullptr);

    IDirect3D9Ex* direct3D9 = nullptr;
    ASSERT_EQ(Direct3DCreate9Ex(kD3D9SdkVersion, &direct3D9), S_OK);
    direct3D_ = new Direct3D8(direct3D9);

    d8::D3DPRESENT_PARAMETERS parameters = WindowedParameters(TRUE);
    ASSERT_EQ(direct3D_->CreateDevice(0, d8::D3DDEVTYPE_HAL, window_, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                                      &device_),
              S_OK);
    // Without culling the winding of a quad does not matter. With depth testing off, the z given
    // to DrawQuad has no effect until a test turns it on, although a depth surface exists.
    device_->SetRenderState(d8::D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(d8::D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(d8::D3DRS_ZENABLE, FALSE);
    device_->SetVertexShader(kQuadFvf);
    UseDiffuseOnly();
}

// The size is given explicitly because ReadFrame copies exactly kSize by kSize pixels.
d8::D3DPRESENT_PARAMETERS DeviceFixture::WindowedParameters(BOOL autoDepth) const {
    d8::D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = kSize;
    parameters.BackBufferHeight = kSize;
    parameters.BackBufferFormat = d8::D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = d8::D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = window_;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = autoDepth;
    parameters.AutoDepthStencilFormat = d8::D3DFMT_D24S8;
    return parameters;
}

void DeviceFixture::TearDown() {
    if (device_) {
        // A reference that the test or the layer failed to release shows up here as a count above
        // zero. The window goes last because the device presents to it.
        EXPECT_EQ(device_->Release(), 0u);
    }
    if (direct3D_) direct3D_->Release();
    if (window_) DestroyWindow(window_);
}

// Stage 0 passes on the vertex colour and alpha alone, so a texture that is still bound does not
// show.
void DeviceFixture::UseDiffuseOnly() {
    device_->SetTextureStageState(0, d8::D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, d8::D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, d8::D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, d8::D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
}

// The reverse choice: the colour given to DrawQuad is ignored until UseDiffuseOnly is called
// again.
void DeviceFixture::UseTextureOnly() {
    device_->SetTextureStageState(0, d8::D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, d8::D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, d8::D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, d8::D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
}

void DeviceFixture::DrawQuad(float left, float top, float right, float bottom, DWORD color, float z) {
    // Pixel centres sit at half coordinates; the half-pixel shift maps texel centres onto them.
    const QuadVertex quad[4] = {
        {left - 0.5f, top - 0.5f, z, 1.0f, color, 0.0f, 0.0f},
        {right - 0.5f, top - 0.5f, z, 1.0f, color, 1.0f, 0.0f},
        {left - 0.5f, bottom - 0.5f, z, 1.0f, color, 0.0f, 1.0f},
        {right - 0.5f, bottom - 0.5f, z, 1.0f, color, 1.0f, 1.0f},
    };
    ASSERT_EQ(device_->BeginScene(), S_OK);
    // This is an EXPECT so that EndScene is reached even when the draw fails and the scene is not
    // left open.
    EXPECT_EQ(device_->DrawPrimitiveUP(d8::D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex)), S_OK);
    ASSERT_EQ(device_->EndScene(), S_OK);
}

// Point filtering keeps texels unblended: a 4x4 texture fills the 64x64 quad with blocks of 16x16
// pixels, each in one exact colour.
std::vector<uint32_t> DeviceFixture::DrawTextured(d8::IDirect3DBaseTexture8* texture) {
    UseTextureOnly();
    device_->SetTexture(0, texture);
    device_->SetTextureStageState(0, d8::D3DTSS_MINFILTER, D3DTEXF_POINT);
    device_->SetTextureStageState(0, d8::D3DTSS_MAGFILTER, D3DTEXF_POINT);
    DrawQuad(0, 0, 64, 64, kWhite);
    return ReadFrame();
}

// Pixel x, y is at frame[y * kSize + x]. If the image surface cannot be made, the frame comes back
// all zero.
std::vector<uint32_t> DeviceFixture::ReadFrame() {
    std::vector<uint32_t> frame(kSize * kSize, 0);
    d8::IDirect3DSurface8* image = nullptr;
    EXPECT_EQ(device_->CreateImageSurface(kSize, kSize, d8::D3DFMT_A8R8G8B8, &image), S_OK);
    if (!image) return frame;
    EXPECT_EQ(device_->GetFrontBuffer(image), S_OK);
    d8::D3DLOCKED_RECT locked = {};
    EXPECT_EQ(image->LockRect(&locked, nullptr, D3DLOCK_READONLY), S_OK);
    for (UINT y = 0; y < kSize; ++y) {
        // Rows are copied singly because the pitch may be larger than the visible row.
        memcpy(&frame[y * kSize], static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch, kSize * 4);
    }
    image->UnlockRect();
    image->Release();
    return frame;
}

// Writes level 0 only; texels must hold at least width * height values, packed without gaps.
void DeviceFixture::FillLevel(d8::IDirect3DTexture8* texture, const std::vector<uint32_t>& texels, UINT width,
                              UINT height) {
    d8::D3DLOCKED_RECT locked = {};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
    for (UINT y = 0; y < height; ++y) {
        memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, &texels[y * width], width * 4);
    }
    ASSERT_EQ(texture->UnlockRect(0), S_OK);
}

// The caller owns the returned reference; it is null if creation failed. Pass no texels for a pool
// that cannot be locked, and the contents stay unset.
d8::IDirect3DTexture8* DeviceFixture::MakeTexture(UINT width, UINT height, const std::vector<uint32_t>& texels,
                                                  d8::D3DPOOL pool) {
    d8::IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(device_->CreateTexture(width, height, 1, 0, d8::D3DFMT_A8R8G8B8, pool, &texture), S_OK);
    if (texture && !texels.empty()) FillLevel(texture, texels, width, height);
    return texture;
}

::testing::AssertionResult NearColor(uint32_t actual, uint32_t expected, int tolerance) {
    // Each byte is compared separately: 0x80FF0000 and 0x7FFF0102 are near at tolerance 2, though
    // as whole numbers they are far apart.
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((actual >> shift) & 0xFF);
        const int e = int((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            char text[96];
            snprintf(text, sizeof(text), "0x%08X is not near 0x%08X", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace kelvane::d3d8::test
