#include "Direct3D8.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "../shared/Log.h"
#include "FpuControl.h"
#include "Device8.h"
#include "PresentParameters.h"

namespace kelvane::d3d8 {

namespace {

struct ModeSize {
    UINT width;
    UINT height;
};

// Sizes offered beside the driver's own modes, up to twice the desktop in each direction.
constexpr ModeSize StandardModeSizes[] = {
    {640, 480},   {800, 600},   {1024, 768},  {1152, 864},  {1280, 960},  {1400, 1050}, {1600, 1200},
    {2048, 1536}, {1280, 720},  {1366, 768},  {1600, 900},  {1920, 1080}, {2560, 1440}, {3200, 1800},
    {3840, 2160}, {5120, 2880}, {1280, 800},  {1440, 900},  {1680, 1050}, {1920, 1200}, {2560, 1600},
    {2560, 1080}, {3440, 1440}, {5120, 2160}, {3840, 1080}, {5120, 1440},
};
static_assert(std::size(StandardModeSizes) == 26);

// The window every Direct3D 9Ex device of the process lives on; made once, never shown, never destroyed.
HWND HiddenDeviceWindow() {
    static const HWND window = [] {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = L"VarnKelvaneD3D9";
        RegisterClassW(&windowClass);
        return CreateWindowExW(0, L"VarnKelvaneD3D9", L"", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, instance, nullptr);
    }();
    return window;
}

bool IsOfferedBackBufferFormat(d8::D3DFORMAT format) {
    const UINT value = UINT(format);
    return value == 0 || (value >= 21 && value <= 25);
}

}  // namespace

// The bits each caps field has in Direct3D 8. Direct3D 9 added bits to these fields (scissor test, depth bias,
// two-sided stencil, blend factor, sphere-map texture generation...) that a Direct3D 8 game cannot ask for, and
// in the filter caps it gave two of Direct3D 8's bits another meaning: its pyramidal and Gaussian quad
// magnification filters sit where Direct3D 8 keeps the flat and Gaussian cubic ones, which would send the game
// to filters Direct3D 9 does not have.
namespace {

struct CapsBits8 {
    DWORD D3DCAPS9::* field;
    DWORD bits;
};
constexpr CapsBits8 kCapsBits8[] = {
    {&D3DCAPS9::Caps, 0x00020000u},                     // read scanline
    {&D3DCAPS9::Caps3, 0x8000003Fu},                    // reserved, alpha full-screen flip or discard
    {&D3DCAPS9::PrimitiveMiscCaps, 0x00001FF6u},        // mask Z ... null reference
    {&D3DCAPS9::RasterCaps, 0x00F7F199u},               // dither ... stretch-blit multisample
    {&D3DCAPS9::SrcBlendCaps, 0x00001FFFu},             // zero ... both inverse source alpha
    {&D3DCAPS9::DestBlendCaps, 0x00001FFFu},            // zero ... both inverse source alpha
    {&D3DCAPS9::TextureCaps, 0x0007EDE7u},              // perspective ... volume map power of two
    {&D3DCAPS9::TextureFilterCaps, 0x07030700u},        // point, linear, anisotropic min/mip/mag
    {&D3DCAPS9::CubeTextureFilterCaps, 0x07030700u},    // the same
    {&D3DCAPS9::VolumeTextureFilterCaps, 0x07030700u},  // the same
    {&D3DCAPS9::LineCaps, 0x0000001Fu},                 // texture, Z test, blend, alpha compare, fog
    {&D3DCAPS9::StencilCaps, 0x000000FFu},              // keep ... decrement
    {&D3DCAPS9::VertexProcessingCaps, 0x000000FBu},     // texgen ... no UBYTE4 declarations
};

}  // namespace

void ClampCaps(D3DCAPS9& caps) {
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    caps.VertexShaderVersion = std::min<DWORD>(caps.VertexShaderVersion, 0xFFFE0101u);
    caps.PixelShaderVersion = std::min<DWORD>(caps.PixelShaderVersion, 0xFFFF0104u);
    caps.MaxVertexShaderConst = std::min<DWORD>(caps.MaxVertexShaderConst, 256u);
    // Bits 30 and 31 (automatic mipmaps, shared resources) mean nothing to Direct3D 8.
    caps.Caps2 = (caps.Caps2 & 0x3FF7FFFFu) | 0x00080000u;
    for (const CapsBits8& kept : kCapsBits8) caps.*kept.field &= kept.bits;
}

void CopyCaps8(const D3DCAPS9& caps9, D3DCAPS8* caps8) { std::memcpy(caps8, &caps9, sizeof(D3DCAPS8)); }

Direct3D8::Direct3D8(IDirect3D9Ex* direct3D9) : direct3D9_(direct3D9) {}

Direct3D8::~Direct3D8() = default;

HRESULT STDMETHODCALLTYPE Direct3D8::QueryInterface(REFIID riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    if (riid == IID_IUnknown || riid == d8::IID_IDirect3D8) {
        *ppvObject = static_cast<IDirect3D8*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE Direct3D8::AddRef() { return ULONG(InterlockedIncrement(&referenceCount_)); }

ULONG STDMETHODCALLTYPE Direct3D8::Release() {
    LONG count = InterlockedDecrement(&referenceCount_);
    if (count == 0) delete this;
    return ULONG(count);
}

HRESULT STDMETHODCALLTYPE Direct3D8::RegisterSoftwareDevice(void* pInitializeFunction) { return kNotAvailable; }

UINT STDMETHODCALLTYPE Direct3D8::GetAdapterCount() { return direct3D9_->GetAdapterCount(); }

HRESULT STDMETHODCALLTYPE Direct3D8::GetAdapterIdentifier(UINT Adapter, DWORD Flags,
                                                          d8::D3DADAPTER_IDENTIFIER8* pIdentifier) {
    if (!pIdentifier) return kInvalidCall;
    // Bit 1 asks Direct3D 8 not to compute the WHQL level, but Direct3D 9 to compute it: never pass it on.
    D3DADAPTER_IDENTIFIER9 identifier9 = {};
    HRESULT result = direct3D9_->GetAdapterIdentifier(Adapter, Flags & ~DWORD(2), &identifier9);
    if (FAILED(result)) return result;
    static_assert(sizeof(pIdentifier->Driver) == sizeof(identifier9.Driver));
    static_assert(sizeof(pIdentifier->Description) == sizeof(identifier9.Description));
    std::memcpy(pIdentifier->Driver, identifier9.Driver, sizeof(pIdentifier->Driver));
    std::memcpy(pIdentifier->Description, identifier9.Description, sizeof(pIdentifier->Description));
    pIdentifier->DriverVersion = identifier9.DriverVersion;
    pIdentifier->VendorId = identifier9.VendorId;
    pIdentifier->DeviceId = identifier9.DeviceId;
    pIdentifier->SubSysId = identifier9.SubSysId;
    pIdentifier->Revision = identifier9.Revision;
    pIdentifier->DeviceIdentifier = identifier9.DeviceIdentifier;
    pIdentifier->WHQLLevel = 1;
    return kD3DOk;
}

void Direct3D8::BuildModeList(UINT adapter) {
    if (adapter == listAdapter_) return;
    listAdapter_ = adapter;
    offeredModes_.clear();

    D3DDISPLAYMODE desktop = {};
    direct3D9_->GetAdapterDisplayMode(adapter, &desktop);
    const UINT refresh = desktop.RefreshRate ? desktop.RefreshRate : 60;

    std::vector<std::pair<UINT, UINT>> sizes;
    const UINT driverModes = direct3D9_->GetAdapterModeCount(adapter, D3DFMT_X8R8G8B8);
    for (UINT i = 0; i < driverModes; ++i) {
        D3DDISPLAYMODE mode = {};
        if (SUCCEEDED(direct3D9_->EnumAdapterModes(adapter, D3DFMT_X8R8G8B8, i, &mode)) && mode.Width >= 640 &&
            mode.Height >= 480) {
            sizes.emplace_back(mode.Width, mode.Height);
        }
    }
    for (const ModeSize& size : StandardModeSizes) {
        if (size.width <= 2 * desktop.Width && size.height <= 2 * desktop.Height) {
            sizes.emplace_back(size.width, size.height);
        }
    }
    sizes.emplace_back(desktop.Width, desktop.Height);
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());

    offeredModes_.reserve(sizes.size() * 2);
    for (d8::D3DFORMAT format : {d8::D3DFMT_X8R8G8B8, d8::D3DFMT_R5G6B5}) {
        for (const auto& [width, height] : sizes) offeredModes_.push_back({width, height, refresh, format});
    }
    Log("Mode list: %u resolutions offered (desktop %ux%u@%u)", UINT(sizes.size()), desktop.Width, desktop.Height,
        refresh);
}

UINT STDMETHODCALLTYPE Direct3D8::GetAdapterModeCount(UINT Adapter) {
    BuildModeList(Adapter);
    return UINT(offeredModes_.size());
}

HRESULT STDMETHODCALLTYPE Direct3D8::EnumAdapterModes(UINT Adapter, UINT Mode, d8::D3DDISPLAYMODE* pMode) {
    if (!pMode) return kInvalidCall;
    BuildModeList(Adapter);
    if (Mode >= offeredModes_.size()) return kInvalidCall;
    *pMode = offeredModes_[Mode];
    return kD3DOk;
}

HRESULT STDMETHODCALLTYPE Direct3D8::GetAdapterDisplayMode(UINT Adapter, d8::D3DDISPLAYMODE* pMode) {
    HRESULT result = direct3D9_->GetAdapterDisplayMode(Adapter, reinterpret_cast<D3DDISPLAYMODE*>(pMode));
    if (SUCCEEDED(result)) pMode->Format = d8::D3DFMT_X8R8G8B8;
    return result;
}

HRESULT STDMETHODCALLTYPE Direct3D8::CheckDeviceType(UINT Adapter, d8::D3DDEVTYPE CheckType,
                                                     d8::D3DFORMAT DisplayFormat, d8::D3DFORMAT BackBufferFormat,
                                                     WINBOOL Windowed) {
    // Every back buffer the renderer makes is X8R8G8B8 in a window, whatever the game asks for.
    if (!IsOfferedBackBufferFormat(BackBufferFormat)) return kNotAvailable;
    return direct3D9_->CheckDeviceType(Adapter, D3DDEVTYPE(CheckType), D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE);
}

HRESULT STDMETHODCALLTYPE Direct3D8::CheckDeviceFormat(UINT Adapter, d8::D3DDEVTYPE DeviceType,
                                                       d8::D3DFORMAT AdapterFormat, DWORD Usage,
                                                       d8::D3DRESOURCETYPE RType, d8::D3DFORMAT CheckFormat) {
    return direct3D9_->CheckDeviceFormat(Adapter, D3DDEVTYPE(DeviceType), D3DFMT_X8R8G8B8, Usage,
                                         D3DRESOURCETYPE(RType), D3DFORMAT(CheckFormat));
}

HRESULT STDMETHODCALLTYPE Direct3D8::CheckDeviceMultiSampleType(UINT Adapter, d8::D3DDEVTYPE DeviceType,
                                                                d8::D3DFORMAT SurfaceFormat, WINBOOL Windowed,
                                                                d8::D3DMULTISAMPLE_TYPE MultiSampleType) {
    return direct3D9_->CheckDeviceMultiSampleType(Adapter, D3DDEVTYPE(DeviceType), D3DFORMAT(SurfaceFormat), TRUE,
                                                  D3DMULTISAMPLE_TYPE(MultiSampleType), nullptr);
}

HRESULT STDMETHODCALLTYPE Direct3D8::CheckDepthStencilMatch(UINT Adapter, d8::D3DDEVTYPE DeviceType,
                                                            d8::D3DFORMAT AdapterFormat,
                                                            d8::D3DFORMAT RenderTargetFormat,
                                                            d8::D3DFORMAT DepthStencilFormat) {
    return direct3D9_->CheckDepthStencilMatch(Adapter, D3DDEVTYPE(DeviceType), D3DFMT_X8R8G8B8,
                                              D3DFORMAT(RenderTargetFormat), D3DFORMAT(DepthStencilFormat));
}

HRESULT STDMETHODCALLTYPE Direct3D8::GetDeviceCaps(UINT Adapter, d8::D3DDEVTYPE DeviceType, d8::D3DCAPS8* pCaps) {
    if (!pCaps) return kInvalidCall;
    D3DCAPS9 caps = {};
    HRESULT result = direct3D9_->GetDeviceCaps(Adapter, D3DDEVTYPE(DeviceType), &caps);
    if (FAILED(result)) return result;
    ClampCaps(caps);
    CopyCaps8(caps, pCaps);
    return kD3DOk;
}

HMONITOR STDMETHODCALLTYPE Direct3D8::GetAdapterMonitor(UINT Adapter) { return direct3D9_->GetAdapterMonitor(Adapter); }

HRESULT STDMETHODCALLTYPE Direct3D8::CreateDevice(UINT Adapter, d8::D3DDEVTYPE DeviceType, HWND hFocusWindow,
                                                  DWORD BehaviorFlags,
                                                  d8::D3DPRESENT_PARAMETERS* pPresentationParameters,
                                                  d8::IDirect3DDevice8** ppReturnedDeviceInterface) {
    if (!pPresentationParameters || !ppReturnedDeviceInterface) return kInvalidCall;
    // Direct3D 8 sets its own control word up before anything else, unless the game asked to keep its own.
    if (!(BehaviorFlags & D3DCREATE_FPU_PRESERVE)) SetFpuControlWord(kDirect3D8ControlWord);
    const SafeFpuScope fpu;
    *ppReturnedDeviceInterface = nullptr;
    const d8::D3DPRESENT_PARAMETERS& p = *pPresentationParameters;
    HWND deviceWindow = p.hDeviceWindow ? p.hDeviceWindow : hFocusWindow;
    Log("CreateDevice adapter=%u flags=0x%08lx window=%p %ux%u windowed=%d fmt=%d depth=%d/%d ms=%d swap=%d", Adapter,
        BehaviorFlags, static_cast<void*>(deviceWindow), p.BackBufferWidth, p.BackBufferHeight, int(p.Windowed),
        int(p.BackBufferFormat), int(p.EnableAutoDepthStencil), int(p.AutoDepthStencilFormat), int(p.MultiSampleType),
        int(p.SwapEffect));
    if (!PresentParametersAccepted(p)) return kInvalidCall;

    // The Direct3D 9Ex device never presents and never touches the game's window: the game draws into the
    // emulated back buffer, and the presenter shows it in the game's window.
    HWND hidden = HiddenDeviceWindow();
    D3DPRESENT_PARAMETERS parameters9 = {};
    parameters9.BackBufferWidth = 64;
    parameters9.BackBufferHeight = 64;
    parameters9.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters9.BackBufferCount = 1;
    parameters9.MultiSampleType = D3DMULTISAMPLE_NONE;
    parameters9.MultiSampleQuality = 0;
    parameters9.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters9.hDeviceWindow = hidden;
    parameters9.Windowed = TRUE;
    parameters9.EnableAutoDepthStencil = FALSE;
    parameters9.AutoDepthStencilFormat = D3DFMT_UNKNOWN;
    parameters9.Flags = 0;
    parameters9.FullScreen_RefreshRateInHz = 0;
    parameters9.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    const DWORD flags9 = (BehaviorFlags & ~DWORD(D3DCREATE_PUREDEVICE)) | DWORD(D3DCREATE_NOWINDOWCHANGES);

    IDirect3DDevice9Ex* device9 = nullptr;
    HRESULT result =
        direct3D9_->CreateDeviceEx(Adapter, D3DDEVTYPE(DeviceType), hidden, flags9, &parameters9, nullptr, &device9);
    if (FAILED(result)) {
        Log("CreateDeviceEx failed 0x%08lx", result);
        return result;
    }

    Device8* device = new Device8(this, device9, p, deviceWindow, Adapter, BehaviorFlags);
    result = device->Initialize();
    if (FAILED(result)) {
        device->Release();
        return result;
    }
    *ppReturnedDeviceInterface = device;
    Log("Device created");
    return kD3DOk;
}

}  // namespace kelvane::d3d8
