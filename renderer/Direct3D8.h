#pragma once
// The Direct3D 8 object the game receives from Direct3DCreate8: answers the adapter queries from Direct3D 9Ex,
// shaped so that the game sees a windowed adapter with X8R8G8B8 back buffers and shader model 1, and creates
// devices on the renderer's hidden window.
#include <vector>

#include "ComPtr.h"
#include "D3D8Interfaces.h"

namespace kelvane::d3d8 {

class Direct3D8 final : public IDirect3D8 {
public:
    // Takes over the caller's reference on the Direct3D 9Ex object; the new object's count is 1.
    explicit Direct3D8(IDirect3D9Ex* direct3D9);

    Direct3D8(const Direct3D8&) = delete;
    Direct3D8& operator=(const Direct3D8&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE RegisterSoftwareDevice(void* pInitializeFunction) override;
    UINT STDMETHODCALLTYPE GetAdapterCount() override;
    HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT Adapter, DWORD Flags,
                                                   d8::D3DADAPTER_IDENTIFIER8* pIdentifier) override;
    UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT Adapter) override;
    HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT Adapter, UINT Mode, d8::D3DDISPLAYMODE* pMode) override;
    HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT Adapter, d8::D3DDISPLAYMODE* pMode) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT Adapter, d8::D3DDEVTYPE CheckType, d8::D3DFORMAT DisplayFormat,
                                              d8::D3DFORMAT BackBufferFormat, WINBOOL Windowed) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT Adapter, d8::D3DDEVTYPE DeviceType, d8::D3DFORMAT AdapterFormat,
                                                DWORD Usage, d8::D3DRESOURCETYPE RType,
                                                d8::D3DFORMAT CheckFormat) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT Adapter, d8::D3DDEVTYPE DeviceType,
                                                         d8::D3DFORMAT SurfaceFormat, WINBOOL Windowed,
                                                         d8::D3DMULTISAMPLE_TYPE MultiSampleType) override;
    HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT Adapter, d8::D3DDEVTYPE DeviceType,
                                                     d8::D3DFORMAT AdapterFormat, d8::D3DFORMAT RenderTargetFormat,
                                                     d8::D3DFORMAT DepthStencilFormat) override;
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT Adapter, d8::D3DDEVTYPE DeviceType, d8::D3DCAPS8* pCaps) override;
    HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT Adapter) override;
    HRESULT STDMETHODCALLTYPE CreateDevice(UINT Adapter, d8::D3DDEVTYPE DeviceType, HWND hFocusWindow,
                                           DWORD BehaviorFlags, d8::D3DPRESENT_PARAMETERS* pPresentationParameters,
                                           d8::IDirect3DDevice8** ppReturnedDeviceInterface) override;

    IDirect3D9Ex* Direct3D9() const { return direct3D9_.Get(); }

private:
    ~Direct3D8();

    // Builds the offered mode list for the adapter, unless it was built for that adapter already.
    void BuildModeList(UINT adapter);

    volatile LONG referenceCount_ = 1;
    ComPtr<IDirect3D9Ex> direct3D9_;
    std::vector<d8::D3DDISPLAYMODE> offeredModes_;
    UINT listAdapter_ = ~0u;
};

// Caps fix-ups shared by the adapter and the device: immediate and one-interval presentation only, shader
// model 1 (vertex 1.1, pixel 1.4, at most 256 vertex constants), windowed rendering, none of the caps that
// Direct3D 8 does not know.
void ClampCaps(D3DCAPS9& caps);

// The Direct3D 8 caps are the first 53 fields of the Direct3D 9 caps.
void CopyCaps8(const D3DCAPS9& caps9, D3DCAPS8* caps8);

}  // namespace kelvane::d3d8
