// What the draw path keeps of Direct3D 9's state between calls instead of asking for it again: the sampler
// values it sent, the buffers it holds across draws from the game's memory and state blocks, and the texture
// wrappers it recognises by their address. Each case changes Direct3D 9 behind that knowledge and checks that
// the device still ends up where Direct3D 8 would.
#include <windows.h>

#include <functional>
#include <string>

#include "DeviceFixture.h"
#include "renderer/BaseTextureCommon.h"

namespace kelvane::d3d8::test {
namespace {

DWORD SentMaxAnisotropy(Device8* device, DWORD stage) {
    DWORD value = 0;
    device->device9->GetSamplerState(stage, D3DSAMP_MAXANISOTROPY, &value);
    return value;
}

// A state block that sets stage 0's maximum anisotropy, recorded through the device; its token.
DWORD RecordMaxAnisotropy(IDirect3DDevice8* device, DWORD value) {
    DWORD token = 0;
    EXPECT_EQ(device->BeginStateBlock(), S_OK);
    EXPECT_EQ(device->SetTextureStageState(0, d8::D3DTSS_MAXANISOTROPY, value), S_OK);
    EXPECT_EQ(device->EndStateBlock(&token), S_OK);
    return token;
}

struct SamplerCase {
    const char* name;
    // Leaves the game's maximum anisotropy of stage 0 at 4 while Direct3D 9's differs (or would, had the
    // value gone into the block): returns the value Direct3D 9 holds afterwards.
    std::function<DWORD(DeviceFixture&, IDirect3DDevice8*, Device8*)> changeBehind;
};

class SentSamplerStateTest : public DeviceFixture, public ::testing::WithParamInterface<SamplerCase> {
public:
    d8::D3DPRESENT_PARAMETERS Parameters() const { return WindowedParameters(TRUE); }
};

// The maximum anisotropy that the device knows it sent is sent again once Direct3D 9 may hold another value,
// and always while a state block records.
TEST_P(SentSamplerStateTest, MaximumAnisotropyReachesDirect3D9AfterItsStateChanged) {
    const SamplerCase& c = GetParam();
    ASSERT_EQ(device_->SetTextureStageState(0, d8::D3DTSS_MINFILTER, D3DTEXF_POINT), S_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, d8::D3DTSS_MAXANISOTROPY, 4), S_OK);
    ASSERT_EQ(SentMaxAnisotropy(Renderer(), 0), 4u);
    const DWORD behind = c.changeBehind(*this, device_, Renderer());
    ASSERT_NE(behind, 4u) << "the case must leave Direct3D 9 with another value";
    ASSERT_EQ(device_->SetTextureStageState(0, d8::D3DTSS_MAXANISOTROPY, 4), S_OK);
    EXPECT_EQ(SentMaxAnisotropy(Renderer(), 0), 4u);
    DWORD reported = 0;
    ASSERT_EQ(device_->GetTextureStageState(0, d8::D3DTSS_MAXANISOTROPY, &reported), S_OK);
    EXPECT_EQ(reported, 4u);
}

const SamplerCase kSamplerCases[] = {
    {"StateBlockApplied",
     [](DeviceFixture&, IDirect3DDevice8* device, Device8* renderer) {
         const DWORD token = RecordMaxAnisotropy(device, 8);
         EXPECT_EQ(SentMaxAnisotropy(renderer, 0), 4u) << "recording changes nothing of the device";
         EXPECT_EQ(device->ApplyStateBlock(token), S_OK);
         const DWORD value = SentMaxAnisotropy(renderer, 0);
         device->DeleteStateBlock(token);
         return value;
     }},
    {"Reset",
     [](DeviceFixture& fixture, IDirect3DDevice8* device, Device8* renderer) {
         d8::D3DPRESENT_PARAMETERS parameters = static_cast<SentSamplerStateTest&>(fixture).Parameters();
         EXPECT_EQ(device->Reset(&parameters), S_OK);
         return SentMaxAnisotropy(renderer, 0);
     }},
    // The value already sent goes into the block all the same: applied over another value, it comes back.
    {"SameValueRecorded",
     [](DeviceFixture&, IDirect3DDevice8* device, Device8* renderer) {
         const DWORD token = RecordMaxAnisotropy(device, 4);
         EXPECT_EQ(device->SetTextureStageState(0, d8::D3DTSS_MAXANISOTROPY, 2), S_OK);
         EXPECT_EQ(device->ApplyStateBlock(token), S_OK);
         const DWORD applied = SentMaxAnisotropy(renderer, 0);
         EXPECT_EQ(applied, 4u) << "the block holds the value set while it recorded";
         EXPECT_EQ(device->SetTextureStageState(0, d8::D3DTSS_MAXANISOTROPY, 2), S_OK);
         device->DeleteStateBlock(token);
         return SentMaxAnisotropy(renderer, 0);
     }},
};

INSTANTIATE_TEST_SUITE_P(DrawPath, SentSamplerStateTest, ::testing::ValuesIn(kSamplerCases),
                         [](const auto& info) { return std::string(info.param.name); });

const QuadVertex kWholeQuad[4] = {
    {-0.5f, -0.5f, 0.5f, 1, kRed, 0, 0},
    {kSize - 0.5f, -0.5f, 0.5f, 1, kRed, 1, 0},
    {-0.5f, kSize - 0.5f, 0.5f, 1, kRed, 0, 1},
    {kSize - 0.5f, kSize - 0.5f, 0.5f, 1, kRed, 1, 1},
};
const WORD kQuadIndices[6] = {0, 1, 2, 2, 1, 3};

// Buffers the game released while they are bound live on in the device's hold: through a draw from the
// game's memory (which keeps the indices bound) and a state block applied, they are still the ones bound,
// handed back and drawn from.
TEST_F(DeviceFixture, ReleasedBuffersStayBoundAcrossUserPointerDrawsAndStateBlocks) {
    d8::IDirect3DVertexBuffer8* vertices = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(sizeof(kWholeQuad), 0, kQuadFvf, d8::D3DPOOL_MANAGED, &vertices), S_OK);
    BYTE* data = nullptr;
    ASSERT_EQ(vertices->Lock(0, 0, &data, 0), S_OK);
    memcpy(data, kWholeQuad, sizeof(kWholeQuad));
    vertices->Unlock();
    d8::IDirect3DIndexBuffer8* indices = nullptr;
    ASSERT_EQ(device_->CreateIndexBuffer(sizeof(kQuadIndices), 0, d8::D3DFMT_INDEX16, d8::D3DPOOL_MANAGED, &indices),
              S_OK);
    ASSERT_EQ(indices->Lock(0, 0, &data, 0), S_OK);
    memcpy(data, kQuadIndices, sizeof(kQuadIndices));
    indices->Unlock();
    ASSERT_EQ(device_->SetIndices(indices, 0), S_OK);
    EXPECT_EQ(indices->Release(), 0u);

    // Stream 0 goes with the draw from the game's memory; the indices stay.
    DrawQuad(0, 0, 8, 8, kBlue);
    d8::IDirect3DIndexBuffer8* gotIndices = nullptr;
    UINT base = 7;
    ASSERT_EQ(device_->GetIndices(&gotIndices, &base), S_OK);
    EXPECT_EQ(gotIndices, indices);
    EXPECT_EQ(base, 0u);
    if (gotIndices) {
        EXPECT_EQ(gotIndices->Release(), 0u);
    }

    ASSERT_EQ(device_->SetStreamSource(0, vertices, sizeof(QuadVertex)), S_OK);
    EXPECT_EQ(vertices->Release(), 0u);
    DWORD token = 0;
    ASSERT_EQ(device_->CreateStateBlock(d8::D3DSBT_ALL, &token), S_OK);
    ASSERT_EQ(device_->ApplyStateBlock(token), S_OK);
    device_->DeleteStateBlock(token);
    d8::IDirect3DVertexBuffer8* gotVertices = nullptr;
    UINT stride = 0;
    ASSERT_EQ(device_->GetStreamSource(0, &gotVertices, &stride), S_OK);
    EXPECT_EQ(gotVertices, vertices);
    EXPECT_EQ(stride, UINT(sizeof(QuadVertex)));
    if (gotVertices) {
        EXPECT_EQ(gotVertices->Release(), 0u);
    }

    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    ASSERT_EQ(device_->BeginScene(), S_OK);
    EXPECT_EQ(device_->DrawIndexedPrimitive(d8::D3DPT_TRIANGLELIST, 0, 4, 0, 2), S_OK);
    ASSERT_EQ(device_->EndScene(), S_OK);
    EXPECT_EQ(Pixel(ReadFrame(), 32, 32), kRed);

    // Unbound, they go.
    device_->SetStreamSource(0, nullptr, 0);
    device_->SetIndices(nullptr, 0);
}

// Texture wrappers are recognised by their address alone: in every block of the arena, in a slot used again,
// and never once released, nor for an address inside a wrapper or in memory that cannot be read.
TEST_F(DeviceFixture, TexturesAreRecognisedByTheirAddressOnly) {
    // More textures than one block of the arena holds.
    constexpr int kTextures = 1100;
    std::vector<d8::IDirect3DTexture8*> textures;
    for (int i = 0; i < kTextures; ++i) {
        d8::IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(device_->CreateTexture(1, 1, 1, 0, d8::D3DFMT_A8R8G8B8, d8::D3DPOOL_MANAGED, &texture), S_OK);
        textures.push_back(texture);
    }
    for (d8::IDirect3DTexture8* texture : textures) ASSERT_NE(CommonPartOf(texture), nullptr);

    // One released in the middle: its address is no texture any more, and the next texture may take its slot.
    d8::IDirect3DTexture8* const released = textures[kTextures / 2];
    EXPECT_EQ(released->Release(), 0u);
    EXPECT_EQ(CommonPartOf(released), nullptr);
    ASSERT_EQ(device_->CreateTexture(1, 1, 1, 0, d8::D3DFMT_A8R8G8B8, d8::D3DPOOL_MANAGED, &textures[kTextures / 2]),
              S_OK);

    for (const int index : {0, kTextures / 2, kTextures - 1}) {
        SCOPED_TRACE(index);
        FillLevel(textures[index], {kGreen}, 1, 1);
        EXPECT_EQ(Pixel(DrawTextured(textures[index]), 32, 32), kGreen);
        d8::IDirect3DBaseTexture8* bound = nullptr;
        ASSERT_EQ(device_->GetTexture(0, &bound), S_OK);
        EXPECT_EQ(bound, textures[index]);
        if (bound) {
            EXPECT_EQ(bound->Release(), 2u);
        }
    }
    device_->SetTexture(0, nullptr);

    EXPECT_EQ(CommonPartOf(reinterpret_cast<IDirect3DBaseTexture8*>(reinterpret_cast<BYTE*>(textures[1]) + 4)),
              nullptr);
    void* const unreadable = VirtualAlloc(nullptr, 65536, MEM_RESERVE, PAGE_NOACCESS);
    ASSERT_NE(unreadable, nullptr);
    for (const size_t offset : {size_t(0), size_t(8), size_t(136), size_t(65536 - 120)})
        EXPECT_EQ(CommonPartOf(reinterpret_cast<IDirect3DBaseTexture8*>(static_cast<BYTE*>(unreadable) + offset)),
                  nullptr);
    VirtualFree(unreadable, 0, MEM_RELEASE);

    for (d8::IDirect3DTexture8* texture : textures) EXPECT_EQ(texture->Release(), 0u);
}

}  // namespace
}  // namespace kelvane::d3d8::test
