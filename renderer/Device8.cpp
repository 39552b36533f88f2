/*
 * Implements the game's Direct3D 8 device on one Direct3D 9Ex device that lasts as long as the
 * wrapper. The game draws into an off-screen render target made by CreateBackBuffer, and Present
 * hands that target to the presenter together with the gamma ramp. Initialize has to run before
 * drawing: it looks up the core, starts the presenter, makes the surfaces and records the starting
 * state, which Reset later applies again around new surfaces. Where the core is loaded, its shared
 * state receives the back buffer size and supplies settings changes, the interface scale and the
 * movie aspect.
 */
#include "Device8.h"

#include <algorithm>
#include <cstring>

#include "../shared/Log.h"
#include "../shared/Settings.h"
#include "CoreBinding.h"
#include "Direct3D8.h"
#include "FpuControl.h"
#include "PresentParameters.h"
#include "Presenter.h"
#include "Surface8.h"

namespace kelvane::d3d8 {

// Multiplying by 257 spreads 8-bit steps over the full 16-bit range: 0 stays 0, 128 becomes 32896
// and 255 becomes 65535.
void SetIdentityRamp(d8::D3DGAMMARAMP& ramp) {
    for (WORD i = 0; i < 256; ++i) {
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = WORD(i * 257);
    }
}

// A single differing entry in one channel is enough to make Present pass the ramp on.
bool IsIdentityRamp(const d8::D3DGAMMARAMP& ramp) {
    for (UINT i = 0; i < 256; ++i) {
        const WORD expected = WORD(i * 257);
        if (ramp.red[i] != expected || ramp.green[i] != expected || ramp.blue[i] != expected) return false;
    }
    return true;
}

Device8::Device8(Direct3D8* owner, IDirect3DDevice9Ex* device9, const d8::D3DPRESENT_PARAMETERS& parameters,
                 HWND deviceWindow, UINT adapter, DWORD behaviorFlags)
    : owner(owner),
      device9(device9),
      presentParameters(parameters),
      deviceWindow(deviceWindow),
      adapter(adapter),
      behaviorFlags(behaviorFlags) {
    // This reference is given back on the destructor's last line, so the owner and its Direct3D 9
    // object can be used for the device's whole life.
    owner->AddRef();
    SetIdentityRamp(gammaRamp);
}

// Whatever was made from the Direct3D 9 device is let go before device9 itself, and the owner goes
// last. Keep that order when adding a member that holds a Direct3D 9 object.
Device8::~Device8() {
    if (device9) device9->SetDepthStencilSurface(nullptr);
    backBuffer.Reset();
    depthSurface.Reset();
    readbackSurface.Reset();
    shaders.ReleaseAll();
    for (auto& stream : boundStreams) stream.Reset();
    boundIndices.Reset();
    for (DWORD stage = 0; stage < kTextureStages; ++stage) {
        boundTextures[stage].Reset();
        boundTextureParts[stage] = nullptr;
    }
    allStateBlock.Reset();
    // The presenter gives the game window its previous window procedure back.
    presenter.reset();
    device9.Reset();
    owner->Release();
}

// Works without the core too: sharedState is tested for null wherever it is used. The order of the
// later steps matters, because the state block at the end must record the device after the
// surfaces and the point size have been set.
HRESULT Device8::Initialize() {
    if (HMODULE core = FindCoreModule()) {
        if (auto shared = ProcAddress<SharedFn>(core, "VarnKelvane_Shared")) {
            sharedState = shared();
        }
        replacementLookup = ProcAddress<GetReplacementFn>(core, "VarnKelvane_GetReplacement");
    }

    presenter = std::make_unique<Presenter>();
    if (!presenter->Initialize(deviceWindow, owner->Direct3D9(), adapter, device9.Get())) {
        Log("Presenter initialisation failed");
        return kNotAvailable;
    }

    HRESULT result = CreateBackBuffer(presentParameters.BackBufferWidth, presentParameters.BackBufferHeight,
                                      presentParameters.BackBufferFormat, presentParameters.MultiSampleType);
    if (FAILED(result)) return result;

    // Direct3D 8 starts with a minimum point size of 0, Direct3D 9 with 1.
    const float pointSizeMin = 0.0f;
    DWORD pointSizeMinBits = 0;
    // Render states are passed as DWORDs, so a float has to go in as its bit pattern; a numeric
    // conversion would give a wrong value for anything but zero.
    std::memcpy(&pointSizeMinBits, &pointSizeMin, sizeof(pointSizeMinBits));
    device9->SetRenderState(D3DRS_POINTSIZE_MIN, pointSizeMinBits);

    // The state every Reset returns to; a device without it still works, it only keeps its state over a Reset.
    device9->CreateStateBlock(D3DSBT_ALL, allStateBlock.Put());
    return kD3DOk;
}

// Makes and binds the render target and, if asked for, a depth surface of the same size and sample
// type. The size and format really used are written back to presentParameters. The format argument
// has no name because the target's format is fixed. Initialize calls this once, and Reset calls it
// after ReleaseBackBuffer.
HRESULT Device8::CreateBackBuffer(UINT width, UINT height, d8::D3DFORMAT, d8::D3DMULTISAMPLE_TYPE multiSample) {
    // One zero is enough to replace both sizes: a request for 640x0 in a window with an 800x600
    // client area gives 800x600. The minimum of 1 covers a minimised window, whose client area is
    // empty, since a surface of size 0 cannot be created.
    if (width == 0 || height == 0) {
        RECT client = {};
        GetClientRect(deviceWindow, &client);
        width = UINT(std::max<LONG>(client.right, 1));
        height = UINT(std::max<LONG>(client.bottom, 1));
    }
    // The back buffer is always X8R8G8B8, whatever the game asked for.
    presentParameters.BackBufferWidth = width;
    presentParameters.BackBufferHeight = height;
    presentParameters.BackBufferFormat = d8::D3DFMT_X8R8G8B8;

    // A setting of 2 or more overrides the game's choice; below that the game's own sample type is
    // used. With the setting at 4, a game that asked for none gets 4 samples.
    const int32_t settingsSamples = GetSettings().MSAA;
    D3DMULTISAMPLE_TYPE type = settingsSamples >= 2 ? D3DMULTISAMPLE_TYPE(settingsSamples)
                                                    : D3DMULTISAMPLE_TYPE(multiSample);
    // An unsupported sample type falls back to none here, so that it does not make the creation
    // below fail.
    if (type != D3DMULTISAMPLE_NONE && FAILED(owner->Direct3D9()->CheckDeviceMultiSampleType(
                                           adapter, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, type, nullptr))) {
        type = D3DMULTISAMPLE_NONE;
    }

    ComPtr<IDirect3DSurface9> target;
    HRESULT result = device9->CreateRenderTarget(width, height, D3DFMT_X8R8G8B8, type, 0, FALSE, target.Put(), nullptr);
    if (FAILED(result)) {
        Log("CreateRenderTarget (back buffer %ux%u) failed 0x%08lx", width, height, result);
        return result;
    }
    backBuffer.Reset(Surface8::CreateImplicit(this, target.Detach()));
    // Direct3D 9 also sets the viewport to the whole target in this call, so a new back buffer
    // starts with a viewport of its own size.
    device9->SetRenderTarget(0, backBuffer->surface.Get());

    if (presentParameters.EnableAutoDepthStencil) {
        ComPtr<IDirect3DSurface9> depth;
        // The depth surface takes the sample type chosen above, after any fallback, because
        // Direct3D 9 needs the render target and the depth surface to match in multisampling.
        result = device9->CreateDepthStencilSurface(width, height, D3DFORMAT(presentParameters.AutoDepthStencilFormat),
                                                    type, 0, FALSE, depth.Put(), nullptr);
        if (FAILED(result)) {
            Log("CreateDepthStencilSurface (auto %ux%u fmt=%d) failed 0x%08lx", width, height,
                int(presentParameters.AutoDepthStencilFormat), result);
            return result;
        }
        depthSurface.Reset(Surface8::CreateImplicit(this, depth.Detach()));
        device9->SetDepthStencilSurface(depthSurface->surface.Get());
    } else {
        device9->SetDepthStencilSurface(nullptr);
    }
    // Direct3D 8 starts (and resets) with depth testing on exactly when it made the depth surface; the
    // Direct3D 9 device was made without one, so its default is off.
    device9->SetRenderState(D3DRS_ZENABLE, presentParameters.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE);

    // The core caps its render size with these.
    if (sharedState) {
        // Published only once the surfaces exist, and with the size really used, so a request for
        // 0x0 reaches the core as the client size.
        sharedState->backBufferWidth = int32_t(width);
        sharedState->backBufferHeight = int32_t(height);
    }
    Log("Back buffer %ux%u msaa=%d depth=%d", width, height, int(type), int(presentParameters.EnableAutoDepthStencil));
    return kD3DOk;
}

// Direct3D 9 does not accept null for render target 0, so the old target stays bound there until
// CreateBackBuffer binds the next one. Until then backBuffer is empty, and Present and
// GetBackBuffer refuse to work.
void Device8::ReleaseBackBuffer() {
    device9->SetDepthStencilSurface(nullptr);
    // A surface the game still holds stays alive with its old Direct3D 9 surface.
    backBuffer.Reset();
    depthSurface.Reset();
    readbackSurface.Reset();
}

// The held texture, the pointer stored beside it and the Direct3D 9 stage are cleared together, so
// none of them still refers to a texture the others have dropped.
void Device8::UnbindTexture(DWORD stage) {
    boundTextures[stage].Reset();
    boundTextureParts[stage] = nullptr;
    device9->SetTexture(stage, nullptr);
}

// IUnknown.

HRESULT STDMETHODCALLTYPE Device8::QueryInterface(REFIID riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    if (riid == IID_IUnknown || riid == d8::IID_IDirect3DDevice8) {
        *ppvObject = static_cast<IDirect3DDevice8*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE Device8::AddRef() { return ULONG(InterlockedIncrement(&referenceCount)); }

ULONG STDMETHODCALLTYPE Device8::Release() {
    // The count is kept in a local because the object is gone once it has been deleted. The
    // floating-point scope is a local too, so it can end after the delete without touching the
    // device.
    LONG count = InterlockedDecrement(&referenceCount);
    if (count == 0) {
        const SafeFpuScope fpu;
        delete this;
    }
    return ULONG(count);
}

// Simple queries.

HRESULT STDMETHODCALLTYPE Device8::TestCooperativeLevel() { return kD3DOk; }

UINT STDMETHODCALLTYPE Device8::GetAvailableTextureMem() {
    // Reported as at most 1 GiB: larger amounts overflow the arithmetic of games of this age.
    return std::min<UINT>(device9->GetAvailableTextureMem(), 0x40000000u);
}

HRESULT STDMETHODCALLTYPE Device8::ResourceManagerDiscardBytes(DWORD Bytes) { return kD3DOk; }

HRESULT STDMETHODCALLTYPE Device8::GetDirect3D(IDirect3D8** ppD3D8) {
    if (!ppD3D8) return kInvalidCall;
    // The caller receives a reference of its own and has to release it.
    owner->AddRef();
    *ppD3D8 = owner;
    return kD3DOk;
}

HRESULT STDMETHODCALLTYPE Device8::GetDeviceCaps(d8::D3DCAPS8* pCaps) {
    if (!pCaps) return kInvalidCall;
    // The Direct3D 9 call fills a larger structure than the game's 53 fields, so the caps are read
    // into a local, limited there and only then copied out.
    D3DCAPS9 caps = {};
    HRESULT result = device9->GetDeviceCaps(&caps);
    if (FAILED(result)) return result;
    ClampCaps(caps);
    CopyCaps8(caps, pCaps);
    return kD3DOk;
}

HRESULT STDMETHODCALLTYPE Device8::GetDisplayMode(d8::D3DDISPLAYMODE* pMode) {
    if (!pMode) return kInvalidCall;
    HRESULT result = owner->Direct3D9()->GetAdapterDisplayMode(adapter, reinterpret_cast<D3DDISPLAYMODE*>(pMode));
    // The desktop's format is replaced by the one the back buffer is made with, so the game sees
    // the two agree.
    if (SUCCEEDED(result)) pMode->Format = d8::D3DFMT_X8R8G8B8;
    return result;
}

HRESULT STDMETHODCALLTYPE Device8::GetCreationParameters(d8::D3DDEVICE_CREATION_PARAMETERS* pParameters) {
    if (!pParameters) return kInvalidCall;
    // Answered from the values given at construction, not by asking device9, so the game gets back
    // the window and flags recorded for it.
    pParameters->AdapterOrdinal = adapter;
    pParameters->DeviceType = d8::D3DDEVTYPE_HAL;
    pParameters->hFocusWindow = deviceWindow;
    pParameters->BehaviorFlags = behaviorFlags;
    return kD3DOk;
}

HRESULT STDMETHODCALLTYPE Device8::SetCursorProperties(UINT XHotSpot, UINT YHotSpot,
                                                       d8::IDirect3DSurface8* pCursorBitmap) {
    Surface8* bitmap = Surface8::FromGame(pCursorBitmap);
    if (!bitmap) return kInvalidCall;
    return device9->SetCursorProperties(XHotSpot, YHotSpot, bitmap->surface.Get());
}

void STDMETHODCALLTYPE Device8::SetCursorPosition(UINT XScreenSpace, UINT YScreenSpace, DWORD Flags) {
    // The casts bring back negative coordinates, which occur on a monitor to the left of or above
    // the primary one: 0xFFFFFFFF becomes -1.
    device9->SetCursorPosition(int(XScreenSpace), int(YScreenSpace), Flags);
}

WINBOOL STDMETHODCALLTYPE Device8::ShowCursor(WINBOOL bShow) { return device9->ShowCursor(bShow); }

HRESULT STDMETHODCALLTYPE Device8::CreateAdditionalSwapChain(d8::D3DPRESENT_PARAMETERS* pPresentationParameters,
                                                             d8::IDirect3DSwapChain8** pSwapChain) {
    Log("CreateAdditionalSwapChain: not supported");
    // The out pointer is cleared so that a game that ignores the result does not go on to use a
    // stray value.
    if (pSwapChain) *pSwapChain = nullptr;
    return kNotAvailable;
}

// Frames.

HRESULT STDMETHODCALLTYPE Device8::Reset(d8::D3DPRESENT_PARAMETERS* pPresentationParameters) {
    if (!pPresentationParameters) return kInvalidCall;
    const SafeFpuScope fpu;
    const d8::D3DPRESENT_PARAMETERS& p = *pPresentationParameters;
    Log("Reset %ux%u windowed=%d fmt=%d depth=%d/%d ms=%d swap=%d interval=%u", p.BackBufferWidth, p.BackBufferHeight,
        int(p.Windowed), int(p.BackBufferFormat), int(p.EnableAutoDepthStencil), int(p.AutoDepthStencilFormat),
        int(p.MultiSampleType), int(p.SwapEffect), p.FullScreen_PresentationInterval);
    // Refused before anything changes: the device keeps its back buffer and state.
    if (!PresentParametersAccepted(p)) return kInvalidCall;

    // From here on the old surfaces are gone. If the new render target cannot be made, backBuffer
    // stays empty, and Present returns kInvalidCall until a later Reset succeeds.
    ReleaseBackBuffer();
    presentParameters = p;
    // Every resource, shader and state block of the game survives: the Direct3D 9Ex device is never reset, its
    // state only returns to what it was when the device was set up.
    if (allStateBlock) allStateBlock->Apply();
    // Applying the block changes Direct3D 9 state directly, so anything remembered about states
    // sent earlier no longer holds.
    ForgetSentState();
    for (DWORD stage = 0; stage < kTextureStages; ++stage) UnbindTexture(stage);
    RereadBoundBuffers(kVertexStreams);

    // This has to follow the state block, which also brings back the old viewport and depth test.
    // A block recorded at 640x480 would otherwise leave that viewport on a new 800x600 target;
    // binding the target and setting D3DRS_ZENABLE in this call put both right.
    HRESULT result = CreateBackBuffer(p.BackBufferWidth, p.BackBufferHeight, p.BackBufferFormat, p.MultiSampleType);
    if (SUCCEEDED(result)) {
        // The game reads the final size from its own structure, which matters when it passed 0 and
        // the client area was used.
        pPresentationParameters->BackBufferWidth = presentParameters.BackBufferWidth;
        pPresentationParameters->BackBufferHeight = presentParameters.BackBufferHeight;
    }
    return result;
}

HRESULT STDMETHODCALLTYPE Device8::Present(const RECT* src_rect, const RECT* dst_rect, HWND dst_window_override,
                                           const RGNDATA* dirty_region) {
    if (!backBuffer) return kInvalidCall;
    const SafeFpuScope fpu;
    // A change saved by the core's menus reaches this library's settings here.
    if (sharedState) {
        // Read once into a local, so the value compared is also the value remembered, even if the
        // core raises it in between. Settings are reloaded only when the number differs, not on
        // every frame. A new MSAA value shows only when CreateBackBuffer next runs.
        const int32_t generation = sharedState->settingsGeneration;
        if (generation != lastSettingsGeneration) {
            lastSettingsGeneration = generation;
            LoadSettings(GetSettings());
        }
    }
    // A null ramp tells the presenter that the game's ramp changes nothing.
    presenter->Present(backBuffer->surface.Get(), src_rect,
                       rampNotIdentity ? reinterpret_cast<const D3DGAMMARAMP*>(&gammaRamp) : nullptr);
    return kD3DOk;
}

HRESULT STDMETHODCALLTYPE Device8::GetBackBuffer(UINT BackBuffer, d8::D3DBACKBUFFER_TYPE Type,
                                                 d8::IDirect3DSurface8** ppBackBuffer) {
    // There is one back buffer, so only index 0 is accepted.
    if (!ppBackBuffer || BackBuffer != 0 || !backBuffer) return kInvalidCall;
    backBuffer->AddRef();
    *ppBackBuffer = backBuffer.Get();
    return kD3DOk;
}

HRESULT STDMETHODCALLTYPE Device8::GetRasterStatus(d8::D3DRASTER_STATUS* pRasterStatus) {
    return device9->GetRasterStatus(0, reinterpret_cast<D3DRASTER_STATUS*>(pRasterStatus));
}

void STDMETHODCALLTYPE Device8::SetGammaRamp(DWORD flags, const d8::D3DGAMMARAMP* ramp) {
    if (!ramp) return;
    // The presenter applies the ramp at the next Present; nothing goes to any device here.
    std::memcpy(&gammaRamp, ramp, sizeof(gammaRamp));
    // Worked out once when the ramp is set, which spares Present a comparison of 768 entries each
    // frame.
    rampNotIdentity = !IsIdentityRamp(gammaRamp);
}

void STDMETHODCALLTYPE Device8::GetGammaRamp(d8::D3DGAMMARAMP* pRamp) {
    // Returns the stored copy, which is the identity ramp until the game sets another.
    if (pRamp) std::memcpy(pRamp, &gammaRamp, sizeof(gammaRamp));
}

// Viewport.

HRESULT STDMETHODCALLTYPE Device8::SetViewport(const d8::D3DVIEWPORT8* viewport) {
    if (!viewport) return device9->SetViewport(nullptr);
    // Direct3D 8 refuses a viewport that reaches past the render target; Direct3D 9 would take it.
    {
        // GetRenderTarget adds a reference, which the ComPtr gives back at the end of the block.
        // The sums are made in 64 bits because 32-bit ones could wrap: X 0xFFFFFFFF with width 2
        // would come out as 1 and pass. If the target cannot be read, the check is skipped.
        ComPtr<IDirect3DSurface9> target;
        D3DSURFACE_DESC desc = {};
        if (SUCCEEDED(device9->GetRenderTarget(0, target.Put())) && target && SUCCEEDED(target->GetDesc(&desc)) &&
            (uint64_t(viewport->X) + viewport->Width > desc.Width ||
             uint64_t(viewport->Y) + viewport->Height > desc.Height))
            return kInvalidCall;
    }
    D3DVIEWPORT9 port;
    std::memcpy(&port, viewport, sizeof(port));

    // Tested before the movie case, so while the interface is being drawn the movie aspect has no
    // effect. The check above has already been made on the game's own, unscaled numbers.
    if (sharedState && sharedState->uiDrawDepth > 0) {
        // The engine draws its interface on a smaller canvas; the core publishes the factor that enlarges it.
        const float scale = sharedState->uiScale;
        // Adding 0.5 before the cut to an integer rounds to the nearest pixel: at a scale of 1.5,
        // an X of 333 gives 499.5 and becomes 500.
        port.X = DWORD(float(viewport->X) * scale + 0.5f);
        port.Y = DWORD(float(viewport->Y) * scale + 0.5f);
        port.Width = DWORD(float(viewport->Width) * scale + 0.5f);
        port.Height = DWORD(float(viewport->Height) * scale + 0.5f);
        // Rounding up can push the enlarged viewport past the render target it draws into, which Direct3D 9
        // refuses (the draw would be lost); keep it inside the target.
        ComPtr<IDirect3DSurface9> target;
        D3DSURFACE_DESC desc = {};
        if (SUCCEEDED(device9->GetRenderTarget(0, target.Put())) && target && SUCCEEDED(target->GetDesc(&desc))) {
            // X and Y are limited first, so that the unsigned subtractions below cannot wrap. With
            // X and width both scaled from 333 to 500 on a target 999 wide, the width is cut to
            // 499.
            port.X = std::min<DWORD>(port.X, desc.Width);
            port.Y = std::min<DWORD>(port.Y, desc.Height);
            port.Width = std::min<DWORD>(port.Width, desc.Width - port.X);
            port.Height = std::min<DWORD>(port.Height, desc.Height - port.Y);
        }
        return device9->SetViewport(&port);
    }

    if (sharedState && sharedState->movieAspect > 0.0f) {
        // A movie frame: the whole area turns black, the frame is drawn centred at its own aspect ratio.
        const float aspect = sharedState->movieAspect;
        // Clear reaches only as far as the current viewport, so the full area has to be set and
        // cleared before the viewport is narrowed; the other way round, the bars would keep old
        // pixels.
        device9->SetViewport(&port);
        device9->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        const float width = float(port.Width);
        const float height = float(port.Height);
        // The area is wider than the movie, so bars go left and right: 1920x1080 at an aspect of
        // 4:3 gives a width of 1440, and X moves by 240.
        if (width / height > aspect) {
            const DWORD narrowed = DWORD(height * aspect + 0.5f);
            port.X += (port.Width - narrowed) / 2;
            port.Width = narrowed;
        } else {
            // The area is too tall, so bars go above and below: 1024x768 at 16:9 gives a height of
            // 576, and Y moves by 96.
            const DWORD narrowed = DWORD(width / aspect + 0.5f);
            port.Y += (port.Height - narrowed) / 2;
            port.Height = narrowed;
        }
        return device9->SetViewport(&port);
    }

    return device9->SetViewport(&port);
}

// Pure forwarders: the Direct3D 8 and 9 structures involved have the same layout.

HRESULT STDMETHODCALLTYPE Device8::BeginScene() { return device9->BeginScene(); }
HRESULT STDMETHODCALLTYPE Device8::EndScene() { return device9->EndScene(); }

HRESULT STDMETHODCALLTYPE Device8::Clear(DWORD rect_count, const d8::D3DRECT* rects, DWORD flags, d8::D3DCOLOR color,
                                         float z, DWORD stencil) {
    return device9->Clear(rect_count, reinterpret_cast<const D3DRECT*>(rects), flags, color, z, stencil);
}

HRESULT STDMETHODCALLTYPE Device8::SetTransform(d8::D3DTRANSFORMSTATETYPE state, const d8::D3DMATRIX* matrix) {
    return device9->SetTransform(D3DTRANSFORMSTATETYPE(state), reinterpret_cast<const D3DMATRIX*>(matrix));
}

HRESULT STDMETHODCALLTYPE Device8::GetTransform(d8::D3DTRANSFORMSTATETYPE State, d8::D3DMATRIX* pMatrix) {
    return device9->GetTransform(D3DTRANSFORMSTATETYPE(State), reinterpret_cast<D3DMATRIX*>(pMatrix));
}

HRESULT STDMETHODCALLTYPE Device8::MultiplyTransform(d8::D3DTRANSFORMSTATETYPE state, const d8::D3DMATRIX* matrix) {
    return device9->MultiplyTransform(D3DTRANSFORMSTATETYPE(state), reinterpret_cast<const D3DMATRIX*>(matrix));
}

HRESULT STDMETHODCALLTYPE Device8::GetViewport(d8::D3DVIEWPORT8* pViewport) {
    return device9->GetViewport(reinterpret_cast<D3DVIEWPORT9*>(pViewport));
}

HRESULT STDMETHODCALLTYPE Device8::SetMaterial(const d8::D3DMATERIAL8* material) {
    return device9->SetMaterial(reinterpret_cast<const D3DMATERIAL9*>(material));
}

HRESULT STDMETHODCALLTYPE Device8::GetMaterial(d8::D3DMATERIAL8* pMaterial) {
    return device9->GetMaterial(reinterpret_cast<D3DMATERIAL9*>(pMaterial));
}

HRESULT STDMETHODCALLTYPE Device8::SetLight(DWORD index, const d8::D3DLIGHT8* light) {
    return device9->SetLight(index, reinterpret_cast<const D3DLIGHT9*>(light));
}

HRESULT STDMETHODCALLTYPE Device8::GetLight(DWORD Index, d8::D3DLIGHT8* pLight) {
    return device9->GetLight(Index, reinterpret_cast<D3DLIGHT9*>(pLight));
}

HRESULT STDMETHODCALLTYPE Device8::LightEnable(DWORD Index, WINBOOL Enable) {
    return device9->LightEnable(Index, Enable);
}

HRESULT STDMETHODCALLTYPE Device8::GetLightEnable(DWORD Index, WINBOOL* pEnable) {
    return device9->GetLightEnable(Index, pEnable);
}

HRESULT STDMETHODCALLTYPE Device8::SetClipPlane(DWORD index, const float* plane) {
    return device9->SetClipPlane(index, plane);
}
HRESULT STDMETHODCALLTYPE Device8::GetClipPlane(DWORD Index, float* pPlane) {
    return device9->GetClipPlane(Index, pPlane);
}

HRESULT STDMETHODCALLTYPE Device8::SetClipStatus(const d8::D3DCLIPSTATUS8* clip_status) {
    return device9->SetClipStatus(reinterpret_cast<const D3DCLIPSTATUS9*>(clip_status));
}

HRESULT STDMETHODCALLTYPE Device8::GetClipStatus(d8::D3DCLIPSTATUS8* pClipStatus) {
    return device9->GetClipStatus(reinterpret_cast<D3DCLIPSTATUS9*>(pClipStatus));
}

HRESULT STDMETHODCALLTYPE Device8::ValidateDevice(DWORD* pNumPasses) { return device9->ValidateDevice(pNumPasses); }

HRESULT STDMETHODCALLTYPE Device8::GetInfo(DWORD DevInfoID, void* pDevInfoStruct, DWORD DevInfoStructSize) {
    // S_FALSE counts as success for SUCCEEDED, yet pDevInfoStruct is left as the caller passed it.
    return S_FALSE;
}

HRESULT STDMETHODCALLTYPE Device8::SetPaletteEntries(UINT palette_idx, const PALETTEENTRY* entries) {
    return device9->SetPaletteEntries(palette_idx, entries);
}

HRESULT STDMETHODCALLTYPE Device8::GetPaletteEntries(UINT PaletteNumber, PALETTEENTRY* pEntries) {
    return device9->GetPaletteEntries(PaletteNumber, pEntries);
}

HRESULT STDMETHODCALLTYPE Device8::SetCurrentTexturePalette(UINT PaletteNumber) {
    return device9->SetCurrentTexturePalette(PaletteNumber);
}

HRESULT STDMETHODCALLTYPE Device8::GetCurrentTexturePalette(UINT* PaletteNumber) {
    return device9->GetCurrentTexturePalette(PaletteNumber);
}

// Patches are not offered.

HRESULT STDMETHODCALLTYPE Device8::DrawRectPatch(UINT handle, const float* segment_count,
                                                 const d8::D3DRECTPATCH_INFO* patch_info) {
    return kInvalidCall;
}

HRESULT STDMETHODCALLTYPE Device8::DrawTriPatch(UINT handle, const float* segment_count,
                                                const d8::D3DTRIPATCH_INFO* patch_info) {
    return kInvalidCall;
}

// Refuses whatever handle is passed, since the two draw calls above never create a patch that
// could be deleted.
HRESULT STDMETHODCALLTYPE Device8::DeletePatch(UINT Handle) { return kInvalidCall; }

}  // namespace kelvane::d3d8
