// The renderer's entry point and its four exports, under the names and signatures of the Direct3D 8 runtime.
#include <windows.h>

#include "../shared/Log.h"
#include "../shared/Paths.h"
#include "../shared/Settings.h"
#include "CoreBinding.h"
#include "D3D8Interfaces.h"
#include "Direct3D8.h"

using namespace kelvane;
using kelvane::d3d8::IDirect3D8;

namespace {

using Direct3DCreate8Fn = IDirect3D8*(WINAPI*)(UINT);

// The system's own Direct3D 8, for the legacy switch: loaded once, kept for the process.
Direct3DCreate8Fn SystemDirect3DCreate8() {
    static const Direct3DCreate8Fn create = []() -> Direct3DCreate8Fn {
        HMODULE system = LoadLibraryW(SystemLibraryPath(L"d3d8.dll").c_str());
        if (!system) return nullptr;
        return d3d8::ProcAddress<Direct3DCreate8Fn>(system, "Direct3DCreate8");
    }();
    return create;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        OpenLog(L"renderer");
        Log("Quellor %s renderer loaded", "1.0");
        LoadSettings(GetSettings());
    }
    return TRUE;
}

extern "C" IDirect3D8* WINAPI Direct3DCreate8(UINT sdkVersion) {
    if (GetSettings().LegacyRenderer) {
        Direct3DCreate8Fn create = SystemDirect3DCreate8();
        Log("Direct3DCreate8(sdk=%u): legacy system renderer", sdkVersion);
        return create ? create(sdkVersion) : nullptr;
    }
    IDirect3D9Ex* direct3D9 = nullptr;
    HRESULT result = Direct3DCreate9Ex(d3d8::kD3D9SdkVersion, &direct3D9);
    if (FAILED(result) || !direct3D9) {
        Log("Direct3DCreate9Ex failed 0x%08lx", result);
        return nullptr;
    }
    Log("Direct3DCreate8(sdk=%u): Quellor renderer (D3D9Ex + D3D11)", sdkVersion);
    return new d3d8::Direct3D8(direct3D9);
}

extern "C" void WINAPI DebugSetMute() {}

// Shaders are checked when they are created on the device; these only clear the error text.
extern "C" HRESULT WINAPI ValidatePixelShader(const DWORD*, const DWORD*, BOOL, char** errors) {
    if (errors) *errors = nullptr;
    return 0;
}

extern "C" HRESULT WINAPI ValidateVertexShader(const DWORD*, const DWORD*, const DWORD*, BOOL, char** errors) {
    if (errors) *errors = nullptr;
    return 0;
}
