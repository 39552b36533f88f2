#pragma once
// The Direct3D 8 device the game draws through. It wraps one Direct3D 9Ex device made on the renderer's hidden
// window; the game's swap chain does not exist: the device keeps an emulated back buffer (a Direct3D 9 render
// target at the size the game asks for, or the window's client size) and hands it to the Presenter at every
// Present, which shows it in the game's window through Direct3D 11.
#include <atomic>
#include <memory>

#include "../shared/CoreExports.h"
#include "../shared/SharedState.h"
#include "BaseTextureCommon.h"
#include "Buffer8.h"
#include "ComPtr.h"
#include "D3D8Interfaces.h"
#include "DeviceAnchor.h"
#include "ShaderHandles.h"
#include "StateBlockTable.h"
#include "Surface8.h"

namespace kelvane::d3d8 {

class Direct3D8;
// Kept out of this header so that the Direct3D 11 and DXGI headers stay in the files that use them.
class Presenter;
class Surface8;
class BaseTextureCommon;

constexpr DWORD kTextureStages = 8;
constexpr UINT kVertexStreams = 16;

class Device8 final : public IDirect3DDevice8 {
public:
    // Takes over the caller's reference on device9 and takes one reference on the owner.
    Device8(Direct3D8* owner, IDirect3DDevice9Ex* device9, const d8::D3DPRESENT_PARAMETERS& parameters,
            HWND deviceWindow, UINT adapter, DWORD behaviorFlags);

    Device8(const Device8&) = delete;
    Device8& operator=(const Device8&) = delete;

    // Binds the core, starts the presenter, makes the back buffer and captures the device's initial state.
    HRESULT Initialize();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override;
    UINT STDMETHODCALLTYPE GetAvailableTextureMem() override;
    HRESULT STDMETHODCALLTYPE ResourceManagerDiscardBytes(DWORD Bytes) override;
    HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D8** ppD3D8) override;
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(d8::D3DCAPS8* pCaps) override;
    HRESULT STDMETHODCALLTYPE GetDisplayMode(d8::D3DDISPLAYMODE* pMode) override;
    HRESULT STDMETHODCALLTYPE GetCreationParameters(d8::D3DDEVICE_CREATION_PARAMETERS* pParameters) override;
    HRESULT STDMETHODCALLTYPE SetCursorProperties(UINT XHotSpot, UINT YHotSpot,
                                                  d8::IDirect3DSurface8* pCursorBitmap) override;
    void STDMETHODCALLTYPE SetCursorPosition(UINT XScreenSpace, UINT YScreenSpace, DWORD Flags) override;
    WINBOOL STDMETHODCALLTYPE ShowCursor(WINBOOL bShow) override;
    HRESULT STDMETHODCALLTYPE CreateAdditionalSwapChain(d8::D3DPRESENT_PARAMETERS* pPresentationParameters,
                                                        d8::IDirect3DSwapChain8** pSwapChain) override;
    HRESULT STDMETHODCALLTYPE Reset(d8::D3DPRESENT_PARAMETERS* pPresentationParameters) override;
    HRESULT STDMETHODCALLTYPE Present(const RECT* src_rect, const RECT* dst_rect, HWND dst_window_override,
                                      const RGNDATA* dirty_region) override;
    HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT BackBuffer, d8::D3DBACKBUFFER_TYPE Type,
                                            d8::IDirect3DSurface8** ppBackBuffer) override;
    HRESULT STDMETHODCALLTYPE GetRasterStatus(d8::D3DRASTER_STATUS* pRasterStatus) override;
    void STDMETHODCALLTYPE SetGammaRamp(DWORD flags, const d8::D3DGAMMARAMP* ramp) override;
    void STDMETHODCALLTYPE GetGammaRamp(d8::D3DGAMMARAMP* pRamp) override;
    HRESULT STDMETHODCALLTYPE CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, d8::D3DFORMAT Format,
                                            d8::D3DPOOL Pool, d8::IDirect3DTexture8** ppTexture) override;
    HRESULT STDMETHODCALLTYPE CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage,
                                                  d8::D3DFORMAT Format, d8::D3DPOOL Pool,
                                                  d8::IDirect3DVolumeTexture8** ppVolumeTexture) override;
    HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, d8::D3DFORMAT Format,
                                                d8::D3DPOOL Pool, d8::IDirect3DCubeTexture8** ppCubeTexture) override;
    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, d8::D3DPOOL Pool,
                                                 d8::IDirect3DVertexBuffer8** ppVertexBuffer) override;
    HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT Length, DWORD Usage, d8::D3DFORMAT Format, d8::D3DPOOL Pool,
                                                d8::IDirect3DIndexBuffer8** ppIndexBuffer) override;
    HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT Width, UINT Height, d8::D3DFORMAT Format,
                                                 d8::D3DMULTISAMPLE_TYPE MultiSample, WINBOOL Lockable,
                                                 d8::IDirect3DSurface8** ppSurface) override;
    HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT Width, UINT Height, d8::D3DFORMAT Format,
                                                        d8::D3DMULTISAMPLE_TYPE MultiSample,
                                                        d8::IDirect3DSurface8** ppSurface) override;
    HRESULT STDMETHODCALLTYPE CreateImageSurface(UINT Width, UINT Height, d8::D3DFORMAT Format,
                                                 d8::IDirect3DSurface8** ppSurface) override;
    HRESULT STDMETHODCALLTYPE CopyRects(d8::IDirect3DSurface8* src_surface, const RECT* src_rects, UINT rect_count,
                                        d8::IDirect3DSurface8* dst_surface, const POINT* dst_points) override;
    HRESULT STDMETHODCALLTYPE UpdateTexture(d8::IDirect3DBaseTexture8* pSourceTexture,
                                            d8::IDirect3DBaseTexture8* pDestinationTexture) override;
    HRESULT STDMETHODCALLTYPE GetFrontBuffer(d8::IDirect3DSurface8* pDestSurface) override;
    HRESULT STDMETHODCALLTYPE SetRenderTarget(d8::IDirect3DSurface8* pRenderTarget,
                                              d8::IDirect3DSurface8* pNewZStencil) override;
    HRESULT STDMETHODCALLTYPE GetRenderTarget(d8::IDirect3DSurface8** ppRenderTarget) override;
    HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(d8::IDirect3DSurface8** ppZStencilSurface) override;
    HRESULT STDMETHODCALLTYPE BeginScene() override;
    HRESULT STDMETHODCALLTYPE EndScene() override;
    HRESULT STDMETHODCALLTYPE Clear(DWORD rect_count, const d8::D3DRECT* rects, DWORD flags, d8::D3DCOLOR color,
                                    float z, DWORD stencil) override;
    HRESULT STDMETHODCALLTYPE SetTransform(d8::D3DTRANSFORMSTATETYPE state, const d8::D3DMATRIX* matrix) override;
    HRESULT STDMETHODCALLTYPE GetTransform(d8::D3DTRANSFORMSTATETYPE State, d8::D3DMATRIX* pMatrix) override;
    HRESULT STDMETHODCALLTYPE MultiplyTransform(d8::D3DTRANSFORMSTATETYPE state, const d8::D3DMATRIX* matrix) override;
    HRESULT STDMETHODCALLTYPE SetViewport(const d8::D3DVIEWPORT8* viewport) override;
    HRESULT STDMETHODCALLTYPE GetViewport(d8::D3DVIEWPORT8* pViewport) override;
    HRESULT STDMETHODCALLTYPE SetMaterial(const d8::D3DMATERIAL8* material) override;
    HRESULT STDMETHODCALLTYPE GetMaterial(d8::D3DMATERIAL8* pMaterial) override;
    HRESULT STDMETHODCALLTYPE SetLight(DWORD index, const d8::D3DLIGHT8* light) override;
    HRESULT STDMETHODCALLTYPE GetLight(DWORD Index, d8::D3DLIGHT8* pLight) override;
    HRESULT STDMETHODCALLTYPE LightEnable(DWORD Index, WINBOOL Enable) override;
    HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD Index, WINBOOL* pEnable) override;
    HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD index, const float* plane) override;
    HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD Index, float* pPlane) override;
    HRESULT STDMETHODCALLTYPE SetRenderState(d8::D3DRENDERSTATETYPE State, DWORD Value) override;
    HRESULT STDMETHODCALLTYPE GetRenderState(d8::D3DRENDERSTATETYPE State, DWORD* pValue) override;
    HRESULT STDMETHODCALLTYPE BeginStateBlock() override;
    HRESULT STDMETHODCALLTYPE EndStateBlock(DWORD* pToken) override;
    HRESULT STDMETHODCALLTYPE ApplyStateBlock(DWORD Token) override;
    HRESULT STDMETHODCALLTYPE CaptureStateBlock(DWORD Token) override;
    HRESULT STDMETHODCALLTYPE DeleteStateBlock(DWORD Token) override;
    HRESULT STDMETHODCALLTYPE CreateStateBlock(d8::D3DSTATEBLOCKTYPE Type, DWORD* pToken) override;
    HRESULT STDMETHODCALLTYPE SetClipStatus(const d8::D3DCLIPSTATUS8* clip_status) override;
    HRESULT STDMETHODCALLTYPE GetClipStatus(d8::D3DCLIPSTATUS8* pClipStatus) override;
    HRESULT STDMETHODCALLTYPE GetTexture(DWORD Stage, d8::IDirect3DBaseTexture8** ppTexture) override;
    HRESULT STDMETHODCALLTYPE SetTexture(DWORD Stage, d8::IDirect3DBaseTexture8* pTexture) override;
    HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD Stage, d8::D3DTEXTURESTAGESTATETYPE Type,
                                                   DWORD* pValue) override;
    HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD Stage, d8::D3DTEXTURESTAGESTATETYPE Type,
                                                   DWORD Value) override;
    HRESULT STDMETHODCALLTYPE ValidateDevice(DWORD* pNumPasses) override;
    HRESULT STDMETHODCALLTYPE GetInfo(DWORD DevInfoID, void* pDevInfoStruct, DWORD DevInfoStructSize) override;
    HRESULT STDMETHODCALLTYPE SetPaletteEntries(UINT palette_idx, const PALETTEENTRY* entries) override;
    HRESULT STDMETHODCALLTYPE GetPaletteEntries(UINT PaletteNumber, PALETTEENTRY* pEntries) override;
    HRESULT STDMETHODCALLTYPE SetCurrentTexturePalette(UINT PaletteNumber) override;
    HRESULT STDMETHODCALLTYPE GetCurrentTexturePalette(UINT* PaletteNumber) override;
    HRESULT STDMETHODCALLTYPE DrawPrimitive(d8::D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                                            UINT PrimitiveCount) override;
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(d8::D3DPRIMITIVETYPE PrimitiveType, UINT minIndex, UINT NumVertices,
                                                   UINT startIndex, UINT primCount) override;
    HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(d8::D3DPRIMITIVETYPE primitive_type, UINT primitive_count,
                                              const void* data, UINT stride) override;
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(d8::D3DPRIMITIVETYPE primitive_type, UINT min_vertex_idx,
                                                     UINT vertex_count, UINT primitive_count, const void* index_data,
                                                     d8::D3DFORMAT index_format, const void* data,
                                                     UINT stride) override;
    HRESULT STDMETHODCALLTYPE ProcessVertices(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount,
                                              d8::IDirect3DVertexBuffer8* pDestBuffer, DWORD Flags) override;
    HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD* declaration, const DWORD* byte_code, DWORD* shader,
                                                 DWORD usage) override;
    HRESULT STDMETHODCALLTYPE SetVertexShader(DWORD Handle) override;
    HRESULT STDMETHODCALLTYPE GetVertexShader(DWORD* pHandle) override;
    HRESULT STDMETHODCALLTYPE DeleteVertexShader(DWORD Handle) override;
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstant(DWORD reg_idx, const void* data, DWORD count) override;
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstant(DWORD Register, void* pConstantData,
                                                      DWORD ConstantCount) override;
    HRESULT STDMETHODCALLTYPE GetVertexShaderDeclaration(DWORD Handle, void* pData, DWORD* pSizeOfData) override;
    HRESULT STDMETHODCALLTYPE GetVertexShaderFunction(DWORD Handle, void* pData, DWORD* pSizeOfData) override;
    HRESULT STDMETHODCALLTYPE SetStreamSource(UINT StreamNumber, d8::IDirect3DVertexBuffer8* pStreamData,
                                              UINT Stride) override;
    HRESULT STDMETHODCALLTYPE GetStreamSource(UINT StreamNumber, d8::IDirect3DVertexBuffer8** ppStreamData,
                                              UINT* pStride) override;
    HRESULT STDMETHODCALLTYPE SetIndices(d8::IDirect3DIndexBuffer8* pIndexData, UINT BaseVertexIndex) override;
    HRESULT STDMETHODCALLTYPE GetIndices(d8::IDirect3DIndexBuffer8** ppIndexData, UINT* pBaseVertexIndex) override;
    HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD* byte_code, DWORD* shader) override;
    HRESULT STDMETHODCALLTYPE SetPixelShader(DWORD Handle) override;
    HRESULT STDMETHODCALLTYPE GetPixelShader(DWORD* pHandle) override;
    HRESULT STDMETHODCALLTYPE DeletePixelShader(DWORD Handle) override;
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstant(DWORD reg_idx, const void* data, DWORD count) override;
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstant(DWORD Register, void* pConstantData, DWORD ConstantCount) override;
    HRESULT STDMETHODCALLTYPE GetPixelShaderFunction(DWORD Handle, void* pData, DWORD* pSizeOfData) override;
    HRESULT STDMETHODCALLTYPE DrawRectPatch(UINT handle, const float* segment_count,
                                            const d8::D3DRECTPATCH_INFO* patch_info) override;
    HRESULT STDMETHODCALLTYPE DrawTriPatch(UINT handle, const float* segment_count,
                                           const d8::D3DTRIPATCH_INFO* patch_info) override;
    HRESULT STDMETHODCALLTYPE DeletePatch(UINT Handle) override;

    // Back-buffer emulation.
    HRESULT CreateBackBuffer(UINT width, UINT height, d8::D3DFORMAT format, d8::D3DMULTISAMPLE_TYPE multiSample);
    void ReleaseBackBuffer();

    // Locks of surfaces without a system-memory shadow (the back buffer among them).
    HRESULT LockSurface(Surface8* surface, d8::D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags);
    HRESULT UnlockSurface(Surface8* surface);

    // The texture that stands in for the font page with this tag, or null.
    IDirect3DTexture9* CreateReplacementTexture(int32_t tag);

    // The fields, in their documented order. The other parts of the renderer read them directly.
    volatile LONG referenceCount = 1;
    Direct3D8* owner = nullptr;
    ComPtr<IDirect3DDevice9Ex> device9;
    d8::D3DPRESENT_PARAMETERS presentParameters = {};
    HWND deviceWindow = nullptr;
    UINT adapter = 0;
    DWORD behaviorFlags = 0;
    std::unique_ptr<Presenter> presenter;
    ImplicitSurface backBuffer;
    ImplicitSurface depthSurface;
    ComPtr<IDirect3DSurface9> readbackSurface;
    // The shader handles with their records and the current vertex and pixel shader.
    ShaderHandles shaders{device9.Get()};
    INT baseVertexIndex = 0;
    // The buffers bound on Direct3D 9, held so that they outlive the game's last release while bound.
    BufferBinding<VertexBuffer8> boundStreams[kVertexStreams];
    BufferBinding<IndexBuffer8> boundIndices;
    // Between a successful BeginStateBlock and EndStateBlock.
    bool recordingStateBlock = false;
    TextureReference boundTextures[kTextureStages];
    BaseTextureCommon* boundTextureParts[kTextureStages] = {};
    // Set by every write into a managed texture of this device (and by a binding of a texture still waiting
    // for its upload), cleared by the draw that found every bound texture uploaded: the draws of a frame in
    // which the game wrote nothing skip the walk over the eight stages.
    std::atomic<bool> boundTexturesMayBeDirty{false};
    ComPtr<IDirect3DStateBlock9> allStateBlock;
    DWORD gameMinFilter[kTextureStages] = {};
    DWORD gameMaxAnisotropy[kTextureStages] = {};
    // The maximum anisotropy last sent to each Direct3D 9 sampler, for the stages whose bit is set in
    // knownMaxAnisotropy: the forced filtering sends it with every minification filter, mostly unchanged.
    DWORD sentMaxAnisotropy[kTextureStages] = {};
    uint32_t knownMaxAnisotropy = 0;
    d8::D3DGAMMARAMP gammaRamp = {};
    bool rampNotIdentity = false;
    SharedState* sharedState = nullptr;
    int32_t lastSettingsGeneration = 0;
    GetReplacementFn replacementLookup = nullptr;

    // ---- Draw path and resources (Device8States.cpp, Device8Draw.cpp, Device8Copy.cpp) ----
    // The anchor every resource wrapper shares with the device, cleared when the device goes.
    const DeviceAnchorPtr& Anchor() const { return anchor.Get(); }
    // CopyRects; opaqueAlpha lets an X8R8G8B8 source fill an A8R8G8B8 destination (the front-buffer read).
    HRESULT CopySurfaceRects(Surface8* source, const RECT* rects, UINT count, Surface8* destination,
                             const POINT* points, bool opaqueAlpha);
    // The state blocks the game made, by token.
    StateBlockTable stateBlocks;

private:
    ~Device8();

    // Drops one bound texture wrapper and unbinds the stage on Direct3D 9.
    void UnbindTexture(DWORD stage);

    // Draw path helpers.
    void RememberStageTexture(DWORD stage, IDirect3DBaseTexture8* texture, BaseTextureCommon* part);
    void RereadBoundTextures();
    // Takes the bindings from what Direct3D 9 has bound (after a state block or a Reset changed it, or a
    // UP draw unbound stream 0 and the indices).
    void RereadBoundBuffers(UINT streams);
    // After a draw from the game's memory reached Direct3D 9: what it left bound.
    void TakeUserPointerUnbinding(HRESULT result, bool indexed);
    bool MultiSampleAvailable(d8::D3DFORMAT format, d8::D3DMULTISAMPLE_TYPE type) const;
    void UploadBoundTextures() {
        if (boundTexturesMayBeDirty.load(std::memory_order_acquire)) UploadDirtyBoundTextures();
    }
    void UploadDirtyBoundTextures();
    // What a draw from the game's memory unbinds, for the draws that never reach Direct3D 9.
    void ForgetUserPointerStreams(bool indexed);
    // Sets a sampler's maximum anisotropy unless Direct3D 9 is known to hold that value already.
    HRESULT SendMaxAnisotropy(DWORD stage, DWORD value);
    // Direct3D 9's state was changed wholesale (a state block applied, a Reset): what the device knew it
    // had sent no longer holds.
    void ForgetSentState();

    // Cleared when the device is destroyed, after the destructor has released what it holds.
    DeviceAnchorOwner anchor{this};
};

// The identity gamma ramp: entry i is i * 257 in all three channels.
void SetIdentityRamp(d8::D3DGAMMARAMP& ramp);
bool IsIdentityRamp(const d8::D3DGAMMARAMP& ramp);

}  // namespace kelvane::d3d8
