// Stand-in D3DDrv.dll: the render device's upload of a font page. Like the engine's render device it reads the
// page's texture data through the render interface's static texture, writes it into a managed Direct3D 8
// texture and draws with it, so that what the core announces on the read reaches the renderer on the write.
#include <windows.h>

#include <d3d8.h>

#include <cstring>
#include <vector>

#include "FontLayout.h"
#include "RenderDevice.h"
#include "StandInCore.h"

using namespace standin;

namespace {

// Uploads font pages into Direct3D 8 textures, draws them and reads the result back, one exported
// call per step. An upload finds the page's static texture through functions looked up in
// Engine.dll, copies its first mip into a managed texture and returns the position in g_uploaded.
// A draw takes that position and presents; the pixel read then looks at the front buffer, so the
// order is upload, draw, read. Nothing here removes an entry, so a returned index stays valid.
std::vector<IDirect3DTexture8*> g_uploaded;

template <typename T>
T EngineExport(const char* name) {
    // The lookup does not load Engine.dll; it yields null while the module or the export is
    // absent, so callers must check before calling.
    HMODULE engine = GetModuleHandleA("Engine.dll");
    return engine ? reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(engine, name))) : nullptr;
}

// The order must match the vertex format set before drawing: position with rhw, then one texture
// coordinate pair, 24 bytes per vertex.
struct Vertex {
    float x, y, z, rhw;
    float u, v;
};

}  // namespace

extern "C" {

int32_t __cdecl StandInUploadFontPage(const char* font, int32_t page, int32_t mode) {
    using GetUTextureFn = UTexture*(STANDIN_THISCALL*)(FStaticTexture*);
    using GetTextureDataFn = void(STANDIN_THISCALL*)(FStaticTexture*, int32_t, void*, int32_t, int32_t, int32_t);
    using GetRawTextureDataFn = void*(STANDIN_THISCALL*)(FStaticTexture*, int32_t);
    auto staticOf = EngineExport<StaticTextureOfPageFn>("StandInStaticTextureOfPage");
    auto getUTexture = EngineExport<GetUTextureFn>("?GetUTexture@FStaticTexture@@UAEPAVUTexture@@XZ");
    auto getData = EngineExport<GetTextureDataFn>("?GetTextureData@FStaticTexture@@UAEXHPAXHW4ETextureFormat@@H@Z");
    auto getRaw = EngineExport<GetRawTextureDataFn>("?GetRawTextureData@FStaticTexture@@UAEPAXH@Z");
    IDirect3DDevice8* device = StandInDevice8();
    FStaticTexture* source = staticOf ? staticOf(font, page) : nullptr;
    // One missing export, device or page ends the upload before anything is created, whichever
    // mode was asked for.
    if (!device || !source || !getUTexture || !getData || !getRaw) return -1;
    const FMipmap& mip = static_cast<const FMipmap*>(getUTexture(source)->Mips.Data)[0];
    IDirect3DTexture8* texture = nullptr;
    if (FAILED(
            device->CreateTexture(UINT(mip.USize), UINT(mip.VSize), 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture)))
        return -1;
    D3DLOCKED_RECT locked = {};
    if (SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0))) {
        if (mode == 0) {
            // The engine writes straight into the locked texture, so it gets the texture's pitch
            // as its stride.
            getData(source, 0, locked.pBits, locked.Pitch, kTextureFormatBgra8, 0);
        } else {
            const auto* data = static_cast<const uint8_t*>(getRaw(source, 0));
            // Source rows are packed but locked rows may be padded, hence a copy per row: for a
            // 128-pixel-wide page, row 1 is read at byte 512 and written at one Pitch.
            for (int32_t y = 0; data && y < mip.VSize; ++y)
                memcpy(static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch, data + size_t(y) * mip.USize * 4,
                       size_t(mip.USize) * 4);
        }
        texture->UnlockRect(0);
    }
    g_uploaded.push_back(texture);
    return int32_t(g_uploaded.size() - 1);
}

int32_t __cdecl StandInDrawUploaded(int32_t index) {
    IDirect3DDevice8* device = StandInDevice8();
    if (!device || index < 0 || size_t(index) >= g_uploaded.size()) return 0;
    D3DSURFACE_DESC desc = {};
    IDirect3DSurface8* back = nullptr;
    if (FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back))) return 0;
    back->GetDesc(&desc);
    back->Release();
    const float w = float(desc.Width), h = float(desc.Height);
    // Direct3D 8 puts pixel centres on whole coordinates, so the half-pixel shift lines texels up
    // with pixels. A 640-pixel-wide target is covered from -0.5 to 639.5.
    const Vertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1, 0, 0},
                            {w - 0.5f, -0.5f, 0.5f, 1, 1, 0},
                            {-0.5f, h - 0.5f, 0.5f, 1, 0, 1},
                            {w - 0.5f, h - 0.5f, 0.5f, 1, 1, 1}};
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    // Alpha decides what shows: a texel of alpha 255 hides the blue clear colour, one of alpha 0
    // leaves it as it is.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_TEX1);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    device->SetTexture(0, g_uploaded[size_t(index)]);
    device->BeginScene();
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
    device->EndScene();
    // Unbinding drops the device's reference to the texture, and blending is switched off again
    // below.
    device->SetTexture(0, nullptr);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    return SUCCEEDED(device->Present(nullptr, nullptr, nullptr, nullptr)) ? 1 : 0;
}

uint32_t __cdecl StandInFramePixel(int32_t x, int32_t y) {
    IDirect3DDevice8* device = StandInDevice8();
    IDirect3DSurface8* back = nullptr;
    if (!device || FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back))) return 0;
    D3DSURFACE_DESC desc = {};
    back->GetDesc(&desc);
    back->Release();
    IDirect3DSurface8* image = nullptr;
    uint32_t pixel = 0;
    if (x >= 0 && y >= 0 && UINT(x) < desc.Width && UINT(y) < desc.Height &&
        SUCCEEDED(device->CreateImageSurface(desc.Width, desc.Height, D3DFMT_A8R8G8B8, &image))) {
        D3DLOCKED_RECT locked = {};
        // The front buffer holds what was last presented, so this must follow a draw. On failure
        // pixel stays 0.
        if (SUCCEEDED(device->GetFrontBuffer(image)) &&
            SUCCEEDED(image->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            // Rows are Pitch bytes apart and pixels 4 bytes: with a pitch of 2560, x=3 and y=2
            // read at byte 5132.
            pixel = *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                       size_t(y) * locked.Pitch + size_t(x) * 4);
            image->UnlockRect();
        }
        image->Release();
    }
    return pixel;
}

}  // extern "C"
