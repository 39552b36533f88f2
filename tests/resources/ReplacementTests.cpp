// Replacement textures: with the stand-in core holding an image for a tag, the next managed texture written
// after the tag is announced is drawn with the image in its place.
#include "DeviceFixture.h"
#include "TestSupport.h"
#include "renderer/BaseTextureCommon.h"

namespace kelvane::d3d8::test {
namespace {

class ReplacementTest : public DeviceFixture {
protected:
    void SetUp() override {
        // The renderer finds the core among the loaded modules by the name dinput8.dll.
        static kelvane::test::GameFolder folder("ReplacementCore");
        static HMODULE core = [] {
            folder.CopyIn(REPLACEMENT_CORE_DLL, L"dinput8.dll");
            return LoadLibraryW(folder.File(L"dinput8.dll").c_str());
        }();
        ASSERT_NE(core, nullptr);
        DeviceFixture::SetUp();
        ASSERT_NE(Renderer()->sharedState, nullptr);
        ASSERT_NE(Renderer()->replacementLookup, nullptr);
    }

    std::vector<uint32_t> DrawTextured(d8::IDirect3DBaseTexture8* texture) {
        UseTextureOnly();
        device_->SetTexture(0, texture);
        device_->SetTextureStageState(0, d8::D3DTSS_MINFILTER, D3DTEXF_POINT);
        device_->SetTextureStageState(0, d8::D3DTSS_MAGFILTER, D3DTEXF_POINT);
        device_->SetTextureStageState(0, d8::D3DTSS_MIPFILTER, D3DTEXF_NONE);
        DrawQuad(0, 0, 64, 64, kWhite);
        return ReadFrame();
    }
};

TEST_F(ReplacementTest, PendingTagWithAnImageReplacesTheNextTextureWritten) {
    d8::IDirect3DTexture8* untouched = MakeTexture(4, 4, {});
    Renderer()->sharedState->pendingReplacementTag = 3;
    d8::IDirect3DTexture8* page = MakeTexture(4, 4, std::vector<uint32_t>(16, kRed));
    EXPECT_EQ(Renderer()->sharedState->pendingReplacementTag, 0);
    ASSERT_NE(CommonPartOf(page)->Replacement(), nullptr);
    EXPECT_EQ(CommonPartOf(untouched)->Replacement(), nullptr);

    const auto frame = DrawTextured(page);
    EXPECT_EQ(Pixel(frame, 10, 10), kGreen);
    EXPECT_EQ(Pixel(frame, 10, 50), kBlue);

    // The game still sees its own texture, also after a state block put the replacement back on the stage.
    DWORD token = 0;
    ASSERT_EQ(device_->CreateStateBlock(d8::D3DSBT_ALL, &token), S_OK);
    device_->SetTexture(0, untouched);
    ASSERT_EQ(device_->ApplyStateBlock(token), S_OK);
    d8::IDirect3DBaseTexture8* bound = nullptr;
    ASSERT_EQ(device_->GetTexture(0, &bound), S_OK);
    EXPECT_EQ(bound, page);
    if (bound) bound->Release();
    device_->DeleteStateBlock(token);

    // A texture that has its replacement leaves the next tag for another texture.
    Renderer()->sharedState->pendingReplacementTag = 3;
    FillLevel(page, std::vector<uint32_t>(16, kRed), 4, 4);
    EXPECT_EQ(Renderer()->sharedState->pendingReplacementTag, 3);
    Renderer()->sharedState->pendingReplacementTag = 0;

    device_->SetTexture(0, nullptr);
    page->Release();
    untouched->Release();
}

TEST_F(ReplacementTest, TagWithoutAnImageIsDropped) {
    Renderer()->sharedState->pendingReplacementTag = 5;
    d8::IDirect3DTexture8* page = MakeTexture(4, 4, std::vector<uint32_t>(16, kRed));
    EXPECT_EQ(Renderer()->sharedState->pendingReplacementTag, 0);
    EXPECT_EQ(CommonPartOf(page)->Replacement(), nullptr);
    EXPECT_EQ(Pixel(DrawTextured(page), 10, 10), kRed);

    // The same texture can still take a later announcement.
    Renderer()->sharedState->pendingReplacementTag = 3;
    FillLevel(page, std::vector<uint32_t>(16, kRed), 4, 4);
    EXPECT_NE(CommonPartOf(page)->Replacement(), nullptr);
    EXPECT_EQ(Pixel(DrawTextured(page), 10, 10), kGreen);

    device_->SetTexture(0, nullptr);
    page->Release();
}

}  // namespace
}  // namespace kelvane::d3d8::test
