// CPU cost per draw call of the renderer against the same calls made directly on Direct3D 9Ex, in one process:
// a scene of 2,000 draws with texture, render-state and stage-state changes per frame, both paths alive at
// once and run in short alternating rounds. Only the time between BeginScene and EndScene counts; Present is
// outside.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "renderer/D3D8Interfaces.h"

using namespace kelvane::d3d8;

namespace {

constexpr UINT kSize = 256;
constexpr int kDrawsPerFrame = 2000;
constexpr int kRounds = 30;
constexpr int kFramesPerRound = 5;
constexpr int kWarmupFrames = 5;
constexpr int kTextures = 4;
constexpr int kQuads = 16;
constexpr DWORD kFvf = 0x144;  // XYZRHW | DIFFUSE | TEX1

struct Vertex {
    float x, y, z, rhw;
    DWORD color;
    float u, v;
};

void FillQuads(Vertex* vertices) {
    for (int q = 0; q < kQuads; ++q) {
        const float left = float((q % 4) * 64), top = float((q / 4) * 64);
        const float right = left + 64, bottom = top + 64;
        const DWORD color = 0xFF000000u | DWORD(q * 0x0F0F0F);
        vertices[q * 4 + 0] = {left, top, 0.5f, 1, color, 0, 0};
        vertices[q * 4 + 1] = {right, top, 0.5f, 1, color, 1, 0};
        vertices[q * 4 + 2] = {left, bottom, 0.5f, 1, color, 0, 1};
        vertices[q * 4 + 3] = {right, bottom, 0.5f, 1, color, 1, 1};
    }
}

// The thread's own CPU time would leave out other programs' turns on a loaded machine, but the system counts it
// in scheduler ticks, far too coarse for rounds of a few frames; the performance counter is exact, and the
// interleaved rounds with their median keep the other programs' turns out of the figures.
double Seconds() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return double(f.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) / frequency;
}

HWND MakeWindow(const wchar_t* title) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"DrawCallBenchmark";
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, L"DrawCallBenchmark", title, WS_POPUP | WS_VISIBLE, 0, 0, kSize, kSize, nullptr, nullptr,
                           windowClass.hInstance, nullptr);
}

// One frame of the scene on Direct3D 9Ex directly; the CPU seconds between BeginScene and EndScene.
double FrameDirect3D9(IDirect3DDevice9Ex* device, IDirect3DTexture9* const* textures, IDirect3DVertexBuffer9* buffer) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    const double start = Seconds();
    device->BeginScene();
    for (int draw = 0; draw < kDrawsPerFrame; ++draw) {
        if (draw % 8 == 0) device->SetStreamSource(0, buffer, 0, sizeof(Vertex));
        device->SetTexture(0, textures[draw % kTextures]);
        device->SetRenderState(D3DRS_TEXTUREFACTOR, DWORD(draw * 0x010101));
        device->SetTextureStageState(0, D3DTSS_COLOROP, (draw & 1) ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, (draw & 2) ? D3DTEXF_LINEAR : D3DTEXF_POINT);
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, UINT((draw % kQuads) * 4), 2);
    }
    device->EndScene();
    const double seconds = Seconds() - start;
    device->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
    return seconds;
}

// The same frame through the renderer's Direct3D 8 device.
double FrameDirect3D8(IDirect3DDevice8* device, d8::IDirect3DTexture8* const* textures,
                      d8::IDirect3DVertexBuffer8* buffer) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    const double start = Seconds();
    device->BeginScene();
    for (int draw = 0; draw < kDrawsPerFrame; ++draw) {
        if (draw % 8 == 0) device->SetStreamSource(0, buffer, sizeof(Vertex));
        device->SetTexture(0, textures[draw % kTextures]);
        device->SetRenderState(d8::D3DRS_TEXTUREFACTOR, DWORD(draw * 0x010101));
        device->SetTextureStageState(0, d8::D3DTSS_COLOROP, (draw & 1) ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, d8::D3DTSS_MINFILTER, (draw & 2) ? D3DTEXF_LINEAR : D3DTEXF_POINT);
        device->DrawPrimitive(d8::D3DPT_TRIANGLESTRIP, UINT((draw % kQuads) * 4), 2);
    }
    device->EndScene();
    const double seconds = Seconds() - start;
    device->Present(nullptr, nullptr, nullptr, nullptr);
    return seconds;
}

void FillTexel(BYTE* bits, DWORD color) { memcpy(bits, &color, 4); }

// Direct3D 9Ex directly: default-pool textures filled through a system-memory copy, as the renderer does.
class DirectPath {
public:
    bool Open(HWND window) {
        if (FAILED(Direct3DCreate9Ex(kD3D9SdkVersion, &direct3D_))) return false;
        D3DPRESENT_PARAMETERS parameters = {};
        parameters.BackBufferWidth = kSize;
        parameters.BackBufferHeight = kSize;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.BackBufferCount = 1;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.hDeviceWindow = window;
        parameters.Windowed = TRUE;
        parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        if (FAILED(direct3D_->CreateDeviceEx(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                             D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, nullptr, &device_)))
            return false;
        for (int t = 0; t < kTextures; ++t) {
            IDirect3DTexture9* staging = nullptr;
            device_->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &staging, nullptr);
            D3DLOCKED_RECT locked = {};
            staging->LockRect(0, &locked, nullptr, 0);
            FillTexel(static_cast<BYTE*>(locked.pBits), 0xFF000000u | DWORD(0x3F << (t * 6)));
            staging->UnlockRect(0);
            device_->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &textures_[t], nullptr);
            device_->UpdateTexture(staging, textures_[t]);
            staging->Release();
        }
        device_->CreateVertexBuffer(sizeof(Vertex) * kQuads * 4, D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_DEFAULT, &buffer_,
                                    nullptr);
        void* data = nullptr;
        buffer_->Lock(0, 0, &data, 0);
        FillQuads(static_cast<Vertex*>(data));
        buffer_->Unlock();
        device_->SetFVF(kFvf);
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        return true;
    }
    // The fastest of the frames: a frame the machine interrupted only ever takes longer.
    double Run(int frames) {
        double fastest = 1e30;
        for (int frame = 0; frame < frames; ++frame)
            fastest = std::min(fastest, FrameDirect3D9(device_, textures_, buffer_));
        return fastest;
    }
    ~DirectPath() {
        if (device_) {
            device_->SetStreamSource(0, nullptr, 0, 0);
            device_->SetTexture(0, nullptr);
        }
        if (buffer_) buffer_->Release();
        for (IDirect3DTexture9* texture : textures_)
            if (texture) texture->Release();
        if (device_) device_->Release();
        if (direct3D_) direct3D_->Release();
    }

private:
    IDirect3D9Ex* direct3D_ = nullptr;
    IDirect3DDevice9Ex* device_ = nullptr;
    IDirect3DTexture9* textures_[kTextures] = {};
    IDirect3DVertexBuffer9* buffer_ = nullptr;
};

// Through the renderer library, loaded the way the game loads it.
class RendererPath {
public:
    bool Open(HWND window, HMODULE renderer) {
        using CreateFn = IDirect3D8*(WINAPI*)(UINT);
        auto create = reinterpret_cast<CreateFn>(reinterpret_cast<void*>(GetProcAddress(renderer, "Direct3DCreate8")));
        if (!create) return false;
        direct3D_ = create(220);
        if (!direct3D_) return false;
        d8::D3DPRESENT_PARAMETERS parameters = {};
        parameters.BackBufferWidth = kSize;
        parameters.BackBufferHeight = kSize;
        parameters.BackBufferFormat = d8::D3DFMT_X8R8G8B8;
        parameters.BackBufferCount = 1;
        parameters.SwapEffect = d8::D3DSWAPEFFECT_DISCARD;
        parameters.hDeviceWindow = window;
        parameters.Windowed = TRUE;
        if (FAILED(direct3D_->CreateDevice(0, d8::D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                           &parameters, &device_)))
            return false;
        for (int t = 0; t < kTextures; ++t) {
            device_->CreateTexture(1, 1, 1, 0, d8::D3DFMT_A8R8G8B8, d8::D3DPOOL_MANAGED, &textures_[t]);
            d8::D3DLOCKED_RECT locked = {};
            textures_[t]->LockRect(0, &locked, nullptr, 0);
            FillTexel(static_cast<BYTE*>(locked.pBits), 0xFF000000u | DWORD(0x3F << (t * 6)));
            textures_[t]->UnlockRect(0);
        }
        device_->CreateVertexBuffer(sizeof(Vertex) * kQuads * 4, D3DUSAGE_WRITEONLY, kFvf, d8::D3DPOOL_MANAGED,
                                    &buffer_);
        BYTE* data = nullptr;
        buffer_->Lock(0, 0, &data, 0);
        FillQuads(reinterpret_cast<Vertex*>(data));
        buffer_->Unlock();
        device_->SetVertexShader(kFvf);
        device_->SetRenderState(d8::D3DRS_LIGHTING, FALSE);
        device_->SetRenderState(d8::D3DRS_CULLMODE, D3DCULL_NONE);
        return true;
    }
    double Run(int frames) {
        double fastest = 1e30;
        for (int frame = 0; frame < frames; ++frame)
            fastest = std::min(fastest, FrameDirect3D8(device_, textures_, buffer_));
        return fastest;
    }
    ~RendererPath() {
        if (device_) {
            device_->SetStreamSource(0, nullptr, 0);
            device_->SetTexture(0, nullptr);
        }
        if (buffer_) buffer_->Release();
        for (d8::IDirect3DTexture8* texture : textures_)
            if (texture) texture->Release();
        if (device_) device_->Release();
        if (direct3D_) direct3D_->Release();
    }

private:
    IDirect3D8* direct3D_ = nullptr;
    IDirect3DDevice8* device_ = nullptr;
    d8::IDirect3DTexture8* textures_[kTextures] = {};
    d8::IDirect3DVertexBuffer8* buffer_ = nullptr;
};

// The value at fraction q (0..1) of the sorted values.
double Quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    return values[size_t(q * double(values.size() - 1) + 0.5)];
}

}  // namespace

int main() {
    HMODULE renderer = LoadLibraryW(kelvane::test::WinePath(KELVANE_RENDERER_DLL).c_str());
    if (!renderer) {
        printf("cannot load %s (error %lu)\n", KELVANE_RENDERER_DLL, GetLastError());
        return 1;
    }
    HWND directWindow = MakeWindow(L"draw call benchmark: direct");
    HWND rendererWindow = MakeWindow(L"draw call benchmark: d3d8.dll");
    const double draws = double(kDrawsPerFrame);
    std::vector<double> direct, layered, ratios;
    {
        DirectPath directPath;
        RendererPath rendererPath;
        if (!directPath.Open(directWindow) || !rendererPath.Open(rendererWindow, renderer)) {
            printf("device creation failed\n");
            return 1;
        }
        directPath.Run(kWarmupFrames);
        rendererPath.Run(kWarmupFrames);
        // Short rounds, the two paths one after the other and each first in every other round (ABBA...), so
        // that a slow spell of the shared machine falls on both sides of a round alike. Each round gives the
        // fastest frame of each path and their ratio; the medians over the rounds and their spread are the
        // figures.
        for (int round = 0; round < kRounds; ++round) {
            double d, l;
            if (round % 2 == 0) {
                d = directPath.Run(kFramesPerRound);
                l = rendererPath.Run(kFramesPerRound);
            } else {
                l = rendererPath.Run(kFramesPerRound);
                d = directPath.Run(kFramesPerRound);
            }
            direct.push_back(d / draws * 1e6);
            layered.push_back(l / draws * 1e6);
            ratios.push_back(d > 0 ? l / d : 0.0);
        }
    }
    printf(
        "Scene: %d draw calls with state changes per frame; %d alternating rounds of %d frames per path, the "
        "fastest frame of each\n",
        kDrawsPerFrame, kRounds, kFramesPerRound);
    printf("Direct3D 9Ex direct: median %.3f us per draw call (quartiles %.3f-%.3f)\n", Quantile(direct, 0.5),
           Quantile(direct, 0.25), Quantile(direct, 0.75));
    printf("d3d8.dll:            median %.3f us per draw call (quartiles %.3f-%.3f)\n", Quantile(layered, 0.5),
           Quantile(layered, 0.25), Quantile(layered, 0.75));
    printf("Ratio (d3d8.dll / direct) per round: median %.3f, quartiles %.3f-%.3f, range %.3f-%.3f\n",
           Quantile(ratios, 0.5), Quantile(ratios, 0.25), Quantile(ratios, 0.75), Quantile(ratios, 0.0),
           Quantile(ratios, 1.0));
    DestroyWindow(directWindow);
    DestroyWindow(rendererWindow);
    return 0;
}
