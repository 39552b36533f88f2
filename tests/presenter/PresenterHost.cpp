// Drives the real Presenter the way Device8 does, from a small script, so that tests can look at what reaches
// the swap chain. Run in a folder of its own: reads "script.txt", writes "results.txt", captured images as raw
// BGRA files, and the presenter's log under Kelvane\.
//
// Script lines (one command each):
//   window W H [X Y]        make the game window (client W x H, at X, Y on top of the others when given, else
//                           below the visible screen), the Direct3D 9Ex device and the presenter
//   image W H [FILE]        the game's back buffer: W x H, filled from a raw BGRA file (or mid grey)
//   rect L T R B | rect none   source rectangle handed to Present
//   ramp FILE | ramp none   gamma ramp (1536 bytes: red, green, blue, 256 16-bit entries each)
//   set filter|sharpness|maxfps|vsync VALUE
//   present N               N frames, each with its duration and the time it ended ("present MS AT_MS")
//   capture NAME            swap-chain buffer 0 -> NAME.bgra, "capture NAME W H" in the results
//   capturefsr NAME         the FSR intermediate target, the same way
//   screenshot NAME         what the desktop shows in the window's client area, the same way
//   resize W H | minimize | restore
//   pace N                  N bare PaceFrame calls, each one's duration in the results ("pace MS"), then the
//                           time from the first call's start to the last one's end ("pacetotal MS")
//   state                   a few presenter fields
//   fail readback|lock|surfacelevel N
//                           the next N calls of one Direct3D 9 method answer D3DERR_INVALIDCALL: the readback of
//                           the frame into system memory (GetRenderTargetData), a surface's LockRect, a
//                           texture's GetSurfaceLevel
//   sharedhandle            Direct3D 11 images report a shared handle (this platform gives none), so the
//                           presenter takes its shared-handle path
//   strictresize            ResizeBuffers refuses, as Windows does, while a view of the old buffers is still
//                           held by the presenter or bound to the context (after the first present)
//   calls                   how often each replaced method was called ("calls NAME N")
#include <windows.h>
#include <d3d9.h>
#include <d3d11.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "MethodPatch.h"
#include "renderer/Presenter.h"
#include "shared/Log.h"
#include "shared/Settings.h"
#include "tests/support/BenchSupport.h"

using namespace kelvane;
using namespace kelvane::d3d8;

namespace {

FILE* g_results = nullptr;
// Below the virtual display (1920 x 1080) of the test runs.
constexpr int kBelowTheScreen = 1200;
const std::chrono::steady_clock::time_point g_start = std::chrono::steady_clock::now();

void Result(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Result(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vfprintf(g_results, format, args);
    va_end(args);
    fputc('\n', g_results);
    fflush(g_results);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

std::vector<unsigned char> ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WriteBytes(const std::string& file, const void* data, size_t size) {
    std::ofstream out(file, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

// Replaced methods: each fails a set number of its next calls, then passes them on.
struct Seam {
    std::unique_ptr<kelvane::test::MethodPatch> patch;
    int failures = 0;
    int calls = 0;
    template <typename F>
    F Original() const {
        return reinterpret_cast<F>(patch->Original());
    }
    // Counts the call; true when this one is to fail.
    bool Fail() {
        ++calls;
        if (failures <= 0) return false;
        --failures;
        return true;
    }
};
std::map<std::string, Seam> g_seams;
Presenter* g_presenter = nullptr;

HRESULT STDMETHODCALLTYPE FailingGetRenderTargetData(IDirect3DDevice9* self, IDirect3DSurface9* target,
                                                     IDirect3DSurface9* destination) {
    Seam& seam = g_seams["readback"];
    if (seam.Fail()) return D3DERR_INVALIDCALL;
    return seam.Original<decltype(&FailingGetRenderTargetData)>()(self, target, destination);
}

HRESULT STDMETHODCALLTYPE FailingLockRect(IDirect3DSurface9* self, D3DLOCKED_RECT* locked, const RECT* rect,
                                          DWORD flags) {
    Seam& seam = g_seams["lock"];
    if (seam.Fail()) return D3DERR_INVALIDCALL;
    return seam.Original<decltype(&FailingLockRect)>()(self, locked, rect, flags);
}

HRESULT STDMETHODCALLTYPE FailingGetSurfaceLevel(IDirect3DTexture9* self, UINT level, IDirect3DSurface9** surface) {
    Seam& seam = g_seams["surfacelevel"];
    if (seam.Fail()) {
        *surface = nullptr;
        return D3DERR_INVALIDCALL;
    }
    return seam.Original<decltype(&FailingGetSurfaceLevel)>()(self, level, surface);
}

// Any non-null value: the Direct3D 9 side of this platform makes an ordinary texture for it.
HRESULT STDMETHODCALLTYPE PretendedSharedHandle(IDXGIResource*, HANDLE* handle) {
    ++g_seams["sharedhandle"].calls;
    *handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x40000042));
    return S_OK;
}

// DXGI resizes only buffers that nothing refers to any more.
HRESULT STDMETHODCALLTYPE StrictResizeBuffers(IDXGISwapChain* self, UINT count, UINT width, UINT height,
                                              DXGI_FORMAT format, UINT flags) {
    Seam& seam = g_seams["resizebuffers"];
    ++seam.calls;
    bool referenced = g_presenter && g_presenter->backBufferView;
    ID3D11Device* device = nullptr;
    if (SUCCEEDED(self->GetDevice(__uuidof(ID3D11Device), reinterpret_cast<void**>(&device)))) {
        ID3D11DeviceContext* context = nullptr;
        device->GetImmediateContext(&context);
        ID3D11RenderTargetView* views[D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT] = {};
        ID3D11DepthStencilView* depth = nullptr;
        context->OMGetRenderTargets(D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT, views, &depth);
        for (ID3D11RenderTargetView* view : views)
            if (view) {
                referenced = true;
                view->Release();
            }
        if (depth) depth->Release();
        context->Release();
        device->Release();
    }
    if (referenced) {
        ++seam.failures;  // here: the refusals
        return DXGI_ERROR_INVALID_CALL;
    }
    return seam.Original<decltype(&StrictResizeBuffers)>()(self, count, width, height, format, flags);
}

struct Host {
    HWND gameWindow = nullptr;
    HWND deviceWindow = nullptr;
    IDirect3D9Ex* d3d9 = nullptr;
    IDirect3DDevice9Ex* device9 = nullptr;
    IDirect3DSurface9* image = nullptr;
    Presenter* presenter = nullptr;
    bool haveRect = false;
    RECT rect = {};
    bool haveRamp = false;
    D3DGAMMARAMP ramp = {};

    ~Host() {
        delete presenter;
        g_presenter = nullptr;
        g_seams.clear();
        if (image) image->Release();
        if (device9) device9->Release();
        if (d3d9) d3d9->Release();
        if (gameWindow) DestroyWindow(gameWindow);
        if (deviceWindow) DestroyWindow(deviceWindow);
    }

    static void ClientSize(HWND window, int width, int height, int* outerWidth, int* outerHeight) {
        RECT r = {0, 0, width, height};
        AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)));
        *outerWidth = r.right - r.left;
        *outerHeight = r.bottom - r.top;
    }

    bool MakeWindow(int width, int height, int x, int y, bool topmost) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"PresenterHostWindow";
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        RegisterClassW(&wc);
        // Shown without taking the focus: tests of other areas may be using the same virtual desktop.
        gameWindow = CreateWindowExW(WS_EX_NOACTIVATE | (topmost ? WS_EX_TOPMOST : 0), wc.lpszClassName,
                                     L"Presenter host", WS_POPUP, x, y, width, height, nullptr, nullptr, wc.hInstance,
                                     nullptr);
        if (gameWindow) ShowWindow(gameWindow, SW_SHOWNOACTIVATE);
        deviceWindow = CreateWindowExW(0, wc.lpszClassName, L"Device window", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                                       wc.hInstance, nullptr);
        if (!gameWindow || !deviceWindow) return false;
        kelvane::test::Pump();
        if (!kelvane::test::MakeDevice9(deviceWindow, &d3d9, &device9)) return false;
        presenter = new Presenter();
        g_presenter = presenter;
        bool ok = presenter->Initialize(gameWindow, d3d9, D3DADAPTER_DEFAULT, device9);
        Result("init %d", ok ? 1 : 0);
        return true;
    }

    bool MakeImage(int width, int height, const std::string& file) {
        if (image) {
            image->Release();
            image = nullptr;
        }
        if (FAILED(device9->CreateRenderTarget(width, height, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &image,
                                               nullptr)))
            return false;
        IDirect3DSurface9* staging = nullptr;
        if (FAILED(device9->CreateOffscreenPlainSurface(width, height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &staging,
                                                        nullptr)))
            return false;
        std::vector<unsigned char> pixels = file.empty() ? std::vector<unsigned char>() : ReadBytes(file);
        D3DLOCKED_RECT locked = {};
        staging->LockRect(&locked, nullptr, 0);
        for (int y = 0; y < height; ++y) {
            unsigned char* row = static_cast<unsigned char*>(locked.pBits) + y * locked.Pitch;
            if (pixels.size() >= static_cast<size_t>(width) * height * 4)
                std::memcpy(row, &pixels[static_cast<size_t>(y) * width * 4], static_cast<size_t>(width) * 4);
            else
                std::memset(row, 0x80, static_cast<size_t>(width) * 4);
        }
        staging->UnlockRect();
        HRESULT hr = device9->UpdateSurface(staging, nullptr, image, nullptr);
        staging->Release();
        return SUCCEEDED(hr);
    }

    void Capture(ID3D11Texture2D* texture, const std::string& name) {
        if (!texture) {
            Result("capture %s none", name.c_str());
            return;
        }
        D3D11_TEXTURE2D_DESC desc = {};
        texture->GetDesc(&desc);
        desc.Usage = D3D11_USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        desc.MiscFlags = 0;
        ID3D11Texture2D* staging = nullptr;
        if (FAILED(presenter->device11->CreateTexture2D(&desc, nullptr, &staging))) {
            Result("capture %s failed", name.c_str());
            return;
        }
        presenter->context->CopyResource(staging, texture);
        D3D11_MAPPED_SUBRESOURCE mapped = {};
        if (FAILED(presenter->context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped))) {
            staging->Release();
            Result("capture %s failed", name.c_str());
            return;
        }
        std::vector<unsigned char> pixels(static_cast<size_t>(desc.Width) * desc.Height * 4);
        for (UINT y = 0; y < desc.Height; ++y)
            std::memcpy(&pixels[static_cast<size_t>(y) * desc.Width * 4],
                        static_cast<const unsigned char*>(mapped.pData) + y * mapped.RowPitch, desc.Width * 4);
        presenter->context->Unmap(staging, 0);
        staging->Release();
        WriteBytes(name + ".bgra", pixels.data(), pixels.size());
        Result("capture %s %u %u", name.c_str(), desc.Width, desc.Height);
    }

    void CaptureSwapChain(const std::string& name) {
        ID3D11Texture2D* buffer = nullptr;
        if (!presenter->swapChain ||
            FAILED(presenter->swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&buffer)))) {
            Result("capture %s none", name.c_str());
            return;
        }
        Capture(buffer, name);
        buffer->Release();
    }

    // What the desktop shows over the window's client area, read through GDI.
    void Screenshot(const std::string& name) {
        RECT client = {};
        GetClientRect(gameWindow, &client);
        POINT origin = {0, 0};
        ClientToScreen(gameWindow, &origin);
        const int w = client.right, h = client.bottom;
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
        bmi.bmiHeader.biWidth = w;
        bmi.bmiHeader.biHeight = -h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(screen, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, w, h, screen, origin.x, origin.y, SRCCOPY);
        GdiFlush();
        std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
        std::memcpy(pixels.data(), bits, pixels.size());
        for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        WriteBytes(name + ".bgra", pixels.data(), pixels.size());
        Result("capture %s %d %d", name.c_str(), w, h);
    }

    // Puts the named seam's method in place (once); false when there is no object of its class to patch.
    bool Replace(const std::string& what) {
        using kelvane::test::MethodPatch;
        Seam& seam = g_seams[what];
        if (seam.patch) return true;
        if (what == "readback") {
            seam.patch = std::make_unique<MethodPatch>(device9, kelvane::test::kSlotGetRenderTargetData,
                                                       reinterpret_cast<void*>(&FailingGetRenderTargetData));
        } else if (what == "lock") {
            IDirect3DSurface9* surface = nullptr;
            if (FAILED(
                    device9->CreateOffscreenPlainSurface(1, 1, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &surface, nullptr)))
                return false;
            seam.patch = std::make_unique<MethodPatch>(surface, kelvane::test::kSlotSurfaceLockRect,
                                                       reinterpret_cast<void*>(&FailingLockRect));
            surface->Release();
        } else if (what == "surfacelevel") {
            IDirect3DTexture9* texture = nullptr;
            if (FAILED(device9->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &texture, nullptr)))
                return false;
            seam.patch = std::make_unique<MethodPatch>(texture, kelvane::test::kSlotGetSurfaceLevel,
                                                       reinterpret_cast<void*>(&FailingGetSurfaceLevel));
            texture->Release();
        } else if (what == "sharedhandle") {
            D3D11_TEXTURE2D_DESC desc = {};
            desc.Width = desc.Height = 1;
            desc.MipLevels = desc.ArraySize = 1;
            desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
            desc.SampleDesc.Count = 1;
            desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
            ID3D11Texture2D* texture = nullptr;
            if (FAILED(presenter->device11->CreateTexture2D(&desc, nullptr, &texture))) return false;
            IDXGIResource* resource = nullptr;
            if (SUCCEEDED(texture->QueryInterface(__uuidof(IDXGIResource), reinterpret_cast<void**>(&resource)))) {
                seam.patch = std::make_unique<MethodPatch>(resource, kelvane::test::kSlotGetSharedHandle,
                                                           reinterpret_cast<void*>(&PretendedSharedHandle));
                resource->Release();
            }
            texture->Release();
        } else if (what == "resizebuffers") {
            if (!presenter->swapChain) return false;
            seam.patch = std::make_unique<MethodPatch>(presenter->swapChain.Get(), kelvane::test::kSlotResizeBuffers,
                                                       reinterpret_cast<void*>(&StrictResizeBuffers));
        }
        if (!seam.patch) g_seams.erase(what);
        return g_seams.count(what) != 0;
    }

    void Resize(int width, int height) {
        int w, h;
        ClientSize(gameWindow, width, height, &w, &h);
        SetWindowPos(gameWindow, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        kelvane::test::Pump();
    }
};

double Milliseconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

}  // namespace

int main() {
    g_results = std::fopen("results.txt", "w");
    if (!g_results) return 3;
    OpenLog(L"presenter");
    Settings& settings = GetSettings();
    settings.MaxFPS = 0;
    settings.VSync = false;
    settings.ScalingFilter = UpscaleFilterPoint;

    std::ifstream script("script.txt");
    if (!script) {
        Result("error no script");
        return 2;
    }
    Host host;
    std::string line;
    while (std::getline(script, line)) {
        std::istringstream in(line);
        std::string command;
        if (!(in >> command) || command[0] == '#') continue;
        if (command == "window") {
            int w = 0, h = 0, x = 0, y = 0;
            in >> w >> h;
            const bool placed = static_cast<bool>(in >> x >> y);
            // A window no test reads back from the screen sits below it: on the one shared virtual display it
            // would otherwise cover the windows that other tests, running meanwhile, read back.
            if (!host.MakeWindow(w, h, placed ? x : 0, placed ? y : kBelowTheScreen, placed)) {
                Result("error window");
                return 1;
            }
        } else if (!host.presenter) {
            Result("error no window before %s", command.c_str());
            return 1;
        } else if (command == "image") {
            int w = 0, h = 0;
            std::string file;
            in >> w >> h >> file;
            if (!host.MakeImage(w, h, file)) {
                Result("error image");
                return 1;
            }
        } else if (command == "rect") {
            std::string first;
            in >> first;
            host.haveRect = first != "none";
            if (host.haveRect) {
                host.rect.left = std::stol(first);
                in >> host.rect.top >> host.rect.right >> host.rect.bottom;
            }
        } else if (command == "ramp") {
            std::string file;
            in >> file;
            host.haveRamp = file != "none";
            if (host.haveRamp) {
                std::vector<unsigned char> bytes = ReadBytes(file);
                if (bytes.size() != sizeof host.ramp) {
                    Result("error ramp");
                    return 1;
                }
                std::memcpy(&host.ramp, bytes.data(), sizeof host.ramp);
            }
        } else if (command == "set") {
            std::string key;
            double value = 0;
            in >> key >> value;
            if (key == "filter")
                settings.ScalingFilter = static_cast<UpscaleFilter>(static_cast<int>(value));
            else if (key == "sharpness")
                settings.Sharpness = static_cast<float>(value);
            else if (key == "maxfps")
                settings.MaxFPS = static_cast<int>(value);
            else if (key == "vsync")
                settings.VSync = value != 0;
        } else if (command == "present") {
            int n = 1;
            in >> n;
            for (int i = 0; i < n; ++i) {
                kelvane::test::Pump();
                auto start = std::chrono::steady_clock::now();
                host.presenter->Present(host.image, host.haveRect ? &host.rect : nullptr,
                                        host.haveRamp ? &host.ramp : nullptr);
                Result("present %.3f %.3f", Milliseconds(start), Milliseconds(g_start));
            }
            kelvane::test::Pump();
        } else if (command == "capture") {
            std::string name;
            in >> name;
            host.CaptureSwapChain(name);
        } else if (command == "screenshot") {
            std::string name;
            in >> name;
            host.Screenshot(name);
        } else if (command == "capturefsr") {
            std::string name;
            in >> name;
            host.Capture(host.presenter->fsrTarget.Get(), name);
        } else if (command == "resize") {
            int w = 0, h = 0;
            in >> w >> h;
            host.Resize(w, h);
        } else if (command == "minimize") {
            ShowWindow(host.gameWindow, SW_SHOWMINNOACTIVE);
            kelvane::test::Pump();
        } else if (command == "restore") {
            ShowWindow(host.gameWindow, SW_SHOWNOACTIVATE);
            kelvane::test::Pump();
        } else if (command == "pace") {
            int n = 1;
            in >> n;
            auto first = std::chrono::steady_clock::now();
            for (int i = 0; i < n; ++i) {
                auto start = std::chrono::steady_clock::now();
                host.presenter->PaceFrame();
                Result("pace %.3f", Milliseconds(start));
            }
            Result("pacetotal %.3f", Milliseconds(first));
        } else if (command == "state") {
            const Presenter& p = *host.presenter;
            Result("swapchain %u %u", p.swapChainWidth, p.swapChainHeight);
            Result("source %u %u", p.sourceWidth, p.sourceHeight);
            Result("fsrtarget %d %u %u", p.fsrTarget ? 1 : 0, p.fsrTargetWidth, p.fsrTargetHeight);
            Result("fsrshaders %d %d", p.easuPS ? 1 : 0, p.rcasPS ? 1 : 0);
            Result("presented %u", p.presentedFrames);
            Result("systemmemory %d", p.systemMemoryCopy ? 1 : 0);
        } else if (command == "fail") {
            std::string what;
            int n = 0;
            in >> what >> n;
            if (!host.Replace(what)) {
                Result("error fail %s", what.c_str());
                return 1;
            }
            g_seams[what].failures = n;
        } else if (command == "sharedhandle" || command == "strictresize") {
            if (!host.Replace(command == "sharedhandle" ? "sharedhandle" : "resizebuffers")) {
                Result("error %s", command.c_str());
                return 1;
            }
        } else if (command == "calls") {
            for (const auto& seam : g_seams) Result("calls %s %d", seam.first.c_str(), seam.second.calls);
            if (g_seams.count("resizebuffers")) Result("refused resizebuffers %d", g_seams["resizebuffers"].failures);
        } else {
            Result("error unknown command %s", command.c_str());
            return 1;
        }
    }
    Result("done");
    return 0;
}
