#pragma once
// The Direct3D 11 half of the renderer: takes each frame the game drew into the emulated Direct3D 9 back
// buffer, scales it into a flip-model swap chain on the game's window with the chosen filter and gamma,
// presents it and paces the game thread to the configured frame rate.

#include <windows.h>
#include <d3d9.h>
#include <d3d11.h>
#include <dxgi1_2.h>

#include <cstdint>

#include "ComPtr.h"
#include "OwnedHandle.h"

namespace kelvane::d3d8 {

// Owned by Device8 alone, for the device's whole life; used only on the game thread. Every field starts zero
// or null (value-initialised); Device8 reads none of them.
class Presenter {
public:
    Presenter() = default;
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Creates the Direct3D 11 device on the Direct3D 9 adapter's own adapter and every shader, buffer, sampler,
    // the gamma texture, the Direct3D 9 event query and the pacing timer. The window and device9 are kept (device9
    // is not owned); d3d9 is used only to find the adapter. False when the device cannot be made or the objects
    // the simple path needs are missing.
    bool Initialize(HWND gameWindow, IDirect3D9Ex* d3d9, UINT adapter, IDirect3DDevice9Ex* device9);

    // Shows one frame: gameImage is the Direct3D 9 back buffer, sourceRect the part of it to show (null: all of
    // it), ramp the gamma ramp to apply (null: none). Always ends with PaceFrame.
    void Present(IDirect3DSurface9* gameImage, const RECT* sourceRect, const D3DGAMMARAMP* ramp);

    // True when the swap chain and its back-buffer view are ready at the window's current client size.
    bool EnsureSwapChain();

    // Holds the game thread until the next frame's deadline.
    void PaceFrame();

    // Releases the image that carries the frame from Direct3D 9 to Direct3D 11 (both sides).
    void ReleaseSharedTexture();

    // The two FSR 1 passes into the letterbox viewport; false when the intermediate target cannot be made.
    bool RunFsr(const D3D11_VIEWPORT* viewport, bool gammaOn, float sharpness);

    // State; public so that a test can look at what the presenter made. Members go in the reverse of the order
    // they are declared in, which is the order of release: the shared game image first, then the swap chain's
    // view, the swap chain and its waitable, the shaders, the FSR objects, the samplers, buffers and gamma
    // lookup, and last the context, the devices, the factory, the event query and the timer.
    HWND gameWindow = nullptr;
    IDirect3DDevice9Ex* device9 = nullptr;  // not owned: Device8's
    OwnedHandle waitableTimer;
    ComPtr<IDirect3DQuery9> eventQuery;
    ComPtr<IDXGIFactory2> factory;
    ComPtr<ID3D11Device> device11;
    ComPtr<ID3D11DeviceContext> context;
    int64_t counterFrequency = 0;
    int64_t nextDeadline = 0;
    uint32_t presentedFrames = 0;
    int64_t rateWindowStart = 0;
    uint32_t framesInWindow = 0;

    ComPtr<ID3D11Texture2D> gammaTexture;
    ComPtr<ID3D11ShaderResourceView> gammaView;
    ComPtr<ID3D11Buffer> paramsBuffer;
    ComPtr<ID3D11SamplerState> pointSmp;
    ComPtr<ID3D11SamplerState> linearSmp;
    D3DGAMMARAMP lastGammaRamp = {};

    ComPtr<ID3D11Texture2D> fsrTarget;
    ComPtr<ID3D11RenderTargetView> fsrTargetRTV;
    ComPtr<ID3D11ShaderResourceView> fsrTargetSRV;
    ComPtr<ID3D11Buffer> fsrConstantsBuffer;
    uint32_t fsrTargetWidth = 0;
    uint32_t fsrTargetHeight = 0;

    ComPtr<ID3D11PixelShader> rcasPS;
    ComPtr<ID3D11PixelShader> easuPS;
    ComPtr<ID3D11PixelShader> downscalePS;
    ComPtr<ID3D11PixelShader> lanczosPS;
    ComPtr<ID3D11PixelShader> bilinearPS;
    ComPtr<ID3D11PixelShader> pointPS;
    ComPtr<ID3D11VertexShader> fullscreenTriangleVS;

    OwnedHandle frameLatencyWaitable;
    // An IDXGISwapChain2 where the system has one; otherwise the IDXGISwapChain1 it gave (see EnsureSwapChain).
    ComPtr<IDXGISwapChain1> swapChain;
    ComPtr<ID3D11RenderTargetView> backBufferView;
    uint32_t swapChainWidth = 0;
    uint32_t swapChainHeight = 0;
    bool tearingSupported = false;

    uint32_t sourceWidth = 0;
    uint32_t sourceHeight = 0;
    ComPtr<ID3D11Texture2D> sharedTexture11;
    ComPtr<ID3D11ShaderResourceView> sharedView;
    ComPtr<IDirect3DTexture9> sharedTexture9;
    ComPtr<IDirect3DSurface9> sharedSurface9;

    // Systems without a usable shared handle between the two devices: sharedSurface9 is then a plain Direct3D 9
    // render target, read back into systemMemorySurface9 each frame and uploaded into sharedTexture11.
    bool systemMemoryCopy = false;
    bool systemMemoryCopyLogged = false;
    bool readbackFailureLogged = false;
    bool lockFailureLogged = false;
    ComPtr<IDirect3DSurface9> systemMemorySurface9;

private:
    bool CreateSharedTexture();
    bool UploadThroughSystemMemory();
};

}  // namespace kelvane::d3d8
