// Benchmark (prints figures; not a test): the managed upload of a 1024 x 1024 A8R8G8B8 and a 1024 x 1024 DXT5
// texture through the renderer, with DumpTextures off, on with the content already dumped (hash only), and on
// with a new content each time (hash, decode, write), against the same lock, unlock and UpdateTexture made
// directly on Direct3D 9Ex. Files written go to the benchmark's own Kelvane\dump\ and are deleted afterwards.
//
//   wine-run dump_benchmark.exe
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "renderer/D3D8Interfaces.h"
#include "renderer/Direct3D8.h"
#include "renderer/TextureDump.h"
#include "shared/Paths.h"
#include "shared/Settings.h"

using namespace kelvane;
using namespace kelvane::d3d8;
using Clock = std::chrono::steady_clock;

namespace {

constexpr UINT kSide = 1024;
constexpr int kRounds = 30;
constexpr int kNewContentRounds = 8;

double Ms(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

struct Format {
    const char* name;
    D3DFORMAT format;
    UINT rowBytes;
    UINT rows;
};

void Fill(uint8_t* bits, INT pitch, const Format& f, uint32_t seed) {
    for (UINT r = 0; r < f.rows; ++r) {
        uint32_t* row = reinterpret_cast<uint32_t*>(bits + size_t(r) * pitch);
        for (UINT i = 0; i < f.rowBytes / 4; ++i) row[i] = (r * 2654435761u) ^ (i * 40503u) ^ seed;
    }
}

// Lock, write, unlock and draw-time upload through the renderer; milliseconds per upload.
double RendererUploads(IDirect3DDevice8* device, const Format& f, int rounds, bool newContent) {
    d8::IDirect3DTexture8* texture = nullptr;
    if (FAILED(device->CreateTexture(kSide, kSide, 1, 0, d8::D3DFORMAT(f.format), d8::D3DPOOL_MANAGED, &texture)))
        return -1;
    double total = 0;
    for (int i = 0; i < rounds; ++i) {
        const Clock::time_point start = Clock::now();
        d8::D3DLOCKED_RECT locked = {};
        texture->LockRect(0, &locked, nullptr, 0);
        Fill(static_cast<uint8_t*>(locked.pBits), locked.Pitch, f, newContent ? uint32_t(i + 1) : 0u);
        texture->UnlockRect(0);
        device->SetTexture(0, texture);
        device->SetTexture(0, nullptr);
        total += Ms(start);
    }
    texture->Release();
    return total / rounds;
}

// The same on Direct3D 9Ex itself: system-memory texture, lock, write, unlock, UpdateTexture.
double DirectUploads(IDirect3DDevice9* device, const Format& f, int rounds) {
    IDirect3DTexture9* shadow = nullptr;
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(kSide, kSide, 1, 0, f.format, D3DPOOL_SYSTEMMEM, &shadow, nullptr);
    device->CreateTexture(kSide, kSide, 1, 0, f.format, D3DPOOL_DEFAULT, &texture, nullptr);
    if (!shadow || !texture) return -1;
    double total = 0;
    for (int i = 0; i < rounds; ++i) {
        const Clock::time_point start = Clock::now();
        D3DLOCKED_RECT locked = {};
        shadow->LockRect(0, &locked, nullptr, 0);
        Fill(static_cast<uint8_t*>(locked.pBits), locked.Pitch, f, 0);
        shadow->UnlockRect(0);
        device->UpdateTexture(shadow, texture);
        total += Ms(start);
    }
    shadow->Release();
    texture->Release();
    return total / rounds;
}

}  // namespace

int main() {
    GetSettings().Anisotropy = 1;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"DumpBenchmark";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, L"DumpBenchmark", L"dump", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
    IDirect3D9Ex* direct3D9 = nullptr;
    if (FAILED(Direct3DCreate9Ex(D3D_SDK_VERSION, &direct3D9))) return 1;
    direct3D9->AddRef();
    IDirect3D8* direct3D = new Direct3D8(direct3D9);
    d8::D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = 64;
    parameters.BackBufferHeight = 64;
    parameters.BackBufferFormat = d8::D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = d8::D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = window;
    parameters.Windowed = TRUE;
    IDirect3DDevice8* device = nullptr;
    if (FAILED(direct3D->CreateDevice(0, d8::D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                                      &device)))
        return 2;
    IDirect3DDevice9Ex* device9 = nullptr;
    D3DPRESENT_PARAMETERS parameters9 = {};
    parameters9.BackBufferWidth = 64;
    parameters9.BackBufferHeight = 64;
    parameters9.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters9.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters9.hDeviceWindow = window;
    parameters9.Windowed = TRUE;
    if (FAILED(direct3D9->CreateDeviceEx(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters9,
                                         nullptr, &device9)))
        return 3;

    const Format formats[] = {{"A8R8G8B8", D3DFMT_A8R8G8B8, kSide * 4, kSide},
                              {"DXT5", D3DFMT_DXT5, (kSide / 4) * 16, kSide / 4}};
    std::printf("Managed upload of 1024x1024, ms per upload (lock, write, unlock, upload at SetTexture):\n");
    for (const Format& f : formats) {
        // Warmed up, then in alternating blocks; the best block of each counts, so that a busy machine
        // disturbs the ratio as little as it can.
        GetSettings().DumpTextures = false;
        DirectUploads(device9, f, 3);
        RendererUploads(device, f, 3, false);
        double direct = 1e9, off = 1e9;
        for (int block = 0; block < 5; ++block) {
            direct = std::min(direct, DirectUploads(device9, f, kRounds));
            off = std::min(off, RendererUploads(device, f, kRounds, false));
        }
        GetSettings().DumpTextures = true;
        RendererUploads(device, f, 1, false);  // the content is dumped once
        const double hashOnly = RendererUploads(device, f, kRounds, false);
        const double fresh = RendererUploads(device, f, kNewContentRounds, true);
        const double mb = double(f.rowBytes) * f.rows / (1024.0 * 1024.0);
        std::printf(
            "  %-8s Direct3D 9 alone %7.2f | dump off %7.2f (ratio %.3f) | on, dumped before %7.2f | "
            "on, new content %7.2f\n",
            f.name, direct, off, off / direct, hashOnly, fresh);
        std::printf("  %-8s hash alone: about %.0f MB/s over %.1f MB\n", f.name, mb / ((hashOnly - off) / 1000.0), mb);
    }
    GetSettings().DumpTextures = false;
    device->Release();
    device9->Release();
    direct3D->Release();
    direct3D9->Release();
    DestroyWindow(window);

    // The files this run wrote.
    const std::wstring folder = DataFilePath(L"dump\\");
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"*.bmp").c_str(), &data);
    int removed = 0;
    if (find != INVALID_HANDLE_VALUE) {
        do removed += DeleteFileW((folder + data.cFileName).c_str()) ? 1 : 0;
        while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
    std::printf("(%d dump files written and removed)\n", removed);
    return 0;
}
