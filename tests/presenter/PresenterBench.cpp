// Benchmark of the presenter (a program that prints figures, not a test):
//  1. the pacer at MaxFPS 60 over 600 frames: deviation of the frame intervals from 16.667 ms (median, p99,
//     max) and the processor time the game thread spends per frame while it waits;
//  2. the presenter's own cost per frame, 1280 x 720 into a 1920 x 1080 window, for each filter, against a bare
//     Direct3D 11 clear-and-present of the same size;
//  3. the system-memory copy's two steps (readback, upload) on their own, where the system takes that path.
#include <windows.h>
#include <d3d9.h>
#include <d3d11.h>
#include <dxgi1_2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "renderer/Presenter.h"
#include "shared/Log.h"
#include "shared/Settings.h"
#include "tests/support/BenchSupport.h"

using namespace kelvane;
using namespace kelvane::d3d8;
using namespace kelvane::test;

namespace {

constexpr int kPacedFrames = 600;
constexpr int kWarmupFrames = 10;
constexpr int kMeasuredFrames = 60;

double ThreadCpuMs() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    auto ms = [](const FILETIME& t) {
        return ((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
    };
    return ms(kernel) + ms(user);
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(std::ceil(p * values.size())) - 1);
    return values[index];
}

void BenchPacing(Presenter& presenter) {
    GetSettings().MaxFPS = 60;
    const double frequency = Frequency();
    std::vector<double> deviations;
    presenter.PaceFrame();  // starts the chain
    int64_t last = Now();
    const double cpuStart = ThreadCpuMs();
    for (int i = 0; i < kPacedFrames; ++i) {
        presenter.PaceFrame();
        const int64_t now = Now();
        deviations.push_back(std::fabs((now - last) * 1000.0 / frequency - 1000.0 / 60.0));
        last = now;
    }
    const double cpuPerFrame = (ThreadCpuMs() - cpuStart) / kPacedFrames;
    std::printf(
        "Pacing at MaxFPS 60, %d frames: deviation from 16.667 ms median %.3f ms, p99 %.3f ms, max %.3f ms; "
        "processor time per frame %.3f ms (timer: %s)\n",
        kPacedFrames, Percentile(deviations, 0.5), Percentile(deviations, 0.99),
        *std::max_element(deviations.begin(), deviations.end()), cpuPerFrame,
        presenter.waitableTimer ? "high-resolution waitable" : "none, spinning");
}

// Milliseconds per call of frame(): the median of the measured frames, after a warm-up. A frame that another
// program on a shared machine interrupted is long; the median keeps such frames out of the figure, which a
// mean over the frames does not.
template <typename Frame>
double TimeFrames(Frame frame) {
    for (int i = 0; i < kWarmupFrames; ++i) {
        Pump();
        frame();
    }
    std::vector<double> times;
    for (int i = 0; i < kMeasuredFrames; ++i) {
        Pump();
        const int64_t start = Now();
        frame();
        times.push_back((Now() - start) * 1000.0 / Frequency());
    }
    return Percentile(times, 0.5);
}

// The system-memory copy that carries each frame where the two devices share no image, step by step on the
// presenter's own objects (made by a Present of the image beforehand): the readback of the Direct3D 9 copy
// into system memory, and its upload (lock and UpdateSubresource) into the Direct3D 11 image. Both are part of
// the presenter's figures; here they stand apart so that a change in either shows on its own.
void BenchSystemMemoryCopy(Presenter& presenter, IDirect3DSurface9* image) {
    presenter.nextDeadline = 0;
    presenter.Present(image, nullptr, nullptr);
    if (!presenter.systemMemoryCopy || !presenter.sharedSurface9 || !presenter.systemMemorySurface9) {
        std::printf("System-memory copy: not taken on this system (the devices share the image)\n");
        return;
    }
    // The readback is queued; the lock that follows waits until its bytes have arrived.
    const double readback = TimeFrames([&] {
        presenter.device9->GetRenderTargetData(presenter.sharedSurface9.Get(), presenter.systemMemorySurface9.Get());
        D3DLOCKED_RECT locked = {};
        if (SUCCEEDED(presenter.systemMemorySurface9->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
            presenter.systemMemorySurface9->UnlockRect();
    });
    // The bytes already in system memory, handed to Direct3D 11.
    const double upload = TimeFrames([&] {
        D3DLOCKED_RECT locked = {};
        if (SUCCEEDED(presenter.systemMemorySurface9->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            presenter.context->UpdateSubresource(presenter.sharedTexture11.Get(), 0, nullptr, locked.pBits,
                                                 static_cast<UINT>(locked.Pitch), 0);
            presenter.systemMemorySurface9->UnlockRect();
        }
        // Handed on to the device at once, as the frame's draw and present would, rather than piling up.
        presenter.context->Flush();
    });
    std::printf(
        "System-memory copy %ux%u: readback %.2f ms, upload %.2f ms per frame (both inside the figures "
        "above)\n",
        presenter.sourceWidth, presenter.sourceHeight, readback, upload);
}

double BareClearAndPresent(int width, int height) {
    HWND window = MakeWindow(L"Bare swap chain", width, height, true);
    double ms = -1;
    {
        ComPtr<ID3D11Device> device;
        ComPtr<ID3D11DeviceContext> context;
        ComPtr<IDXGIFactory2> factory;
        ComPtr<IDXGISwapChain1> swapChain;
        ComPtr<ID3D11Texture2D> buffer;
        ComPtr<ID3D11RenderTargetView> view;
        if (SUCCEEDED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT,
                                        nullptr, 0, D3D11_SDK_VERSION, device.Put(), nullptr, context.Put())) &&
            SUCCEEDED(CreateDXGIFactory1(__uuidof(IDXGIFactory2), reinterpret_cast<void**>(factory.Put())))) {
            DXGI_SWAP_CHAIN_DESC1 desc = {};
            desc.Width = width;
            desc.Height = height;
            desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
            desc.SampleDesc.Count = 1;
            desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
            desc.BufferCount = 3;
            desc.Scaling = DXGI_SCALING_STRETCH;
            desc.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
            desc.AlphaMode = DXGI_ALPHA_MODE_IGNORE;
            desc.Flags = 0x40;
            if (SUCCEEDED(
                    factory->CreateSwapChainForHwnd(device.Get(), window, &desc, nullptr, nullptr, swapChain.Put())) &&
                SUCCEEDED(swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(buffer.Put()))) &&
                SUCCEEDED(device->CreateRenderTargetView(buffer.Get(), nullptr, view.Put()))) {
                ComPtr<IDXGIDevice1> dxgiDevice;
                if (SUCCEEDED(
                        device->QueryInterface(__uuidof(IDXGIDevice1), reinterpret_cast<void**>(dxgiDevice.Put()))))
                    dxgiDevice->SetMaximumFrameLatency(1);
                ms = TimeFrames([&] {
                    const float colour[4] = {0.1f, 0.2f, 0.3f, 1.0f};
                    context->ClearRenderTargetView(view.Get(), colour);
                    swapChain->Present(0, 0);
                });
            }
        }
    }
    DestroyWindow(window);
    return ms;
}

IDirect3DSurface9* MakeGameImage(IDirect3DDevice9Ex* device, int width, int height) {
    IDirect3DSurface9* image = nullptr;
    if (FAILED(
            device->CreateRenderTarget(width, height, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &image, nullptr)))
        return nullptr;
    // Some structure to scale: bands of colour.
    for (int band = 0; band < 16; ++band) {
        RECT r = {band * width / 16, 0, (band + 1) * width / 16, height};
        device->ColorFill(image, &r, D3DCOLOR_XRGB(band * 16, 255 - band * 16, (band * 37) & 255));
    }
    return image;
}

}  // namespace

int main() {
    OpenLog(L"presenter_bench");
    Settings& settings = GetSettings();
    settings.VSync = false;
    settings.Sharpness = 0.2f;

    HWND gameWindow = MakeWindow(L"Presenter bench", 1920, 1080, true);
    HWND deviceWindow = MakeWindow(L"Device window", 64, 64, false);
    IDirect3D9Ex* d3d9 = nullptr;
    IDirect3DDevice9Ex* device9 = nullptr;
    if (!MakeDevice9(deviceWindow, &d3d9, &device9)) {
        std::printf("Direct3D 9Ex device could not be made\n");
        return 1;
    }
    auto* presenter = new Presenter();
    if (!presenter->Initialize(gameWindow, d3d9, D3DADAPTER_DEFAULT, device9)) {
        std::printf("Presenter initialisation failed\n");
        return 1;
    }

    BenchPacing(*presenter);

    IDirect3DSurface9* image720 = MakeGameImage(device9, 1280, 720);
    IDirect3DSurface9* image1440 = MakeGameImage(device9, 2560, 1440);
    struct Case {
        const char* name;
        UpscaleFilter filter;
        IDirect3DSurface9* image;
    };
    const Case cases[] = {
        {"point 1280x720 -> 1920x1080", UpscaleFilterPoint, image720},
        {"bilinear 1280x720 -> 1920x1080", UpscaleFilterBilinear, image720},
        {"lanczos 1280x720 -> 1920x1080", UpscaleFilterLanczos, image720},
        {"fsr 1280x720 -> 1920x1080", UpscaleFilterFsr, image720},
        {"downscale 2560x1440 -> 1920x1080", UpscaleFilterBilinear, image1440},
    };
    settings.MaxFPS = 160;
    const double bare = BareClearAndPresent(1920, 1080);
    std::printf("Bare Direct3D 11 clear and present 1920x1080: %.2f ms per frame\n", bare);
    for (const Case& c : cases) {
        settings.ScalingFilter = c.filter;
        const double ms = TimeFrames([&] {
            // The deadline is put in the past (still on the chain), so the pacer does not wait: only the
            // presenter's own work is timed.
            presenter->nextDeadline = Now() - 2 * (presenter->counterFrequency / 160);
            presenter->Present(c.image, nullptr, nullptr);
        });
        std::printf("Presenter %-34s %7.2f ms per frame (%.2fx the bare present)\n", c.name, ms,
                    bare > 0 ? ms / bare : 0.0);
    }
    BenchSystemMemoryCopy(*presenter, image720);

    if (image720) image720->Release();
    if (image1440) image1440->Release();
    delete presenter;
    device9->Release();
    d3d9->Release();
    DestroyWindow(gameWindow);
    DestroyWindow(deviceWindow);
    return 0;
}
