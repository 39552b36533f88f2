// The device in-process on Wine's Direct3D 9Ex, with some of the Direct3D 9 device's operations answered by the
// test (through a copy of its table of virtual operations), to reach what Wine itself never refuses: a back
// buffer or depth surface that cannot be made, more texture memory than 1 GiB.
#include <gtest/gtest.h>

#include <dxgi.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "ImportPatch.h"
#include "renderer/Device8.h"
#include "renderer/Direct3D8.h"
#include "renderer/Presenter.h"
#include "renderer/Surface8.h"

using namespace kelvane::d3d8;
using kelvane::test::ImportPatch;

namespace {

// The slot of a virtual operation in its table (the compiler's member-pointer form: slot offset + 1).
template <typename Method>
size_t SlotOf(Method method) {
    // Itanium-style member pointers take two words, and for a virtual method the first holds the
    // byte offset into the table plus one. With 8-byte pointers, slot 28 is stored as 28 * 8 + 1 =
    // 225, and (225 - 1) / 8 gives 28 again. A non-virtual method would hold a code address here
    // and yield a meaningless slot.
    uintptr_t raw[2] = {};
    // Keeps the copy below from running past raw on a compiler with larger member pointers.
    static_assert(sizeof(method) <= sizeof(raw));
    std::memcpy(raw, &method, sizeof(method));
    return (raw[0] - 1) / sizeof(void*);
}

// Gives one COM object a private copy of its table, so single operations can be answered by the test.
class TablePatch {
public:
    // A COM object's first word points to its table, so the object is viewed as a pointer to that
    // word. slots must cover every operation called while the patch is in place, because a call to
    // a slot beyond the copy would read past the vector.
    TablePatch(void* object, size_t slots) : object_(static_cast<void***>(object)) {
        original_ = *object_;
        // The object keeps the address of this buffer, so the vector must not grow or be
        // reassigned afterwards.
        copy_.assign(original_, original_ + slots);
        *object_ = copy_.data();
    }
    // Writes into the object, so the patch has to be destroyed while the object is still alive.
    ~TablePatch() { *object_ = original_; }
    // A second patch holding the same object would put the original table back as soon as either
    // one was destroyed.
    TablePatch(const TablePatch&) = delete;
    TablePatch& operator=(const TablePatch&) = delete;

    // Reads the untouched table, so it returns the real function even after Replace has changed
    // that slot.
    void* Original(size_t slot) const { return original_[slot]; }
    void Replace(size_t slot, void* function) { copy_[slot] = function; }

private:
    void*** object_;
    void** original_;
    std::vector<void*> copy_;
};

// What the replaced operations consult on each call. The upper fields are set by a test to steer
// an answer or are filled for it to check. The void pointers are the real functions, stored by
// Hook, to which the answers forward. With the default values every call goes through to the real
// device.
struct Answers {
    HRESULT renderTarget = S_OK;         // a failure here refuses CreateRenderTarget
    HRESULT depthSurface = S_OK;         // and CreateDepthStencilSurface
    UINT textureMemory = 0;              // 0: Wine's own value
    std::vector<DWORD> texturesCleared;  // stages set to no texture
    void* createRenderTarget = nullptr;
    void* createDepthStencilSurface = nullptr;
    void* getAvailableTextureMem = nullptr;
    void* setTexture = nullptr;
};
// Global because the replaced operations receive only the device and have no way to reach the
// fixture.
Answers g_answers;

using CreateRenderTargetFn = HRESULT(WINAPI*)(IDirect3DDevice9Ex*, UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD,
                                              BOOL, IDirect3DSurface9**, HANDLE*);
using CreateDepthStencilSurfaceFn = CreateRenderTargetFn;
using GetAvailableTextureMemFn = UINT(WINAPI*)(IDirect3DDevice9Ex*);
using SetTextureFn = HRESULT(WINAPI*)(IDirect3DDevice9Ex*, DWORD, IDirect3DBaseTexture9*);

// Turns a pointer saved from the table back into something callable. Nothing checks the signature,
// so Function must match the slot it was taken from.
template <typename Function>
Function As(void* function) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(function));
}

// A table entry is a plain function that takes the object as its first argument, which is why self
// is explicit here and in the other answers.
HRESULT WINAPI CreateRenderTargetAnswer(IDirect3DDevice9Ex* self, UINT w, UINT h, D3DFORMAT f, D3DMULTISAMPLE_TYPE m,
                                        DWORD q, BOOL l, IDirect3DSurface9** out, HANDLE* shared) {
    // A refusal returns before the real call, so out is left as the caller set it.
    if (FAILED(g_answers.renderTarget)) return g_answers.renderTarget;
    return As<CreateRenderTargetFn>(g_answers.createRenderTarget)(self, w, h, f, m, q, l, out, shared);
}

HRESULT WINAPI CreateDepthStencilSurfaceAnswer(IDirect3DDevice9Ex* self, UINT w, UINT h, D3DFORMAT f,
                                               D3DMULTISAMPLE_TYPE m, DWORD q, BOOL d, IDirect3DSurface9** out,
                                               HANDLE* shared) {
    if (FAILED(g_answers.depthSurface)) return g_answers.depthSurface;
    return As<CreateDepthStencilSurfaceFn>(g_answers.createDepthStencilSurface)(self, w, h, f, m, q, d, out, shared);
}

UINT WINAPI GetAvailableTextureMemAnswer(IDirect3DDevice9Ex* self) {
    // Zero means "not overridden", so a test cannot use this to report zero bytes of memory.
    if (g_answers.textureMemory) return g_answers.textureMemory;
    return As<GetAvailableTextureMemFn>(g_answers.getAvailableTextureMem)(self);
}

HRESULT WINAPI SetTextureAnswer(IDirect3DDevice9Ex* self, DWORD stage, IDirect3DBaseTexture9* texture) {
    // Records stages in call order, duplicates included, and still forwards the call so that the
    // real device's state changes too.
    if (!texture) g_answers.texturesCleared.push_back(stage);
    return As<SetTextureFn>(g_answers.setTexture)(self, stage, texture);
}

// Makes a window, the Direct3D 8 object and a device on it, and patches the Direct3D 9 device
// last. Creation therefore runs on the real table: it cannot be refused through g_answers, and no
// texture clearing during it is recorded.
class DeviceLogic : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops what the previous test left. It must come before the Hook calls, since it also
        // clears the saved function pointers.
        g_answers = {};
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"DeviceLogicGame";
        // The class is never unregistered, so in later tests of the same process this call fails
        // and the first registration goes on serving. The result is therefore not checked.
        RegisterClassW(&windowClass);
        // Below the visible screen: nothing here is read back from it.
        window = CreateWindowExW(0, L"DeviceLogicGame", L"Device logic", WS_POPUP | WS_VISIBLE, 0, 1200, 320, 240,
                                 nullptr, nullptr, windowClass.hInstance, nullptr);
        ASSERT_NE(window, nullptr);
        IDirect3D9Ex* direct3D9 = nullptr;
        ASSERT_EQ(Direct3DCreate9Ex(kD3D9SdkVersion, &direct3D9), S_OK);
        d3d = new Direct3D8(direct3D9);
        d8::D3DPRESENT_PARAMETERS parameters = {};
        parameters.BackBufferFormat = d8::D3DFMT_X8R8G8B8;
        parameters.Windowed = TRUE;
        parameters.SwapEffect = d8::D3DSWAPEFFECT_DISCARD;
        parameters.hDeviceWindow = window;
        d8::IDirect3DDevice8* created = nullptr;
        ASSERT_EQ(d3d->CreateDevice(0, d8::D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                                    &created),
                  kD3DOk);
        // Gives the tests access to members beyond the interface, such as backBuffer, depthSurface
        // and presenter.
        device = static_cast<Device8*>(created);

        IDirect3DDevice9Ex* device9 = device->device9.Get();
        // GetDisplayModeEx is the last method of IDirect3DDevice9Ex, so its slot plus one is the
        // number of entries in the whole table.
        patch = std::make_unique<TablePatch>(device9, SlotOf(&IDirect3DDevice9Ex::GetDisplayModeEx) + 1);
        Hook(SlotOf(&IDirect3DDevice9Ex::CreateRenderTarget), &g_answers.createRenderTarget,
             reinterpret_cast<void*>(&CreateRenderTargetAnswer));
        Hook(SlotOf(&IDirect3DDevice9Ex::CreateDepthStencilSurface), &g_answers.createDepthStencilSurface,
             reinterpret_cast<void*>(&CreateDepthStencilSurfaceAnswer));
        Hook(SlotOf(&IDirect3DDevice9Ex::GetAvailableTextureMem), &g_answers.getAvailableTextureMem,
             reinterpret_cast<void*>(&GetAvailableTextureMemAnswer));
        Hook(SlotOf(&IDirect3DDevice9Ex::SetTexture), &g_answers.setTexture,
             reinterpret_cast<void*>(&SetTextureAnswer));
    }

    void TearDown() override {
        // Comes before the device's release, because restoring the table writes into the Direct3D
        // 9 device, which may be gone afterwards.
        patch.reset();
        // TearDown also runs when an ASSERT in SetUp stopped it halfway, so each object may still
        // be null.
        if (device) {
            // A count of zero shows that neither the test nor the device kept a reference too
            // many.
            EXPECT_EQ(device->Release(), 0u);
        }
        // Only after the device, which holds a reference on this object until it is destroyed; the
        // other way round the count would not reach zero.
        if (d3d) {
            EXPECT_EQ(d3d->Release(), 0u);
        }
        if (window) DestroyWindow(window);
    }

    // Saves the real function before the answer becomes reachable, so an answer never forwards to
    // a null pointer.
    void Hook(size_t slot, void** original, void* answer) {
        *original = patch->Original(slot);
        patch->Replace(slot, answer);
    }

    // Width and height of 0 ask Reset to take the window's client size. The depth format is filled
    // in either way and matters only when depth is TRUE.
    d8::D3DPRESENT_PARAMETERS Parameters(UINT width, UINT height, BOOL depth = FALSE) {
        d8::D3DPRESENT_PARAMETERS parameters = {};
        parameters.BackBufferWidth = width;
        parameters.BackBufferHeight = height;
        parameters.BackBufferFormat = d8::D3DFMT_X8R8G8B8;
        parameters.Windowed = TRUE;
        parameters.SwapEffect = d8::D3DSWAPEFFECT_DISCARD;
        parameters.EnableAutoDepthStencil = depth;
        parameters.AutoDepthStencilFormat = d8::D3DFMT_D24S8;
        return parameters;
    }

    HWND window = nullptr;
    Direct3D8* d3d = nullptr;
    Device8* device = nullptr;
    std::unique_ptr<TablePatch> patch;
};

TEST_F(DeviceLogic, FailedResetLeavesNoBackBufferUntilALaterResetSucceeds) {
    g_answers.renderTarget = E_OUTOFMEMORY;
    d8::D3DPRESENT_PARAMETERS parameters = Parameters(400, 300);
    EXPECT_EQ(device->Reset(&parameters), E_OUTOFMEMORY);
    EXPECT_EQ(device->backBuffer.Get(), nullptr);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), kInvalidCall);
    // A marker value that no real surface has, to show that the refused call leaves the output
    // pointer alone.
    d8::IDirect3DSurface8* surface = reinterpret_cast<d8::IDirect3DSurface8*>(1);
    EXPECT_EQ(device->GetBackBuffer(0, d8::D3DBACKBUFFER_TYPE_MONO, &surface), kInvalidCall);
    EXPECT_EQ(surface, reinterpret_cast<d8::IDirect3DSurface8*>(1));

    g_answers.renderTarget = S_OK;
    parameters = Parameters(400, 300);
    EXPECT_EQ(device->Reset(&parameters), kD3DOk);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), kD3DOk);
    ASSERT_EQ(device->GetBackBuffer(0, d8::D3DBACKBUFFER_TYPE_MONO, &surface), kD3DOk);
    d8::D3DSURFACE_DESC desc = {};
    EXPECT_EQ(surface->GetDesc(&desc), kD3DOk);
    EXPECT_EQ(desc.Width, 400u);
    EXPECT_EQ(desc.Height, 300u);
    surface->Release();
}

// The back buffer is made before the depth surface, so when the latter is refused the device
// already has a usable 200 x 100 back buffer and can still present.
TEST_F(DeviceLogic, DepthSurfaceThatCannotBeMadeFailsTheResetButKeepsTheBackBuffer) {
    g_answers.depthSurface = D3DERR_NOTAVAILABLE;
    d8::D3DPRESENT_PARAMETERS parameters = Parameters(200, 100, TRUE);
    EXPECT_EQ(device->Reset(&parameters), D3DERR_NOTAVAILABLE);
    EXPECT_NE(device->backBuffer.Get(), nullptr);
    EXPECT_EQ(device->depthSurface.Get(), nullptr);
    EXPECT_EQ(parameters.BackBufferWidth, 200u) << "a failed Reset writes nothing back";
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), kD3DOk);
}

TEST_F(DeviceLogic, ResetWithParametersDirect3D8RefusesChangesNothing) {
    d8::D3DPRESENT_PARAMETERS parameters = Parameters(200, 100);
    ASSERT_EQ(device->Reset(&parameters), kD3DOk);
    d8::IDirect3DSurface8* before = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, d8::D3DBACKBUFFER_TYPE_MONO, &before), kD3DOk);
    // The successful Reset above has itself recorded the cleared stages; without this the
    // emptiness check below would fail.
    g_answers.texturesCleared.clear();

    parameters = Parameters(400, 300);
    // The copy swap effect permits a single back buffer, so together with a count of 2 the
    // parameters are invalid.
    parameters.SwapEffect = d8::D3DSWAPEFFECT_COPY;
    parameters.BackBufferCount = 2;
    EXPECT_EQ(device->Reset(&parameters), kInvalidCall);
    EXPECT_TRUE(g_answers.texturesCleared.empty()) << "the stages keep their textures";
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), kD3DOk);
    d8::IDirect3DSurface8* after = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, d8::D3DBACKBUFFER_TYPE_MONO, &after), kD3DOk);
    // The same pointer shows the surface was kept, not replaced by another of equal size.
    EXPECT_EQ(after, before);
    d8::D3DSURFACE_DESC desc = {};
    EXPECT_EQ(after->GetDesc(&desc), kD3DOk);
    EXPECT_EQ(desc.Width, 200u);
    after->Release();
    before->Release();
}

TEST_F(DeviceLogic, ResetUnbindsEveryTextureStage) {
    d8::D3DPRESENT_PARAMETERS parameters = Parameters(0, 0);
    ASSERT_EQ(device->Reset(&parameters), kD3DOk);
    // An exact comparison: each of the eight stages is cleared once, in ascending order.
    EXPECT_EQ(g_answers.texturesCleared, (std::vector<DWORD>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(parameters.BackBufferWidth, 320u) << "the window's client size is written back";
    EXPECT_EQ(parameters.BackBufferHeight, 240u);
}

TEST_F(DeviceLogic, TextureMemoryIsReportedAsAtMostOneGibibyte) {
    const struct {
        UINT reported, expected;
    } cases[] = {
        {0xFFFFFFFFu, 0x40000000u}, {0x40000001u, 0x40000000u}, {0x40000000u, 0x40000000u}, {0x20000000u, 0x20000000u}};
    // The cases are the largest 32-bit value, one byte above the limit, the limit itself, and 512
    // MiB, which must pass through unchanged.
    for (const auto& c : cases) {
        g_answers.textureMemory = c.reported;
        EXPECT_EQ(device->GetAvailableTextureMem(), c.expected) << c.reported;
    }
}

TEST_F(DeviceLogic, OnlyARampThatIsNotTheIdentityReachesThePresenter) {
    d8::D3DGAMMARAMP ramp;
    SetIdentityRamp(ramp);
    device->SetGammaRamp(0, &ramp);
    for (int frame = 0; frame < 2; ++frame) ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), kD3DOk);
    // The presenter's stored ramp still being all zero is the sign that no ramp was handed over in
    // either frame.
    const D3DGAMMARAMP zero = {};
    EXPECT_EQ(std::memcmp(&device->presenter->lastGammaRamp, &zero, sizeof(zero)), 0)
        << "the identity ramp must not be handed over";

    // Far from the identity's value at the top of the range, so this one entry makes the ramp
    // differ from it.
    ramp.blue[255] = 1000;
    device->SetGammaRamp(D3DSGR_CALIBRATE, &ramp);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), kD3DOk);
    EXPECT_EQ(std::memcmp(&device->presenter->lastGammaRamp, &ramp, sizeof(ramp)), 0)
        << "a single changed entry hands over the whole stored ramp";

    device->SetGammaRamp(0, nullptr);
    d8::D3DGAMMARAMP stored = {};
    device->GetGammaRamp(&stored);
    EXPECT_EQ(std::memcmp(&stored, &ramp, sizeof(ramp)), 0) << "a null ramp changes nothing";
}

HRESULT WINAPI NoFactory(REFIID, void** factory) {
    *factory = nullptr;
    return DXGI_ERROR_UNSUPPORTED;
}

// Does without the fixture, whose SetUp needs device creation to succeed.
TEST(DeviceWithoutPresenter, DeviceCreationFailsWhenThePresenterCannotStartAndLeavesNothingBehind) {
    ImportPatch patch("dxgi.dll", "CreateDXGIFactory1", reinterpret_cast<void*>(&NoFactory));
    // If the import were not replaced, the real factory would be used and the failure expected
    // below would not be provoked.
    ASSERT_TRUE(patch.Patched());
    IDirect3D9Ex* direct3D9 = nullptr;
    ASSERT_EQ(Direct3DCreate9Ex(kD3D9SdkVersion, &direct3D9), S_OK);
    Direct3D8* d3d = new Direct3D8(direct3D9);
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 1200, 100, 100, nullptr, nullptr, nullptr, nullptr);
    d8::D3DPRESENT_PARAMETERS parameters = {};
    parameters.Windowed = TRUE;
    parameters.SwapEffect = d8::D3DSWAPEFFECT_DISCARD;
    // Starts as a non-null marker, so the null check below proves that the failed CreateDevice
    // wrote the pointer itself.
    d8::IDirect3DDevice8* device = reinterpret_cast<d8::IDirect3DDevice8*>(1);
    EXPECT_EQ(
        d3d->CreateDevice(0, d8::D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device),
        kNotAvailable);
    EXPECT_EQ(device, nullptr);
    // Raises the count from 1 to 2 so that the Release after it can report what remains: 1 if only
    // the test holds the object, 2 if the failed device had kept its reference.
    d3d->AddRef();
    EXPECT_EQ(d3d->Release(), 1u) << "the failed device gave its reference on the Direct3D 8 object back";
    EXPECT_EQ(d3d->Release(), 0u);
    DestroyWindow(window);
}

}  // namespace
