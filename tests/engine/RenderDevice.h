#pragma once
// The stand-in D3DDrv's render device: what the engine asked of it, for tests to read back.
#include <cstdint>

struct IDirect3DDevice8;

namespace standin {

struct RenderDeviceRecord {
    int32_t setResCalls;
    int32_t setResWidth;  // the arguments of the last SetRes
    int32_t setResHeight;
    int32_t setResFullscreen;
    int32_t deviceCreated;    // 1 once a Direct3D 8 device exists
    int32_t lastResult;       // HRESULT of the last CreateDevice or Reset
    int32_t backBufferWidth;  // the back buffer the Direct3D 8 device reports
    int32_t backBufferHeight;
    int32_t presents;
};

using RenderDeviceRecordFn = RenderDeviceRecord*(__cdecl*)();
using PresentFrameFn = int32_t(__cdecl*)(uint32_t color);
using PresentHalvesFn = int32_t(__cdecl*)(uint32_t left, uint32_t right);

// The Direct3D 8 device SetRes made, null before (RenderDevice.cpp).
IDirect3DDevice8* StandInDevice8();

}  // namespace standin
