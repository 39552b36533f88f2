// CPU cost per draw call of the renderer against the same calls made directly on Direct3D 9Ex, in one process:
// a scene of 2,000 draws with texture, render-state and stage-state changes per frame, 200 frames each.
// Only the calling thread's CPU time between BeginScene and EndScene counts; Present is outside.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "TestSupport.h"
#include "renderer/D3D8Interfaces.h"

using namespace kelvane::d3d8;

namespace {

constexpr UINT kSize = 256;
constexpr int kDrawsPerFrame = 2000;
constexpr int kFrames = 200;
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

double ThreadCpuSeconds() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    auto value = [](const FILETIME& t) { return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return double(value(kernel) + value(user)) * 1e-7;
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

double RunDirect3D9(IDirect3DDevice9Ex* device, IDirect3DTexture9* const* textures, IDirect3DVertexBuffer9* buffer) {
    double cpu = 0;
    device->SetFVF(kFvf);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    for (int frame = 0; frame < kFrames; ++frame) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        const double start = ThreadCpuSeconds();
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
        cpu += ThreadCpuSeconds() - start;
        device->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
    }
    return cpu;
}

double RunDirect3D8(IDirect3DDevice8* device, d8::IDirect3DTexture8* const* textures,
                    d8::IDirect3DVertexBuffer8* buffer) {
    double cpu = 0;
    device->SetVertexShader(kFvf);
    device->SetRenderState(d8::D3DRS_LIGHTING, FALSE);
    device->SetRenderState(d8::D3DRS_CULLMODE, D3DCULL_NONE);
    for (int frame = 0; frame < kFrames; ++frame) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        const double start = ThreadCpuSeconds();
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
        cpu += ThreadCpuSeconds() - start;
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    return cpu;
}

void FillTexel(BYTE* bits, DWORD color) { memcpy(bits, &color, 4); }

// Direct3D 9Ex directly: default-pool textures filled through a system-memory copy, as the renderer does.
double MeasureDirect3D9(HWND window) {
    IDirect3D9Ex* direct3D = nullptr;
    if (FAILED(Direct3DCreate9Ex(kD3D9SdkVersion, &direct3D))) return -1;
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = kSize;
    parameters.BackBufferHeight = kSize;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = window;
    parameters.Windowed = TRUE;
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    IDirect3DDevice9Ex* device = nullptr;
    if (FAILED(direct3D->CreateDeviceEx(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                        D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, nullptr, &device))) {
        direct3D->Release();
        return -1;
    }
    IDirect3DTexture9* textures[kTextures] = {};
    for (int t = 0; t < kTextures; ++t) {
        IDirect3DTexture9* staging = nullptr;
        device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &staging, nullptr);
        D3DLOCKED_RECT locked = {};
        staging->LockRect(0, &locked, nullptr, 0);
        FillTexel(static_cast<BYTE*>(locked.pBits), 0xFF000000u | DWORD(0x3F << (t * 6)));
        staging->UnlockRect(0);
        device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &textures[t], nullptr);
        device->UpdateTexture(staging, textures[t]);
        staging->Release();
    }
    IDirect3DVertexBuffer9* buffer = nullptr;
    device->CreateVertexBuffer(sizeof(Vertex) * kQuads * 4, D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_DEFAULT, &buffer,
                               nullptr);
    void* data = nullptr;
    buffer->Lock(0, 0, &data, 0);
    FillQuads(static_cast<Vertex*>(data));
    buffer->Unlock();

    const double cpu = RunDirect3D9(device, textures, buffer);

    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetTexture(0, nullptr);
    buffer->Release();
    for (IDirect3DTexture9* texture : textures) texture->Release();
    device->Release();
    direct3D->Release();
    return cpu;
}

// Through the renderer library, loaded the way the game loads it.
double MeasureRenderer(HWND window, HMODULE renderer) {
    using CreateFn = IDirect3D8*(WINAPI*)(UINT);
    auto create = reinterpret_cast<CreateFn>(reinterpret_cast<void*>(GetProcAddress(renderer, "Direct3DCreate8")));
    if (!create) return -1;
    IDirect3D8* direct3D = create(220);
    if (!direct3D) return -1;
    d8::D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = kSize;
    parameters.BackBufferHeight = kSize;
    parameters.BackBufferFormat = d8::D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = d8::D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = window;
    parameters.Windowed = TRUE;
    IDirect3DDevice8* device = nullptr;
    if (FAILED(direct3D->CreateDevice(0, d8::D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                      &parameters, &device))) {
        direct3D->Release();
        return -1;
    }
    d8::IDirect3DTexture8* textures[kTextures] = {};
    for (int t = 0; t < kTextures; ++t) {
        device->CreateTexture(1, 1, 1, 0, d8::D3DFMT_A8R8G8B8, d8::D3DPOOL_MANAGED, &textures[t]);
        d8::D3DLOCKED_RECT locked = {};
        textures[t]->LockRect(0, &locked, nullptr, 0);
        FillTexel(static_cast<BYTE*>(locked.pBits), 0xFF000000u | DWORD(0x3F << (t * 6)));
        textures[t]->UnlockRect(0);
    }
    d8::IDirect3DVertexBuffer8* buffer = nullptr;
    device->CreateVertexBuffer(sizeof(Vertex) * kQuads * 4, D3DUSAGE_WRITEONLY, kFvf, d8::D3DPOOL_MANAGED, &buffer);
    BYTE* data = nullptr;
    buffer->Lock(0, 0, &data, 0);
    FillQuads(reinterpret_cast<Vertex*>(data));
    buffer->Unlock();

    const double cpu = RunDirect3D8(device, textures, buffer);

    device->SetStreamSource(0, nullptr, 0);
    device->SetTexture(0, nullptr);
    buffer->Release();
    for (d8::IDirect3DTexture8* texture : textures) texture->Release();
    device->Release();
    direct3D->Release();
    return cpu;
}

}  // namespace

int main() {
    HMODULE renderer = LoadLibraryW(kelvane::test::WinePath(KELVANE_RENDERER_DLL).c_str());
    if (!renderer) {
        printf("cannot load %s (error %lu)\n", KELVANE_RENDERER_DLL, GetLastError());
        return 1;
    }
    HWND window = MakeWindow(L"draw call benchmark");
    // Alternating runs; the better of two for each side keeps one-off stalls out of the figure.
    double direct = 1e30, layered = 1e30;
    for (int round = 0; round < 2; ++round) {
        // Each side goes first once.
        double d, l;
        if (round == 0) {
            d = MeasureDirect3D9(window);
            l = MeasureRenderer(window, renderer);
        } else {
            l = MeasureRenderer(window, renderer);
            d = MeasureDirect3D9(window);
        }
        if (d < 0 || l < 0) {
            printf("device creation failed\n");
            return 1;
        }
        direct = std::min(direct, d);
        layered = std::min(layered, l);
    }
    const double draws = double(kDrawsPerFrame) * kFrames;
    printf("Scene: %d draw calls with state changes per frame, %d frames\n", kDrawsPerFrame, kFrames);
    printf("Direct3D 9Ex direct: %.3f us CPU per draw call\n", direct / draws * 1e6);
    printf("d3d8.dll:            %.3f us CPU per draw call\n", layered / draws * 1e6);
    printf("Ratio (d3d8.dll / direct): %.3f\n", layered / direct);
    DestroyWindow(window);
    return 0;
}
