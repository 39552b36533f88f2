// Managed textures, copies, texture updates, the checks on the game's rectangles and tokens, and what a
// wrapper does once its device is gone.
#include "DeviceFixture.h"
#include "renderer/BaseTextureCommon.h"
#include "renderer/SurfaceFormat.h"
#include "shared/Settings.h"

namespace kelvane::d3d8::test {
namespace {

using ManagedTextureTest = DeviceFixture;

using TexturedFrame = DeviceFixture;

// Follows one managed texture through three draws, with a different kind of write before the
// second and the third. The 4 x 4 texels are stretched over the 64 x 64 back buffer, so each
// covers 16 x 16 pixels: pixel 5 falls in texel 0, pixel 40 in texel 2 and pixel 60 in texel 3.
TEST_F(TexturedFrame, ManagedTextureWrittenThroughLocksBetweenFrames) {
    d8::IDirect3DTexture8* texture = MakeTexture(4, 4, std::vector<uint32_t>(16, kRed));
    auto frame = DrawTextured(texture);
    EXPECT_EQ(Pixel(frame, 5, 5), kRed);

    // The next frame writes the top-left texel through a locked rectangle; the draw uploads it.
    const RECT corner = {0, 0, 1, 1};
    d8::D3DLOCKED_RECT locked = {};
    // The discard flag comes with a rectangle of one texel here. The other texels must survive it,
    // which the check that pixel (40, 40) is still red proves. pBits points at the rectangle's own
    // corner, so a single 32-bit write is enough.
    ASSERT_EQ(texture->LockRect(0, &locked, &corner, D3DLOCK_DISCARD), S_OK);
    *static_cast<uint32_t*>(locked.pBits) = kGreen;
    ASSERT_EQ(texture->UnlockRect(0), S_OK);
    auto* common = CommonPartOf(texture);
    ASSERT_NE(common, nullptr);
    // Unlocking only marks the texture. The upload waits for the next draw that uses it, which
    // then clears the mark.
    EXPECT_TRUE(common->IsDirty());
    frame = DrawTextured(texture);
    EXPECT_FALSE(common->IsDirty());
    EXPECT_EQ(Pixel(frame, 5, 5), kGreen);
    EXPECT_EQ(Pixel(frame, 40, 40), kRed);

    // Through a level surface as well.
    d8::IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), S_OK);
    // The bottom-right texel, which covers pixels 48 to 63 in both directions; the check below
    // reads (60, 60).
    const RECT last = {3, 3, 4, 4};
    ASSERT_EQ(level->LockRect(&locked, &last, 0), S_OK);
    *static_cast<uint32_t*>(locked.pBits) = kBlue;
    ASSERT_EQ(level->UnlockRect(), S_OK);
    d8::D3DSURFACE_DESC desc = {};
    ASSERT_EQ(level->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.Pool, d8::D3DPOOL_MANAGED);
    // 4 x 4 texels of 4 bytes each make 64 bytes.
    EXPECT_EQ(desc.Size, 64u);
    level->Release();
    frame = DrawTextured(texture);
    EXPECT_EQ(Pixel(frame, 60, 60), kBlue);

    // The binding holds a reference of its own, so the stage is cleared first and the release
    // after it is the last one.
    device_->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(TexturedFrame, ManagedTextureWrittenThroughADirtyRectangle) {
    d8::IDirect3DTexture8* texture = MakeTexture(4, 4, std::vector<uint32_t>(16, kRed));
    // This draw uploads the red texels and clears the mark. Without it the whole texture would
    // still be waiting for its first upload, and the later draw would bring green to the left half
    // as well.
    DrawTextured(texture);
    // Written without recording the region, then announced with a dirty rectangle of the right half.
    d8::D3DLOCKED_RECT locked = {};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_NO_DIRTY_UPDATE), S_OK);
    for (int y = 0; y < 4; ++y) {
        // Rows are found through the pitch that the lock returned, since a row in memory may be
        // longer than its 4 texels.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
        for (int x = 0; x < 4; ++x) row[x] = kGreen;
    }
    ASSERT_EQ(texture->UnlockRect(0), S_OK);
    // Columns 2 and 3 of the texture land on pixels 32 to 63. Pixel (50, 10) lies inside that half
    // and pixel (10, 10) outside it.
    const RECT rightHalf = {2, 0, 4, 4};
    ASSERT_EQ(texture->AddDirtyRect(&rightHalf), S_OK);
    const auto frame = DrawTextured(texture);
    EXPECT_EQ(Pixel(frame, 50, 10), kGreen);
    // Outside the dirty rectangle the upload moved nothing new (the lock recorded no region).
    EXPECT_EQ(Pixel(frame, 10, 10), kRed);
    device_->SetTexture(0, nullptr);
    texture->Release();
}

// The mark is a state and not a count: two locks in a row leave it set once, the first draw clears
// it, and the second draw finds nothing waiting. A lock of the whole level without flags sets the
// mark even though no texel is written here.
TEST_F(ManagedTextureTest, TwoWritesBeforeTwoDrawsUploadOnce) {
    d8::IDirect3DTexture8* texture = MakeTexture(2, 2, std::vector<uint32_t>(4, kRed));
    device_->SetTexture(0, texture);
    auto* common = CommonPartOf(texture);
    d8::D3DLOCKED_RECT locked = {};
    for (int i = 0; i < 2; ++i) {
        texture->LockRect(0, &locked, nullptr, 0);
        texture->UnlockRect(0);
    }
    EXPECT_TRUE(common->IsDirty());
    DrawQuad(0, 0, 8, 8, kWhite);
    EXPECT_FALSE(common->IsDirty());
    DrawQuad(0, 0, 8, 8, kWhite);
    EXPECT_FALSE(common->IsDirty());
    device_->SetTexture(0, nullptr);
    texture->Release();
}

// The draws skip the stages when no texture was written since the last draw: a write into a bound texture, and
// a texture that a state block binds while still waiting for its upload, must still be uploaded by the draw.
TEST_F(TexturedFrame, DrawsUploadTexturesWrittenWhileBoundAndTexturesAStateBlockBinds) {
    // Two ways a waiting texture can reach a draw without a SetTexture call just before it: it is
    // written while already bound, or a state block binds it. Each colour is used for one upload
    // only, so the pixel read tells which upload arrived.
    d8::IDirect3DTexture8* texture = MakeTexture(4, 4, std::vector<uint32_t>(16, kRed));
    auto* common = CommonPartOf(texture);
    EXPECT_EQ(Pixel(DrawTextured(texture), 5, 5), kRed);
    // A draw with no new write before it, so the device has had the chance to note that nothing is
    // waiting. The write on the next line must undo that knowledge.
    DrawQuad(0, 0, 64, 64, kWhite);
    FillLevel(texture, std::vector<uint32_t>(16, kGreen), 4, 4);
    DrawQuad(0, 0, 64, 64, kWhite);
    EXPECT_FALSE(common->IsDirty());
    EXPECT_EQ(Pixel(ReadFrame(), 5, 5), kGreen);

    DWORD token = 0;
    // While the block records, SetTexture goes into the block and the device's own binding stays
    // as it was. The texture is therefore still on stage 0 until the explicit unbinding after
    // EndStateBlock.
    ASSERT_EQ(device_->BeginStateBlock(), S_OK);
    device_->SetTexture(0, texture);
    ASSERT_EQ(device_->EndStateBlock(&token), S_OK);
    device_->SetTexture(0, nullptr);
    // Written while bound nowhere, so the upload has to wait.
    FillLevel(texture, std::vector<uint32_t>(16, kBlue), 4, 4);
    DrawQuad(0, 0, 8, 8, kWhite);  // nothing written is bound: the draw finds nothing to upload
    ASSERT_TRUE(common->IsDirty());
    // The block puts the texture on stage 0 without the game calling SetTexture. The next draw
    // must look at the stages again even though no texture was written since the draw before;
    // otherwise the old green would show.
    ASSERT_EQ(device_->ApplyStateBlock(token), S_OK);
    DrawQuad(0, 0, 64, 64, kWhite);
    EXPECT_FALSE(common->IsDirty());
    EXPECT_EQ(Pixel(ReadFrame(), 5, 5), kBlue);

    device_->DeleteStateBlock(token);
    device_->SetTexture(0, nullptr);
    texture->Release();
}

// Checks a copy of part of a surface with a destination point, then a copy of a whole surface into
// a texture level. The source texels carry their own coordinates, so a value found in the
// destination shows where it came from.
TEST_F(TexturedFrame, CopyRectsBetweenImageSurfacesAndIntoATexture) {
    d8::IDirect3DSurface8* source = nullptr;
    d8::IDirect3DSurface8* destination = nullptr;
    ASSERT_EQ(device_->CreateImageSurface(8, 8, d8::D3DFMT_A8R8G8B8, &source), S_OK);
    ASSERT_EQ(device_->CreateImageSurface(8, 8, d8::D3DFMT_A8R8G8B8, &destination), S_OK);
    d8::D3DLOCKED_RECT locked = {};
    ASSERT_EQ(source->LockRect(&locked, nullptr, 0), S_OK);
    for (int y = 0; y < 8; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
        // The row goes into the green byte and the column into the blue one: texel (1, 2) holds
        // 0xFF000201.
        for (int x = 0; x < 8; ++x) row[x] = 0xFF000000u | uint32_t(y << 8) | uint32_t(x);
    }
    source->UnlockRect();
    ASSERT_EQ(destination->LockRect(&locked, nullptr, 0), S_OK);
    // 32 bytes are the 8 texels of a row. Cleared to 0, a texel that the copy did not reach can be
    // told from every source texel, as those have an alpha of 0xFF.
    for (int y = 0; y < 8; ++y) memset(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, 0, 32);
    destination->UnlockRect();

    // Left 1, top 2, right 3, bottom 4 with right and bottom excluded: a block of 2 x 2 texels.
    // Moved to (5, 6), source texel (1, 2) arrives at (5, 6) and (2, 3) at (6, 7), while columns 4
    // and 7 beside the block stay 0.
    const RECT rect = {1, 2, 3, 4};
    const POINT point = {5, 6};
    ASSERT_EQ(device_->CopyRects(source, &rect, 1, destination, &point), S_OK);
    ASSERT_EQ(destination->LockRect(&locked, nullptr, D3DLOCK_READONLY), S_OK);
    // Reads through the locked pointer, which is captured by reference: it is usable only between
    // the lock above and the unlock below.
    auto at = [&](int x, int y) {
        return reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch)[x];
    };
    EXPECT_EQ(at(5, 6), 0xFF000201u);
    EXPECT_EQ(at(6, 7), 0xFF000302u);
    EXPECT_EQ(at(4, 6), 0u);
    EXPECT_EQ(at(7, 6), 0u);
    destination->UnlockRect();

    // Into the level of a managed texture: the shadow is written, the texture marked and uploaded at the draw.
    d8::IDirect3DTexture8* texture = MakeTexture(8, 8, std::vector<uint32_t>(64, kRed));
    d8::IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), S_OK);
    // Uploads the red texels first, so that the mark checked after the copy can only come from
    // CopyRects.
    DrawTextured(texture);
    // No rectangles and a count of 0 ask for the whole surface. With 8 texels over 64 pixels each
    // texel covers 8, so pixel 3 shows texel 0 and pixel 63 shows texel 7.
    ASSERT_EQ(device_->CopyRects(source, nullptr, 0, level, nullptr), S_OK);
    EXPECT_TRUE(CommonPartOf(texture)->IsDirty());
    const auto frame = DrawTextured(texture);
    EXPECT_EQ(Pixel(frame, 3, 3), 0xFF000000u);    // texel (0, 0)
    EXPECT_EQ(Pixel(frame, 63, 63), 0xFF000707u);  // texel (7, 7)

    level->Release();
    device_->SetTexture(0, nullptr);
    texture->Release();
    source->Release();
    destination->Release();
}

// Rectangles that do not lie inside their surfaces are refused; the others in the same call are still copied.
struct BadRect {
    const char* name;
    RECT rect;
    // Where the rectangle's top-left corner goes in the 4 x 4 destination.
    POINT point;
    // True if the rectangle is already wrong for the 8 x 8 source by itself. False if it fits
    // there and only its place in the destination is wrong, in which case a lock of the source has
    // no reason to refuse it.
    bool sourceRectBad;
};

class CopyRectsCheckTest : public DeviceFixture, public ::testing::WithParamInterface<BadRect> {};

TEST_P(CopyRectsCheckTest, RefusedWithoutTouchingMemory) {
    d8::IDirect3DSurface8* source = nullptr;
    d8::IDirect3DSurface8* destination = nullptr;
    ASSERT_EQ(device_->CreateImageSurface(8, 8, d8::D3DFMT_A8R8G8B8, &source), S_OK);
    // Smaller than the source on purpose: a rectangle can then lie inside the source and still run
    // over the edge of the destination.
    ASSERT_EQ(device_->CreateImageSurface(4, 4, d8::D3DFMT_A8R8G8B8, &destination), S_OK);
    // The bad rectangle stands between two good ones, so one refused entry has to decide the
    // result of the whole call wherever it stands in the list.
    const RECT rects[3] = {{0, 0, 1, 1}, GetParam().rect, {1, 1, 2, 2}};
    const POINT points[3] = {{0, 0}, GetParam().point, {1, 1}};
    EXPECT_EQ(device_->CopyRects(source, rects, 3, destination, points), kInvalidCall);
    if (GetParam().sourceRectBad) {
        d8::D3DLOCKED_RECT locked = {};
        // LockRect on an image surface applies the same rule to the rectangle as the copy does.
        EXPECT_EQ(source->LockRect(&locked, &GetParam().rect, 0), kInvalidCall);
    }
    source->Release();
    destination->Release();
}

// Empty has left and right both at 2 and so no width. PastSource ends at column 9 of 8.
// PastDestination is 3 wide and placed at 2, so it would end at 5 of 4. NegativePoint has a good
// rectangle, but its copy would begin left of the destination.
INSTANTIATE_TEST_SUITE_P(Rects, CopyRectsCheckTest,
                         ::testing::Values(BadRect{"Inverted", {4, 4, 2, 2}, {0, 0}, true},
                                           BadRect{"Empty", {2, 2, 2, 5}, {0, 0}, true},
                                           BadRect{"Negative", {-1, 0, 2, 2}, {0, 0}, true},
                                           BadRect{"PastSource", {6, 6, 9, 8}, {0, 0}, true},
                                           BadRect{"PastDestination", {0, 0, 3, 3}, {2, 2}, false},
                                           BadRect{"NegativePoint", {0, 0, 2, 2}, {-1, 0}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both surfaces are 4 x 4, which leaves the format as the only reason to refuse. CopyRects moves
// texels as they are and does not convert 32-bit texels to 16-bit ones.
TEST_F(DeviceFixture, CopyRectsBetweenDifferentFormatsFails) {
    d8::IDirect3DSurface8* source = nullptr;
    d8::IDirect3DSurface8* destination = nullptr;
    ASSERT_EQ(device_->CreateImageSurface(4, 4, d8::D3DFMT_A8R8G8B8, &source), S_OK);
    ASSERT_EQ(device_->CreateImageSurface(4, 4, d8::D3DFMT_R5G6B5, &destination), S_OK);
    EXPECT_EQ(device_->CopyRects(source, nullptr, 0, destination, nullptr), kInvalidCall);
    source->Release();
    destination->Release();
}

// Direct3D 8 checks a lock rectangle on image surfaces, cube faces and default-pool textures only; a level of
// a 2D texture in another pool takes any rectangle and the lock points at its corner (of the whole level).
TEST_F(DeviceFixture, LockRectanglesAreCheckedWhereDirect3D8ChecksThem) {
    const RECT level1Outside = {0, 0, 5, 4};  // level 1 of the 8 x 8 textures is 4 x 4
    // Left 3 is greater than right 1. Where such a rectangle is accepted, only its left and top
    // count, as they give the address.
    const RECT level1Inverted = {3, 1, 1, 2};
    const RECT level1Inside = {1, 2, 3, 4};
    struct Case {
        const char* name;
        d8::D3DPOOL pool;
        DWORD usage;
        const RECT* rect;
        bool accepted;
    };
    // The default-pool cases ask for dynamic usage because Direct3D does not let a default-pool
    // texture be locked without it. Their refusals then come from the rectangle alone.
    const Case cases[] = {
        {"managed, outside", d8::D3DPOOL_MANAGED, 0, &level1Outside, true},
        {"managed, inverted", d8::D3DPOOL_MANAGED, 0, &level1Inverted, true},
        {"system memory, outside", d8::D3DPOOL_SYSTEMMEM, 0, &level1Outside, true},
        {"scratch, inverted", d8::D3DPOOL_SCRATCH, 0, &level1Inverted, true},
        {"default, outside", d8::D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC, &level1Outside, false},
        {"default, inverted", d8::D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC, &level1Inverted, false},
        {"default, inside", d8::D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC, &level1Inside, true},
    };
    for (const Case& test : cases) {
        d8::IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(device_->CreateTexture(8, 8, 2, test.usage, d8::D3DFMT_A8R8G8B8, test.pool, &texture), S_OK)
            << test.name;
        d8::D3DLOCKED_RECT whole = {};
        // Locks the whole level first to learn its start address and pitch, against which the
        // address of the second lock is measured.
        ASSERT_EQ(texture->LockRect(1, &whole, nullptr, 0), S_OK) << test.name;
        texture->UnlockRect(1);
        // Recognisable values that no lock would return, so a call that fails shows whether it
        // wrote to the structure.
        d8::D3DLOCKED_RECT locked = {7, reinterpret_cast<void*>(0x1234)};
        const HRESULT result = texture->LockRect(1, &locked, test.rect, 0);
        if (test.accepted) {
            EXPECT_EQ(result, S_OK) << test.name;
            // Top times the pitch plus left times 4 bytes. With a pitch of 16 the inverted
            // rectangle gives 1 * 16 + 3 * 4 = 28, and the outside one, which begins at (0, 0),
            // gives 0.
            const ptrdiff_t corner = ptrdiff_t(test.rect->top) * whole.Pitch + ptrdiff_t(test.rect->left) * 4;
            EXPECT_EQ(static_cast<BYTE*>(locked.pBits) - static_cast<BYTE*>(whole.pBits), corner) << test.name;
            EXPECT_EQ(texture->UnlockRect(1), S_OK) << test.name;
        } else {
            EXPECT_EQ(result, kInvalidCall) << test.name;
            // A texture's failed lock leaves the game's structure as it was.
            EXPECT_EQ(locked.pBits, reinterpret_cast<void*>(0x1234)) << test.name;
        }
        texture->Release();
    }

    // An image surface and a cube face check the rectangle, and a failed lock leaves no pointer behind.
    d8::IDirect3DSurface8* image = nullptr;
    ASSERT_EQ(device_->CreateImageSurface(4, 4, d8::D3DFMT_A8R8G8B8, &image), S_OK);
    d8::D3DLOCKED_RECT locked = {7, reinterpret_cast<void*>(0x1234)};
    // The same 5-wide rectangle that a managed texture level accepts. Here the 4 x 4 surface
    // refuses it and clears both fields, where a 2D texture leaves them alone.
    EXPECT_EQ(image->LockRect(&locked, &level1Outside, 0), kInvalidCall);
    EXPECT_EQ(locked.pBits, nullptr);
    EXPECT_EQ(locked.Pitch, 0);
    image->Release();
    d8::IDirect3DCubeTexture8* cube = nullptr;
    ASSERT_EQ(device_->CreateCubeTexture(4, 1, 0, d8::D3DFMT_A8R8G8B8, d8::D3DPOOL_MANAGED, &cube), S_OK);
    // Filled again because the failed lock above cleared it. Otherwise the zeros found afterwards
    // could be left over from the image surface.
    locked = {7, reinterpret_cast<void*>(0x1234)};
    EXPECT_EQ(cube->LockRect(d8::D3DCUBEMAP_FACE_POSITIVE_Y, 0, &locked, &level1Inverted, 0), kInvalidCall);
    EXPECT_EQ(locked.pBits, nullptr);
    EXPECT_EQ(locked.Pitch, 0);
    cube->Release();
}

// The back buffer is the device's own surface: the game's references count on the device (the first takes one
// device reference, the last gives it back), and a release too many neither frees it nor goes below 0.
TEST_F(DeviceFixture, BackBufferReferencesCountOnTheDeviceAndAReleaseTooManyFreesNothing) {
    // Reads the device's count without changing it: the count after an AddRef and the matching
    // Release is the one from before.
    const auto deviceCount = [&] {
        device_->AddRef();
        return device_->Release();
    };
    const ULONG before = deviceCount();
    d8::IDirect3DSurface8* backBuffer = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, d8::D3DBACKBUFFER_TYPE_MONO, &backBuffer), S_OK);
    EXPECT_EQ(deviceCount(), before + 1);
    // The surface's own count goes to 2 while the device's stays at one more than before. Only the
    // steps from 0 to 1 and from 1 to 0 reach the device.
    EXPECT_EQ(backBuffer->AddRef(), 2u);
    EXPECT_EQ(deviceCount(), before + 1);
    EXPECT_EQ(backBuffer->Release(), 1u);
    EXPECT_EQ(backBuffer->Release(), 0u);
    EXPECT_EQ(deviceCount(), before);
    EXPECT_EQ(backBuffer->Release(), 0u);  // one too many
    EXPECT_EQ(deviceCount(), before);

    d8::IDirect3DSurface8* again = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, d8::D3DBACKBUFFER_TYPE_MONO, &again), S_OK);
    // The same wrapper comes back after its count had reached 0 and one more release had followed.
    // The description, the clear and the present below then use it and the device for real.
    EXPECT_EQ(again, backBuffer);
    d8::D3DSURFACE_DESC desc = {};
    EXPECT_EQ(again->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.Width, kSize);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0), S_OK);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(again->Release(), 0u);
}

TEST_F(DeviceFixture, LockChecksLevelsFacesBoxesAndRanges) {
    d8::IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(8, 8, 2, 0, d8::D3DFMT_A8R8G8B8, d8::D3DPOOL_MANAGED, &texture), S_OK);
    d8::D3DLOCKED_RECT locked = {};
    // The texture has levels 0 and 1, so level 2 is the first index past the end.
    EXPECT_EQ(texture->LockRect(2, &locked, nullptr, 0), kInvalidCall);
    const RECT inside = {0, 0, 4, 4};
    EXPECT_EQ(texture->LockRect(1, &locked, &inside, 0), S_OK);
    texture->UnlockRect(1);
    const RECT dirtyOutside = {0, 0, 9, 1};
    // The dirty rectangle is measured against level 0, which is 8 wide, and 9 goes past it.
    // AddDirtyRect refuses it even though the texture is managed and a lock of such a level would
    // take any rectangle.
    EXPECT_EQ(texture->AddDirtyRect(&dirtyOutside), kInvalidCall);
    d8::IDirect3DSurface8* level = nullptr;
    EXPECT_EQ(texture->GetSurfaceLevel(2, &level), kInvalidCall);
    texture->Release();

    d8::IDirect3DCubeTexture8* cube = nullptr;
    ASSERT_EQ(device_->CreateCubeTexture(4, 1, 0, d8::D3DFMT_A8R8G8B8, d8::D3DPOOL_MANAGED, &cube), S_OK);
    // Faces run from 0 to 5. The values 6 and -1 lie just outside on either side, so the check
    // must hold at both ends. Negative Z, used further down, is face 5 and the last good one.
    EXPECT_EQ(cube->GetCubeMapSurface(d8::D3DCUBEMAP_FACES(6), 0, &level), kInvalidCall);
    EXPECT_EQ(cube->GetCubeMapSurface(d8::D3DCUBEMAP_FACES(-1), 0, &level), kInvalidCall);
    EXPECT_EQ(cube->GetCubeMapSurface(d8::D3DCUBEMAP_FACE_POSITIVE_X, 1, &level), kInvalidCall);
    EXPECT_EQ(cube->LockRect(d8::D3DCUBEMAP_FACES(7), 0, &locked, nullptr, 0), kInvalidCall);
    ASSERT_EQ(cube->GetCubeMapSurface(d8::D3DCUBEMAP_FACE_NEGATIVE_Z, 0, &level), S_OK);
    level->Release();
    cube->Release();

    d8::IDirect3DVolumeTexture8* volume = nullptr;
    ASSERT_EQ(device_->CreateVolumeTexture(4, 4, 4, 1, 0, d8::D3DFMT_A8R8G8B8, d8::D3DPOOL_MANAGED, &volume), S_OK);
    d8::D3DLOCKED_BOX lockedBox = {};
    // A box lists left, top, right, bottom, front and back. Back 5 is past the depth of 4, while
    // the next box ends at exactly 4 and is accepted.
    const d8::D3DBOX deep = {0, 0, 4, 4, 2, 5};
    EXPECT_EQ(volume->LockBox(0, &lockedBox, &deep, 0), kInvalidCall);
    const d8::D3DBOX fine = {0, 0, 4, 4, 2, 4};
    EXPECT_EQ(volume->LockBox(0, &lockedBox, &fine, 0), S_OK);
    volume->UnlockBox(0);
    d8::D3DVOLUME_DESC volumeDesc = {};
    ASSERT_EQ(volume->GetLevelDesc(0, &volumeDesc), S_OK);
    EXPECT_EQ(volumeDesc.Pool, d8::D3DPOOL_MANAGED);
    // 4 x 4 x 4 texels of 4 bytes each, 256 bytes for the whole volume and not for one slice.
    EXPECT_EQ(volumeDesc.Size, 4u * 4 * 4 * 4);
    EXPECT_EQ(volume->GetLevelDesc(1, &volumeDesc), kInvalidCall);
    volume->Release();

    d8::IDirect3DVertexBuffer8* buffer = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(64, 0, 0, d8::D3DPOOL_MANAGED, &buffer), S_OK);
    BYTE* data = nullptr;
    // The buffer has 64 bytes. 60 + 8 ends at 68, and an offset of 65 begins past the end even
    // with a size of 0.
    EXPECT_EQ(buffer->Lock(60, 8, &data, 0), kInvalidCall);
    EXPECT_EQ(buffer->Lock(65, 0, &data, 0), kInvalidCall);
    // In 32 bits this sum wraps round to 0x10, which would look like a range inside the buffer.
    // The check must therefore not rely on offset plus size alone.
    EXPECT_EQ(buffer->Lock(0xFFFFFFF0u, 0x20, &data, 0), kInvalidCall);
    // 32 + 32 ends exactly at the last byte and is still allowed.
    EXPECT_EQ(buffer->Lock(32, 32, &data, 0), S_OK);
    buffer->Unlock();
    buffer->Release();
}

TEST_F(TexturedFrame, UpdateTextureCopiesASystemMemoryTexture) {
    // Texels are given row by row: the upper row green, the lower one blue. Each covers 32 pixels,
    // so (10, 10) shows the upper row and (10, 50) the lower one, and a copy that mixed up the
    // rows would be seen.
    d8::IDirect3DTexture8* source = MakeTexture(2, 2, {kGreen, kGreen, kBlue, kBlue}, d8::D3DPOOL_SYSTEMMEM);
    d8::IDirect3DTexture8* destination = nullptr;
    ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, d8::D3DFMT_A8R8G8B8, d8::D3DPOOL_DEFAULT, &destination), S_OK);
    ASSERT_EQ(device_->UpdateTexture(source, destination), S_OK);
    const auto frame = DrawTextured(destination);
    EXPECT_EQ(Pixel(frame, 10, 10), kGreen);
    EXPECT_EQ(Pixel(frame, 10, 50), kBlue);
    EXPECT_EQ(device_->UpdateTexture(source, nullptr), kInvalidCall);
    device_->SetTexture(0, nullptr);
    source->Release();
    destination->Release();
}

// A game may replace the table of a texture it holds; Direct3D 8 never calls through it, so binding, reading
// back, updating and drawing such a texture must not either.
TEST_F(TexturedFrame, TexturesWorkWhileTheGameHasReplacedTheirTable) {
    d8::IDirect3DTexture8* source = MakeTexture(2, 2, {kGreen, kGreen, kBlue, kBlue}, d8::D3DPOOL_SYSTEMMEM);
    d8::IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, d8::D3DFMT_A8R8G8B8, d8::D3DPOOL_DEFAULT, &texture), S_OK);
    d8::IDirect3DCubeTexture8* cube = nullptr;
    ASSERT_EQ(device_->CreateCubeTexture(4, 1, 0, d8::D3DFMT_A8R8G8B8, d8::D3DPOOL_MANAGED, &cube), S_OK);
    d8::IDirect3DVolumeTexture8* volume = nullptr;
    ASSERT_EQ(device_->CreateVolumeTexture(4, 4, 4, 1, 0, d8::D3DFMT_A8R8G8B8, d8::D3DPOOL_MANAGED, &volume), S_OK);
    // The order gives the stages: the default-pool texture is on stage 0, where it is drawn later,
    // and the source, cube and volume textures follow on stages 1 to 3.
    const std::vector<d8::IDirect3DBaseTexture8*> textures = {texture, source, cube, volume};
    std::vector<void*> tables;
    for (d8::IDirect3DBaseTexture8* each : textures) {
        // The first pointer in a COM object is its table of methods. Clearing it in the object
        // itself affects this one texture and leaves others of the same class as they were.
        void** table = reinterpret_cast<void**>(each);
        tables.push_back(*table);
        *table = nullptr;  // any call through it faults
    }

    EXPECT_EQ(device_->UpdateTexture(source, texture), S_OK);
    std::vector<d8::IDirect3DBaseTexture8*> readBack(textures.size(), nullptr);
    for (DWORD stage = 0; stage < textures.size(); ++stage) {
        EXPECT_EQ(device_->SetTexture(stage, textures[stage]), S_OK);
        // GetTexture adds a reference for the caller. It is kept until the end, because Release
        // cannot be called while the table is missing.
        EXPECT_EQ(device_->GetTexture(stage, &readBack[stage]), S_OK);
        EXPECT_EQ(readBack[stage], textures[stage]);
    }
    // Empties the other stages, so that the draw depends on stage 0 alone.
    for (DWORD stage = 1; stage < textures.size(); ++stage) EXPECT_EQ(device_->SetTexture(stage, nullptr), S_OK);
    const auto frame = DrawTextured(texture);
    EXPECT_EQ(Pixel(frame, 10, 10), kGreen);
    EXPECT_EQ(Pixel(frame, 10, 50), kBlue);
    EXPECT_EQ(device_->SetTexture(0, nullptr), S_OK);

    // Every reference the device took and gave back went to the texture's own count.
    for (size_t i = 0; i < textures.size(); ++i) {
        *reinterpret_cast<void**>(textures[i]) = tables[i];
        // Possible only once the table is back. With the bindings gone two references remain, one
        // from creation and one from GetTexture, so the releases return 1 and then 0. Any other
        // number would mean that binding or unbinding had miscounted.
        EXPECT_EQ(readBack[i]->Release(), 1u);
        EXPECT_EQ(textures[i]->Release(), 0u);
    }
}

TEST_F(DeviceFixture, FrontBufferFillsAnA8R8G8B8SurfaceOpaque) {
    // The clear colour has an alpha of 0, so the 0xFF found later in the copy was put there by
    // GetFrontBuffer. Nothing is presented in between: the call must deliver what was just drawn.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00336699, 1.0f, 0);
    d8::IDirect3DSurface8* image = nullptr;
    // Larger than the 64 x 64 back buffer in both directions, which leaves a strip on the right
    // and one below to show whether the copy writes too far.
    ASSERT_EQ(device_->CreateImageSurface(80, 70, d8::D3DFMT_A8R8G8B8, &image), S_OK);
    d8::D3DLOCKED_RECT locked = {};
    ASSERT_EQ(image->LockRect(&locked, nullptr, 0), S_OK);
    // Fills every byte with a marker, so an untouched texel reads 0x11111111.
    for (int y = 0; y < 70; ++y) memset(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, 0x11, 80 * 4);
    image->UnlockRect();
    ASSERT_EQ(device_->GetFrontBuffer(image), S_OK);
    ASSERT_EQ(image->LockRect(&locked, nullptr, D3DLOCK_READONLY), S_OK);
    auto at = [&](int x, int y) {
        return reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch)[x];
    };
    EXPECT_EQ(at(0, 0), 0xFF336699u);
    EXPECT_EQ(at(63, 63), 0xFF336699u);
    // Only the back buffer's area is written.
    EXPECT_EQ(at(64, 0), 0x11111111u);
    EXPECT_EQ(at(0, 64), 0x11111111u);
    image->UnlockRect();
    image->Release();
}

TEST_F(DeviceFixture, StateBlockTokensAreChecked) {
    DWORD token = 0;
    ASSERT_EQ(device_->CreateStateBlock(d8::D3DSBT_ALL, &token), S_OK);
    EXPECT_EQ(device_->CaptureStateBlock(token), S_OK);
    EXPECT_EQ(device_->ApplyStateBlock(token), S_OK);
    EXPECT_EQ(device_->DeleteStateBlock(token), S_OK);
    // Deleted: refused, never a use of the freed block.
    EXPECT_EQ(device_->ApplyStateBlock(token), kInvalidCall);
    EXPECT_EQ(device_->CaptureStateBlock(token), kInvalidCall);
    EXPECT_EQ(device_->DeleteStateBlock(token), kInvalidCall);
    // Made up, or the device's own block.
    EXPECT_EQ(device_->ApplyStateBlock(0x12345678), kInvalidCall);
    EXPECT_EQ(device_->ApplyStateBlock(0), kInvalidCall);
    // The device's own block is held by its address, and that address is offered here as a token.
    // It must be refused because it was never handed out, although a live block stands behind it.
    const DWORD own = DWORD(reinterpret_cast<uintptr_t>(Renderer()->allStateBlock.Get()));
    EXPECT_EQ(device_->DeleteStateBlock(own), kInvalidCall);
}

TEST_F(DeviceFixture, WrappersFailCleanlyOnceTheDeviceIsGone) {
    d8::IDirect3DTexture8* texture = MakeTexture(2, 2, std::vector<uint32_t>(4, kRed));
    d8::IDirect3DSurface8* target = nullptr;
    ASSERT_EQ(device_->CreateRenderTarget(8, 8, d8::D3DFMT_X8R8G8B8, d8::D3DMULTISAMPLE_NONE, FALSE, &target), S_OK);
    d8::IDirect3DVertexBuffer8* buffer = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(64, 0, 0, d8::D3DPOOL_MANAGED, &buffer), S_OK);
    // The game binds the texture and lets the device go first.
    device_->SetTexture(0, texture);
    // The count reaches 0 while three wrappers are still alive, one of them bound: resources do
    // not keep the device alive for the game.
    EXPECT_EQ(device_->Release(), 0u);
    device_ = nullptr;

    // A value that is not null, to show that a GetDevice that fails also clears the pointer it was
    // given.
    IDirect3DDevice8* device = reinterpret_cast<IDirect3DDevice8*>(1);
    EXPECT_EQ(texture->GetDevice(&device), kInvalidCall);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(target->GetDevice(&device), kInvalidCall);
    d8::D3DLOCKED_RECT locked = {};
    EXPECT_EQ(target->LockRect(&locked, nullptr, 0), kInvalidCall);
    // Writes into a managed texture still land in its shadow; nothing can be uploaded any more.
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
    EXPECT_EQ(texture->UnlockRect(0), S_OK);
    // Must return quietly, since the texture was just written and no device is left to upload it
    // to.
    texture->PreLoad();
    EXPECT_EQ(buffer->GetDevice(&device), kInvalidCall);
    // This is 0 only if the reference taken by the binding on stage 0 was given back when the
    // device went.
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(target->Release(), 0u);
    EXPECT_EQ(buffer->Release(), 0u);
}

TEST_F(DeviceFixture, WrappersMapBackAndShareTheirTexturesCount) {
    d8::IDirect3DTexture8* texture = MakeTexture(4, 4, {});
    d8::IDirect3DSurface8* first = nullptr;
    d8::IDirect3DSurface8* second = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &first), S_OK);
    ASSERT_EQ(texture->GetSurfaceLevel(0, &second), S_OK);
    // Asking twice for one level gives the same wrapper, as a game may compare the pointers.
    EXPECT_EQ(first, second);
    // Level surfaces count on their texture: 1 (the game's) + 2 levels handed out, + 1 for this AddRef.
    EXPECT_EQ(first->AddRef(), 4u);
    first->Release();
    first->Release();
    second->Release();

    // Binding the texture that is already bound changes no count.
    device_->SetTexture(0, texture);
    device_->SetTexture(0, texture);
    // One for the game, one for the binding and one for this AddRef. Had the second SetTexture
    // counted as well, it would be 4.
    EXPECT_EQ(texture->AddRef(), 3u);
    texture->Release();
    device_->SetTexture(0, nullptr);
    EXPECT_EQ(texture->Release(), 0u);

    d8::IDirect3DSurface8* target = nullptr;
    ASSERT_EQ(device_->CreateRenderTarget(8, 8, d8::D3DFMT_X8R8G8B8, d8::D3DMULTISAMPLE_NONE, TRUE, &target), S_OK);
    void* container = nullptr;
    ASSERT_EQ(target->GetContainer(d8::IID_IDirect3DDevice8, &container), S_OK);
    // A render target made on its own has no texture around it, so its container is the device.
    // The pointer comes with a reference, which is released on the next line.
    EXPECT_EQ(container, static_cast<void*>(device_));
    static_cast<IDirect3DDevice8*>(container)->Release();
    // Set to something other than null again, to show that an interface the container does not
    // have clears the output too.
    container = reinterpret_cast<void*>(1);
    EXPECT_EQ(target->GetContainer(d8::IID_IDirect3DTexture8, &container), E_NOINTERFACE);
    EXPECT_EQ(container, nullptr);
    // A lockable render target is locked directly, not through the back buffer's readback copy.
    d8::D3DLOCKED_RECT locked = {};
    EXPECT_EQ(target->LockRect(&locked, nullptr, 0), S_OK);
    EXPECT_EQ(target->UnlockRect(), S_OK);
    EXPECT_EQ(Renderer()->readbackSurface.Get(), nullptr);
    target->Release();

    // A buffer released while it is bound still maps back to its wrapper, as Direct3D 8 keeps it; a release too
    // many leaves the count at 0 and the buffer to its binding.
    d8::IDirect3DVertexBuffer8* buffer = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(64, 0, 0, d8::D3DPOOL_DEFAULT, &buffer), S_OK);
    ASSERT_EQ(device_->SetStreamSource(0, buffer, 16), S_OK);
    // The game's count is 0 here, yet the binding on stream 0 keeps the buffer alive, so it may
    // still be used below.
    EXPECT_EQ(buffer->Release(), 0u);
    EXPECT_EQ(buffer->Release(), 0u);
    d8::IDirect3DVertexBuffer8* got = reinterpret_cast<d8::IDirect3DVertexBuffer8*>(1);
    UINT stride = 0;
    EXPECT_EQ(device_->GetStreamSource(0, &got, &stride), S_OK);
    EXPECT_EQ(got, buffer);
    EXPECT_EQ(stride, 16u);
    if (got == buffer) {
        // GetStreamSource raised the count from 0 to 1, and this release takes it back. The extra
        // release above did not leave it below 0, or the numbers would not match.
        EXPECT_EQ(got->Release(), 0u);
    }
    // Gives up the last hold on the buffer; from here on its pointer must not be used.
    device_->SetStreamSource(0, nullptr, 0);
    got = reinterpret_cast<d8::IDirect3DVertexBuffer8*>(1);
    EXPECT_EQ(device_->GetStreamSource(0, &got, &stride), S_OK);
    EXPECT_EQ(got, nullptr);

    // Without a depth surface there is none to hand out.
    device_->SetRenderTarget(nullptr, nullptr);
    d8::IDirect3DSurface8* depth = reinterpret_cast<d8::IDirect3DSurface8*>(1);
    EXPECT_EQ(device_->GetDepthStencilSurface(&depth), kNotFound);
    EXPECT_EQ(depth, nullptr);
}

TEST_F(DeviceFixture, OnlyManagedTexturesHaveAShadow) {
    d8::IDirect3DTexture8* managed = nullptr;
    d8::IDirect3DTexture8* plain = nullptr;
    // A level count of 0 asks for the full chain: from 256 down to 1 there are 9 levels. In DXT1
    // the first level has 64 x 64 blocks of 8 bytes, which makes the 32768 bytes checked below.
    ASSERT_EQ(device_->CreateTexture(256, 256, 0, 0, d8::D3DFMT_DXT1, d8::D3DPOOL_MANAGED, &managed), S_OK);
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, d8::D3DFMT_A8R8G8B8, d8::D3DPOOL_SYSTEMMEM, &plain), S_OK);
    auto* managedPart = CommonPartOf(managed);
    ASSERT_NE(managedPart->Shadow(), nullptr);
    EXPECT_EQ(managedPart->Shadow()->GetLevelCount(), managed->GetLevelCount());
    EXPECT_EQ(managed->GetLevelCount(), 9u);
    d8::D3DSURFACE_DESC desc = {};
    ASSERT_EQ(managed->GetLevelDesc(0, &desc), S_OK);
    EXPECT_EQ(desc.Pool, d8::D3DPOOL_MANAGED);
    EXPECT_EQ(desc.Size, 32768u);
    D3DSURFACE_DESC desc9 = {};
    // Asks the Direct3D 9 texture directly. It lives in the default pool, while the game is told
    // it is managed; the shadow is what the game's locks write to.
    static_cast<IDirect3DTexture9*>(managedPart->Texture9())->GetLevelDesc(0, &desc9);
    EXPECT_EQ(desc9.Pool, D3DPOOL_DEFAULT);

    EXPECT_EQ(CommonPartOf(plain)->Shadow(), nullptr);
    d8::D3DLOCKED_RECT locked = {};
    ASSERT_EQ(plain->LockRect(0, &locked, nullptr, 0), S_OK);
    ASSERT_EQ(plain->UnlockRect(0), S_OK);
    // Without a shadow there is nothing to upload later, so a lock leaves no mark on the texture.
    EXPECT_FALSE(CommonPartOf(plain)->IsDirty());
    ASSERT_EQ(plain->GetLevelDesc(0, &desc), S_OK);
    EXPECT_EQ(desc.Pool, d8::D3DPOOL_SYSTEMMEM);
    managed->Release();
    plain->Release();
}

// Only the managed pool keeps a priority; the renderer's managed resources live in Direct3D 9's default pool,
// which kept none, so the game read 0 back for every managed texture and buffer.
TEST_F(DeviceFixture, OnlyManagedResourcesKeepTheirPriority) {
    using Make = d8::IDirect3DResource8* (*)(IDirect3DDevice8*, d8::D3DPOOL);
    const struct {
        const char* kind;
        // Creates a resource of this kind in the given pool and returns it as the common base, so
        // the loop below treats all kinds alike. The result starts out as null, which the loop
        // checks, so a failed creation stops the test.
        Make make;
        bool scratch;  // the kind exists in the scratch pool
    } kinds[] = {
        {"texture",
         [](IDirect3DDevice8* device, d8::D3DPOOL pool) -> d8::IDirect3DResource8* {
             d8::IDirect3DTexture8* texture = nullptr;
             device->CreateTexture(16, 16, 0, 0, d8::D3DFMT_X8R8G8B8, pool, &texture);
             return texture;
         },
         true},
        {"cube texture",
         [](IDirect3DDevice8* device, d8::D3DPOOL pool) -> d8::IDirect3DResource8* {
             d8::IDirect3DCubeTexture8* texture = nullptr;
             device->CreateCubeTexture(16, 1, 0, d8::D3DFMT_X8R8G8B8, pool, &texture);
             return texture;
         },
         true},
        {"volume texture",
         [](IDirect3DDevice8* device, d8::D3DPOOL pool) -> d8::IDirect3DResource8* {
             d8::IDirect3DVolumeTexture8* texture = nullptr;
             device->CreateVolumeTexture(8, 8, 4, 1, 0, d8::D3DFMT_X8R8G8B8, pool, &texture);
             return texture;
         },
         true},
        {"vertex buffer",
         [](IDirect3DDevice8* device, d8::D3DPOOL pool) -> d8::IDirect3DResource8* {
             d8::IDirect3DVertexBuffer8* buffer = nullptr;
             device->CreateVertexBuffer(256, 0, 0, pool, &buffer);
             return buffer;
         },
         false},
        {"index buffer",
         [](IDirect3DDevice8* device, d8::D3DPOOL pool) -> d8::IDirect3DResource8* {
             d8::IDirect3DIndexBuffer8* buffer = nullptr;
             device->CreateIndexBuffer(256, 0, d8::D3DFMT_INDEX16, pool, &buffer);
             return buffer;
         },
         false},
    };
    const d8::D3DPOOL pools[] = {d8::D3DPOOL_DEFAULT, d8::D3DPOOL_MANAGED, d8::D3DPOOL_SYSTEMMEM, d8::D3DPOOL_SCRATCH};
    for (const auto& kind : kinds) {
        for (d8::D3DPOOL pool : pools) {
            if (pool == d8::D3DPOOL_SCRATCH && !kind.scratch) continue;
            SCOPED_TRACE(testing::Message() << kind.kind << " in pool " << int(pool));
            d8::IDirect3DResource8* resource = kind.make(device_, pool);
            ASSERT_NE(resource, nullptr);
            // What the resource should remember after being given 7: the value itself in the
            // managed pool, 0 in the others.
            const DWORD kept = pool == d8::D3DPOOL_MANAGED ? 7 : 0;
            EXPECT_EQ(resource->GetPriority(), 0u);
            // SetPriority returns the priority from before the call and not the new one. The first
            // call therefore gives 0 in every pool, and the second gives 7 for managed resources
            // only.
            EXPECT_EQ(resource->SetPriority(7), 0u);
            EXPECT_EQ(resource->GetPriority(), kept);
            EXPECT_EQ(resource->SetPriority(2), kept);
            EXPECT_EQ(resource->GetPriority(), pool == d8::D3DPOOL_MANAGED ? 2u : 0u);
            resource->Release();
        }
    }
}

TEST_F(DeviceFixture, ForcedAnisotropyFollowsTheSetting) {
    IDirect3DDevice9Ex* device9 = Renderer()->device9.Get();
    DWORD value = 0;
    // Changes the renderer's settings and not the device. The new value takes effect when a filter
    // is set next, so each change here is followed by a call that sets the minification filter.
    GetSettings().Anisotropy = 16;
    ASSERT_EQ(device_->SetTextureStageState(0, d8::D3DTSS_MINFILTER, D3DTEXF_LINEAR), S_OK);
    device9->GetSamplerState(0, D3DSAMP_MINFILTER, &value);
    EXPECT_EQ(value, DWORD(D3DTEXF_ANISOTROPIC));
    device9->GetSamplerState(0, D3DSAMP_MAXANISOTROPY, &value);
    EXPECT_EQ(value, 16u);
    // The game reads back the linear filter it asked for, though Direct3D 9 holds the anisotropic
    // one.
    device_->GetTextureStageState(0, d8::D3DTSS_MINFILTER, &value);
    EXPECT_EQ(value, DWORD(D3DTEXF_LINEAR));
    // The game's own maximum is remembered, not sent.
    ASSERT_EQ(device_->SetTextureStageState(0, d8::D3DTSS_MAXANISOTROPY, 4), S_OK);
    device9->GetSamplerState(0, D3DSAMP_MAXANISOTROPY, &value);
    EXPECT_EQ(value, 16u);
    device_->GetTextureStageState(0, d8::D3DTSS_MAXANISOTROPY, &value);
    EXPECT_EQ(value, 4u);
    // Point minification sends the game's maximum again.
    ASSERT_EQ(device_->SetTextureStageState(0, d8::D3DTSS_MINFILTER, D3DTEXF_POINT), S_OK);
    device9->GetSamplerState(0, D3DSAMP_MAXANISOTROPY, &value);
    EXPECT_EQ(value, 4u);
    device9->GetSamplerState(0, D3DSAMP_MINFILTER, &value);
    EXPECT_EQ(value, DWORD(D3DTEXF_POINT));

    // With the setting at 1 the game's linear filter is what Direct3D 9 gets.
    GetSettings().Anisotropy = 1;
    ASSERT_EQ(device_->SetTextureStageState(1, d8::D3DTSS_MINFILTER, D3DTEXF_LINEAR), S_OK);
    device9->GetSamplerState(1, D3DSAMP_MINFILTER, &value);
    EXPECT_EQ(value, DWORD(D3DTEXF_LINEAR));
    device9->GetSamplerState(1, D3DSAMP_MAXANISOTROPY, &value);
    EXPECT_EQ(value, 1u);
    // Stage 0 was set to point filtering before the setting changed. Linear now goes through as it
    // is, with the game's remembered maximum of 4. Stage 1 never had one set and stays at 1.
    ASSERT_EQ(device_->SetTextureStageState(0, d8::D3DTSS_MINFILTER, D3DTEXF_LINEAR), S_OK);
    device9->GetSamplerState(0, D3DSAMP_MINFILTER, &value);
    EXPECT_EQ(value, DWORD(D3DTEXF_LINEAR));
    device9->GetSamplerState(0, D3DSAMP_MAXANISOTROPY, &value);
    EXPECT_EQ(value, 4u);
    // Direct3D 8 has stages 0 to 7, so 8 is the first one refused.
    EXPECT_EQ(device_->SetTextureStageState(8, d8::D3DTSS_MINFILTER, D3DTEXF_LINEAR), kInvalidCall);
}

// Covers the states that have no direct match in Direct3D 9: one converted to another unit, one
// accepted but not kept, one sent under another name, and a texture stage state that became a
// sampler state.
TEST_F(DeviceFixture, RenderStatesDroppedRemappedAndConverted) {
    IDirect3DDevice9Ex* device9 = Renderer()->device9.Get();
    DWORD value = 0;
    ASSERT_EQ(device_->SetRenderState(d8::D3DRS_ZBIAS, 16), S_OK);
    device9->GetRenderState(D3DRS_DEPTHBIAS, &value);
    // Gives about -0.000244. The sign is negative because a larger bias in Direct3D 8 brings a
    // surface nearer to the viewer, which takes a smaller depth in Direct3D 9.
    const float expected = 16.0f * -1.5259022e-05f;
    // Render states travel as 32-bit integers, so the bits of the float are compared. The renderer
    // must use this same factor in float precision, as a tiny difference would already fail.
    EXPECT_EQ(value, FloatBits(expected));
    device_->GetRenderState(d8::D3DRS_ZBIAS, &value);
    EXPECT_EQ(value, 16u);
    ASSERT_EQ(device_->SetRenderState(d8::D3DRS_ZVISIBLE, 1), S_OK);
    // The call succeeded, but the value was not kept: the game reads 0 and not the 1 it set.
    device_->GetRenderState(d8::D3DRS_ZVISIBLE, &value);
    EXPECT_EQ(value, 0u);
    ASSERT_EQ(device_->SetRenderState(d8::D3DRS_EDGEANTIALIAS, 1), S_OK);
    device9->GetRenderState(D3DRS_ANTIALIASEDLINEENABLE, &value);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(device_->SetRenderState(d8::D3DRS_SOFTWAREVERTEXPROCESSING, 1), S_OK);
    EXPECT_EQ(device_->SetTextureStageState(0, d8::D3DTSS_ADDRESSW, D3DTADDRESS_MIRROR), S_OK);
    device9->GetSamplerState(0, D3DSAMP_ADDRESSW, &value);
    EXPECT_EQ(value, DWORD(D3DTADDRESS_MIRROR));
}

struct SizeCase {
    D3DFORMAT format;
    UINT width, height, size;
};

// Compressed formats count whole blocks of 4 x 4, rounded up: 3 x 3 in DXT1 is one block of 8
// bytes, and 5 x 5 in DXT5 is 2 x 2 blocks of 16, so 64. Other formats are width times height
// times the texel size with no padding of rows: 3 x 3 in R5G6B5 is 18.
TEST(SurfaceByteSize, MatchesWhatDirect3D8Reports) {
    const D3DFORMAT dxt1 = D3DFORMAT(MAKEFOURCC('D', 'X', 'T', '1'));
    const D3DFORMAT dxt5 = D3DFORMAT(MAKEFOURCC('D', 'X', 'T', '5'));
    const SizeCase cases[] = {
        {dxt1, 3, 3, 8},
        {dxt5, 5, 5, 64},
        {dxt1, 256, 256, 32768},
        {D3DFMT_R8G8B8, 4, 2, 24},
        {D3DFMT_A8, 10, 10, 100},
        {D3DFMT_R5G6B5, 3, 3, 18},
        {D3DFMT_A8R8G8B8, 2, 2, 16},
        {D3DFMT_X8L8V8U8, 1, 1, 4},
        {D3DFORMAT(65) /* W11V11U10 */, 2, 1, 8},
        {D3DFMT_A2W10V10U10, 2, 1, 8},
        {D3DFMT_D24S8, 1, 1, 4},
        {D3DFMT_V8U8, 2, 2, 8},
        {D3DFMT_L8, 3, 1, 3},
        {D3DFMT_A4L4, 3, 1, 3},
        {D3DFMT_D16, 2, 2, 8},
    };
    for (const SizeCase& c : cases) {
        EXPECT_EQ(GetSurfaceByteSize(c.format, c.width, c.height), c.size) << "format " << int(c.format);
    }
    EXPECT_EQ(GetBytesPerBlock(dxt1), 8u);
    EXPECT_EQ(GetBytesPerBlock(dxt5), 16u);
    // For a format that is not compressed a block is a single texel, here of 4 bytes.
    EXPECT_EQ(GetBytesPerBlock(D3DFMT_A2W10V10U10), 4u);
}

}  // namespace
}  // namespace kelvane::d3d8::test
