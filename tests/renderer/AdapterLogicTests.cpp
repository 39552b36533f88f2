// The adapter object's own answers (mode list, caps fix-ups, format filter, identifier) against a made-up
// Direct3D 9Ex adapter, so that drivers unlike Wine's (other desktops, refresh rates, shader models) are covered.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "renderer/Direct3D8.h"

using namespace kelvane::d3d8;

namespace {

// What one adapter reports to the object under test. The defaults are a 1920x1080 desktop at 60
// Hz, no driver modes and all-zero caps, so a test sets only the parts it is about.
struct FakeAdapter {
    D3DDISPLAYMODE desktop = {1920, 1080, 60, D3DFMT_X8R8G8B8};
    std::vector<D3DDISPLAYMODE> driverModes;
    D3DCAPS9 caps = {};
};

// A Direct3D 9Ex object that answers the adapter queries from FakeAdapter records and counts the mode queries.
class FakeDirect3D9 final : public IDirect3D9Ex {
public:
    // Two adapters, so that a test can switch from one to the other. The adapter arguments below
    // index this vector directly, so callers must stay at 0 or 1.
    std::vector<FakeAdapter> adapters = std::vector<FakeAdapter>(2);
    int modeCountQueries = 0;
    // Starts at 1 for the test that owns the fake. Release only counts down and deletes nothing,
    // since the fakes live as members or locals, so the count can still be read once the object
    // under test is gone.
    LONG references = 1;
    // The arguments of the last CheckDeviceType and GetAdapterIdentifier calls.
    std::tuple<D3DFORMAT, D3DFORMAT, BOOL> lastDeviceType = {};
    // No test passes this value, so a GetAdapterIdentifier call that never arrived cannot look
    // like one made with flags 0.
    DWORD lastIdentifierFlags = 0xFFFFFFFF;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++references); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--references); }
    HRESULT STDMETHODCALLTYPE RegisterSoftwareDevice(void*) override { return E_NOTIMPL; }
    UINT STDMETHODCALLTYPE GetAdapterCount() override { return UINT(adapters.size()); }
    HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT, DWORD flags, D3DADAPTER_IDENTIFIER9* id) override {
        lastIdentifierFlags = flags;
        // Zeroing first clears the fields that are not set here. The numbers set below differ from
        // one another, so a conversion that mixed up two of them would show in the identifier
        // test.
        std::memset(id, 0, sizeof(*id));
        std::strcpy(id->Driver, "fake.dll");
        std::strcpy(id->Description, "Fake adapter");
        std::strcpy(id->DeviceName, "\\\\.\\DISPLAY1");
        id->DriverVersion.QuadPart = 0x0001000200030004LL;
        id->VendorId = 0x1234;
        id->DeviceId = 0x5678;
        id->SubSysId = 0x9ABC;
        id->Revision = 7;
        id->DeviceIdentifier = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
        id->WHQLLevel = 0;
        return S_OK;
    }
    // Only X8R8G8B8 has modes here, so sizes listed under another format come from the object
    // under test. The counter rises on each call, which lets a test tell a kept list from a
    // rebuilt one.
    UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT adapter, D3DFORMAT format) override {
        ++modeCountQueries;
        return format == D3DFMT_X8R8G8B8 ? UINT(adapters[adapter].driverModes.size()) : 0;
    }
    // The format is ignored, and an index at or past the end is refused: with two driver modes, 0
    // and 1 succeed and 2 fails.
    HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT adapter, D3DFORMAT, UINT mode, D3DDISPLAYMODE* out) override {
        if (mode >= adapters[adapter].driverModes.size()) return D3DERR_INVALIDCALL;
        *out = adapters[adapter].driverModes[mode];
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) override {
        *out = adapters[adapter].desktop;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT, D3DDEVTYPE, D3DFORMAT display, D3DFORMAT back,
                                              WINBOOL windowed) override {
        // The answer is success whatever the formats, so a refusal seen by a test is the Direct3D8
        // object's own.
        lastDeviceType = {display, back, windowed};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE,
                                                D3DFORMAT) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT, WINBOOL, D3DMULTISAMPLE_TYPE,
                                                         DWORD*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CheckDeviceFormatConversion(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT adapter, D3DDEVTYPE, D3DCAPS9* caps) override {
        *caps = adapters[adapter].caps;
        return S_OK;
    }
    HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT) override { return nullptr; }
    HRESULT STDMETHODCALLTYPE CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*,
                                           IDirect3DDevice9**) override {
        return E_NOTIMPL;
    }
    UINT STDMETHODCALLTYPE GetAdapterModeCountEx(UINT, const D3DDISPLAYMODEFILTER*) override { return 0; }
    HRESULT STDMETHODCALLTYPE EnumAdapterModesEx(UINT, const D3DDISPLAYMODEFILTER*, UINT, D3DDISPLAYMODEEX*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetAdapterDisplayModeEx(UINT, D3DDISPLAYMODEEX*, D3DDISPLAYROTATION*) override {
        return E_NOTIMPL;
    }
    // Records the request and then fails without writing the device out, so tests can inspect what
    // Direct3D 9 would be asked for without a real device. The presentation parameters are copied
    // because they need not outlive the call; the mode pointer is kept only to be compared with
    // null.
    HRESULT STDMETHODCALLTYPE CreateDeviceEx(UINT, D3DDEVTYPE, HWND focus, DWORD flags,
                                             D3DPRESENT_PARAMETERS* parameters, D3DDISPLAYMODEEX* mode,
                                             IDirect3DDevice9Ex**) override {
        ++deviceRequests;
        deviceFocus = focus;
        deviceFlags = flags;
        deviceParameters = *parameters;
        deviceFullscreenMode = mode;
        return E_NOTIMPL;
    }
    // What the last CreateDeviceEx asked for.
    int deviceRequests = 0;
    HWND deviceFocus = nullptr;
    DWORD deviceFlags = 0;
    D3DPRESENT_PARAMETERS deviceParameters = {};
    // Starts as a non-null dummy that is not dereferenced, so that reading null later proves a
    // call passed null.
    D3DDISPLAYMODEEX* deviceFullscreenMode = reinterpret_cast<D3DDISPLAYMODEEX*>(1);
    HRESULT STDMETHODCALLTYPE GetAdapterLUID(UINT, LUID*) override { return E_NOTIMPL; }
};

// Builds a mode in X8R8G8B8, the only format the fake counts modes for; the 75 Hz default is for
// tests that do not look at the driver's rate.
D3DDISPLAYMODE Mode(UINT width, UINT height, UINT refresh = 75) { return {width, height, refresh, D3DFMT_X8R8G8B8}; }

// Gives each test a fresh Direct3D8 object on a fresh fake and checks at the end that references
// balance. The fake's count goes from 1 to 2 in SetUp and must be back at 1 after TearDown. A test
// that takes extra references on d3d has to give them back itself, because TearDown releases it
// once and expects 0.
class AdapterLogic : public ::testing::Test {
protected:
    void SetUp() override {
        fake.AddRef();  // the Direct3D8 object takes over this reference
        // The adapter records still hold their defaults here. Tests change them afterwards, which
        // works because the mode list is built by the first query and not by the constructor.
        d3d = new Direct3D8(&fake);
    }
    void TearDown() override {
        EXPECT_EQ(d3d->Release(), 0u);
        EXPECT_EQ(fake.references, 1) << "the Direct3D8 object must release its Direct3D 9 object exactly once";
    }

    // Reads the whole list the way a game does: the count sizes the vector, and each index below
    // it must then succeed. A failed entry is reported without ending the test.
    std::vector<d8::D3DDISPLAYMODE> Modes(UINT adapter) {
        std::vector<d8::D3DDISPLAYMODE> modes(d3d->GetAdapterModeCount(adapter));
        for (UINT i = 0; i < modes.size(); ++i) EXPECT_EQ(d3d->EnumAdapterModes(adapter, i, &modes[i]), kD3DOk);
        return modes;
    }

    FakeDirect3D9 fake;
    Direct3D8* d3d = nullptr;
};

// Twice the desktop is the inclusive upper bound: 1920x1080 gives 3840x2160, expected as the last
// size. The 46 entries are the same 23 sizes twice, X8R8G8B8 at 0 to 22 and R5G6B5 at 23 to 45.
// The 75 Hz of the 1280x720 driver mode must not survive.
TEST_F(AdapterLogic, FullHdDesktopOffersTwentyThreeSizesInBothFormatsSortedWithTheDesktopRefresh) {
    fake.adapters[0].desktop = Mode(1920, 1080, 60);
    fake.adapters[0].driverModes = {Mode(1920, 1080, 60), Mode(1280, 720, 75)};
    std::vector<d8::D3DDISPLAYMODE> modes = Modes(0);
    ASSERT_EQ(modes.size(), 46u);
    for (size_t i = 0; i < modes.size(); ++i) {
        EXPECT_EQ(modes[i].Format, i < 23 ? d8::D3DFMT_X8R8G8B8 : d8::D3DFMT_R5G6B5) << i;
        EXPECT_EQ(modes[i].RefreshRate, 60u) << i;
        EXPECT_LE(modes[i].Width, 3840u);
        EXPECT_LE(modes[i].Height, 2160u);
        // Entries 0 and 23 open a half and have no predecessor in it. Elsewhere the width rises,
        // or the height does at equal width. The strict comparison also rules out duplicates, such
        // as 1920x1080 listed once as the desktop and again as a driver mode.
        if (i % 23 != 0) {
            const auto& before = modes[i - 1];
            EXPECT_TRUE(before.Width < modes[i].Width ||
                        (before.Width == modes[i].Width && before.Height < modes[i].Height))
                << "entry " << i << " is not after " << before.Width << "x" << before.Height;
        }
        // Each R5G6B5 entry must repeat the size 23 places earlier: 23 against 0, up to 45 against
        // 22.
        if (i >= 23) {
            EXPECT_EQ(modes[i].Width, modes[i - 23].Width);
            EXPECT_EQ(modes[i].Height, modes[i - 23].Height);
        }
    }
    EXPECT_EQ(modes.front().Width, 640u);
    EXPECT_EQ(modes[22].Width, 3840u);
    EXPECT_EQ(modes[22].Height, 2160u);
}

// A driver mode needs both a width of 640 and a height of 480: 640x400 fails on height, 600x480 on
// width, 320x240 on both, and 1000x700 passes. The 600x400 desktop is below that floor too, yet
// leads the sorted list, because the floor does not apply to it.
TEST_F(AdapterLogic, DriverModesBelow640x480AreDroppedButTheDesktopIsAlwaysOffered) {
    fake.adapters[0].desktop = Mode(600, 400, 60);
    fake.adapters[0].driverModes = {Mode(320, 240), Mode(640, 400), Mode(600, 480), Mode(1000, 700)};
    std::vector<d8::D3DDISPLAYMODE> modes = Modes(0);
    // Twice the desktop is 1200x800: 640x480, 800x600, 1024x768, 1280x720 (too wide), 1152x864 (too high)...
    std::vector<std::pair<UINT, UINT>> sizes;
    // The first half holds each size once; the second only repeats them in the other format.
    for (size_t i = 0; i < modes.size() / 2; ++i) sizes.emplace_back(modes[i].Width, modes[i].Height);
    std::vector<std::pair<UINT, UINT>> expected = {{600, 400}, {640, 480}, {800, 600}, {1000, 700}, {1024, 768}};
    EXPECT_EQ(sizes, expected);
}

// Neither driver rate, 50 or 85, may appear: a 144 Hz desktop gives 144 in each entry, and a
// desktop that reports 0 gives 60.
TEST_F(AdapterLogic, RefreshRateOfTheDesktopIsUsedAndZeroReadsAsSixty) {
    for (UINT refresh : {0u, 144u}) {
        // Each rate needs a new fake and a new object, since a Direct3D8 object keeps the list it
        // built for adapter 0 and would go on answering with the first rate. As in SetUp, the
        // AddRef supplies the reference that the object gives back when it is released.
        FakeDirect3D9 local;
        local.adapters[0].desktop = Mode(1280, 1024, refresh);
        local.adapters[0].driverModes = {Mode(1280, 1024, 50), Mode(800, 600, 85)};
        local.AddRef();
        Direct3D8* object = new Direct3D8(&local);
        const UINT count = object->GetAdapterModeCount(0);
        // Without this check an empty list would skip the loop and pass.
        ASSERT_GT(count, 0u);
        for (UINT i = 0; i < count; ++i) {
            d8::D3DDISPLAYMODE mode = {};
            ASSERT_EQ(object->EnumAdapterModes(0, i, &mode), kD3DOk);
            EXPECT_EQ(mode.RefreshRate, refresh ? refresh : 60u) << "desktop refresh " << refresh;
        }
        object->Release();
    }
}

// Two counts and one enumeration on adapter 0 must cost a single mode count query in all; moving
// to adapter 1 brings the second.
TEST_F(AdapterLogic, ListIsRebuiltOnlyForAnotherAdapter) {
    fake.adapters[0].desktop = Mode(800, 600, 60);
    fake.adapters[1].desktop = Mode(2560, 1440, 120);
    const UINT first = d3d->GetAdapterModeCount(0);
    d3d->GetAdapterModeCount(0);
    d8::D3DDISPLAYMODE mode = {};
    d3d->EnumAdapterModes(0, 0, &mode);
    EXPECT_EQ(fake.modeCountQueries, 1) << "the same adapter queried again must not rebuild the list";
    const UINT second = d3d->GetAdapterModeCount(1);
    EXPECT_EQ(fake.modeCountQueries, 2);
    // The upper bounds are 1600x1200 for the first desktop and 5120x2880 for the second, so the
    // lists differ in length and one left over from adapter 0 would be caught.
    EXPECT_NE(first, second);
    ASSERT_EQ(d3d->EnumAdapterModes(1, 0, &mode), kD3DOk);
    EXPECT_EQ(mode.RefreshRate, 120u);
    // A display change on the adapter already listed keeps the old list.
    fake.adapters[1].desktop = Mode(800, 600, 60);
    // Adapter 0 had the same 800x600 desktop, also without driver modes, and gave a different
    // count, so a rebuild here could not go unnoticed.
    EXPECT_EQ(d3d->GetAdapterModeCount(1), second);
}

TEST_F(AdapterLogic, EnumAdapterModesRefusesTheIndexEqualToTheCountAndANullOut) {
    const UINT count = d3d->GetAdapterModeCount(0);
    d8::D3DDISPLAYMODE mode = {};
    EXPECT_EQ(d3d->EnumAdapterModes(0, count - 1, &mode), kD3DOk);
    EXPECT_EQ(d3d->EnumAdapterModes(0, count, &mode), kInvalidCall);
    // The largest UINT catches a bounds check written with index + 1, which would wrap to 0 and
    // look valid.
    EXPECT_EQ(d3d->EnumAdapterModes(0, 0xFFFFFFFFu, &mode), kInvalidCall);
    // Index 0 is valid here, so the null pointer alone must cause the refusal.
    EXPECT_EQ(d3d->EnumAdapterModes(0, 0, nullptr), kInvalidCall);
}

// One driver's caps, followed by the values expected back. The rows are initialised by position,
// so reordering the members means reordering each row.
struct CapsCase {
    DWORD vertexShader, pixelShader, vertexConstants, caps2, intervals;
    DWORD expectedVertexShader, expectedPixelShader, expectedConstants, expectedCaps2;
};

// In the first row the low word 0x0300 is capped to 0x0101 for vertex shaders and 0x0104 for pixel
// shaders, and 1024 constants to 256. Caps2 0xE0020000 loses its top two bits and gains
// 0x00080000, which makes 0x200A0000. The version and constant limits are only ceilings: lower
// values, 0 included, pass unchanged.
TEST_F(AdapterLogic, CapsAreClampedToShaderModelOneAndWindowedPresentation) {
    const CapsCase cases[] = {
        // Shader model 3 driver with 1024 constants and the Direct3D 9-only caps bits.
        {0xFFFE0300, 0xFFFF0300, 1024, 0xE0020000, 0x8000000F, 0xFFFE0101, 0xFFFF0104, 256, 0x200A0000},
        // An older driver keeps its lower versions and counts.
        {0xFFFE0100, 0xFFFF0101, 96, 0x00000000, 0x00000001, 0xFFFE0100, 0xFFFF0101, 96, 0x00080000},
        // No shaders at all.
        {0, 0, 0, 0x00080000, 0, 0, 0, 0, 0x00080000},
    };
    for (const CapsCase& c : cases) {
        D3DCAPS9& caps = fake.adapters[0].caps;
        // The rows share one adapter record, so it is emptied to keep one driver's values out of
        // the next.
        caps = {};
        caps.DeviceType = D3DDEVTYPE_HAL;
        caps.VertexShaderVersion = c.vertexShader;
        caps.PixelShaderVersion = c.pixelShader;
        caps.MaxVertexShaderConst = c.vertexConstants;
        caps.Caps2 = c.caps2;
        caps.PresentationIntervals = c.intervals;
        caps.MaxTextureWidth = 8192;
        caps.MaxStreams = 16;  // lies beyond the Direct3D 8 layout, must not be copied
        d8::D3DCAPS8 out;
        // A field the conversion leaves unwritten would read 0xCDCDCDCD and fail its check, where
        // a zeroed structure could hide the omission.
        std::memset(&out, 0xCD, sizeof(out));
        ASSERT_EQ(d3d->GetDeviceCaps(0, d8::D3DDEVTYPE_HAL, &out), kD3DOk);
        EXPECT_EQ(out.VertexShaderVersion, c.expectedVertexShader);
        EXPECT_EQ(out.PixelShaderVersion, c.expectedPixelShader);
        EXPECT_EQ(out.MaxVertexShaderConst, c.expectedConstants);
        EXPECT_EQ(out.Caps2, c.expectedCaps2);
        // The result is the same whatever the driver reports: 0x8000000F, 1 and 0 must each come
        // out as 0x80000001.
        EXPECT_EQ(out.PresentationIntervals, 0x80000001u);
        EXPECT_EQ(out.MaxTextureWidth, 8192u);
        EXPECT_EQ(out.DeviceType, d8::D3DDEVTYPE_HAL);
    }
    EXPECT_EQ(d3d->GetDeviceCaps(0, d8::D3DDEVTYPE_HAL, nullptr), kInvalidCall);
}

// A driver that reports every bit of Direct3D 9 shows the game only the bits Direct3D 8 has; Direct3D 9's quad
// magnification filters must not read as Direct3D 8's cubic ones (D3DTEXF_FLATCUBIC is no filter of Direct3D 9).
TEST_F(AdapterLogic, CapsBitsDirect3D8DoesNotHaveAreCleared) {
    // Member pointers pair each Direct3D 9 field with its Direct3D 8 namesake, so that one loop
    // covers them all. The last member is both the expected result for an input of all ones and
    // the mask of bits that may pass.
    const struct {
        const char* field;
        DWORD D3DCAPS9::* caps9;
        DWORD d8::D3DCAPS8::* caps8;
        DWORD kept;
    } fields[] = {
        {"Caps", &D3DCAPS9::Caps, &d8::D3DCAPS8::Caps, 0x00020000},
        {"Caps3", &D3DCAPS9::Caps3, &d8::D3DCAPS8::Caps3, 0x8000003F},
        {"PrimitiveMiscCaps", &D3DCAPS9::PrimitiveMiscCaps, &d8::D3DCAPS8::PrimitiveMiscCaps, 0x00001FF6},
        {"RasterCaps", &D3DCAPS9::RasterCaps, &d8::D3DCAPS8::RasterCaps, 0x00F7F199},
        {"SrcBlendCaps", &D3DCAPS9::SrcBlendCaps, &d8::D3DCAPS8::SrcBlendCaps, 0x00001FFF},
        {"DestBlendCaps", &D3DCAPS9::DestBlendCaps, &d8::D3DCAPS8::DestBlendCaps, 0x00001FFF},
        {"TextureCaps", &D3DCAPS9::TextureCaps, &d8::D3DCAPS8::TextureCaps, 0x0007EDE7},
        {"TextureFilterCaps", &D3DCAPS9::TextureFilterCaps, &d8::D3DCAPS8::TextureFilterCaps, 0x07030700},
        {"CubeTextureFilterCaps", &D3DCAPS9::CubeTextureFilterCaps, &d8::D3DCAPS8::CubeTextureFilterCaps,
         0x07030700},
        {"VolumeTextureFilterCaps", &D3DCAPS9::VolumeTextureFilterCaps, &d8::D3DCAPS8::VolumeTextureFilterCaps,
         0x07030700},
        {"LineCaps", &D3DCAPS9::LineCaps, &d8::D3DCAPS8::LineCaps, 0x0000001F},
        {"StencilCaps", &D3DCAPS9::StencilCaps, &d8::D3DCAPS8::StencilCaps, 0x000000FF},
        {"VertexProcessingCaps", &D3DCAPS9::VertexProcessingCaps, &d8::D3DCAPS8::VertexProcessingCaps, 0x000000FB},
        // Fields whose bits are the same in both versions pass whole.
        {"DevCaps", &D3DCAPS9::DevCaps, &d8::D3DCAPS8::DevCaps, 0xFFFFFFFF},
        {"TextureOpCaps", &D3DCAPS9::TextureOpCaps, &d8::D3DCAPS8::TextureOpCaps, 0xFFFFFFFF},
    };
    for (const auto& field : fields) {
        D3DCAPS9& caps = fake.adapters[0].caps;
        caps = {};
        // With all bits set in a single field, the output must equal the mask exactly; for
        // LineCaps, 0xFFFFFFFF comes out as 0x0000001F. The other fields stay zero, so a value
        // read from the wrong field cannot pass.
        caps.*field.caps9 = 0xFFFFFFFF;
        d8::D3DCAPS8 out;
        std::memset(&out, 0xCD, sizeof(out));
        ASSERT_EQ(d3d->GetDeviceCaps(0, d8::D3DDEVTYPE_HAL, &out), kD3DOk);
        EXPECT_EQ(out.*field.caps8, field.kept) << field.field;
    }
}

// Formats 0 and 21 to 25 are accepted, with 20 and 26 probing both edges of the range. The call
// asks for full screen on an R5G6B5 display, yet the fake must see X8R8G8B8 twice and windowed
// TRUE, so the caller's choices are checked or replaced but not forwarded.
TEST_F(AdapterLogic, CheckDeviceTypeAcceptsOnlyTheFormatsItCanShowAndAsksForWindowedX8R8G8B8) {
    struct {
        UINT format;
        bool offered;
    } cases[] = {{0, true},   {21, true},  {22, true},  {23, true},  {24, true},         {25, true},
                 {20, false}, {26, false}, {31, false}, {75, false}, {0x31545844, false}};
    for (const auto& c : cases) {
        // Cleared for each case, so that a refused format is not judged by the arguments an
        // accepted one left behind. An accepted one stores X8R8G8B8, which is not 0, so a display
        // format of 0 means no call was made.
        fake.lastDeviceType = {};
        HRESULT result = d3d->CheckDeviceType(0, d8::D3DDEVTYPE_HAL, d8::D3DFMT_R5G6B5, d8::D3DFORMAT(c.format), FALSE);
        if (c.offered) {
            EXPECT_EQ(result, S_OK) << c.format;
            auto expected = std::tuple<D3DFORMAT, D3DFORMAT, BOOL>{D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE};
            EXPECT_EQ(fake.lastDeviceType, expected) << c.format;
        } else {
            EXPECT_EQ(result, kNotAvailable) << c.format;
            EXPECT_EQ(std::get<0>(fake.lastDeviceType), D3DFORMAT(0)) << "nothing may be asked for format " << c.format;
        }
    }
}

// The bit with value 2 is masked off: flags 0, 2 and 3 reach the fake as 0, 0 and 1. The fake
// reports WHQLLevel 0, so the expected 1 must come from the Direct3D8 object. Direct3D 9's
// structure has a DeviceName that Direct3D 8's lacks, so the fields after Description lie at other
// offsets and one block copy would misplace them.
TEST_F(AdapterLogic, AdapterIdentifierIsConvertedWithWhqlLevelOneAndTheWhqlBitNeverPassedOn) {
    for (DWORD flags : {0u, 2u, 3u}) {
        d8::D3DADAPTER_IDENTIFIER8 id;
        std::memset(&id, 0xCD, sizeof(id));
        ASSERT_EQ(d3d->GetAdapterIdentifier(0, flags, &id), kD3DOk);
        EXPECT_EQ(fake.lastIdentifierFlags, flags & ~2u) << flags;
        EXPECT_STREQ(id.Driver, "fake.dll");
        EXPECT_STREQ(id.Description, "Fake adapter");
        EXPECT_EQ(id.DriverVersion.QuadPart, 0x0001000200030004LL);
        EXPECT_EQ(id.VendorId, 0x1234u);
        EXPECT_EQ(id.DeviceId, 0x5678u);
        EXPECT_EQ(id.SubSysId, 0x9ABCu);
        EXPECT_EQ(id.Revision, 7u);
        EXPECT_EQ(id.DeviceIdentifier.Data1, 0x11111111u);
        EXPECT_EQ(id.DeviceIdentifier.Data4[7], 8);
        EXPECT_EQ(id.WHQLLevel, 1u);
    }
    EXPECT_EQ(d3d->GetAdapterIdentifier(0, 0, nullptr), kInvalidCall);
}

// Each successful query adds a reference: two of them raise the count from 1 to 3, so the Releases
// return 2 and 1 and leave the last one for TearDown.
TEST_F(AdapterLogic, QueryInterfaceGivesTheObjectForItsOwnInterfacesOnly) {
    void* out = nullptr;
    EXPECT_EQ(d3d->QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(out, static_cast<IDirect3D8*>(d3d));
    EXPECT_EQ(d3d->QueryInterface(d8::IID_IDirect3D8, &out), S_OK);
    EXPECT_EQ(d3d->Release(), 2u);
    EXPECT_EQ(d3d->Release(), 1u);
    // Set to non-null again, so that the null found after the refusal must have been written by
    // QueryInterface. A refusal that still added a reference would show up in TearDown.
    out = d3d;
    EXPECT_EQ(d3d->QueryInterface(IID_IDirect3D9, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(d3d->QueryInterface(d8::IID_IDirect3DDevice8, &out), E_NOINTERFACE);
    EXPECT_EQ(d3d->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(d3d->RegisterSoftwareDevice(nullptr), kNotAvailable);
}

TEST_F(AdapterLogic, CreateDeviceRefusesMissingParametersOrOutAndClearsTheOut) {
    d8::D3DPRESENT_PARAMETERS parameters = {};
    // A swap effect of 0 would be refused on its own account. With this one set, the same
    // parameters get as far as the fake in the last call, so the refusal before it is due to the
    // null out alone.
    parameters.SwapEffect = d8::D3DSWAPEFFECT_DISCARD;
    // A dummy that is not dereferenced; it makes the final null recognisable as written by
    // CreateDevice.
    d8::IDirect3DDevice8* device = reinterpret_cast<d8::IDirect3DDevice8*>(1);
    EXPECT_EQ(d3d->CreateDevice(0, d8::D3DDEVTYPE_HAL, nullptr, 0, nullptr, &device), kInvalidCall);
    EXPECT_EQ(d3d->CreateDevice(0, d8::D3DDEVTYPE_HAL, nullptr, 0, &parameters, nullptr), kInvalidCall);
    EXPECT_EQ(fake.deviceRequests, 0);
    // The fake cannot make devices: the failure comes back, the out is null and nothing survives.
    EXPECT_EQ(d3d->CreateDevice(0, d8::D3DDEVTYPE_HAL, nullptr, 0, &parameters, &device), E_NOTIMPL);
    EXPECT_EQ(device, nullptr);
}

// Present parameters Direct3D 8 refuses are refused before any Direct3D 9 device is asked for; those it takes
// reach the (failing) fake.
TEST_F(AdapterLogic, CreateDeviceRefusesThePresentParametersDirect3D8Refuses) {
    struct Case {
        BOOL windowed;
        UINT backBuffers;
        DWORD swap;
        UINT interval;
        bool accepted;
    };
    // Each refused row breaks one rule. The swap effect must lie between D3DSWAPEFFECT_DISCARD and
    // D3DSWAPEFFECT_COPY_VSYNC, so 0 and one past the end fail. Up to 3 back buffers are allowed,
    // but only 1 with the two copy effects. A full-screen interval may not combine bits, so 3 and
    // 0x80000001 fail while 0 and the single flags pass. A back buffer count of 0 is accepted.
    const Case cases[] = {
        {TRUE, 1, 0, 0, false},
        {FALSE, 1, 0, 0, false},
        {TRUE, 1, d8::D3DSWAPEFFECT_COPY_VSYNC + 1, 0, false},
        {TRUE, 4, d8::D3DSWAPEFFECT_DISCARD, 0, false},
        {FALSE, 4, d8::D3DSWAPEFFECT_FLIP, 0, false},
        {TRUE, 2, d8::D3DSWAPEFFECT_COPY, 0, false},
        {FALSE, 2, d8::D3DSWAPEFFECT_COPY_VSYNC, 0, false},
        {FALSE, 2, d8::D3DSWAPEFFECT_DISCARD, 3, false},
        {FALSE, 2, d8::D3DSWAPEFFECT_DISCARD, 0x80000001, false},
        {TRUE, 0, d8::D3DSWAPEFFECT_COPY, 0, true},
        {TRUE, 1, d8::D3DSWAPEFFECT_COPY_VSYNC, 0, true},
        {FALSE, 3, d8::D3DSWAPEFFECT_DISCARD, 0, true},
        {FALSE, 2, d8::D3DSWAPEFFECT_FLIP, D3DPRESENT_INTERVAL_IMMEDIATE, true},
        {FALSE, 2, d8::D3DSWAPEFFECT_FLIP, D3DPRESENT_INTERVAL_FOUR, true},
        // The interval is looked at only for full screen.
        {TRUE, 1, d8::D3DSWAPEFFECT_DISCARD, 3, true},
    };
    // The running total of accepted rows, raised before the comparison. A refused row leaves it
    // alone, so a refusal that came only after asking the fake for a device would break the
    // equality.
    int requests = 0;
    for (const Case& c : cases) {
        d8::D3DPRESENT_PARAMETERS parameters = {};
        parameters.BackBufferFormat = d8::D3DFMT_X8R8G8B8;
        parameters.Windowed = c.windowed;
        parameters.BackBufferCount = c.backBuffers;
        parameters.SwapEffect = static_cast<d8::D3DSWAPEFFECT>(c.swap);
        parameters.FullScreen_PresentationInterval = c.interval;
        // Reset to the dummy for each row, because refused and accepted rows alike must leave null
        // behind.
        d8::IDirect3DDevice8* device = reinterpret_cast<d8::IDirect3DDevice8*>(1);
        // The desktop window is a valid handle that the test need not create or destroy.
        const HRESULT result = d3d->CreateDevice(0, d8::D3DDEVTYPE_HAL, GetDesktopWindow(), 0, &parameters, &device);
        if (c.accepted) ++requests;
        EXPECT_EQ(result, c.accepted ? E_NOTIMPL : kInvalidCall)
            << "windowed " << c.windowed << ", " << c.backBuffers << " back buffers, swap " << c.swap << ", interval "
            << c.interval;
        EXPECT_EQ(fake.deviceRequests, requests);
        EXPECT_EQ(device, nullptr);
    }
}

// The game asks for a full-screen 1024x768 R5G6B5 device with 4 samples and a depth buffer, and
// none of this may reach Direct3D 9. The fake must see a windowed 64x64 X8R8G8B8 device without
// either. The requested values differ from the expected ones, so a setting passed straight through
// fails its check.
TEST_F(AdapterLogic, Direct3D9DeviceLivesOnTheHiddenWindowAndIsNeverPure) {
    d8::D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = 1024;
    parameters.BackBufferHeight = 768;
    parameters.BackBufferFormat = d8::D3DFMT_R5G6B5;
    parameters.MultiSampleType = d8::D3DMULTISAMPLE_4_SAMPLES;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = d8::D3DFMT_D16;
    parameters.Windowed = FALSE;
    parameters.SwapEffect = d8::D3DSWAPEFFECT_FLIP;
    d8::IDirect3DDevice8* device = nullptr;
    const DWORD gameFlags = D3DCREATE_PUREDEVICE | D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE;
    HWND gameWindow = GetDesktopWindow();
    EXPECT_EQ(d3d->CreateDevice(0, d8::D3DDEVTYPE_HAL, gameWindow, gameFlags, &parameters, &device), E_NOTIMPL);
    ASSERT_EQ(fake.deviceRequests, 1);
    // The pure-device flag is dropped and D3DCREATE_NOWINDOWCHANGES added, while the vertex
    // processing and FPU flags go through as given. The second call further down, with flags 0,
    // shows that the addition does not depend on the others.
    EXPECT_EQ(fake.deviceFlags,
              DWORD(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE | D3DCREATE_NOWINDOWCHANGES));
    // Direct3D 9Ex takes a full-screen mode only for full-screen devices, and this one is windowed
    // even though the game asked for full screen.
    EXPECT_EQ(fake.deviceFullscreenMode, nullptr);
    // This refers into the fake and so shows the latest request, not a snapshot. The window handle
    // is therefore copied before the second CreateDevice overwrites these parameters.
    const D3DPRESENT_PARAMETERS& p = fake.deviceParameters;
    EXPECT_EQ(p.hDeviceWindow, fake.deviceFocus);
    // Fatal, because the window queries below need a real handle.
    ASSERT_NE(p.hDeviceWindow, nullptr);
    EXPECT_NE(p.hDeviceWindow, gameWindow) << "the game's window is only ever touched by the presenter";
    wchar_t className[64] = {};
    GetClassNameW(p.hDeviceWindow, className, 64);
    EXPECT_STREQ(className, L"VarnKelvaneD3D9");
    EXPECT_FALSE(IsWindowVisible(p.hDeviceWindow));
    EXPECT_EQ(GetWindowLongW(p.hDeviceWindow, GWL_STYLE) & WS_POPUP, LONG(WS_POPUP));
    EXPECT_EQ(p.BackBufferWidth, 64u);
    EXPECT_EQ(p.BackBufferHeight, 64u);
    EXPECT_EQ(p.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(p.BackBufferCount, 1u);
    EXPECT_EQ(p.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_TRUE(p.Windowed);
    EXPECT_FALSE(p.EnableAutoDepthStencil);
    EXPECT_EQ(p.PresentationInterval, UINT(D3DPRESENT_INTERVAL_IMMEDIATE));

    // One hidden window serves every device of the process.
    HWND first = p.hDeviceWindow;
    // The first request failed, yet the second must get the same window, so a failed device must
    // not take the shared window down with it.
    EXPECT_EQ(d3d->CreateDevice(0, d8::D3DDEVTYPE_HAL, gameWindow, 0, &parameters, &device), E_NOTIMPL);
    EXPECT_EQ(fake.deviceParameters.hDeviceWindow, first);
    EXPECT_EQ(fake.deviceFlags, DWORD(D3DCREATE_NOWINDOWCHANGES));
}

}  // namespace
