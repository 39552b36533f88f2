// The device's shader handles on a real Direct3D 9 device: what they bind, what they draw, what they refuse.
#include <gtest/gtest.h>

#include <memory>

#include "Device9Fixture.h"
#include "Device9Spy.h"
#include "TestShaders.h"
#include "renderer/ShaderHandles.h"

using namespace kelvane::d3d8;
using namespace shaderconv;

namespace {

// The cast passes a pointer with no length, so the code that receives it has to find the end from
// the tokens themselves. The pointer is valid while the vector lives and is not resized.
const DWORD* Dwords(const Tokens& tokens) { return reinterpret_cast<const DWORD*>(tokens.data()); }

// Gives a test one ShaderHandles object on the fixture's device, along with helpers that create
// shaders, fill a texture and check the drawn picture. Tests go through Handles() to change state
// and ask device_ directly what Direct3D 9 really has bound.
class ShaderHandlesTest : public Device9Fixture {
protected:
    // The handles own Direct3D 9 objects made on the fixture's device, so they are released and
    // destroyed before the base class tears down. handles_ is still null when a test never called
    // Handles().
    void TearDown() override {
        if (handles_) handles_->ReleaseAll();
        handles_.reset();
        Device9Fixture::TearDown();
    }

    // This test's shader handles on its device, as a device holds them.
    ShaderHandles& Handles() {
        // Built on first use, when the fixture has already set up device_. Later calls in the same
        // test return the same object, so handles and the current shader carry over from call to
        // call.
        if (!handles_) handles_ = std::make_unique<ShaderHandles>(device_.Get());
        return *handles_;
    }

    // Makes a 2x2 texture from kTexels and sets sampler 0 to suit it. Sampler state belongs to the
    // device and not to the texture, so the caller has to bind the result to stage 0 for these
    // settings to apply.
    ComPtr<IDirect3DTexture9> MakeTexture() {
        ComPtr<IDirect3DTexture9> texture;
        // A texture in the default pool can be locked only when it is dynamic, hence the usage
        // flag.
        EXPECT_HRESULT_SUCCEEDED(device_->CreateTexture(2, 2, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                                        texture.Put(), nullptr));
        D3DLOCKED_RECT locked;
        EXPECT_HRESULT_SUCCEEDED(texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD));
        // Rows are copied one at a time because locked.Pitch may be larger than the 8 bytes that
        // two 32-bit texels take. Row 1 reads from kTexels + 2 and writes at pBits + Pitch.
        for (int row = 0; row < 2; ++row)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + row * locked.Pitch, kTexels + row * 2, 8);
        texture->UnlockRect(0);
        // Point filtering keeps neighbouring texels from blending, so a quadrant has one flat
        // colour to compare. Clamping keeps coordinates at the edge from wrapping round to the
        // opposite texel.
        device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        return texture;
    }

    // Samples the centres of four 32-pixel quadrants, with kExpectedQuadrants ordered left to
    // right, then top to bottom. The extra point at (1, 62) catches a quad that is drawn too small
    // but still covers the centres.
    void ExpectQuadrants() {
        EXPECT_TRUE(NearColour(Pixel(16, 16), kExpectedQuadrants[0])) << "top left";
        EXPECT_TRUE(NearColour(Pixel(48, 16), kExpectedQuadrants[1])) << "top right";
        EXPECT_TRUE(NearColour(Pixel(16, 48), kExpectedQuadrants[2])) << "bottom left";
        EXPECT_TRUE(NearColour(Pixel(48, 48), kExpectedQuadrants[3])) << "bottom right";
        EXPECT_TRUE(NearColour(Pixel(1, 62), kExpectedQuadrants[2])) << "the transform reaches the corner";
    }

    // A null function asks for a handle with a declaration alone. EXPECT is used because ASSERT
    // macros cannot stand in a function that returns a value, so a test goes on after a failed
    // creation, and some tests check the handle against 0 themselves.
    DWORD MakeVertexShader(const Tokens& declaration, const Tokens* function) {
        DWORD handle = 0;
        EXPECT_EQ(Handles().CreateVertexShader(Dwords(declaration), function ? Dwords(*function) : nullptr, &handle, 0),
                  D3D_OK);
        return handle;
    }

    // Null until Handles() is first called, which TearDown relies on.
    std::unique_ptr<ShaderHandles> handles_;
};

TEST_F(ShaderHandlesTest, VertexAndPixelShaderDrawTheExpectedPixels) {
    const Tokens declaration = TexturedDeclaration();
    const Tokens vertexShader = TransformVertexShader();
    const Tokens pixelShader = ModulatePixelShader();
    const DWORD vertex = MakeVertexShader(declaration, &vertexShader);
    DWORD pixel = 0;
    ASSERT_EQ(Handles().CreatePixelShader(Dwords(pixelShader), &pixel), D3D_OK);
    // SetVertexShader takes either a shader handle or an FVF code in the same DWORD. The low bit
    // tells them apart: handles are odd, while a code such as D3DFVF_XYZRHW | D3DFVF_DIFFUSE
    // (0x44) is even.
    EXPECT_EQ(vertex & 1, 1u);
    EXPECT_EQ(pixel & 1, 1u);
    const ComPtr<IDirect3DTexture9> texture = MakeTexture();

    Clear(0xFF000000);
    ASSERT_EQ(Handles().SetVertexShader(vertex), D3D_OK);
    ASSERT_EQ(Handles().SetPixelShader(pixel), D3D_OK);
    device_->SetTexture(0, texture.Get());
    const auto quad = ModelQuad();
    ASSERT_HRESULT_SUCCEEDED(device_->BeginScene());
    ASSERT_HRESULT_SUCCEEDED(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(TexturedVertex)));
    device_->EndScene();
    ExpectQuadrants();

    // The stored function is the game's own, version 1.0 as it was written.
    DWORD size = 0;
    // With a null buffer the call just reports the size in bytes. The second call then reads size
    // as the capacity of the buffer, so it must still hold that value.
    ASSERT_EQ(Handles().GetVertexShaderFunction(vertex, nullptr, &size), D3D_OK);
    Tokens stored(size / 4);
    ASSERT_EQ(Handles().GetVertexShaderFunction(vertex, stored.data(), &size), D3D_OK);
    EXPECT_EQ(stored, vertexShader);
    ASSERT_EQ(Handles().GetPixelShaderFunction(pixel, nullptr, &size), D3D_OK);
    EXPECT_EQ(size, pixelShader.size() * 4);

    // What Direct3D 9 was given: version 1.1 with the inputs declared.
    ComPtr<IDirect3DVertexShader9> bound;
    ASSERT_HRESULT_SUCCEEDED(device_->GetVertexShader(bound.Put()));
    ASSERT_NE(bound.Get(), nullptr);
    UINT bytes = 0;
    bound->GetFunction(nullptr, &bytes);
    Tokens converted(bytes / 4);
    bound->GetFunction(converted.data(), &bytes);
    // Stops the test here if the function is too short for the indexes below. A dcl takes three
    // tokens (opcode, usage, register), so after the version token at 0 the first register stands
    // at index 3.
    ASSERT_GE(converted.size(), 10u);
    EXPECT_EQ(converted[0], VsVersion(1, 1));
    EXPECT_EQ(converted[1], 0x0000001Fu);
    EXPECT_EQ(converted[3], 0x900F0000u);  // dcl v0 first
}

// Checks that an FVF code replaces a bound shader in three places: the value GetVertexShader
// reports, the state of the Direct3D 9 device, and the pixels drawn.
TEST_F(ShaderHandlesTest, FixedFunctionFormatThroughSetVertexShader) {
    struct Vertex {
        float x, y, z, rhw;
        uint32_t colour;
    };
    // XYZRHW positions are already in screen pixels, so this strip covers x from 0 to 32 and y
    // from 0 to 64. The point (10, 30) lies inside it and (50, 30) outside.
    const Vertex left[4] = {{0, 0, 0.5f, 1, 0xFF2080C0},
                            {32, 0, 0.5f, 1, 0xFF2080C0},
                            {0, 64, 0.5f, 1, 0xFF2080C0},
                            {32, 64, 0.5f, 1, 0xFF2080C0}};
    // The code must match the layout of Vertex: 16 bytes of x, y, z, rhw, then a 4-byte colour.
    const DWORD fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
    // A shader handle bound before must not linger.
    const Tokens declaration = TexturedDeclaration();
    const Tokens vertexShader = TransformVertexShader();
    ASSERT_EQ(Handles().SetVertexShader(MakeVertexShader(declaration, &vertexShader)), D3D_OK);

    ASSERT_EQ(Handles().SetVertexShader(fvf), D3D_OK);
    ASSERT_EQ(Handles().SetPixelShader(0), D3D_OK);
    DWORD current = 0;
    ASSERT_EQ(Handles().GetVertexShader(&current), D3D_OK);
    EXPECT_EQ(current, fvf);
    ComPtr<IDirect3DVertexShader9> bound;
    device_->GetVertexShader(bound.Put());
    EXPECT_EQ(bound.Get(), nullptr);
    DWORD boundFvf = 0;
    device_->GetFVF(&boundFvf);
    EXPECT_EQ(boundFvf, fvf);

    // Stage 0 modulates with the texture by default. Selecting the diffuse argument makes the
    // output the plain vertex colour, which the pixel checks compare against.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    Clear(0xFF000000);
    device_->BeginScene();
    ASSERT_HRESULT_SUCCEEDED(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, left, sizeof(Vertex)));
    device_->EndScene();
    EXPECT_TRUE(NearColour(Pixel(10, 30), 0xFF2080C0));
    EXPECT_TRUE(NearColour(Pixel(50, 30), 0xFF000000));
}

TEST_F(ShaderHandlesTest, DeclarationOnlyHandleDrawsWithFixedFunction) {
    // The layout follows the declaration below: a Float3 for register 0 at offset 0, then a colour
    // for register 5 at offset 12, giving a stride of 16 bytes.
    struct Vertex {
        float x, y, z;
        uint32_t colour;
    };
    const Vertex right[4] = {
        {0, -1, 0.5f, 0xFF40FF20}, {1, -1, 0.5f, 0xFF40FF20}, {0, 1, 0.5f, 0xFF40FF20}, {1, 1, 0.5f, 0xFF40FF20}};
    const Tokens declaration = {DeclStream(0), DeclReg(0, Float3), DeclReg(5, Color), DeclEnd()};
    const DWORD handle = MakeVertexShader(declaration, nullptr);
    ASSERT_NE(handle, 0u);
    // Starts at a value other than 0, so the check below proves that the call wrote the size.
    DWORD size = 123;
    ASSERT_EQ(Handles().GetVertexShaderFunction(handle, nullptr, &size), D3D_OK);
    EXPECT_EQ(size, 0u);

    ASSERT_EQ(Handles().SetVertexShader(handle), D3D_OK);
    ComPtr<IDirect3DVertexShader9> bound;
    device_->GetVertexShader(bound.Put());
    EXPECT_EQ(bound.Get(), nullptr);
    ComPtr<IDirect3DVertexDeclaration9> boundDeclaration;
    device_->GetVertexDeclaration(boundDeclaration.Put());
    // Compares object identity: the device must hold the very declaration stored in the handle's
    // record, not an equal one.
    EXPECT_EQ(boundDeclaration.Get(), Handles().FindVertexShader(handle)->declaration.Get());

    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    Clear(0xFF000000);
    device_->BeginScene();
    ASSERT_HRESULT_SUCCEEDED(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, right, sizeof(Vertex)));
    device_->EndScene();
    EXPECT_TRUE(NearColour(Pixel(50, 30), 0xFF40FF20));
    EXPECT_TRUE(NearColour(Pixel(10, 30), 0xFF000000));
}

TEST_F(ShaderHandlesTest, DeclarationConstantsAreLoadedAgainOnEverySet) {
    // DeclConst(10, 3) announces three registers from c10 and is followed by their 12 floats, so
    // c10 holds 1 to 4, c11 holds 5 to 8 and c12 holds 9 to 12.
    Tokens declaration = {DeclStream(0), DeclReg(0, Float3), DeclConst(10, 3)};
    for (int i = 0; i < 12; ++i) declaration.push_back(FloatBits(static_cast<float>(i + 1)));
    declaration.push_back(DeclEnd());
    const Tokens function = {VsVersion(1, 1), Mov, Dst(RastOut, 0), Src(Input, 0), End};
    const DWORD handle = MakeVertexShader(declaration, &function);

    float values[12];
    // The second round sets a handle that is already current. Skipping the work for an unchanged
    // handle would leave the zeros written just before it and fail here.
    for (int round = 0; round < 2; ++round) {
        const float other[12] = {};
        ASSERT_EQ(Handles().SetVertexShaderConstant(10, other, 3), D3D_OK);
        ASSERT_EQ(Handles().SetVertexShader(handle), D3D_OK);
        ASSERT_EQ(Handles().GetVertexShaderConstant(10, values, 3), D3D_OK);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(values[i], static_cast<float>(i + 1)) << "round " << round << " value " << i;
    }
    float next[4];
    Handles().GetVertexShaderConstant(13, next, 1);
    EXPECT_NE(next[0], 13.0f) << "only the block's three registers are loaded";
}

// Fixes the rule for copying stored tokens out: a null buffer asks for the size, a short buffer is
// refused untouched, and a larger one is filled with size lowered to the bytes written.
TEST_F(ShaderHandlesTest, CopyOutRule) {
    const Tokens declaration = TexturedDeclaration();
    const DWORD handle = MakeVertexShader(declaration, nullptr);
    const DWORD bytes = static_cast<DWORD>(declaration.size() * 4);

    DWORD size = 0;
    EXPECT_EQ(Handles().GetVertexShaderDeclaration(handle, nullptr, &size), D3D_OK);
    EXPECT_EQ(size, bytes);

    // Two extra tokens and a fill pattern make stray writes visible, both into a refused buffer
    // and past the end of a filled one.
    Tokens copy(declaration.size() + 2, 0xABABABAB);
    size = bytes - 4;
    EXPECT_EQ(Handles().GetVertexShaderDeclaration(handle, copy.data(), &size), D3DERR_MOREDATA);
    EXPECT_EQ(size, bytes - 4);
    EXPECT_EQ(copy[0], 0xABABABABu);

    size = bytes + 8;
    EXPECT_EQ(Handles().GetVertexShaderDeclaration(handle, copy.data(), &size), D3D_OK);
    EXPECT_EQ(size, bytes);
    EXPECT_EQ(Tokens(copy.begin(), copy.begin() + declaration.size()), declaration);
    EXPECT_EQ(copy[declaration.size()], 0xABABABABu);

    EXPECT_EQ(Handles().GetVertexShaderDeclaration(handle, copy.data(), nullptr), D3DERR_INVALIDCALL);
    // Adding 2 keeps the low bit set, so the value still looks like a shader handle and must be
    // refused because no such shader exists. The next line passes a real vertex shader handle
    // where a pixel shader's is expected.
    EXPECT_EQ(Handles().GetVertexShaderDeclaration(handle + 2, nullptr, &size), D3DERR_INVALIDCALL);
    EXPECT_EQ(Handles().GetPixelShaderFunction(handle, nullptr, &size), D3DERR_INVALIDCALL);
}

TEST_F(ShaderHandlesTest, HandlesAreRefusedAfterDelete) {
    const Tokens declaration = TexturedDeclaration();
    const Tokens function = TransformVertexShader();
    const DWORD handle = MakeVertexShader(declaration, &function);
    ASSERT_EQ(Handles().SetVertexShader(handle), D3D_OK);

    // Deletes the shader while it is bound. The current handle must become 0 and the device must
    // lose both the shader and its declaration.
    ASSERT_EQ(Handles().DeleteVertexShader(handle), D3D_OK);
    DWORD current = 1;
    Handles().GetVertexShader(&current);
    EXPECT_EQ(current, 0u);
    ComPtr<IDirect3DVertexShader9> bound;
    device_->GetVertexShader(bound.Put());
    EXPECT_EQ(bound.Get(), nullptr);
    ComPtr<IDirect3DVertexDeclaration9> boundDeclaration;
    device_->GetVertexDeclaration(boundDeclaration.Put());
    EXPECT_EQ(boundDeclaration.Get(), nullptr);

    DWORD size = 0;
    EXPECT_EQ(Handles().DeleteVertexShader(handle), D3DERR_INVALIDCALL);
    EXPECT_EQ(Handles().GetVertexShaderDeclaration(handle, nullptr, &size), D3DERR_INVALIDCALL);
    EXPECT_EQ(Handles().GetVertexShaderFunction(handle, nullptr, &size), D3DERR_INVALIDCALL);
    EXPECT_EQ(Handles().FindVertexShader(handle), nullptr);

    // Pixel shaders likewise; deleting the bound one unbinds it.
    const Tokens pixelShader = ModulatePixelShader();
    DWORD pixel = 0;
    ASSERT_EQ(Handles().CreatePixelShader(Dwords(pixelShader), &pixel), D3D_OK);
    ASSERT_EQ(Handles().SetPixelShader(pixel), D3D_OK);
    ASSERT_EQ(Handles().DeletePixelShader(pixel), D3D_OK);
    Handles().GetPixelShader(&current);
    EXPECT_EQ(current, 0u);
    ComPtr<IDirect3DPixelShader9> boundPixel;
    device_->GetPixelShader(boundPixel.Put());
    EXPECT_EQ(boundPixel.Get(), nullptr);
    EXPECT_EQ(Handles().DeletePixelShader(pixel), D3DERR_INVALIDCALL);
    EXPECT_EQ(Handles().GetPixelShaderFunction(pixel, nullptr, &size), D3DERR_INVALIDCALL);
}

// An FVF code unbinds the vertex shader whatever Direct3D 9 had bound: also when a state block applied
// behind the handles bound one, and inside a block being recorded, which must carry the unbinding.
TEST_F(ShaderHandlesTest, FixedFunctionFormatUnbindsTheShaderAfterAndWithinStateBlocks) {
    const Tokens declaration = TexturedDeclaration();
    const Tokens function = TransformVertexShader();
    const DWORD handle = MakeVertexShader(declaration, &function);
    const DWORD fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
    const DWORD otherFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    // The result is good for comparing with null and nothing more, since the reference taken by
    // GetVertexShader is dropped when the lambda returns.
    auto boundShader = [&] {
        ComPtr<IDirect3DVertexShader9> bound;
        device_->GetVertexShader(bound.Put());
        return bound.Get();
    };
    // Between BeginStateBlock and EndStateBlock the device records state calls instead of applying
    // them. SetRecording brackets the call so that the handles know the value goes into the block
    // and not onto the device.
    auto record = [&](DWORD value) {
        ComPtr<IDirect3DStateBlock9> block;
        EXPECT_HRESULT_SUCCEEDED(device_->BeginStateBlock());
        Handles().SetRecording(true);
        EXPECT_EQ(Handles().SetVertexShader(value), D3D_OK);
        Handles().SetRecording(false);
        EXPECT_HRESULT_SUCCEEDED(device_->EndStateBlock(block.Put()));
        return block;
    };
    // Apply changes the device without going through the handles, so RereadCurrent has to follow
    // it before the next call that depends on the current shader.
    auto apply = [&](IDirect3DStateBlock9* block) {
        EXPECT_HRESULT_SUCCEEDED(block->Apply());
        Handles().RereadCurrent();
    };

    // A block applied over an FVF binds the shader again; the next FVF takes it off.
    ASSERT_EQ(Handles().SetVertexShader(handle), D3D_OK);
    // The handle is already current here, yet the recorded call must still reach the block, or
    // applying it later would bind nothing.
    const ComPtr<IDirect3DStateBlock9> shaderBlock = record(handle);
    ASSERT_EQ(Handles().SetVertexShader(fvf), D3D_OK);
    ASSERT_EQ(boundShader(), nullptr);
    apply(shaderBlock.Get());
    ASSERT_NE(boundShader(), nullptr);
    ASSERT_EQ(Handles().SetVertexShader(fvf), D3D_OK);
    EXPECT_EQ(boundShader(), nullptr);

    // An FVF recorded while no shader is bound still unbinds one when the block is applied over it.
    const ComPtr<IDirect3DStateBlock9> fvfBlock = record(otherFvf);
    ASSERT_EQ(Handles().SetVertexShader(handle), D3D_OK);
    ASSERT_NE(boundShader(), nullptr);
    apply(fvfBlock.Get());
    EXPECT_EQ(boundShader(), nullptr);
    DWORD boundFvf = 0;
    device_->GetFVF(&boundFvf);
    EXPECT_EQ(boundFvf, otherFvf);
    DWORD current = 0;
    Handles().GetVertexShader(&current);
    EXPECT_EQ(current, otherFvf);
}

TEST_F(ShaderHandlesTest, RefusedPartialFogMaskIsCreatedWithTheFullMask) {
    const Tokens declaration = TexturedDeclaration();
    const Tokens function = FogVertexShader();
    // Refuses the first creation and passes on the next, so a single CreateVertexShader on the
    // handles should show up as two calls.
    VertexShaderCreationSpy spy(device_.Get(), 1);
    const DWORD handle = MakeVertexShader(declaration, &function);
    ASSERT_NE(handle, 0u);
    ASSERT_EQ(spy.Calls().size(), 2u);
    const Tokens& first = spy.Calls()[0];
    const Tokens& second = spy.Calls()[1];
    ASSERT_EQ(first.size(), second.size());
    ASSERT_GE(first.size(), 4u);
    // The function ends with the fog instruction's destination, its source and the end token, so
    // the destination is third from the end. Its write mask goes from 0x1 on the first try to 0xF
    // on the second.
    const uint32_t fogDestination = first[first.size() - 3];
    EXPECT_EQ(fogDestination, Dst(RastOut, 1, 0x1));
    EXPECT_EQ(second[second.size() - 3], Dst(RastOut, 1, 0xF));
    for (size_t i = 0; i + 3 < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << "token " << i;
    // The stored function stays the game's.
    DWORD size = 0;
    Handles().GetVertexShaderFunction(handle, nullptr, &size);
    EXPECT_EQ(size, function.size() * 4);
}

TEST_F(ShaderHandlesTest, ShaderRefusedTwiceLeavesNoHandle) {
    const Tokens declaration = TexturedDeclaration();
    const Tokens function = FogVertexShader();
    VertexShaderCreationSpy spy(device_.Get(), 2);
    // A marker value that shows whether a failed creation wrote to the caller's handle.
    DWORD handle = 0x1234;
    EXPECT_EQ(Handles().CreateVertexShader(Dwords(declaration), Dwords(function), &handle, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(handle, 0x1234u);
    EXPECT_EQ(spy.Calls().size(), 2u);
}

// One malformed input for CreateVertexShader. The name becomes part of the test's name, so it must
// be unique and made of letters, digits or underscores.
struct RefusedCreation {
    const char* name;
    Tokens declaration;
    Tokens function;  // empty: no function
};

class RefusedVertexShader : public ShaderHandlesTest, public testing::WithParamInterface<RefusedCreation> {};

TEST_P(RefusedVertexShader, GivesInvalidCallAndNoHandle) {
    const RefusedCreation& c = GetParam();
    // Refuses nothing and just records, so the error has to come from the checks made before
    // Direct3D 9 is called.
    VertexShaderCreationSpy spy(device_.Get(), 0);
    DWORD handle = 0x1234;
    EXPECT_EQ(Handles().CreateVertexShader(Dwords(c.declaration), c.function.empty() ? nullptr : Dwords(c.function),
                                           &handle, 0),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(handle, 0x1234u);
    EXPECT_TRUE(spy.Calls().empty()) << "malformed input reached Direct3D 9";
}

// In the last entry DEF takes a destination and four values, which uses up the four End tokens.
// The next opcode read is then 60. A search for the first end token would wrongly accept the
// function as complete.
const RefusedCreation kRefusedCreations[] = {
    {"UnmappedRegister", {DeclStream(0), DeclReg(0, Float3), DeclReg(20, Float2), DeclEnd()}, {}},
    {"UndefinedDeclarationToken", {DeclStream(0), 0xC0000000u, DeclEnd()}, {}},
    {"VertexShaderTwo", TexturedDeclaration(), {VsVersion(2, 0), End}},
    {"PixelShaderAsVertexShader", TexturedDeclaration(), ModulatePixelShader()},
    {"UnknownOpcode", TexturedDeclaration(), {VsVersion(1, 1), 40, End}},
    // The end token hides inside DEF values; the real function has no end.
    {"EndOnlyInsideConstants",
     TexturedDeclaration(),
     {VsVersion(1, 1), Def, Dst(Const, 0), End, End, End, End, 60, 0, 0, End}},
};

INSTANTIATE_TEST_SUITE_P(Creation, RefusedVertexShader, testing::ValuesIn(kRefusedCreations),
                         [](const testing::TestParamInfo<RefusedCreation>& info) { return info.param.name; });

// Where one pointer is null the other arguments are valid, except in the first call, so a refusal
// can be put down to that pointer.
TEST_F(ShaderHandlesTest, NullArgumentsAreRefused) {
    const Tokens declaration = TexturedDeclaration();
    const Tokens pixelShader = ModulatePixelShader();
    DWORD handle = 0;
    EXPECT_EQ(Handles().CreateVertexShader(nullptr, nullptr, &handle, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(Handles().CreateVertexShader(Dwords(declaration), nullptr, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(Handles().CreatePixelShader(nullptr, &handle), D3DERR_INVALIDCALL);
    EXPECT_EQ(Handles().CreatePixelShader(Dwords(pixelShader), nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(Handles().GetVertexShader(nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(Handles().GetPixelShader(nullptr), D3DERR_INVALIDCALL);
}

TEST_F(ShaderHandlesTest, MalformedPixelShaderIsRefused) {
    // An end token and a comment hidden in DEF values, then NOPs past the length bound and no end.
    Tokens padded = {PsVersion(1, 1), Def, Dst(Const, 0), End, Comment(7), 0, 0};
    // The padding keeps the scan inside this vector until it reaches its length bound. If that
    // bound is raised beyond 80000 tokens, this size has to grow with it.
    padded.resize(80000, Nop);
    DWORD handle = 0x1234;
    EXPECT_EQ(Handles().CreatePixelShader(Dwords(padded), &handle), D3DERR_INVALIDCALL);
    EXPECT_EQ(handle, 0x1234u);
}

}  // namespace
