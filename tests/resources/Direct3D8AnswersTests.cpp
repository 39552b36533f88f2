// Calls that Direct3D 8 answers differently from the Direct3D 9 beneath the renderer: what it refuses although
// Direct3D 9 (with the managed pool mapped onto the default pool) would take it, and the draws it takes although
// Direct3D 9 refuses them.
#include "DeviceFixture.h"
#include "renderer/BaseTextureCommon.h"

namespace kelvane::d3d8::test {
namespace {

enum class TextureKind { Flat, Cube, Volume };

// One row of the creation table. The name becomes the test's suffix, so it must be unique within
// the suite and hold only letters, digits and underscores, as GoogleTest demands.
struct CreationCase {
    const char* name;
    TextureKind kind;
    d8::D3DPOOL pool;
    DWORD usage;
    d8::D3DFORMAT format;
    HRESULT expected;
};

// Runs the body once per row, each time on a fresh fixture object, so bindings or leftovers of one
// creation can't reach the next.
class TextureCreationTest : public DeviceFixture, public ::testing::WithParamInterface<CreationCase> {};

// The managed pool takes no render-target, depth-stencil or dynamic texture; the default pool does.
TEST_P(TextureCreationTest, ManagedPoolRefusesTheUsagesOfTheDefaultPool) {
    const CreationCase& c = GetParam();
    // Starts at the bogus address 1 instead of null, so that the null check after a refusal proves
    // that the call itself cleared the pointer. Starting from null, a call that never touched it
    // would pass as well.
    IUnknown* created = reinterpret_cast<IUnknown*>(uintptr_t(1));
    // A kind without a branch in the switch would keep E_FAIL, and with it the 1 in the pointer,
    // so the null check below would fail instead of the case passing untested.
    HRESULT result = E_FAIL;
    switch (c.kind) {
    case TextureKind::Flat:
        // The casts let one IUnknown pointer receive all three texture types. This relies on each
        // interface starting with IUnknown's methods, since Release is later called through that
        // base.
        result = device_->CreateTexture(16, 16, 1, c.usage, c.format, c.pool,
                                        reinterpret_cast<d8::IDirect3DTexture8**>(&created));
        break;
    case TextureKind::Cube:
        result = device_->CreateCubeTexture(16, 1, c.usage, c.format, c.pool,
                                            reinterpret_cast<d8::IDirect3DCubeTexture8**>(&created));
        break;
    case TextureKind::Volume:
        result = device_->CreateVolumeTexture(4, 4, 4, 1, c.usage, c.format, c.pool,
                                              reinterpret_cast<d8::IDirect3DVolumeTexture8**>(&created));
        break;
    }
    EXPECT_EQ(result, c.expected);
    // Release is called only after a success. On a refusal the pointer may still hold the 1 from
    // above, and calling through that address would crash instead of reporting a failed check.
    if (FAILED(result)) {
        EXPECT_EQ(created, nullptr);
    } else if (created) {
        created->Release();
    }
}

constexpr d8::D3DFORMAT kColour = d8::D3DFMT_A8R8G8B8;
constexpr d8::D3DFORMAT kDepth = d8::D3DFMT_D24S8;

// For flat textures each usage refused in the managed pool is also tried in the default pool with
// the same size and format, so a refusal can only come from pairing pool and usage.
// ManagedDepthStencil, for example, expects kInvalidCall and a null pointer, while
// DefaultDepthStencil expects S_OK. A plain managed texture of each kind shows that the pool
// itself is accepted.
INSTANTIATE_TEST_SUITE_P(
    Usages, TextureCreationTest,
    ::testing::Values(
        CreationCase{"ManagedRenderTarget", TextureKind::Flat, d8::D3DPOOL_MANAGED, D3DUSAGE_RENDERTARGET, kColour,
                     kInvalidCall},
        CreationCase{"ManagedDepthStencil", TextureKind::Flat, d8::D3DPOOL_MANAGED, D3DUSAGE_DEPTHSTENCIL, kDepth,
                     kInvalidCall},
        CreationCase{"ManagedDynamic", TextureKind::Flat, d8::D3DPOOL_MANAGED, D3DUSAGE_DYNAMIC, kColour,
                     kInvalidCall},
        CreationCase{"Managed", TextureKind::Flat, d8::D3DPOOL_MANAGED, 0, kColour, S_OK},
        CreationCase{"DefaultRenderTarget", TextureKind::Flat, d8::D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, kColour,
                     S_OK},
        CreationCase{"DefaultDepthStencil", TextureKind::Flat, d8::D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL, kDepth,
                     S_OK},
        CreationCase{"DefaultDynamic", TextureKind::Flat, d8::D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC, kColour, S_OK},
        CreationCase{"CubeManagedRenderTarget", TextureKind::Cube, d8::D3DPOOL_MANAGED, D3DUSAGE_RENDERTARGET,
                     kColour, kInvalidCall},
        CreationCase{"CubeManagedDynamic", TextureKind::Cube, d8::D3DPOOL_MANAGED, D3DUSAGE_DYNAMIC, kColour,
                     kInvalidCall},
        CreationCase{"CubeManaged", TextureKind::Cube, d8::D3DPOOL_MANAGED, 0, kColour, S_OK},
        CreationCase{"CubeDefaultRenderTarget", TextureKind::Cube, d8::D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET,
                     kColour, S_OK},
        CreationCase{"VolumeManagedDynamic", TextureKind::Volume, d8::D3DPOOL_MANAGED, D3DUSAGE_DYNAMIC, kColour,
                     kInvalidCall},
        CreationCase{"VolumeManaged", TextureKind::Volume, d8::D3DPOOL_MANAGED, 0, kColour, S_OK},
        CreationCase{"VolumeDefaultDynamic", TextureKind::Volume, d8::D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC, kColour,
                     S_OK}),
    [](const auto& info) { return std::string(info.param.name); });

// One pair of pools for UpdateTexture. The expected result also decides which colour the
// destination must show afterwards.
struct UpdateCase {
    const char* name;
    d8::D3DPOOL source;
    d8::D3DPOOL destination;
    HRESULT expected;
};

class UpdateTextureTest : public DeviceFixture, public ::testing::WithParamInterface<UpdateCase> {
protected:
    // Returns a 2 x 2 texture of one colour that the caller must release, or null if creation
    // failed. The check is an EXPECT because GoogleTest's ASSERT macros return without a value and
    // don't compile in a function that returns one.
    d8::IDirect3DTexture8* Make(d8::D3DPOOL pool, uint32_t colour) {
        d8::IDirect3DTexture8* texture = nullptr;
        // Direct3D lets the CPU lock a default-pool texture only if it is dynamic, so filling it
        // needs this usage. The other pools get 0; the managed one would refuse the dynamic flag,
        // as the creation cases above check.
        const DWORD usage = pool == d8::D3DPOOL_DEFAULT ? D3DUSAGE_DYNAMIC : 0;
        EXPECT_EQ(device_->CreateTexture(2, 2, 1, usage, d8::D3DFMT_A8R8G8B8, pool, &texture), S_OK);
        if (texture) FillLevel(texture, std::vector<uint32_t>(4, colour), 2, 2);
        return texture;
    }
};

// Only a system-memory texture updates a default-pool one. A refused update leaves the destination as it was,
// also a managed one, whose picture would otherwise change on the card and come back at its next upload.
TEST_P(UpdateTextureTest, OnlySystemMemoryIntoTheDefaultPool) {
    const UpdateCase& c = GetParam();
    // Source and destination differ in colour so that the picture alone tells whether texels were
    // copied, whatever the call returned.
    d8::IDirect3DTexture8* source = Make(c.source, kGreen);
    d8::IDirect3DTexture8* destination = Make(c.destination, kRed);
    ASSERT_TRUE(source && destination);
    EXPECT_EQ(device_->UpdateTexture(source, destination), c.expected);

    // Looks at the result on screen, not only at the return code: green means that the copy
    // arrived, red that the destination kept its own texels. All four texels share one colour, so
    // it doesn't matter which of them lands on the centre pixel (32, 32).
    EXPECT_EQ(Pixel(DrawTextured(destination), 32, 32), SUCCEEDED(c.expected) ? kGreen : kRed);

    // DrawTextured left the destination bound on stage 0. Unbinding it first means the device no
    // longer holds it when the test gives up its own reference.
    device_->SetTexture(0, nullptr);
    source->Release();
    destination->Release();
}

// The first row is the only one accepted. The next two each change one side of it to the managed
// pool, and the last changes both, so source and destination are checked separately.
INSTANTIATE_TEST_SUITE_P(
    Pools, UpdateTextureTest,
    ::testing::Values(UpdateCase{"SystemMemoryToDefault", d8::D3DPOOL_SYSTEMMEM, d8::D3DPOOL_DEFAULT, S_OK},
                      UpdateCase{"SystemMemoryToManaged", d8::D3DPOOL_SYSTEMMEM, d8::D3DPOOL_MANAGED, kInvalidCall},
                      UpdateCase{"ManagedToDefault", d8::D3DPOOL_MANAGED, d8::D3DPOOL_DEFAULT, kInvalidCall},
                      UpdateCase{"ManagedToManaged", d8::D3DPOOL_MANAGED, d8::D3DPOOL_MANAGED, kInvalidCall}),
    [](const auto& info) { return std::string(info.param.name); });

// No depth-stencil surface is copied, whole or in part, from or to the device's own one.
TEST_F(DeviceFixture, CopyRectsRefusesDepthStencilSurfaces) {
    d8::IDirect3DSurface8* own = nullptr;
    ASSERT_EQ(device_->GetDepthStencilSurface(&own), S_OK);
    d8::IDirect3DSurface8* other = nullptr;
    // Made as large as the frame and in a depth format, so that the rectangles below fit inside it
    // and can't be the reason for a refusal.
    ASSERT_EQ(device_->CreateDepthStencilSurface(kSize, kSize, d8::D3DFMT_D24S8, d8::D3DMULTISAMPLE_NONE, &other),
              S_OK);
    const RECT whole = {0, 0, LONG(kSize), LONG(kSize)};
    const RECT part = {0, 0, 16, 16};
    const POINT origin = {0, 0};
    // A null rectangle list with count 0 asks for the whole surface. The first two calls try that
    // in both directions; the next two pass explicit rectangles, the full 64 x 64 and then a 16 x
    // 16 corner, so that neither form slips past the check.
    EXPECT_EQ(device_->CopyRects(own, nullptr, 0, other, nullptr), kInvalidCall);
    EXPECT_EQ(device_->CopyRects(other, nullptr, 0, own, nullptr), kInvalidCall);
    EXPECT_EQ(device_->CopyRects(own, &whole, 1, other, &origin), kInvalidCall);
    EXPECT_EQ(device_->CopyRects(own, &part, 1, other, &origin), kInvalidCall);
    other->Release();
    own->Release();
}

enum class Target { BackBuffer, Current, SmallTexture };

// The depth surface's size, the target it is set with and the expected answer. The sizes are
// written relative to kSize, the width and height of the back buffer.
struct DepthSizeCase {
    const char* name;
    UINT depthWidth;
    UINT depthHeight;
    Target target;  // the back buffer given, null for the current one, or a 16 x 16 render-target texture
    HRESULT expected;
};

class DepthSizeTest : public DeviceFixture, public ::testing::WithParamInterface<DepthSizeCase> {};

// A depth surface smaller than the render target is refused, and the refusal changes nothing.
TEST_P(DepthSizeTest, DepthSurfaceMustCoverTheRenderTarget) {
    const DepthSizeCase& c = GetParam();
    d8::IDirect3DSurface8* backBuffer = nullptr;
    // Both getters hand out a reference, released at the end. The two pointers serve twice: as the
    // state expected after a refusal and as the pair to restore.
    ASSERT_EQ(device_->GetRenderTarget(&backBuffer), S_OK);
    d8::IDirect3DSurface8* own = nullptr;
    ASSERT_EQ(device_->GetDepthStencilSurface(&own), S_OK);
    d8::IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(device_->CreateDepthStencilSurface(c.depthWidth, c.depthHeight, d8::D3DFMT_D24S8,
                                                 d8::D3DMULTISAMPLE_NONE, &depth),
              S_OK);
    d8::IDirect3DTexture8* texture = nullptr;
    d8::IDirect3DSurface8* level = nullptr;
    if (c.target == Target::SmallTexture) {
        ASSERT_EQ(device_->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, d8::D3DFMT_X8R8G8B8, d8::D3DPOOL_DEFAULT,
                                         &texture),
                  S_OK);
        ASSERT_EQ(texture->GetSurfaceLevel(0, &level), S_OK);
    }
    // The level is filled only for SmallTexture, so for Current this yields null, which asks
    // SetRenderTarget to keep the present target and change only the depth surface.
    d8::IDirect3DSurface8* given = c.target == Target::BackBuffer ? backBuffer : level;

    EXPECT_EQ(device_->SetRenderTarget(given, depth), c.expected);
    d8::IDirect3DSurface8* current = nullptr;
    ASSERT_EQ(device_->GetDepthStencilSurface(&current), S_OK);
    // Compares interface pointers, so the device must hand back the very object it was given.
    // After a refusal this is still the depth surface from before the call.
    EXPECT_EQ(current, SUCCEEDED(c.expected) ? depth : own);
    current->Release();
    ASSERT_EQ(device_->GetRenderTarget(&current), S_OK);
    // A successful call with a null target must leave the back buffer in place.
    // LargerForTheCurrentTarget, for example, sets a 128 x 128 depth surface with null and expects
    // the new depth surface together with the old target.
    EXPECT_EQ(current, SUCCEEDED(c.expected) && given ? given : backBuffer);
    current->Release();

    // Puts the original pair back before the test's surfaces are released, so the device doesn't
    // go on drawing into them. After a refusal it merely sets the same pair again.
    EXPECT_EQ(device_->SetRenderTarget(backBuffer, own), S_OK);
    if (level) level->Release();
    if (texture) texture->Release();
    depth->Release();
    own->Release();
    backBuffer->Release();
}

// Narrower (32 x 64) and Lower (64 x 32) each fall short on one side only, so comparing just one
// dimension or the area of the surfaces isn't enough. The last row measures against the target
// being set: 64 x 64 easily covers a 16 x 16 texture.
INSTANTIATE_TEST_SUITE_P(
    Sizes, DepthSizeTest,
    ::testing::Values(DepthSizeCase{"Smaller", kSize / 2, kSize / 2, Target::BackBuffer, kInvalidCall},
                      DepthSizeCase{"Narrower", kSize / 2, kSize, Target::BackBuffer, kInvalidCall},
                      DepthSizeCase{"Lower", kSize, kSize / 2, Target::BackBuffer, kInvalidCall},
                      DepthSizeCase{"SmallerForTheCurrentTarget", kSize / 2, kSize / 2, Target::Current, kInvalidCall},
                      DepthSizeCase{"SameSize", kSize, kSize, Target::BackBuffer, S_OK},
                      DepthSizeCase{"LargerForTheCurrentTarget", kSize * 2, kSize * 2, Target::Current, S_OK},
                      DepthSizeCase{"LargerThanATextureTarget", kSize, kSize, Target::SmallTexture, S_OK}),
    [](const auto& info) { return std::string(info.param.name); });

// A red quad over the whole frame, as vertices and as a triangle list's indices.
constexpr QuadVertex kQuad[4] = {{-0.5f, -0.5f, 0.5f, 1, kRed, 0, 0},
                                 {63.5f, -0.5f, 0.5f, 1, kRed, 0, 0},
                                 {-0.5f, 63.5f, 0.5f, 1, kRed, 0, 0},
                                 {63.5f, 63.5f, 0.5f, 1, kRed, 0, 0}};
// Two triangles sharing the edge between vertices 1 and 2. Both run clockwise on the screen, so
// culling treats them alike.
constexpr WORD kQuadIndices[6] = {0, 1, 2, 2, 1, 3};

// Draws that Direct3D 8 takes where Direct3D 9 refuses them; none of them may draw from memory it was not given.
struct DrawCase {
    const char* name;
    // A plain function pointer, which the lambdas in the table convert to because they capture
    // nothing. It returns the result of the draw alone; the device, vertices and indices come in
    // as arguments.
    HRESULT (*draw)(IDirect3DDevice8* device, const QuadVertex* quad, const WORD* indices);
    // The next three fields describe the bindings that the getters must report after the draw.
    // They differ by call, since draws from user memory drop the bindings they replace.
    bool streamStaysBound;
    bool indicesStayBound;
    UINT baseVertexIndexAfter;
};

class TakenDrawTest : public DeviceFixture, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(TakenDrawTest, AnsweredAsDirect3D8Does) {
    const DrawCase& c = GetParam();
    d8::IDirect3DVertexBuffer8* vertexBuffer = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(sizeof(kQuad), 0, kQuadFvf, d8::D3DPOOL_MANAGED, &vertexBuffer), S_OK);
    BYTE* data = nullptr;
    ASSERT_EQ(vertexBuffer->Lock(0, 0, &data, 0), S_OK);
    memcpy(data, kQuad, sizeof(kQuad));
    ASSERT_EQ(vertexBuffer->Unlock(), S_OK);
    d8::IDirect3DIndexBuffer8* indexBuffer = nullptr;
    ASSERT_EQ(device_->CreateIndexBuffer(sizeof(kQuadIndices), 0, d8::D3DFMT_INDEX16, d8::D3DPOOL_MANAGED, &indexBuffer),
              S_OK);
    ASSERT_EQ(device_->SetStreamSource(0, vertexBuffer, sizeof(QuadVertex)), S_OK);
    // Base 3 is deliberately not 0, so the check after the draw can tell a base that was kept from
    // one that was reset.
    ASSERT_EQ(device_->SetIndices(indexBuffer, 3), S_OK);

    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    ASSERT_EQ(device_->BeginScene(), S_OK);
    // A full-frame red quad sits in the bound buffers during the draw. If a call fell back on them
    // or used a proper stride, the centre would turn red instead of staying black.
    EXPECT_EQ(c.draw(device_, kQuad, kQuadIndices), S_OK);
    ASSERT_EQ(device_->EndScene(), S_OK);
    const auto frame = ReadFrame();
    EXPECT_EQ(Pixel(frame, 32, 32), kBlack);  // one vertex over and over, or no indices: nothing to see

    d8::IDirect3DVertexBuffer8* stream = nullptr;
    UINT stride = 0;
    ASSERT_EQ(device_->GetStreamSource(0, &stream, &stride), S_OK);
    // The getter adds a reference when it returns a buffer, hence the conditional Release below.
    // Without a bound stream it must give null.
    EXPECT_EQ(stream, c.streamStaysBound ? vertexBuffer : nullptr);
    // The stride of an unbound stream is what Direct3D 9 keeps for it.
    if (c.streamStaysBound) {
        EXPECT_EQ(stride, sizeof(QuadVertex));
    }
    if (stream) stream->Release();
    d8::IDirect3DIndexBuffer8* gotIndices = nullptr;
    UINT base = 0;
    ASSERT_EQ(device_->GetIndices(&gotIndices, &base), S_OK);
    EXPECT_EQ(gotIndices, c.indicesStayBound ? indexBuffer : nullptr);
    EXPECT_EQ(base, c.baseVertexIndexAfter);
    if (gotIndices) gotIndices->Release();

    // Clears whatever the draw left bound, which differs from case to case, before the buffers
    // lose the test's references.
    device_->SetStreamSource(0, nullptr, 0);
    device_->SetIndices(nullptr, 0);
    vertexBuffer->Release();
    indexBuffer->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Draws, TakenDrawTest,
    ::testing::Values(
        DrawCase{"UserPointerStrideZero",
                 [](IDirect3DDevice8* device, const QuadVertex* quad, const WORD*) {
                     // With stride 0 every vertex is read from the start of the array, so the
                     // triangles have no area. Only stream 0 is dropped; the index buffer and its
                     // base 3 take no part in this call and stay.
                     return device->DrawPrimitiveUP(d8::D3DPT_TRIANGLESTRIP, 2, quad, 0);
                 },
                 false, true, 3},
        DrawCase{"IndexedUserPointerStrideZero",
                 [](IDirect3DDevice8* device, const QuadVertex* quad, const WORD* indices) {
                     // Reads its indices from memory too, so beyond the stream it also drops the
                     // index buffer and sets the base back to 0.
                     return device->DrawIndexedPrimitiveUP(d8::D3DPT_TRIANGLELIST, 0, 4, 2, indices,
                                                           d8::D3DFMT_INDEX16, quad, 0);
                 },
                 false, false, 0},
        DrawCase{"IndexedWithoutIndexBuffer",
                 [](IDirect3DDevice8* device, const QuadVertex*, const WORD*) {
                     // Takes away the index buffer bound by the test but passes base 3 again. The
                     // getter must then report null together with 3: the base is kept even without
                     // a buffer.
                     device->SetIndices(nullptr, 3);
                     return device->DrawIndexedPrimitive(d8::D3DPT_TRIANGLELIST, 0, 4, 0, 2);
                 },
                 true, false, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// After a draw from the game's memory with indices, no index buffer and no base vertex index stay bound.
TEST_F(DeviceFixture, IndexedUserPointerDrawForgetsTheBaseVertexIndex) {
    d8::IDirect3DIndexBuffer8* indexBuffer = nullptr;
    ASSERT_EQ(device_->CreateIndexBuffer(sizeof(kQuadIndices), 0, d8::D3DFMT_INDEX16, d8::D3DPOOL_MANAGED, &indexBuffer),
              S_OK);
    // The base must not reach the draw from memory: added to the indices 0 to 3 it would give 5 to
    // 8, beyond the four vertices of the quad.
    ASSERT_EQ(device_->SetIndices(indexBuffer, 5), S_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    ASSERT_EQ(device_->BeginScene(), S_OK);
    EXPECT_EQ(device_->DrawIndexedPrimitiveUP(d8::D3DPT_TRIANGLELIST, 0, 4, 2, kQuadIndices, d8::D3DFMT_INDEX16,
                                              kQuad, sizeof(QuadVertex)),
              S_OK);
    ASSERT_EQ(device_->EndScene(), S_OK);
    // With a proper stride the quad covers the frame, so red shows that the draw really happened
    // and used the indices as given.
    EXPECT_EQ(Pixel(ReadFrame(), 32, 32), kRed);
    d8::IDirect3DIndexBuffer8* gotIndices = nullptr;
    // Starts at 1 so that the 0 expected below must have been written by GetIndices.
    UINT base = 1;
    ASSERT_EQ(device_->GetIndices(&gotIndices, &base), S_OK);
    EXPECT_EQ(gotIndices, nullptr);
    EXPECT_EQ(base, 0u);
    if (gotIndices) gotIndices->Release();
    indexBuffer->Release();
}

// A pointer handed in as a surface that is none of the renderer's (here memory that cannot even be read, as a
// pointer the game never got back from a failed call may be) is refused without being read, and nothing changes.
TEST_F(DeviceFixture, SurfacesThatAreNotOursAreRefusedUnread) {
    // The address range is reserved but never committed, so any read through the pointer raises an
    // access violation. A renderer that looked into the object to identify it would crash the test
    // instead of returning kInvalidCall.
    void* const unreadable = VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_NOACCESS);
    ASSERT_NE(unreadable, nullptr);
    auto* const stranger = static_cast<d8::IDirect3DSurface8*>(unreadable);
    d8::IDirect3DSurface8* backBuffer = nullptr;
    ASSERT_EQ(device_->GetRenderTarget(&backBuffer), S_OK);
    d8::IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(device_->GetDepthStencilSurface(&depth), S_OK);
    d8::IDirect3DSurface8* image = nullptr;
    // A genuine surface, so that each copy below has exactly one foreign argument and the refusal
    // can only be due to that one.
    ASSERT_EQ(device_->CreateImageSurface(kSize, kSize, d8::D3DFMT_A8R8G8B8, &image), S_OK);

    // Tries the stranger as render target and then as depth surface beside a valid target. In the
    // second call the good target must not be taken over on its own either.
    EXPECT_EQ(device_->SetRenderTarget(stranger, nullptr), kInvalidCall);
    EXPECT_EQ(device_->SetRenderTarget(backBuffer, stranger), kInvalidCall);
    EXPECT_EQ(device_->CopyRects(stranger, nullptr, 0, image, nullptr), kInvalidCall);
    EXPECT_EQ(device_->CopyRects(image, nullptr, 0, stranger, nullptr), kInvalidCall);
    EXPECT_EQ(device_->GetFrontBuffer(stranger), kInvalidCall);
    EXPECT_EQ(device_->SetCursorProperties(0, 0, stranger), kInvalidCall);

    d8::IDirect3DSurface8* current = nullptr;
    ASSERT_EQ(device_->GetRenderTarget(&current), S_OK);
    EXPECT_EQ(current, backBuffer);
    current->Release();
    ASSERT_EQ(device_->GetDepthStencilSurface(&current), S_OK);
    EXPECT_EQ(current, depth);
    current->Release();
    // A surface that was released is no longer one of ours either.
    d8::IDirect3DSurface8* released = image;
    // A count of 0 means that this was the last reference, so the refused copies above kept none
    // on the image. The saved address is afterwards only passed on as a value.
    EXPECT_EQ(image->Release(), 0u);
    EXPECT_EQ(device_->SetRenderTarget(released, nullptr), kInvalidCall);

    depth->Release();
    backBuffer->Release();
    // MEM_RELEASE requires size 0 and the address VirtualAlloc returned; it gives back the whole
    // reservation.
    VirtualFree(unreadable, 0, MEM_RELEASE);
}

}  // namespace
}  // namespace kelvane::d3d8::test
