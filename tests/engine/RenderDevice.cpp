// The stand-in engine's Direct3D render device (D3DDrv): sets its mode by creating or resetting a Direct3D 8
// device at the size it is given, the way the engine does, and lists the resolutions it offers.
#include "RenderDevice.h"

#include "StandInCore.h"
#include "ViewportModel.h"

#include <d3d8.h>

namespace standin {
namespace {

RenderDeviceRecord g_record;
uint8_t g_deviceObject[0x40];
IDirect3D8* g_d3d = nullptr;
IDirect3DDevice8* g_device = nullptr;

using ArrayEmptyFn = void(STANDIN_THISCALL*)(void* array, int32_t elementSize, int32_t slack);
using ArrayAddFn = int32_t(STANDIN_THISCALL*)(void* array, int32_t count, int32_t elementSize);

void ReadBackBuffer() {
    IDirect3DSurface8* surface = nullptr;
    if (g_device != nullptr && SUCCEEDED(g_device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface)) &&
        surface != nullptr) {
        D3DSURFACE_DESC desc{};
        surface->GetDesc(&desc);
        g_record.backBufferWidth = static_cast<int32_t>(desc.Width);
        g_record.backBufferHeight = static_cast<int32_t>(desc.Height);
        surface->Release();
    }
}

// StandInLimitBackBuffer: the largest back buffer this device makes (0 = no limit), as on a graphics card whose
// limit lies below the size asked for.
int32_t g_maxWidth = 0;
int32_t g_maxHeight = 0;

bool SetMode(HWND window, int32_t width, int32_t height) {
    if (g_maxWidth > 0 && width > g_maxWidth) width = g_maxWidth;
    if (g_maxHeight > 0 && height > g_maxHeight) height = g_maxHeight;
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = static_cast<UINT>(width);
    params.BackBufferHeight = static_cast<UINT>(height);
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window;
    params.Windowed = TRUE;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    HRESULT result;
    if (g_device == nullptr) {
        using CreateFn = IDirect3D8*(WINAPI*)(UINT);
        HMODULE d3d8 = LoadLibraryA("d3d8.dll");
        auto create = d3d8 != nullptr
                          ? reinterpret_cast<CreateFn>(reinterpret_cast<void*>(GetProcAddress(d3d8, "Direct3DCreate8")))
                          : nullptr;
        if (g_d3d == nullptr && create != nullptr) g_d3d = create(D3D_SDK_VERSION);
        if (g_d3d == nullptr) {
            g_record.lastResult = static_cast<int32_t>(E_FAIL);
            return false;
        }
        result = g_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                     &params, &g_device);
        g_record.deviceCreated = SUCCEEDED(result) ? 1 : 0;
    } else {
        result = g_device->Reset(&params);
    }
    g_record.lastResult = static_cast<int32_t>(result);
    ReadBackBuffer();
    return SUCCEEDED(result);
}

}  // namespace

IDirect3DDevice8* StandInDevice8() { return g_device; }

}  // namespace standin

using namespace standin;

extern "C" {

STANDIN_HOOKABLE int32_t STANDIN_THISCALL UD3DRenderDevice_SetRes(void* device, void* viewport, int32_t width,
                                                                  int32_t height, int32_t fullscreen) {
    StandIn_Journal("UD3DRenderDevice::SetRes %dx%d fullscreen=%d", width, height, fullscreen);
    ++g_record.setResCalls;
    g_record.setResWidth = width;
    g_record.setResHeight = height;
    g_record.setResFullscreen = fullscreen;
    HWND window = viewport != nullptr ? FieldAt<HWND>(viewport, kViewportWindow) : nullptr;
    if (window == nullptr)  // no viewport window of ours: nothing to set up
        return 1;
    if (width <= 0 || height <= 0) return 0;
    return SetMode(window, width, height) ? 1 : 0;
}

// The engine's own list: the display modes it knows.
STANDIN_HOOKABLE void STANDIN_THISCALL UD3DRenderDevice_GetAvailableRes(void* device, void* list) {
    StandIn_Journal("UD3DRenderDevice::GetAvailableRes");
    HMODULE core = GetModuleHandleA("Core.dll");
    auto empty = core != nullptr ? reinterpret_cast<ArrayEmptyFn>(
                                       reinterpret_cast<void*>(GetProcAddress(core, "?Empty@FArray@@QAEXHH@Z")))
                                 : nullptr;
    auto add = core != nullptr ? reinterpret_cast<ArrayAddFn>(
                                     reinterpret_cast<void*>(GetProcAddress(core, "?Add@FArray@@QAEHHH@Z")))
                               : nullptr;
    if (list == nullptr || empty == nullptr || add == nullptr) return;
    static const int32_t modes[][2] = {{640, 480}, {800, 600}, {1024, 768}};
    empty(list, 8, 0);
    // The engine knows where its own array grows, whatever index Add answers.
    const int32_t first = static_cast<FArray*>(list)->Num;
    add(list, 3, 8);
    auto* data = static_cast<int32_t*>(static_cast<FArray*>(list)->Data);
    for (int i = 0; i < 3; ++i) {
        data[(first + i) * 2] = modes[i][0];
        data[(first + i) * 2 + 1] = modes[i][1];
    }
}

void* __cdecl StandInRenderDevice() { return g_deviceObject; }
RenderDeviceRecord* __cdecl StandInRenderDeviceRecord() { return &g_record; }

// One frame of the game: clear and present.
int32_t __cdecl StandInPresentFrame(uint32_t color) {
    if (g_device == nullptr) return static_cast<int32_t>(E_FAIL);
    g_device->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0);
    const HRESULT result = g_device->Present(nullptr, nullptr, nullptr, nullptr);
    ++g_record.presents;
    ReadBackBuffer();
    return static_cast<int32_t>(result);
}

void __cdecl StandInLimitBackBuffer(int32_t width, int32_t height) {
    g_maxWidth = width;
    g_maxHeight = height;
}

// One frame whose left and right halves differ, so that how the presenter scales it shows at the seam.
int32_t __cdecl StandInPresentHalves(uint32_t left, uint32_t right) {
    if (g_device == nullptr) return static_cast<int32_t>(E_FAIL);
    ReadBackBuffer();
    const LONG width = g_record.backBufferWidth, height = g_record.backBufferHeight;
    g_device->Clear(0, nullptr, D3DCLEAR_TARGET, left, 1.0f, 0);
    const D3DRECT half = {width / 2, 0, width, height};
    g_device->Clear(1, &half, D3DCLEAR_TARGET, right, 1.0f, 0);
    const HRESULT result = g_device->Present(nullptr, nullptr, nullptr, nullptr);
    ++g_record.presents;
    return static_cast<int32_t>(result);
}

}  // extern "C"
