// What the draw path puts on the screen, read back from the emulated back buffer.
#include "DeviceFixture.h"
#include "shared/Settings.h"

namespace kelvane::d3d8::test {
namespace {

using RenderingTest = DeviceFixture;

// The quads meet at x = 32. Pixel (31, 63) lies in the last column and row of the red one and (32,
// 0) in the first of the green one, so a picture shifted by a single pixel fails here.
TEST_F(RenderingTest, VertexColoursFillTheirQuads) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    DrawQuad(0, 0, 32, 64, kRed);
    DrawQuad(32, 0, 64, 64, kGreen);
    const auto frame = ReadFrame();
    EXPECT_EQ(Pixel(frame, 5, 5), kRed);
    EXPECT_EQ(Pixel(frame, 31, 63), kRed);
    EXPECT_EQ(Pixel(frame, 32, 0), kGreen);
    EXPECT_EQ(Pixel(frame, 60, 40), kGreen);
}

// A 2 x 2 texture stretched over the whole frame: point sampling keeps four flat quadrants, linear
// sampling blends them in the middle of the frame.
struct FilterCase {
    // Becomes the last part of the test's name through the generator below, so it must be unique
    // and made of letters, digits or underscores.
    const char* name;
    DWORD filter;
    // Whether the middle of the frame should show a mix of the four texels or just one of them.
    bool blended;
    int anisotropy;  // the setting; at 2 or more linear minification becomes anisotropic
};

class FilterTest : public DeviceFixture, public ::testing::WithParamInterface<FilterCase> {};

// Checks the filter twice: as the state that arrives at the Direct3D 9 device, and as the colours
// it gives on the screen.
TEST_P(FilterTest, TextureIsSampledWithTheGamesFilter) {
    GetSettings().Anisotropy = GetParam().anisotropy;
    d8::IDirect3DTexture8* texture = MakeTexture(2, 2, {kRed, kGreen, kBlue, kWhite});
    ASSERT_NE(texture, nullptr);
    UseTextureOnly();
    device_->SetTexture(0, texture);
    device_->SetTextureStageState(0, d8::D3DTSS_MAGFILTER, GetParam().filter);
    device_->SetTextureStageState(0, d8::D3DTSS_MINFILTER, GetParam().filter);
    // With wrapping, linear filtering would mix the opposite edge into the corners. Pixel 2
    // samples at about 2.5 / 64 * 2 = 0.08 texels, left of the first texel's centre at 0.5;
    // clamping repeats the edge texel there, so the corners stay pure in the linear cases too.
    device_->SetTextureStageState(0, d8::D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device_->SetTextureStageState(0, d8::D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    DWORD sent = 0;
    // Direct3D 8 keeps filters among the texture stage states and Direct3D 9 among the sampler
    // states, so the translated value is read from the device beneath.
    Renderer()->device9->GetSamplerState(0, D3DSAMP_MINFILTER, &sent);
    // Only linear minification is raised to anisotropic. A game that asked for point sampling
    // keeps it even with the setting at 8.
    const bool forced = GetParam().anisotropy > 1 && GetParam().filter == D3DTEXF_LINEAR;
    EXPECT_EQ(sent, forced ? DWORD(D3DTEXF_ANISOTROPIC) : GetParam().filter);
    DrawQuad(0, 0, 64, 64, kWhite);
    const auto frame = ReadFrame();
    EXPECT_EQ(Pixel(frame, 2, 2), kRed);
    EXPECT_EQ(Pixel(frame, 61, 2), kGreen);
    EXPECT_EQ(Pixel(frame, 2, 61), kBlue);
    EXPECT_EQ(Pixel(frame, 61, 61), kWhite);
    const uint32_t middle = Pixel(frame, 31, 31);
    if (GetParam().blended) {
        // At the centre all four texels contribute about equally.
        EXPECT_TRUE(NearColor(middle, 0xFF808080, 8));
    } else {
        // Pixel 31 has its centre at 31.5 of 64, just short of the border between the texels, so
        // the nearest one is still the top left, red.
        EXPECT_EQ(middle, kRed);
    }
    device_->SetTexture(0, nullptr);
    texture->Release();
}

// Each filter runs with the setting at 1 and at 8: the point cases must send the same filter both
// times, while the linear cases differ in what is sent but not in whether the middle is blended.
INSTANTIATE_TEST_SUITE_P(Filters, FilterTest,
                         ::testing::Values(FilterCase{"Point", D3DTEXF_POINT, false, 1},
                                           FilterCase{"Linear", D3DTEXF_LINEAR, true, 1},
                                           FilterCase{"PointWithAnisotropySet", D3DTEXF_POINT, false, 8},
                                           FilterCase{"ForcedAnisotropic", D3DTEXF_LINEAR, true, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// Source alpha 0x80 is 128 / 255, so red becomes 255 * 128 / 255 = 0x80 and the blue beneath keeps
// 255 * 127 / 255 = 0x7F. The tolerance of 2 leaves room for rounding.
TEST_F(RenderingTest, AlphaBlendingMixesWithTheBackground) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
    device_->SetRenderState(d8::D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(d8::D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(d8::D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    DrawQuad(0, 0, 64, 64, 0x80FF0000);
    EXPECT_TRUE(NearColor(Pixel(ReadFrame(), 20, 20), 0xFF80007F, 2));
}

// The test compares each pixel's alpha with 0x80 and lets it pass when greater or equal: 0x40
// fails and leaves the blue background, 0xC0 passes.
TEST_F(RenderingTest, AlphaTestDropsPixelsBelowTheReference) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
    device_->SetRenderState(d8::D3DRS_ALPHATESTENABLE, TRUE);
    device_->SetRenderState(d8::D3DRS_ALPHAREF, 0x80);
    device_->SetRenderState(d8::D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    DrawQuad(0, 0, 32, 64, 0x40FF0000);   // below the reference: dropped
    DrawQuad(32, 0, 64, 64, 0xC000FF00);  // above: drawn
    const auto frame = ReadFrame();
    EXPECT_EQ(Pixel(frame, 10, 10), kBlue);
    // The quad was drawn with alpha 0xC0, which need not match the alpha in kGreen, so only the
    // three colour bytes are compared.
    EXPECT_EQ(Pixel(frame, 50, 10) & 0x00FFFFFF, kGreen & 0x00FFFFFF);
}

// Linear fog keeps (end - z) / (end - start) of the pixel's own colour. With 0 and 1 as the range,
// depth 0 keeps all of it and depth 1 none, which leaves the fog colour alone.
TEST_F(RenderingTest, TableFogTurnsDistantPixelsToTheFogColour) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    device_->SetRenderState(d8::D3DRS_FOGENABLE, TRUE);
    device_->SetRenderState(d8::D3DRS_FOGCOLOR, kBlue);
    device_->SetRenderState(d8::D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    const float start = 0.0f, end = 1.0f;
    // Render states are DWORDs, but the fog range is read as floats, so the bit pattern is passed.
    // A plain conversion would turn 1.0f into the integer 1, which read as a float is almost zero.
    device_->SetRenderState(d8::D3DRS_FOGSTART, FloatBits(start));
    device_->SetRenderState(d8::D3DRS_FOGEND, FloatBits(end));
    DrawQuad(0, 0, 32, 64, kRed, 0.0f);   // at the fog start: the vertex colour
    DrawQuad(32, 0, 64, 64, kRed, 1.0f);  // at the fog end: the fog colour
    const auto frame = ReadFrame();
    EXPECT_TRUE(NearColor(Pixel(frame, 10, 10), kRed, 8));
    EXPECT_TRUE(NearColor(Pixel(frame, 50, 10), kBlue, 8));
}

TEST_F(RenderingTest, DepthBufferKeepsTheNearerQuad) {
    // The depth buffer starts at 1.0, the farthest value, so the first quad passes everywhere and
    // leaves 0.2 behind. The next two are measured against that: 0.8 fails the less-or-equal test
    // and 0.1 passes.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
    device_->SetRenderState(d8::D3DRS_ZENABLE, TRUE);
    device_->SetRenderState(d8::D3DRS_ZWRITEENABLE, TRUE);
    device_->SetRenderState(d8::D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    DrawQuad(0, 0, 64, 64, kRed, 0.2f);
    DrawQuad(0, 0, 32, 64, kGreen, 0.8f);  // behind: hidden
    DrawQuad(32, 0, 64, 64, kBlue, 0.1f);  // in front: drawn
    const auto frame = ReadFrame();
    EXPECT_EQ(Pixel(frame, 10, 10), kRed);
    EXPECT_EQ(Pixel(frame, 50, 10), kBlue);
}

// Direct3D 8 starts and resets with depth testing on exactly when it makes the automatic depth surface, although
// the Direct3D 9 device beneath has none of its own: a game that never sets D3DRS_ZENABLE gets its depth test.
TEST_F(RenderingTest, DepthTestIsOnAfterAResetExactlyWithAnAutomaticDepthSurface) {
    // Going on, off and on again takes the same device through the change in both directions, so a
    // value left over from the round before would be noticed.
    for (const BOOL autoDepth : {TRUE, FALSE, TRUE}) {
        SCOPED_TRACE(autoDepth ? "with an automatic depth surface" : "without");
        // Built anew for each round, because Reset may write back into the structure it is given.
        d8::D3DPRESENT_PARAMETERS parameters = WindowedParameters(autoDepth);
        ASSERT_EQ(device_->Reset(&parameters), S_OK);
        // 7 is none of the D3DZB values, so a call that succeeds without writing its result fails
        // the comparison in either case.
        DWORD zEnable = 7;
        ASSERT_EQ(device_->GetRenderState(d8::D3DRS_ZENABLE, &zEnable), S_OK);
        EXPECT_EQ(zEnable, autoDepth ? DWORD(D3DZB_TRUE) : DWORD(D3DZB_FALSE));

        // Reset puts the device's states back to their defaults, so what the quads need is set
        // again. D3DRS_ZENABLE is left alone on purpose: its value after the reset is what this
        // test is about.
        device_->SetRenderState(d8::D3DRS_CULLMODE, D3DCULL_NONE);
        device_->SetVertexShader(kQuadFvf);
        UseDiffuseOnly();
        // Clear fails as a whole when asked to clear a depth buffer that is not there, so the flag
        // is passed only when the surface exists.
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | (autoDepth ? D3DCLEAR_ZBUFFER : 0), kBlack, 1.0f, 0);
        DrawQuad(0, 0, 64, 64, kRed, 0.2f);
        DrawQuad(0, 0, 32, 64, kGreen, 0.8f);  // behind the red quad
        // Without a depth test the later draw wins, so the green quad covers the red one although
        // it lies farther away.
        EXPECT_EQ(Pixel(ReadFrame(), 10, 10), autoDepth ? kRed : kGreen);
    }
}

// Two passes: the first writes 1 into the stencil buffer in columns 0 to 19, the second draws over
// the whole frame but only where it finds that 1. Pixel 10 is therefore green, and pixel 40, where
// the stencil is still 0 from the clear, stays black.
TEST_F(RenderingTest, StencilMasksTheSecondDraw) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, kBlack, 1.0f, 0);
    device_->SetRenderState(d8::D3DRS_STENCILENABLE, TRUE);
    device_->SetRenderState(d8::D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device_->SetRenderState(d8::D3DRS_STENCILREF, 1);
    device_->SetRenderState(d8::D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    // With colour writes off the first quad changes nothing but the stencil, so no white can get
    // into the picture.
    device_->SetRenderState(d8::D3DRS_COLORWRITEENABLE, 0);
    DrawQuad(0, 0, 20, 64, kWhite);
    device_->SetRenderState(d8::D3DRS_COLORWRITEENABLE, 0xF);
    // The reference is still 1 from the first pass; only the comparison and the operation change.
    device_->SetRenderState(d8::D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    device_->SetRenderState(d8::D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    DrawQuad(0, 0, 64, 64, kGreen);
    const auto frame = ReadFrame();
    EXPECT_EQ(Pixel(frame, 10, 10), kGreen);
    EXPECT_EQ(Pixel(frame, 40, 10), kBlack);
}

TEST_F(RenderingTest, RenderToTextureThenSampleIt) {
    d8::IDirect3DTexture8* target = nullptr;
    ASSERT_EQ(
        device_->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, d8::D3DFMT_X8R8G8B8, d8::D3DPOOL_DEFAULT, &target),
        S_OK);
    d8::IDirect3DSurface8* level = nullptr;
    // This surface, the back buffer and the depth surface each come with a reference of their own,
    // which is given back at the end of the test.
    ASSERT_EQ(target->GetSurfaceLevel(0, &level), S_OK);
    d8::IDirect3DSurface8* backBuffer = nullptr;
    ASSERT_EQ(device_->GetRenderTarget(&backBuffer), S_OK);
    d8::IDirect3DSurface8* depth = nullptr;
    // SetRenderTarget sets colour and depth surface together, so both are fetched now to be put
    // back after the pass into the texture.
    ASSERT_EQ(device_->GetDepthStencilSurface(&depth), S_OK);

    // The null takes the depth surface away for this pass, which draws one flat quad and needs
    // none.
    ASSERT_EQ(device_->SetRenderTarget(level, nullptr), S_OK);
    d8::IDirect3DSurface8* current = nullptr;
    ASSERT_EQ(device_->GetRenderTarget(&current), S_OK);
    // The game must get back the very surface object it set, not another one for the same level.
    EXPECT_EQ(current, level);
    current->Release();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFF00, 1.0f, 0);
    DrawQuad(0, 0, 8, 16, kRed);

    // The texture has to stop being the render target before it is sampled, since reading from the
    // target being drawn to is undefined.
    ASSERT_EQ(device_->SetRenderTarget(backBuffer, depth), S_OK);
    UseTextureOnly();
    device_->SetTexture(0, target);
    // Point sampling keeps the border between the halves sharp. The 16 texels are stretched over
    // 64 pixels, so pixel 10 falls in texel 2, in the red half, and pixel 50 in texel 12, still
    // yellow from the clear.
    device_->SetTextureStageState(0, d8::D3DTSS_MINFILTER, D3DTEXF_POINT);
    device_->SetTextureStageState(0, d8::D3DTSS_MAGFILTER, D3DTEXF_POINT);
    DrawQuad(0, 0, 64, 64, kWhite);
    const auto frame = ReadFrame();
    EXPECT_EQ(Pixel(frame, 10, 30), kRed);
    EXPECT_EQ(Pixel(frame, 50, 30), 0xFFFFFF00u);

    device_->SetTexture(0, nullptr);
    level->Release();
    backBuffer->Release();
    depth->Release();
    target->Release();
}

// Direct3D 8 takes the base vertex index in SetIndices, Direct3D 9 in the draw call, so the value
// must be remembered from the one and passed on in the other. Were it lost, the red quad would
// fill the frame and both pixel checks would fail.
TEST_F(RenderingTest, GeometryFromVertexAndIndexBuffersWithBaseVertexIndex) {
    // Two quads in one buffer; the indices name the second one through the base vertex index.
    const QuadVertex vertices[8] = {
        {-0.5f, -0.5f, 0.5f, 1, kRed, 0, 0},   {63.5f, -0.5f, 0.5f, 1, kRed, 0, 0},
        {-0.5f, 63.5f, 0.5f, 1, kRed, 0, 0},   {63.5f, 63.5f, 0.5f, 1, kRed, 0, 0},
        {-0.5f, -0.5f, 0.5f, 1, kGreen, 0, 0}, {31.5f, -0.5f, 0.5f, 1, kGreen, 0, 0},
        {-0.5f, 63.5f, 0.5f, 1, kGreen, 0, 0}, {31.5f, 63.5f, 0.5f, 1, kGreen, 0, 0},
    };
    // Two triangles that share the edge between vertices 1 and 2 and together make the quad.
    const WORD indices[6] = {0, 1, 2, 2, 1, 3};
    d8::IDirect3DVertexBuffer8* vertexBuffer = nullptr;
    ASSERT_EQ(
        device_->CreateVertexBuffer(sizeof(vertices), D3DUSAGE_WRITEONLY, kQuadFvf, d8::D3DPOOL_MANAGED, &vertexBuffer),
        S_OK);
    BYTE* data = nullptr;
    // Offset and size 0 lock the whole buffer.
    ASSERT_EQ(vertexBuffer->Lock(0, 0, &data, 0), S_OK);
    memcpy(data, vertices, sizeof(vertices));
    ASSERT_EQ(vertexBuffer->Unlock(), S_OK);
    d8::IDirect3DIndexBuffer8* indexBuffer = nullptr;
    ASSERT_EQ(device_->CreateIndexBuffer(sizeof(indices), D3DUSAGE_WRITEONLY, d8::D3DFMT_INDEX16, d8::D3DPOOL_MANAGED,
                                         &indexBuffer),
              S_OK);
    ASSERT_EQ(indexBuffer->Lock(0, sizeof(indices), &data, 0), S_OK);
    memcpy(data, indices, sizeof(indices));
    ASSERT_EQ(indexBuffer->Unlock(), S_OK);

    ASSERT_EQ(device_->SetStreamSource(0, vertexBuffer, sizeof(QuadVertex)), S_OK);
    // With base 4 the indices 0 to 3 pick vertices 4 to 7, the green quad.
    ASSERT_EQ(device_->SetIndices(indexBuffer, 4), S_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    device_->BeginScene();
    // The lowest index 0 and the count of 4 describe the indices before the base is added; the
    // last two arguments are the first index and the number of triangles.
    EXPECT_EQ(device_->DrawIndexedPrimitive(d8::D3DPT_TRIANGLELIST, 0, 4, 0, 2), S_OK);
    device_->EndScene();
    const auto frame = ReadFrame();
    EXPECT_EQ(Pixel(frame, 10, 10), kGreen);
    // The green quad ends at x = 31.5, so this point keeps the colour of the clear.
    EXPECT_EQ(Pixel(frame, 50, 10), kBlack);

    d8::IDirect3DIndexBuffer8* gotIndices = nullptr;
    UINT base = 0;
    ASSERT_EQ(device_->GetIndices(&gotIndices, &base), S_OK);
    // The getters must return the game's own buffer objects and the values it set with them. Each
    // adds a reference, hence the releases.
    EXPECT_EQ(gotIndices, indexBuffer);
    EXPECT_EQ(base, 4u);
    gotIndices->Release();
    d8::IDirect3DVertexBuffer8* gotVertices = nullptr;
    UINT stride = 0;
    ASSERT_EQ(device_->GetStreamSource(0, &gotVertices, &stride), S_OK);
    EXPECT_EQ(gotVertices, vertexBuffer);
    EXPECT_EQ(stride, sizeof(QuadVertex));
    gotVertices->Release();

    d8::D3DVERTEXBUFFER_DESC desc = {};
    ASSERT_EQ(vertexBuffer->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.Pool, d8::D3DPOOL_MANAGED);

    device_->SetStreamSource(0, nullptr, 0);
    device_->SetIndices(nullptr, 0);
    vertexBuffer->Release();
    indexBuffer->Release();
}

TEST_F(RenderingTest, LitGeometryTakesTheLightsColour) {
    // Untransformed geometry lit by a directional light facing it: the material's diffuse times the light.
    struct LitVertex {
        // Plain positions without the w of a transformed vertex, so the geometry goes through
        // transformation and lighting.
        float x, y, z, nx, ny, nz;
    };
    const LitVertex quad[4] = {
        {-1, 1, 0.5f, 0, 0, -1}, {1, 1, 0.5f, 0, 0, -1}, {-1, -1, 0.5f, 0, 0, -1}, {1, -1, 0.5f, 0, 0, -1}};
    // The vertices carry no colour, so lighting takes the diffuse colour from the material.
    device_->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL);
    device_->SetRenderState(d8::D3DRS_LIGHTING, TRUE);
    // No ambient light, so all that reaches the screen comes from the one directional light.
    device_->SetRenderState(d8::D3DRS_AMBIENT, 0);
    d8::D3DMATERIAL8 material = {};
    material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    ASSERT_EQ(device_->SetMaterial(&material), S_OK);
    d8::D3DLIGHT8 light = {};
    light.Type = d8::D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {0.0f, 1.0f, 0.0f, 1.0f};
    // The light travels along +z and the normals point along -z, straight at it. The cosine is 1,
    // and white material times green light gives full green.
    light.Direction = {0.0f, 0.0f, 1.0f};
    ASSERT_EQ(device_->SetLight(0, &light), S_OK);
    // Setting a light does not switch it on; that takes this separate call.
    ASSERT_EQ(device_->LightEnable(0, TRUE), S_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    device_->BeginScene();
    EXPECT_EQ(device_->DrawPrimitiveUP(d8::D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LitVertex)), S_OK);
    device_->EndScene();
    EXPECT_TRUE(NearColor(Pixel(ReadFrame(), 32, 32), kGreen, 2));
}

TEST_F(RenderingTest, BackBufferLockReadsWhatWasDrawn) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    DrawQuad(16, 16, 48, 48, kRed);
    d8::IDirect3DSurface8* backBuffer = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, d8::D3DBACKBUFFER_TYPE_MONO, &backBuffer), S_OK);
    d8::D3DLOCKED_RECT locked = {};
    ASSERT_EQ(backBuffer->LockRect(&locked, nullptr, D3DLOCK_READONLY), S_OK);
    // Captures the lock by reference, so it reads through whichever lock was taken last and may
    // only be called while one is held. Rows are Pitch bytes apart, which can be more than width *
    // 4, and the top byte is masked off so that only colour is compared.
    auto pixel = [&](int x, int y) {
        return *reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch + x * 4) &
               0x00FFFFFF;
    };
    EXPECT_EQ(pixel(20, 20), kRed & 0x00FFFFFF);
    EXPECT_EQ(pixel(5, 5), 0u);
    ASSERT_EQ(backBuffer->UnlockRect(), S_OK);

    // A second lock reuses the readback copy and shows the newer picture; a discarding lock does not refresh it.
    IDirect3DSurface9* readback = Renderer()->readbackSurface.Get();
    // Held without a reference and used only to compare pointers at the end: the later locks must
    // not have made a new surface.
    ASSERT_NE(readback, nullptr);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0);
    ASSERT_EQ(backBuffer->LockRect(&locked, nullptr, D3DLOCK_DISCARD), S_OK);
    // The back buffer is green by now, but the copy still holds the red of the first lock.
    EXPECT_EQ(pixel(20, 20), kRed & 0x00FFFFFF);
    backBuffer->UnlockRect();
    ASSERT_EQ(backBuffer->LockRect(&locked, nullptr, 0), S_OK);
    EXPECT_EQ(pixel(20, 20), kGreen & 0x00FFFFFF);
    backBuffer->UnlockRect();
    EXPECT_EQ(Renderer()->readbackSurface.Get(), readback);

    // A rectangle outside the back buffer is refused before anything is locked.
    const RECT outside = {60, 60, 70, 70};
    // The rectangle starts inside the 64 x 64 frame and runs past its edge, so a partial overlap
    // is refused too. Nothing is locked, hence no unlock.
    EXPECT_EQ(backBuffer->LockRect(&locked, &outside, 0), kInvalidCall);
    backBuffer->Release();
}

// Records a block with the red texture and a texture factor, binds green, then applies the block
// and checks that both values are back, for the game's queries and in the picture.
TEST_F(RenderingTest, StateBlockRestoresRenderStateAndBoundTexture) {
    d8::IDirect3DTexture8* red = MakeTexture(1, 1, {kRed});
    d8::IDirect3DTexture8* green = MakeTexture(1, 1, {kGreen});
    UseTextureOnly();
    device_->SetTexture(0, red);
    DWORD token = 0;
    // Calls up to EndStateBlock are recorded rather than carried out, so the texture factor takes
    // effect only when the block is applied.
    ASSERT_EQ(device_->BeginStateBlock(), S_OK);
    device_->SetTexture(0, red);
    device_->SetRenderState(d8::D3DRS_TEXTUREFACTOR, 0xFF123456);
    ASSERT_EQ(device_->EndStateBlock(&token), S_OK);
    ASSERT_NE(token, 0u);

    // Moves the device away from what was recorded; otherwise applying the block would change
    // nothing that the picture could show.
    device_->SetTexture(0, green);
    DrawQuad(0, 0, 64, 64, kWhite);
    EXPECT_EQ(Pixel(ReadFrame(), 30, 30), kGreen);

    ASSERT_EQ(device_->ApplyStateBlock(token), S_OK);
    d8::IDirect3DBaseTexture8* bound = nullptr;
    ASSERT_EQ(device_->GetTexture(0, &bound), S_OK);
    // The block must bring back the game's own texture object, not just the right picture.
    EXPECT_EQ(bound, red);
    if (bound) bound->Release();
    DWORD factor = 0;
    device_->GetRenderState(d8::D3DRS_TEXTUREFACTOR, &factor);
    EXPECT_EQ(factor, 0xFF123456u);
    DrawQuad(0, 0, 64, 64, kWhite);
    EXPECT_EQ(Pixel(ReadFrame(), 30, 30), kRed);

    ASSERT_EQ(device_->DeleteStateBlock(token), S_OK);
    device_->SetTexture(0, nullptr);
    red->Release();
    green->Release();
}

// Counts its references; put on a buffer as private data, it is let go when the Direct3D 9 buffer is destroyed.
class ReleaseWatch final : public IUnknown {
public:
    // Answers for IUnknown alone and clears the result for any other interface. A pointer handed
    // out counts as a reference, as COM requires.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        *out = riid == IID_IUnknown ? this : nullptr;
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&count)); }
    // Does not delete at 0: the watches are static objects, and the count is only there to be
    // read.
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(InterlockedDecrement(&count)); }
    // Starts at 1 for the watch itself, so 2 means that a buffer still holds it and 1 that the
    // buffer is gone. It is volatile and changed by interlocked calls because another thread may
    // do the release.
    volatile LONG count = 1;
};

// Key under which a watch is stored. Private data belongs to one resource, so the same key serves
// for every buffer.
constexpr GUID kWatchGuid = {0x6A1E0C55, 0x2B1D, 0x4C8E, {0x8F, 0x11, 0x3A, 0x5C, 0x77, 0x90, 0x21, 0x0B}};

// Direct3D 8 keeps a bound buffer alive after the game's last release: the draw still reads it, and
// GetStreamSource / GetIndices hand it back with its count raised from 0. It goes once it is unbound: when
// another buffer is bound in its place, or by a UP draw, which leaves stream 0 and the indices unbound.
TEST_F(RenderingTest, BuffersReleasedWhileBoundStayUntilUnbound) {
    // Wine frees a Direct3D 9 buffer on its command thread, a little later: the watches outlive the test.
    static ReleaseWatch watches[2][2];
    // Polls for up to 500 * 10 ms, five seconds, before it gives up, because the release may come
    // late.
    const auto freed = [](const ReleaseWatch& watch) {
        for (int i = 0; i < 500 && watch.count != 1; ++i) Sleep(10);
        return watch.count == 1;
    };
    // Plain pointers that own nothing. They are good only as long as the device keeps the buffers
    // bound.
    struct Pair {
        d8::IDirect3DVertexBuffer8* vertices = nullptr;
        d8::IDirect3DIndexBuffer8* indices = nullptr;
    };
    const WORD indices[6] = {0, 1, 2, 2, 1, 3};
    // A full-frame quad of one colour in a vertex and an index buffer, both bound and then released by the game.
    const auto bindReleasedPair = [&](DWORD color, ReleaseWatch* watch) {
        Pair pair;
        const QuadVertex vertices[4] = {
            {-0.5f, -0.5f, 0.5f, 1, color, 0, 0},
            {63.5f, -0.5f, 0.5f, 1, color, 0, 0},
            {-0.5f, 63.5f, 0.5f, 1, color, 0, 0},
            {63.5f, 63.5f, 0.5f, 1, color, 0, 0},
        };
        BYTE* data = nullptr;
        // The ASSERT macros return without a value and so cannot be used in a lambda that returns
        // a Pair. Failures are recorded here, and the caller stops when it sees a null pointer.
        EXPECT_EQ(device_->CreateVertexBuffer(sizeof(vertices), 0, kQuadFvf, d8::D3DPOOL_MANAGED, &pair.vertices), S_OK);
        EXPECT_EQ(device_->CreateIndexBuffer(sizeof(indices), 0, d8::D3DFMT_INDEX16, d8::D3DPOOL_MANAGED,
                                             &pair.indices),
                  S_OK);
        if (!pair.vertices || !pair.indices) return pair;
        EXPECT_EQ(pair.vertices->Lock(0, 0, &data, 0), S_OK);
        memcpy(data, vertices, sizeof(vertices));
        pair.vertices->Unlock();
        EXPECT_EQ(pair.indices->Lock(0, 0, &data, 0), S_OK);
        memcpy(data, indices, sizeof(indices));
        pair.indices->Unlock();
        // With D3DSPD_IUNKNOWN the data is the object itself, its size that of a pointer.
        EXPECT_EQ(pair.vertices->SetPrivateData(kWatchGuid, &watch[0], sizeof(IUnknown*), D3DSPD_IUNKNOWN), S_OK);
        EXPECT_EQ(pair.indices->SetPrivateData(kWatchGuid, &watch[1], sizeof(IUnknown*), D3DSPD_IUNKNOWN), S_OK);
        EXPECT_EQ(device_->SetStreamSource(0, pair.vertices, sizeof(QuadVertex)), S_OK);
        EXPECT_EQ(device_->SetIndices(pair.indices, 0), S_OK);
        // A count of 0 shows that the binding is not part of the count the game sees, although it
        // keeps the buffer alive.
        EXPECT_EQ(pair.vertices->Release(), 0u);
        EXPECT_EQ(pair.indices->Release(), 0u);
        return pair;
    };
    const auto drawBound = [&] {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        device_->BeginScene();
        EXPECT_EQ(device_->DrawIndexedPrimitive(d8::D3DPT_TRIANGLELIST, 0, 4, 0, 2), S_OK);
        device_->EndScene();
        return Pixel(ReadFrame(), 30, 30);
    };
    UseDiffuseOnly();
    ASSERT_EQ(device_->SetVertexShader(kQuadFvf), S_OK);

    const Pair red = bindReleasedPair(kRed, watches[0]);
    // Made before any use of the pair, since a failed creation leaves a null pointer in it.
    ASSERT_TRUE(red.vertices && red.indices);
    EXPECT_EQ(drawBound(), kRed);
    d8::IDirect3DVertexBuffer8* gotVertices = nullptr;
    UINT stride = 0;
    ASSERT_EQ(device_->GetStreamSource(0, &gotVertices, &stride), S_OK);
    EXPECT_EQ(gotVertices, red.vertices);
    d8::IDirect3DIndexBuffer8* gotIndices = nullptr;
    UINT base = 0;
    ASSERT_EQ(device_->GetIndices(&gotIndices, &base), S_OK);
    EXPECT_EQ(gotIndices, red.indices);
    if (gotVertices) {
        // Getting 0 back means that the getter had raised the count from 0 to 1, and that this
        // release does not destroy a buffer which is still bound.
        EXPECT_EQ(gotVertices->Release(), 0u);
    }
    if (gotIndices) {
        EXPECT_EQ(gotIndices->Release(), 0u);
    }
    // Still 2 after all those releases: the Direct3D 9 buffers exist and hold their watches.
    EXPECT_EQ(watches[0][0].count, 2);
    EXPECT_EQ(watches[0][1].count, 2);

    // Another pair bound in their place lets the first go.
    const Pair green = bindReleasedPair(kGreen, watches[1]);
    ASSERT_TRUE(green.vertices && green.indices);
    EXPECT_EQ(drawBound(), kGreen);
    EXPECT_TRUE(freed(watches[0][0]));
    EXPECT_TRUE(freed(watches[0][1]));
    // The second pair is now in the place of the first, released by the game and alive only
    // through its binding.
    EXPECT_EQ(watches[1][0].count, 2);

    // A UP draw unbinds stream 0 and the indices, and with them the last hold on the second pair.
    const QuadVertex quad[4] = {};
    device_->BeginScene();
    // The vertices are all zero, so the triangles have no area. The draw is made only for what it
    // does to the bindings.
    EXPECT_EQ(device_->DrawIndexedPrimitiveUP(d8::D3DPT_TRIANGLELIST, 0, 4, 2, indices, d8::D3DFMT_INDEX16, quad,
                                              sizeof(QuadVertex)),
              S_OK);
    device_->EndScene();
    // The colour is ignored; the frame is read so that the draw is carried out before the wait for
    // the watches.
    Pixel(ReadFrame(), 0, 0);
    EXPECT_TRUE(freed(watches[1][0]));
    EXPECT_TRUE(freed(watches[1][1]));
    ASSERT_EQ(device_->GetStreamSource(0, &gotVertices, &stride), S_OK);
    // The variable still held the pointer from the first query, so null here shows that the getter
    // wrote its result.
    EXPECT_EQ(gotVertices, nullptr);
    ASSERT_EQ(device_->GetIndices(&gotIndices, &base), S_OK);
    EXPECT_EQ(gotIndices, nullptr);
}

}  // namespace
}  // namespace kelvane::d3d8::test
