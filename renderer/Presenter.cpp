#include "Presenter.h"

#include <dxgi1_3.h>
#include <dxgi1_5.h>
#include <immintrin.h>

#include <cmath>
#include <cstring>
#include <utility>

#include "../shared/Log.h"
#include "../shared/Settings.h"
#include "FramePacing.h"
#include "FramePresentation.h"
#include "FsrConstants.h"
#include "Overlay.h"
#include "PresenterShaders.h"

namespace kelvane::d3d8 {

namespace {

constexpr DWORD kHighResolutionTimerFlag = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
constexpr DWORD kTimerAllAccess = 0x1F0003;             // TIMER_ALL_ACCESS
constexpr UINT kSwapChainBufferCount = 3;
constexpr UINT kFlagFrameLatencyWaitable = 0x40;  // DXGI_SWAP_CHAIN_FLAG_FRAME_LATENCY_WAITABLE_OBJECT
constexpr UINT kFlagAllowTearing = 0x800;         // DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING
constexpr UINT kNoWindowChangesNoAltEnter = 3;    // DXGI_MWA_NO_WINDOW_CHANGES | DXGI_MWA_NO_ALT_ENTER
constexpr DWORD kSwapChainWaitMs = 100;

int64_t PerformanceCounter() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

// Each maker gives an empty holder when the creation fails: the presenter keeps going without that object.
ComPtr<ID3D11Buffer> CreateConstantBuffer(ID3D11Device* device, UINT size) {
    D3D11_BUFFER_DESC desc = {};
    desc.ByteWidth = size;
    desc.Usage = D3D11_USAGE_DYNAMIC;
    desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    ComPtr<ID3D11Buffer> buffer;
    if (FAILED(device->CreateBuffer(&desc, nullptr, buffer.Put()))) buffer.Reset();
    return buffer;
}

ComPtr<ID3D11SamplerState> CreateClampSampler(ID3D11Device* device, D3D11_FILTER filter) {
    D3D11_SAMPLER_DESC desc = {};
    desc.Filter = filter;
    desc.AddressU = D3D11_TEXTURE_ADDRESS_CLAMP;
    desc.AddressV = D3D11_TEXTURE_ADDRESS_CLAMP;
    desc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    desc.MaxLOD = 3.402823466e+38f;  // FLT_MAX
    ComPtr<ID3D11SamplerState> sampler;
    if (FAILED(device->CreateSamplerState(&desc, sampler.Put()))) sampler.Reset();
    return sampler;
}

ComPtr<ID3D11PixelShader> CreatePixelShader(ID3D11Device* device, const ShaderBytecode& code) {
    ComPtr<ID3D11PixelShader> shader;
    if (FAILED(device->CreatePixelShader(code.data, code.size, nullptr, shader.Put()))) shader.Reset();
    return shader;
}

// A target texture the presenter both renders into and samples from (the game image, the FSR intermediate).
ComPtr<ID3D11Texture2D> CreateImageTexture(ID3D11Device* device, uint32_t width, uint32_t height, UINT miscFlags,
                                           HRESULT* result) {
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
    desc.MiscFlags = miscFlags;
    ComPtr<ID3D11Texture2D> texture;
    *result = device->CreateTexture2D(&desc, nullptr, texture.Put());
    if (FAILED(*result)) texture.Reset();
    return texture;
}

// The refresh rate of the monitor that shows the window, 0 when it cannot be read.
int MonitorRefreshRate(HWND window) {
    HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFOEXW info = {};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) info.szDevice[0] = L'\0';
    DEVMODEW mode = {};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsW(info.szDevice[0] ? info.szDevice : nullptr, ENUM_CURRENT_SETTINGS, &mode)) return 0;
    return static_cast<int>(mode.dmDisplayFrequency);
}

}  // namespace

bool Presenter::Initialize(HWND window, IDirect3D9Ex* d3d9, UINT adapter, IDirect3DDevice9Ex* d3d9Device) {
    gameWindow = window;
    device9 = d3d9Device;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    counterFrequency = frequency.QuadPart;

    waitableTimer.Reset(CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimerFlag, kTimerAllAccess));

    if (FAILED(CreateDXGIFactory1(__uuidof(IDXGIFactory2), reinterpret_cast<void**>(factory.Put())))) {
        factory.Reset();
        return false;
    }

    // The Direct3D 11 device goes on the adapter the Direct3D 9 device uses, so the frame never crosses GPUs.
    LUID luid = {};
    if (d3d9) {
        LUID found = {};
        if (SUCCEEDED(d3d9->GetAdapterLUID(adapter, &found))) luid = found;
    }
    ComPtr<IDXGIAdapter1> dxgiAdapter;
    for (UINT i = 0;; ++i) {
        ComPtr<IDXGIAdapter1> candidate;
        HRESULT hr = factory->EnumAdapters1(i, candidate.Put());
        if (hr == DXGI_ERROR_NOT_FOUND || FAILED(hr)) break;
        DXGI_ADAPTER_DESC1 desc = {};
        if (SUCCEEDED(candidate->GetDesc1(&desc)) && desc.AdapterLuid.LowPart == luid.LowPart &&
            desc.AdapterLuid.HighPart == luid.HighPart) {
            dxgiAdapter = std::move(candidate);
            break;
        }
    }

    static const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1,
                                               D3D_FEATURE_LEVEL_10_0};
    HRESULT hr = D3D11CreateDevice(dxgiAdapter.Get(), dxgiAdapter ? D3D_DRIVER_TYPE_UNKNOWN : D3D_DRIVER_TYPE_HARDWARE,
                                   nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, levels,
                                   static_cast<UINT>(sizeof levels / sizeof levels[0]), D3D11_SDK_VERSION,
                                   device11.Put(), nullptr, context.Put());
    dxgiAdapter.Reset();
    if (FAILED(hr)) {
        device11.Reset();
        context.Reset();
        Log("D3D11CreateDevice failed 0x%08lx", static_cast<unsigned long>(hr));
        return false;
    }

    ComPtr<IDXGIFactory5> factory5;
    if (SUCCEEDED(factory->QueryInterface(__uuidof(IDXGIFactory5), reinterpret_cast<void**>(factory5.Put())))) {
        BOOL allowTearing = FALSE;
        if (SUCCEEDED(
                factory5->CheckFeatureSupport(DXGI_FEATURE_PRESENT_ALLOW_TEARING, &allowTearing, sizeof allowTearing)))
            tearingSupported = allowTearing != FALSE;
    }

    ID3D11Device* device = device11.Get();
    if (FAILED(device->CreateVertexShader(kFullscreenTriangleVS.data, kFullscreenTriangleVS.size, nullptr,
                                          fullscreenTriangleVS.Put())))
        fullscreenTriangleVS.Reset();
    pointPS = CreatePixelShader(device, kPointPS);
    bilinearPS = CreatePixelShader(device, kBilinearPS);
    lanczosPS = CreatePixelShader(device, kLanczosPS);
    downscalePS = CreatePixelShader(device, kDownscalePS);
    // ps_5_0: not on devices below feature level 11_0, which then never take the FSR path.
    easuPS = CreatePixelShader(device, kEasuPS);
    rcasPS = CreatePixelShader(device, kRcasPS);
    fsrConstantsBuffer = CreateConstantBuffer(device, sizeof(FsrConstants));
    linearSmp = CreateClampSampler(device, D3D11_FILTER_MIN_MAG_MIP_LINEAR);
    pointSmp = CreateClampSampler(device, D3D11_FILTER_MIN_MAG_MIP_POINT);
    paramsBuffer = CreateConstantBuffer(device, sizeof(Params));

    D3D11_TEXTURE2D_DESC gammaDesc = {};
    gammaDesc.Width = 256;
    gammaDesc.Height = 1;
    gammaDesc.MipLevels = 1;
    gammaDesc.ArraySize = 1;
    gammaDesc.Format = DXGI_FORMAT_R16G16B16A16_UNORM;
    gammaDesc.SampleDesc.Count = 1;
    gammaDesc.Usage = D3D11_USAGE_DEFAULT;
    gammaDesc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    if (FAILED(device->CreateTexture2D(&gammaDesc, nullptr, gammaTexture.Put()))) gammaTexture.Reset();
    if (gammaTexture && FAILED(device->CreateShaderResourceView(gammaTexture.Get(), nullptr, gammaView.Put())))
        gammaView.Reset();
    if (device9 && FAILED(device9->CreateQuery(D3DQUERYTYPE_EVENT, eventQuery.Put()))) eventQuery.Reset();

    Log("Presenter ready (tearing=%d)", tearingSupported ? 1 : 0);
    return fullscreenTriangleVS && bilinearPS && paramsBuffer;
}

bool Presenter::EnsureSwapChain() {
    WINDOWINFO info = {};
    info.cbSize = sizeof info;
    if (!GetWindowInfo(gameWindow, &info) || IsIconic(gameWindow)) return false;
    const LONG clientWidth = info.rcClient.right - info.rcClient.left;
    const LONG clientHeight = info.rcClient.bottom - info.rcClient.top;
    if (clientWidth <= 0 || clientHeight <= 0) return false;
    const uint32_t width = static_cast<uint32_t>(clientWidth);
    const uint32_t height = static_cast<uint32_t>(clientHeight);
    const UINT flags = tearingSupported ? (kFlagFrameLatencyWaitable | kFlagAllowTearing) : kFlagFrameLatencyWaitable;

    if (!swapChain) {
        DXGI_SWAP_CHAIN_DESC1 desc = {};
        desc.Width = width;
        desc.Height = height;
        desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
        desc.Stereo = FALSE;
        desc.SampleDesc.Count = 1;
        desc.SampleDesc.Quality = 0;
        desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
        desc.BufferCount = kSwapChainBufferCount;
        desc.Scaling = DXGI_SCALING_STRETCH;
        desc.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
        desc.AlphaMode = DXGI_ALPHA_MODE_IGNORE;
        desc.Flags = flags;
        ComPtr<IDXGISwapChain1> created;
        HRESULT hr =
            factory->CreateSwapChainForHwnd(device11.Get(), gameWindow, &desc, nullptr, nullptr, created.Put());
        if (FAILED(hr)) {
            Log("CreateSwapChainForHwnd failed 0x%08lx", static_cast<unsigned long>(hr));
            return false;
        }
        ComPtr<IDXGISwapChain2> swapChain2;
        if (FAILED(created->QueryInterface(__uuidof(IDXGISwapChain2), reinterpret_cast<void**>(swapChain2.Put())))) {
            // Without IDXGISwapChain2 there is no frame-latency waitable; the swap chain still presents, so keep
            // it and limit the queue to one frame through the device instead.
            swapChain2.Reset();
            Log("IDXGISwapChain2 not available: frame latency set through the device, no latency waitable");
        }
        factory->MakeWindowAssociation(gameWindow, kNoWindowChangesNoAltEnter);
        if (swapChain2) {
            swapChain2->SetMaximumFrameLatency(1);
            frameLatencyWaitable.Reset(swapChain2->GetFrameLatencyWaitableObject());
            swapChain.Reset(swapChain2.Detach());
        } else {
            swapChain = std::move(created);
            ComPtr<IDXGIDevice1> dxgiDevice;
            if (SUCCEEDED(device11->QueryInterface(__uuidof(IDXGIDevice1), reinterpret_cast<void**>(dxgiDevice.Put()))))
                dxgiDevice->SetMaximumFrameLatency(1);
        }
        Log("Swap chain %ux%u created", width, height);
        GetOverlay().Initialize(gameWindow, device11.Get(), context.Get());
    } else if (width != swapChainWidth || height != swapChainHeight) {
        // DXGI resizes only buffers nothing refers to any more: no view of them held here or by the overlay,
        // none bound as an output of the context, and no release of one still waiting in the context.
        GetOverlay().ReleaseSwapChainReferences();
        context->OMSetRenderTargets(0, nullptr, nullptr);
        backBufferView.Reset();
        context->Flush();
        HRESULT hr = swapChain->ResizeBuffers(0, width, height, DXGI_FORMAT_UNKNOWN, flags);
        if (FAILED(hr)) {
            Log("ResizeBuffers %ux%u failed 0x%08lx", width, height, static_cast<unsigned long>(hr));
            return false;
        }
    }
    swapChainWidth = width;
    swapChainHeight = height;

    if (backBufferView) return true;
    ComPtr<ID3D11Texture2D> buffer;
    if (FAILED(swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(buffer.Put()))) || !buffer)
        return false;
    if (FAILED(device11->CreateRenderTargetView(buffer.Get(), nullptr, backBufferView.Put()))) backBufferView.Reset();
    return static_cast<bool>(backBufferView);
}

void Presenter::PaceFrame() {
    int maxFps = GetSettings().MaxFPS;
    const int fps = ResolvePacingRate(maxFps, maxFps == 1 ? MonitorRefreshRate(gameWindow) : 0);
    const int64_t interval = counterFrequency / fps;
    int64_t now = PerformanceCounter();
    nextDeadline = AdvancePacingDeadline(nextDeadline, now, interval);
    const int64_t remaining = nextDeadline - now;

    // Sleep on the high-resolution timer until about a millisecond before the deadline, spin the rest.
    const int64_t oneMillisecond = counterFrequency / 1000;
    if (remaining > oneMillisecond && waitableTimer) {
        LARGE_INTEGER due;
        due.QuadPart = (oneMillisecond - remaining) * 10000000 / counterFrequency;
        // A timer that was not set would never fire: wait only on one that was.
        if (SetWaitableTimer(waitableTimer.Get(), &due, 0, nullptr, nullptr, FALSE))
            WaitForSingleObject(waitableTimer.Get(), INFINITE);
    }
    do {
        _mm_pause();
        now = PerformanceCounter();
    } while (now < nextDeadline);
}

void Presenter::ReleaseSharedTexture() {
    systemMemorySurface9.Reset();
    sharedSurface9.Reset();
    sharedTexture9.Reset();
    sharedView.Reset();
    sharedTexture11.Reset();
}

bool Presenter::CreateSharedTexture() {
    HRESULT hr = S_OK;
    sharedTexture11 = CreateImageTexture(device11.Get(), sourceWidth, sourceHeight, D3D11_RESOURCE_MISC_SHARED, &hr);
    if (!sharedTexture11) {
        Log("Shared texture %ux%u failed 0x%08lx", sourceWidth, sourceHeight, static_cast<unsigned long>(hr));
        return false;
    }
    if (FAILED(device11->CreateShaderResourceView(sharedTexture11.Get(), nullptr, sharedView.Put())))
        sharedView.Reset();

    HANDLE sharedHandle = nullptr;
    HRESULT handleResult = E_NOINTERFACE;
    ComPtr<IDXGIResource> resource;
    if (SUCCEEDED(sharedTexture11->QueryInterface(__uuidof(IDXGIResource), reinterpret_cast<void**>(resource.Put())))) {
        handleResult = resource->GetSharedHandle(&sharedHandle);
        if (FAILED(handleResult)) sharedHandle = nullptr;
    }

    if (sharedHandle) {
        systemMemoryCopy = false;
        hr = device9->CreateTexture(sourceWidth, sourceHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                    D3DPOOL_DEFAULT, sharedTexture9.Put(), &sharedHandle);
        if (FAILED(hr)) {
            Log("Opening shared texture in D3D9Ex failed 0x%08lx", static_cast<unsigned long>(hr));
            ReleaseSharedTexture();
            return false;
        }
        // Without its surface the image cannot take a frame: it is released whole, so that the next frame
        // makes it again rather than pacing on a half-made image until the size changes.
        hr = sharedTexture9->GetSurfaceLevel(0, sharedSurface9.Put());
        if (FAILED(hr) || !sharedSurface9) {
            Log("Level 0 of the shared texture failed 0x%08lx",
                static_cast<unsigned long>(FAILED(hr) ? hr : E_POINTER));
            ReleaseSharedTexture();
            return false;
        }
        return true;
    }

    // No handle to open the image on the Direct3D 9 side: a texture "opened" on a null handle would be a new,
    // unshared one, and every frame would arrive black. Carry the frames through system memory instead.
    if (!systemMemoryCopyLogged) {
        systemMemoryCopyLogged = true;
        Log("No shared handle for the game image (0x%08lx): frames are copied through system memory",
            static_cast<unsigned long>(FAILED(handleResult) ? handleResult : E_HANDLE));
    }
    systemMemoryCopy = true;
    hr = device9->CreateRenderTarget(sourceWidth, sourceHeight, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE,
                                     sharedSurface9.Put(), nullptr);
    if (SUCCEEDED(hr))
        hr = device9->CreateOffscreenPlainSurface(sourceWidth, sourceHeight, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                  systemMemorySurface9.Put(), nullptr);
    if (FAILED(hr)) {
        Log("System-memory copy of the game image %ux%u failed 0x%08lx", sourceWidth, sourceHeight,
            static_cast<unsigned long>(hr));
        ReleaseSharedTexture();
        return false;
    }
    return true;
}

namespace {

// A failed copy repeats at every frame until it works again: said once per kind, with the first result.
void LogCopyFailureOnce(bool& logged, const char* step, HRESULT hr) {
    if (logged) return;
    logged = true;
    Log("System-memory copy: %s the game image failed 0x%08lx", step, static_cast<unsigned long>(hr));
}

}  // namespace

bool Presenter::UploadThroughSystemMemory() {
    HRESULT hr = device9->GetRenderTargetData(sharedSurface9.Get(), systemMemorySurface9.Get());
    if (FAILED(hr)) {
        LogCopyFailureOnce(readbackFailureLogged, "reading back", hr);
        return false;
    }
    D3DLOCKED_RECT locked = {};
    hr = systemMemorySurface9->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    if (FAILED(hr)) {
        LogCopyFailureOnce(lockFailureLogged, "locking", hr);
        return false;
    }
    // A8R8G8B8 and B8G8R8A8_UNORM have the same byte order.
    context->UpdateSubresource(sharedTexture11.Get(), 0, nullptr, locked.pBits, static_cast<UINT>(locked.Pitch), 0);
    systemMemorySurface9->UnlockRect();
    return true;
}

void Presenter::Present(IDirect3DSurface9* gameImage, const RECT* sourceRect, const D3DGAMMARAMP* ramp) {
    // An empty or unreadable game image has nothing to show: the frame is only paced.
    D3DSURFACE_DESC imageDesc = {};
    if (!gameImage || FAILED(gameImage->GetDesc(&imageDesc)) || imageDesc.Width == 0 || imageDesc.Height == 0) {
        PaceFrame();
        return;
    }
    const RECT source = ClampSourceRect(sourceRect, imageDesc.Width, imageDesc.Height);
    const uint32_t width = static_cast<uint32_t>(source.right - source.left);
    const uint32_t height = static_cast<uint32_t>(source.bottom - source.top);

    // The image that carries the frame to Direct3D 11 follows the source size.
    if (width != sourceWidth || height != sourceHeight || !sharedTexture11) {
        sourceWidth = width;
        sourceHeight = height;
        ReleaseSharedTexture();
        CreateSharedTexture();
        Log("Presenting game image %ux%u", sourceWidth, sourceHeight);
    }

    // Nothing to draw into or nothing to draw with: the frame is only paced.
    if (!sharedSurface9 || !EnsureSwapChain()) {
        PaceFrame();
        return;
    }

    // Copy (and resolve, for a multisampled back buffer) the frame into the shared image.
    device9->StretchRect(gameImage, &source, sharedSurface9.Get(), nullptr, D3DTEXF_NONE);

    // Direct3D 11 may read the image only once Direct3D 9 has finished the copy.
    if (eventQuery) {
        eventQuery->Issue(D3DISSUE_END);
        while (eventQuery->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE) _mm_pause();
    }
    // A frame that did not reach Direct3D 11 is not shown: the window keeps the last one, the frame is not
    // counted, and the next frame copies again.
    if (systemMemoryCopy && !UploadThroughSystemMemory()) {
        PaceFrame();
        return;
    }

    // The swap chain's waitable says when it can take another frame; waiting before drawing keeps the queue short.
    if (frameLatencyWaitable) WaitForSingleObjectEx(frameLatencyWaitable.Get(), kSwapChainWaitMs, TRUE);

    const uint32_t outputWidth = swapChainWidth;
    const uint32_t outputHeight = swapChainHeight;
    const D3D11_VIEWPORT viewport = ComputeLetterboxViewport(sourceWidth, sourceHeight, outputWidth, outputHeight);

    // Gamma lookup, uploaded only when the ramp changes.
    if (ramp && std::memcmp(ramp, &lastGammaRamp, sizeof lastGammaRamp) != 0) {
        std::memcpy(&lastGammaRamp, ramp, sizeof lastGammaRamp);
        uint16_t texels[256 * 4];
        for (int i = 0; i < 256; ++i) {
            texels[i * 4 + 0] = ramp->red[i];
            texels[i * 4 + 1] = ramp->green[i];
            texels[i * 4 + 2] = ramp->blue[i];
            texels[i * 4 + 3] = 0xFFFF;
        }
        if (gammaTexture)
            context->UpdateSubresource(gammaTexture.Get(), 0, nullptr, texels, 256 * 4 * sizeof(uint16_t), 0);
    }

    // Parameters of the simple filters.
    const Settings& settings = GetSettings();
    const float sharpness = settings.Sharpness;
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    if (SUCCEEDED(context->Map(paramsBuffer.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) {
        Params p = {};
        p.srcSize[0] = static_cast<float>(sourceWidth);
        p.srcSize[1] = static_cast<float>(sourceHeight);
        p.srcSize[2] = 1.0f / p.srcSize[0];
        p.srcSize[3] = 1.0f / p.srcSize[1];
        p.dstSize[0] = viewport.Width;
        p.dstSize[1] = viewport.Height;
        p.dstSize[2] = 1.0f / viewport.Width;
        p.dstSize[3] = 1.0f / viewport.Height;
        p.params[0] = sharpness;
        p.params[1] = ramp ? 1.0f : 0.0f;
        std::memcpy(mapped.pData, &p, sizeof p);
        context->Unmap(paramsBuffer.Get(), 0);
    }

    const FilterChoice choice =
        ChooseFilter(sourceWidth, sourceHeight, viewport, static_cast<int>(settings.ScalingFilter), easuPS && rcasPS);
    ID3D11PixelShader* pixelShader = bilinearPS.Get();
    switch (choice.shader) {
    case PresentShader::Point:
        pixelShader = pointPS.Get();
        break;
    case PresentShader::Bilinear:
        pixelShader = bilinearPS.Get();
        break;
    case PresentShader::Lanczos:
        pixelShader = lanczosPS.Get();
        break;
    case PresentShader::Downscale:
        pixelShader = downscalePS.Get();
        break;
    }

    // Cleared black for the letterbox bars, then the state both draw paths share.
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ID3D11RenderTargetView* backBuffer = backBufferView.Get();
    context->ClearRenderTargetView(backBuffer, black);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->IASetInputLayout(nullptr);
    context->VSSetShader(fullscreenTriangleVS.Get(), nullptr, 0);
    ID3D11SamplerState* samplers[2] = {linearSmp.Get(), pointSmp.Get()};
    context->PSSetSamplers(0, 2, samplers);

    // Draw: FSR's two passes, or one pass of the chosen filter.
    bool drawn = false;
    if (choice.fsr) drawn = RunFsr(&viewport, ramp != nullptr, sharpness);
    if (!drawn) {
        if (choice.fsr) pixelShader = bilinearPS.Get();
        context->OMSetRenderTargets(1, &backBuffer, nullptr);
        context->RSSetViewports(1, &viewport);
        context->PSSetShader(pixelShader, nullptr, 0);
        ID3D11ShaderResourceView* views[2] = {sharedView.Get(), gammaView.Get()};
        context->PSSetShaderResources(0, 2, views);
        ID3D11Buffer* constants = paramsBuffer.Get();
        context->PSSetConstantBuffers(0, 1, &constants);
        context->Draw(3, 0);
    }

    // The images are unbound before the next frame writes them; the overlay draws over the whole back buffer.
    ID3D11ShaderResourceView* noViews[2] = {nullptr, nullptr};
    context->PSSetShaderResources(0, 2, noViews);
    D3D11_VIEWPORT whole = {0.0f, 0.0f, static_cast<float>(outputWidth), static_cast<float>(outputHeight), 0.0f, 1.0f};
    context->RSSetViewports(1, &whole);

    // Overlay or language strip on top.
    GetOverlay().Render(outputWidth, outputHeight);

    const PresentMode mode = ChoosePresentMode(settings.VSync, tearingSupported);
    HRESULT hr = swapChain->Present(mode.syncInterval, mode.flags);
    if (FAILED(hr) && (presentedFrames < 10 || presentedFrames % 1000 == 0))
        Log("Present failed 0x%08lx", static_cast<unsigned long>(hr));
    ++presentedFrames;
    if (presentedFrames == 1)
        Log("First frame presented (%ux%u -> %ux%u)", sourceWidth, sourceHeight, outputWidth, outputHeight);

    // Frame rate, reported every 10 seconds.
    const int64_t now = PerformanceCounter();
    if (rateWindowStart == 0) rateWindowStart = now;
    ++framesInWindow;
    const double elapsed = static_cast<double>(now - rateWindowStart) / static_cast<double>(counterFrequency);
    if (elapsed >= 10.0) {
        Log("%.1f FPS (%ux%u -> %ux%u)", framesInWindow / elapsed, sourceWidth, sourceHeight, outputWidth,
            outputHeight);
        rateWindowStart = now;
        framesInWindow = 0;
    }

    PaceFrame();
}

bool Presenter::RunFsr(const D3D11_VIEWPORT* v, bool gammaOn, float sharpness) {
    const uint32_t ow = static_cast<uint32_t>(v->Width + 0.5f);
    const uint32_t oh = static_cast<uint32_t>(v->Height + 0.5f);

    if (!fsrTarget || fsrTargetWidth != ow || fsrTargetHeight != oh) {
        fsrTargetSRV.Reset();
        fsrTargetRTV.Reset();
        fsrTarget.Reset();
        HRESULT hr = S_OK;
        fsrTarget = CreateImageTexture(device11.Get(), ow, oh, 0, &hr);
        if (!fsrTarget) return false;
        if (FAILED(device11->CreateRenderTargetView(fsrTarget.Get(), nullptr, fsrTargetRTV.Put())))
            fsrTargetRTV.Reset();
        if (FAILED(device11->CreateShaderResourceView(fsrTarget.Get(), nullptr, fsrTargetSRV.Put())))
            fsrTargetSRV.Reset();
        fsrTargetWidth = ow;
        fsrTargetHeight = oh;
        Log("FSR 1 active: %ux%u -> %ux%u", sourceWidth, sourceHeight, ow, oh);
    }

    FsrConstants constants = {};
    ComputeFsrEasuConstants(constants.con0, constants.con1, constants.con2, constants.con3,
                            static_cast<float>(sourceWidth), static_cast<float>(sourceHeight), static_cast<float>(ow),
                            static_cast<float>(oh));
    ComputeFsrRcasConstants(constants.rcasCon, sharpness);
    constants.misc[1] = gammaOn ? 1.0f : 0.0f;
    auto upload = [&] {
        D3D11_MAPPED_SUBRESOURCE mapped = {};
        if (SUCCEEDED(context->Map(fsrConstantsBuffer.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) {
            std::memcpy(mapped.pData, &constants, sizeof constants);
            context->Unmap(fsrConstantsBuffer.Get(), 0);
        }
    };
    upload();
    ID3D11Buffer* constantBuffer = fsrConstantsBuffer.Get();

    // EASU: the game image upscaled into the intermediate target.
    ID3D11RenderTargetView* intermediate = fsrTargetRTV.Get();
    context->OMSetRenderTargets(1, &intermediate, nullptr);
    D3D11_VIEWPORT easuViewport = {0.0f, 0.0f, static_cast<float>(ow), static_cast<float>(oh), 0.0f, 1.0f};
    context->RSSetViewports(1, &easuViewport);
    context->PSSetShader(easuPS.Get(), nullptr, 0);
    ID3D11ShaderResourceView* easuViews[2] = {sharedView.Get(), gammaView.Get()};
    context->PSSetShaderResources(0, 2, easuViews);
    context->PSSetConstantBuffers(0, 1, &constantBuffer);
    context->Draw(3, 0);
    ID3D11ShaderResourceView* noViews[2] = {nullptr, nullptr};
    context->PSSetShaderResources(0, 2, noViews);

    // RCAS: sharpened into the letterbox rectangle of the back buffer, on whole pixels.
    constants.origin[0] = std::floor(v->TopLeftX + 0.5f);
    constants.origin[1] = std::floor(v->TopLeftY + 0.5f);
    upload();
    ID3D11RenderTargetView* backBuffer = backBufferView.Get();
    context->OMSetRenderTargets(1, &backBuffer, nullptr);
    D3D11_VIEWPORT rcasViewport = {
        constants.origin[0], constants.origin[1], static_cast<float>(ow), static_cast<float>(oh), 0.0f, 1.0f};
    context->RSSetViewports(1, &rcasViewport);
    context->PSSetShader(rcasPS.Get(), nullptr, 0);
    ID3D11ShaderResourceView* rcasViews[2] = {fsrTargetSRV.Get(), gammaView.Get()};
    context->PSSetShaderResources(0, 2, rcasViews);
    context->PSSetConstantBuffers(0, 1, &constantBuffer);
    context->Draw(3, 0);
    return true;
}

Presenter::~Presenter() {
    // The overlay leaves the game window's procedure and lets go of its Direct3D 11 objects while the device
    // still exists; a swap chain is never released in full-screen state. Everything else goes with the
    // members, in the order of the class.
    GetOverlay().Shutdown();
    if (swapChain) swapChain->SetFullscreenState(FALSE, nullptr);
}

}  // namespace kelvane::d3d8
