// Render, texture-stage and sampler states, state blocks, textures, streams, indices and render targets: where
// Direct3D 8 and Direct3D 9 differ, and the forced anisotropic filtering of the settings.
#include <cstring>

#include "../shared/Log.h"
#include "../shared/Settings.h"
#include "BaseTextureCommon.h"
#include "Buffer8.h"
#include "Device8.h"
#include "Surface8.h"
#include "WrapperData.h"

namespace kelvane::d3d8 {

namespace {

// The last Z bias the game set, for every device of the process.
DWORD lastZBias = 0;

// Direct3D 9 dropped these Direct3D 8 render states, so they cannot simply be passed on:
// SetRenderState and GetRenderState catch them by number before the default case.
constexpr DWORD kRsLinePattern = 10;
constexpr DWORD kRsZVisible = 30;
constexpr DWORD kRsEdgeAntialias = 40;
constexpr DWORD kRsZBias = 47;
constexpr DWORD kRsSoftwareVertexProcessing = 153;
constexpr DWORD kRsPatchSegments = 164;
// The device creation flag for mixed vertex processing, tested in behaviorFlags before the
// software/hardware switch is passed on.
constexpr DWORD kMixedVertexProcessing = 0x80;

// These two states are singled out because the forced filtering may send Direct3D 9 something
// other than what the game asked for, so the game's own values are kept beside them.
constexpr DWORD kTssMinFilter = 17;
constexpr DWORD kTssMaxAnisotropy = 21;

// Direct3D 8 texture-stage state to Direct3D 9 sampler state; 0 for a state that stays a stage state.
D3DSAMPLERSTATETYPE MapSamplerState(DWORD type) {
    // The case numbers are the Direct3D 8 ones, and they have a gap: 22 to 24 stay stage states
    // while 25 is a sampler state again, so a range check with an offset would not do. Sampler
    // states in Direct3D 9 start at 1, which leaves 0 free as the mark for "not a sampler state".
    switch (type) {
    case 13:
        return D3DSAMP_ADDRESSU;
    case 14:
        return D3DSAMP_ADDRESSV;
    case 15:
        return D3DSAMP_BORDERCOLOR;
    case 16:
        return D3DSAMP_MAGFILTER;
    case 17:
        return D3DSAMP_MINFILTER;
    case 18:
        return D3DSAMP_MIPFILTER;
    case 19:
        return D3DSAMP_MIPMAPLODBIAS;
    case 20:
        return D3DSAMP_MAXMIPLEVEL;
    case 21:
        return D3DSAMP_MAXANISOTROPY;
    case 25:
        return D3DSAMP_ADDRESSW;
    default:
        return D3DSAMPLERSTATETYPE(0);
    }
}

// Tells RereadBoundTextures whether a tag read from a bound resource may be treated as a texture
// wrapper.
bool IsTextureType(D3DRESOURCETYPE type) {
    return type == D3DRTYPE_TEXTURE || type == D3DRTYPE_VOLUMETEXTURE || type == D3DRTYPE_CUBETEXTURE;
}

// Returns the anisotropy to force, or 0 for none. A setting of 16 gives 16; 1, 0 and negative
// values all give 0, so callers can test the result as a flag.
DWORD ForcedAnisotropy() {
    const int32_t value = GetSettings().Anisotropy;
    return value > 1 ? DWORD(value) : 0;
}

}  // namespace

// States that Direct3D 9 kept go through with their number unchanged. Those it lacks are
// translated to their nearest counterpart or accepted without effect, so the game sees success
// instead of a refusal.
HRESULT STDMETHODCALLTYPE Device8::SetRenderState(d8::D3DRENDERSTATETYPE State, DWORD Value) {
    switch (DWORD(State)) {
    // Accepted and dropped. GetRenderState answers 0 for these three whatever was set.
    case kRsLinePattern:
    case kRsZVisible:
    case kRsPatchSegments:
        return kD3DOk;
    case kRsEdgeAntialias:
        return device9->SetRenderState(D3DRS_ANTIALIASEDLINEENABLE, Value);
    case kRsZBias: {
        lastZBias = Value;
        // Direct3D 8 takes a whole number where larger means nearer to the viewer, while Direct3D
        // 9 adds a float to the depth, hence the negative factor, about 1/65535 per step. A Z bias
        // of 16 becomes roughly -0.000244.
        const float bias = float(Value) * -1.5259022e-05f;
        DWORD bits = 0;
        // SetRenderState carries a float as its raw bits in a DWORD. A plain conversion would turn
        // such a small fraction into 0.
        memcpy(&bits, &bias, sizeof(bits));
        return device9->SetRenderState(D3DRS_DEPTHBIAS, bits);
    }
    case kRsSoftwareVertexProcessing:
        // A render state in Direct3D 8 but a method of its own in Direct3D 9. The switch has a
        // meaning only on a device made with mixed vertex processing; on others the call succeeds
        // and does nothing.
        if (behaviorFlags & kMixedVertexProcessing) return device9->SetSoftwareVertexProcessing(Value);
        return kD3DOk;
    default:
        return device9->SetRenderState(D3DRENDERSTATETYPE(State), Value);
    }
}

// The counterpart of SetRenderState: translated states are answered in Direct3D 8 terms, so the
// game does not see the values Direct3D 9 holds for them.
HRESULT STDMETHODCALLTYPE Device8::GetRenderState(d8::D3DRENDERSTATETYPE State, DWORD* pValue) {
    if (!pValue) return kInvalidCall;
    switch (DWORD(State)) {
    case kRsLinePattern:
    case kRsZVisible:
    case kRsPatchSegments:
        *pValue = 0;
        return kD3DOk;
    case kRsEdgeAntialias:
        device9->GetRenderState(D3DRS_ANTIALIASEDLINEENABLE, pValue);
        return kD3DOk;
    // Answered from the stored whole number, since Direct3D 9 holds only the scaled negative
    // float.
    case kRsZBias:
        *pValue = lastZBias;
        return kD3DOk;
    case kRsSoftwareVertexProcessing:
        *pValue = device9->GetSoftwareVertexProcessing();
        return kD3DOk;
    default:
        return device9->GetRenderState(D3DRENDERSTATETYPE(State), pValue);
    }
}

// Splits the Direct3D 8 stage states into Direct3D 9 stage and sampler states. The minification
// filter and the maximum anisotropy depend on each other once filtering is forced, so each is
// handled with the other's last game value in view.
HRESULT STDMETHODCALLTYPE Device8::SetTextureStageState(DWORD Stage, d8::D3DTEXTURESTAGESTATETYPE Type, DWORD Value) {
    // Guards the per-stage arrays below, which have eight entries, as well as the bit shift in
    // SendMaxAnisotropy.
    if (Stage >= kTextureStages) return kInvalidCall;
    const D3DSAMPLERSTATETYPE sampler = MapSamplerState(DWORD(Type));
    if (sampler == 0) return device9->SetTextureStageState(Stage, D3DTEXTURESTAGESTATETYPE(Type), Value);
    if (DWORD(Type) == kTssMinFilter) {
        gameMinFilter[Stage] = Value;
        const DWORD forced = ForcedAnisotropy();
        // Only linear minification is raised to anisotropic; point filtering stays as the game
        // chose it. With a setting of 16, a linear request sends 16 and the anisotropic filter,
        // while GetTextureStageState still reports linear.
        if (forced && Value == D3DTEXF_LINEAR) {
            SendMaxAnisotropy(Stage, forced);
            return device9->SetSamplerState(Stage, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
        }
        // An earlier forced filter may have left its own maximum in the sampler, so the game's
        // value goes back in before its filter. A stored 0 means the game has set none, and 1 is
        // sent instead.
        SendMaxAnisotropy(Stage, gameMaxAnisotropy[Stage] ? gameMaxAnisotropy[Stage] : 1);
        return device9->SetSamplerState(Stage, D3DSAMP_MINFILTER, Value);
    }
    if (DWORD(Type) == kTssMaxAnisotropy) {
        gameMaxAnisotropy[Stage] = Value;
        // The forced value stays in place and the game's is only remembered. If the game sets 4
        // while 16 is forced, the sampler keeps 16; the 4 is sent once the game picks a filter
        // that is not linear.
        if (ForcedAnisotropy() && gameMinFilter[Stage] == D3DTEXF_LINEAR) return kD3DOk;
        return SendMaxAnisotropy(Stage, Value);
    }
    return device9->SetSamplerState(Stage, sampler, Value);
}

HRESULT Device8::SendMaxAnisotropy(DWORD stage, DWORD value) {
    // While a state block records, every value goes into the block, and the device's own stays as it was.
    if (recordingStateBlock) return device9->SetSamplerState(stage, D3DSAMP_MAXANISOTROPY, value);
    // One bit for each stage: stage 3 uses 0x8. The stored value counts only while its bit is set.
    const uint32_t bit = 1u << stage;
    if ((knownMaxAnisotropy & bit) && sentMaxAnisotropy[stage] == value) return kD3DOk;
    const HRESULT result = device9->SetSamplerState(stage, D3DSAMP_MAXANISOTROPY, value);
    if (SUCCEEDED(result)) {
        sentMaxAnisotropy[stage] = value;
        knownMaxAnisotropy |= bit;
    } else {
        // After a failure the sampler's value is no longer taken as known, so the next call sends
        // even a value equal to the last one.
        knownMaxAnisotropy &= ~bit;
    }
    return result;
}

void Device8::ForgetSentState() {
    // Clearing the bits is enough: SendMaxAnisotropy ignores the values in sentMaxAnisotropy until
    // a new send succeeds.
    knownMaxAnisotropy = 0;
    shaders.ForgetBoundShader();
}

// The filter and the anisotropy come from what the game set, not from the sampler, so forced
// filtering stays invisible to a game that saves and restores its states.
HRESULT STDMETHODCALLTYPE Device8::GetTextureStageState(DWORD Stage, d8::D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) {
    if (!pValue || Stage >= kTextureStages) return kInvalidCall;
    const D3DSAMPLERSTATETYPE sampler = MapSamplerState(DWORD(Type));
    if (sampler == 0) return device9->GetTextureStageState(Stage, D3DTEXTURESTAGESTATETYPE(Type), pValue);
    if (DWORD(Type) == kTssMinFilter) {
        *pValue = gameMinFilter[Stage];
        return kD3DOk;
    }
    if (DWORD(Type) == kTssMaxAnisotropy) {
        *pValue = gameMaxAnisotropy[Stage];
        return kD3DOk;
    }
    return device9->GetSamplerState(Stage, sampler, pValue);
}

// Keeps the device's record of a stage in step with Direct3D 9, for SetTexture and for
// RereadBoundTextures. The wrapper and its common part must change together, because
// UploadDirtyBoundTextures walks the parts while GetTexture returns the wrapper.
void Device8::RememberStageTexture(DWORD stage, IDirect3DBaseTexture8* texture, BaseTextureCommon* part) {
    // Bound by a state block (never uploaded on the way), or its upload failed: the next draw uploads it.
    if (part && part->UploadPending()) boundTexturesMayBeDirty.store(true, std::memory_order_release);
    // The same texture is already held, so it is not held a second time.
    if (texture == boundTextures[stage].Get()) {
        boundTextureParts[stage] = part;
        return;
    }
    boundTextures[stage].Hold(texture, part);
    boundTextureParts[stage] = part;
}

HRESULT STDMETHODCALLTYPE Device8::SetTexture(DWORD Stage, d8::IDirect3DBaseTexture8* pTexture) {
    if (Stage >= kTextureStages) return kInvalidCall;
    // Binding the texture a stage already has reuses the stored part and spares the lookup.
    BaseTextureCommon* part = (pTexture && pTexture == boundTextures[Stage].Get()) ? boundTextureParts[Stage]
                                                                                   : CommonPartOf(pTexture);
    // The upload comes before the binding, and also before RememberStageTexture asks whether
    // anything is still pending: only a failed upload then marks the stages for another try.
    if (part) part->FlushUpload();
    // While a state block records, the texture only goes into the block: the stage keeps its texture.
    if (!recordingStateBlock) RememberStageTexture(Stage, pTexture, part);
    return device9->SetTexture(Stage, part ? part->BindTarget() : nullptr);
}

HRESULT STDMETHODCALLTYPE Device8::GetTexture(DWORD Stage, d8::IDirect3DBaseTexture8** ppTexture) {
    // Answered from the device's own record, as what Direct3D 9 has bound is the part's bind
    // target, not the wrapper the game knows. The caller receives a reference of its own; an empty
    // stage gives null and D3D_OK.
    if (!ppTexture || Stage >= kTextureStages) return kInvalidCall;
    *ppTexture = boundTextures[Stage].Get();
    if (BaseTextureCommon* part = boundTextureParts[Stage]) {
        part->AddRefWrapper();
    } else if (*ppTexture) {
        (*ppTexture)->AddRef();
    }
    return kD3DOk;
}

HRESULT STDMETHODCALLTYPE Device8::CreateStateBlock(d8::D3DSTATEBLOCKTYPE Type, DWORD* pToken) {
    if (!pToken) return kInvalidCall;
    IDirect3DStateBlock9* block = nullptr;
    // When no block was made the token is 0, and the Direct3D 9 error is passed on.
    const HRESULT result = device9->CreateStateBlock(D3DSTATEBLOCKTYPE(Type), &block);
    *pToken = (SUCCEEDED(result) && block) ? stateBlocks.Add(block) : 0;
    return result;
}

HRESULT STDMETHODCALLTYPE Device8::BeginStateBlock() {
    const HRESULT result = device9->BeginStateBlock();
    // The flag follows success only. It makes the setters leave the records of bound textures and
    // buffers alone, since their calls go into the block and not to the device.
    if (SUCCEEDED(result)) {
        recordingStateBlock = true;
        shaders.SetRecording(true);
    }
    return result;
}

HRESULT STDMETHODCALLTYPE Device8::EndStateBlock(DWORD* pToken) {
    // A null token is refused before Direct3D 9 is asked to end the block, so the recording stays
    // open for a later call.
    if (!pToken) return kInvalidCall;
    IDirect3DStateBlock9* block = nullptr;
    const HRESULT result = device9->EndStateBlock(&block);
    // Cleared whatever EndStateBlock answered, so that later bindings are recorded as the device's
    // own again.
    recordingStateBlock = false;
    shaders.SetRecording(false);
    *pToken = (SUCCEEDED(result) && block) ? stateBlocks.Add(block) : 0;
    return result;
}

HRESULT STDMETHODCALLTYPE Device8::CaptureStateBlock(DWORD Token) {
    IDirect3DStateBlock9* block = stateBlocks.Find(Token);
    if (!block) return kInvalidCall;
    // Capturing copies the device's state into the block and changes nothing on the device, so no
    // record has to be read back here.
    return block->Capture();
}

HRESULT STDMETHODCALLTYPE Device8::DeleteStateBlock(DWORD Token) {
    return stateBlocks.Remove(Token) ? kD3DOk : kInvalidCall;
}

HRESULT STDMETHODCALLTYPE Device8::ApplyStateBlock(DWORD Token) {
    IDirect3DStateBlock9* block = stateBlocks.Find(Token);
    if (!block) return kInvalidCall;
    // The block changes bindings without passing through the setters. What the device remembers is
    // therefore dropped and read back from Direct3D 9, even if Apply reports a failure.
    const HRESULT result = block->Apply();
    ForgetSentState();
    RereadBoundTextures();
    RereadBoundBuffers(kVertexStreams);
    shaders.RereadCurrent();
    return result;
}

// Rebuilds the record of the eight stages from what Direct3D 9 has bound, going from each texture
// back to its wrapper by its tag.
void Device8::RereadBoundTextures() {
    for (DWORD stage = 0; stage < kTextureStages; ++stage) {
        IDirect3DBaseTexture9* texture9 = nullptr;
        device9->GetTexture(stage, &texture9);
        IDirect3DBaseTexture8* wrapper = nullptr;
        if (texture9) {
            // The type is read first, because TakeWrapperTag gives up the reference that the
            // getter took. With an empty stage or another resource type the wrapper stays null,
            // and the stage is recorded as empty.
            const bool isTexture = IsTextureType(texture9->GetType());
            void* tag = TakeWrapperTag(texture9);
            if (isTexture) wrapper = static_cast<IDirect3DBaseTexture8*>(tag);
        }
        if (wrapper == boundTextures[stage].Get()) continue;
        RememberStageTexture(stage, wrapper, CommonPartOf(wrapper));
    }
}

HRESULT STDMETHODCALLTYPE Device8::SetStreamSource(UINT StreamNumber, d8::IDirect3DVertexBuffer8* pStreamData,
                                                   UINT Stride) {
    auto* wrapper = static_cast<VertexBuffer8*>(pStreamData);
    // Direct3D 8 has no stream offset, so 0 is passed. A null buffer unbinds the stream.
    const HRESULT result = device9->SetStreamSource(StreamNumber, wrapper ? wrapper->Buffer9() : nullptr, 0, Stride);
    // While a state block records, the buffer only goes into the block: the stream keeps its buffer.
    if (SUCCEEDED(result) && !recordingStateBlock && StreamNumber < kVertexStreams)
        boundStreams[StreamNumber].Reset(wrapper);
    return result;
}

HRESULT STDMETHODCALLTYPE Device8::GetStreamSource(UINT StreamNumber, d8::IDirect3DVertexBuffer8** ppStreamData,
                                                   UINT* pStride) {
    if (!ppStreamData || !pStride) return kInvalidCall;
    IDirect3DVertexBuffer9* buffer = nullptr;
    UINT offset = 0;
    const HRESULT result = device9->GetStreamSource(StreamNumber, &buffer, &offset, pStride);
    if (FAILED(result)) return result;
    // Maps the Direct3D 9 buffer back to the wrapper the game made. The getter's reference went to
    // the Direct3D 9 object, so the wrapper needs a separate one for the caller.
    auto* wrapper = static_cast<IDirect3DVertexBuffer8*>(TakeWrapperTag(buffer));
    if (wrapper) wrapper->AddRef();
    *ppStreamData = wrapper;
    return kD3DOk;
}

HRESULT STDMETHODCALLTYPE Device8::SetIndices(d8::IDirect3DIndexBuffer8* pIndexData, UINT BaseVertexIndex) {
    // Direct3D 9 takes the base vertex index with each draw, not with the indices, so it is kept
    // here for DrawIndexedPrimitive. With a base of 100, index 5 reads vertex 105.
    baseVertexIndex = INT(BaseVertexIndex);
    auto* wrapper = static_cast<IndexBuffer8*>(pIndexData);
    const HRESULT result = device9->SetIndices(wrapper ? wrapper->Buffer9() : nullptr);
    if (SUCCEEDED(result) && !recordingStateBlock) boundIndices.Reset(wrapper);
    return result;
}

namespace {

// The wrapper of a buffer that a Direct3D 9 getter handed out, whose reference is dropped. The buffer the
// device already holds is known without reading its tag; only another one is mapped back.
template <typename Buffer, typename Buffer9>
Buffer* HeldOrMapped(const BufferBinding<Buffer>& held, Buffer9* buffer9) {
    // The held binding keeps the buffer alive, so the getter's extra reference can go at once. The
    // returned wrapper carries no new reference for the caller.
    if (buffer9 && held.Get() && held.Get()->Buffer9() == buffer9) {
        buffer9->Release();
        return held.Get();
    }
    return static_cast<Buffer*>(TakeWrapperTag(buffer9));
}

}  // namespace

// Callers pass 1 after a draw from the game's memory, which touches only stream 0, and
// kVertexStreams after a state block. The index buffer is read back in both cases.
void Device8::RereadBoundBuffers(UINT streams) {
    // While a state block records, what Direct3D 9 reports may be the block's, not the device's.
    if (recordingStateBlock) return;
    for (UINT stream = 0; stream < streams && stream < kVertexStreams; ++stream) {
        IDirect3DVertexBuffer9* buffer = nullptr;
        UINT offset = 0, stride = 0;
        // A failed query counts as nothing bound, which releases the old binding.
        if (FAILED(device9->GetStreamSource(stream, &buffer, &offset, &stride))) buffer = nullptr;
        boundStreams[stream].Reset(HeldOrMapped(boundStreams[stream], buffer));
    }
    IDirect3DIndexBuffer9* indices = nullptr;
    if (FAILED(device9->GetIndices(&indices))) indices = nullptr;
    boundIndices.Reset(HeldOrMapped(boundIndices, indices));
}

HRESULT STDMETHODCALLTYPE Device8::GetIndices(d8::IDirect3DIndexBuffer8** ppIndexData, UINT* pBaseVertexIndex) {
    if (!ppIndexData || !pBaseVertexIndex) return kInvalidCall;
    IDirect3DIndexBuffer9* buffer = nullptr;
    const HRESULT result = device9->GetIndices(&buffer);
    if (FAILED(result)) return result;
    auto* wrapper = static_cast<IDirect3DIndexBuffer8*>(TakeWrapperTag(buffer));
    if (wrapper) wrapper->AddRef();
    *ppIndexData = wrapper;
    *pBaseVertexIndex = UINT(baseVertexIndex);
    return kD3DOk;
}

// A null render target keeps the current one, while a null depth surface removes the depth buffer.
// The checks come before the first change, so a refusal here leaves both bindings as they were.
HRESULT STDMETHODCALLTYPE Device8::SetRenderTarget(d8::IDirect3DSurface8* pRenderTarget,
                                                   d8::IDirect3DSurface8* pNewZStencil) {
    Surface8* const renderTarget = Surface8::FromGame(pRenderTarget);
    Surface8* const depthStencil = Surface8::FromGame(pNewZStencil);
    // FromGame gives null for a surface it does not recognise, so the arguments are compared as
    // well: null from the game is a valid request, a foreign surface is not.
    if ((pRenderTarget && !renderTarget) || (pNewZStencil && !depthStencil)) {
        Log("SetRenderTarget refused: a surface that is not one of this renderer's");
        return kInvalidCall;
    }
    // Direct3D 8 refuses, before it changes anything, a depth surface smaller than the render target it is to
    // serve (the one given, or the current one); Direct3D 9 would take it.
    if (depthStencil) {
        // Holds the reference on the current target while its size is read through the plain
        // pointer below.
        ComPtr<IDirect3DSurface9> current;
        IDirect3DSurface9* target = nullptr;
        if (renderTarget) {
            target = renderTarget->surface.Get();
        } else if (SUCCEEDED(device9->GetRenderTarget(0, current.Put()))) {
            target = current.Get();
        }
        D3DSURFACE_DESC targetDesc = {};
        D3DSURFACE_DESC depthDesc = {};
        IDirect3DSurface9* depth = depthStencil->surface.Get();
        // Either dimension alone is enough to refuse: a 1024x768 depth surface fails for a
        // 1280x720 target because of its width. If a description cannot be read, the check is
        // skipped and Direct3D 9 decides.
        if (target && depth && SUCCEEDED(target->GetDesc(&targetDesc)) && SUCCEEDED(depth->GetDesc(&depthDesc)) &&
            (depthDesc.Width < targetDesc.Width || depthDesc.Height < targetDesc.Height))
            return kInvalidCall;
    }
    if (renderTarget) {
        const HRESULT result = device9->SetRenderTarget(0, renderTarget->surface.Get());
        // Returning here leaves the old depth surface bound beside the old target.
        if (FAILED(result)) return result;
    }
    return device9->SetDepthStencilSurface(depthStencil ? depthStencil->surface.Get() : nullptr);
}

HRESULT STDMETHODCALLTYPE Device8::GetRenderTarget(d8::IDirect3DSurface8** ppRenderTarget) {
    if (!ppRenderTarget) return kInvalidCall;
    IDirect3DSurface9* surface = nullptr;
    const HRESULT result = device9->GetRenderTarget(0, &surface);
    if (FAILED(result)) return result;
    auto* wrapper = static_cast<Surface8*>(TakeWrapperTag(surface));
    // The bound surface has no wrapper that could be handed to the game.
    if (!wrapper) return kNotFound;
    wrapper->AddRef();
    *ppRenderTarget = wrapper;
    return kD3DOk;
}

HRESULT STDMETHODCALLTYPE Device8::GetDepthStencilSurface(d8::IDirect3DSurface8** ppZStencilSurface) {
    if (!ppZStencilSurface) return kInvalidCall;
    IDirect3DSurface9* surface = nullptr;
    // Having no depth surface is an ordinary state: the game gets null and the not-found code.
    if (FAILED(device9->GetDepthStencilSurface(&surface)) || !surface) {
        *ppZStencilSurface = nullptr;
        return kNotFound;
    }
    auto* wrapper = static_cast<Surface8*>(TakeWrapperTag(surface));
    if (!wrapper) return kNotFound;
    wrapper->AddRef();
    *ppZStencilSurface = wrapper;
    return kD3DOk;
}

}  // namespace kelvane::d3d8
