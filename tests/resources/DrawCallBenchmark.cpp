// CPU cost per draw call of the renderer against the same calls made directly on Direct3D 9Ex, in one process:
// scenes of 2,000 draws per frame with their texture, render-state and stage-state changes (see kScenes), both
// paths alive at once and run in short alternating rounds. Only the time between BeginScene and EndScene
// counts; Present is outside.
//
// Both paths draw the same picture. The renderer forces anisotropic filtering from its settings on every stage
// the game filters linearly; the direct path asks Direct3D 9 for that same filtering, as a Direct3D 9 game with
// that setting would, so that the figures are the layer's own cost and not the cost of sharper textures.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "renderer/D3D8Interfaces.h"

using namespace kelvane::d3d8;

namespace {

constexpr UINT kSize = 256;
constexpr int kDrawsPerFrame = 2000;
constexpr int kRounds = 60;
constexpr int kFramesPerRound = 5;
constexpr int kWarmupFrames = 5;
constexpr int kTextures = 4;
constexpr int kQuads = 16;
constexpr DWORD kFvf = 0x144;  // XYZRHW | DIFFUSE | TEX1

struct Vertex {
    float x, y, z, rhw;
    DWORD color;
    float u, v;
};

void FillQuads(Vertex* vertices) {
    for (int q = 0; q < kQuads; ++q) {
        const float left = float((q % 4) * 64), top = float((q / 4) * 64);
        const float right = left + 64, bottom = top + 64;
        const DWORD color = 0xFF000000u | DWORD(q * 0x0F0F0F);
        vertices[q * 4 + 0] = {left, top, 0.5f, 1, color, 0, 0};
        vertices[q * 4 + 1] = {right, top, 0.5f, 1, color, 1, 0};
        vertices[q * 4 + 2] = {left, bottom, 0.5f, 1, color, 0, 1};
        vertices[q * 4 + 3] = {right, bottom, 0.5f, 1, color, 1, 1};
    }
}

// The thread's own CPU time would leave out other programs' turns on a loaded machine, but the system counts it
// in scheduler ticks, far too coarse for rounds of a few frames; the performance counter is exact, and the
// interleaved rounds with their median keep the other programs' turns out of the figures.
double Seconds() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return double(f.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) / frequency;
}

HWND MakeWindow(const wchar_t* title) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"DrawCallBenchmark";
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, L"DrawCallBenchmark", title, WS_POPUP | WS_VISIBLE, 0, 0, kSize, kSize, nullptr, nullptr,
                           windowClass.hInstance, nullptr);
}

// The scenes. Each is drawn the same way on both paths: the Direct3D 9 calls a game would make for the same
// picture against the Direct3D 8 calls the renderer translates.
enum class Scene {
    // Per draw: one texture, a render state, two stage states (one of them a sampler state), a stream source
    // every eighth draw, DrawPrimitive.
    Textured,
    // What a Direct3D 8 game of this age draws per mesh section: textures on two stages, 4 render states,
    // 4 stage states, stream source, indices with a base vertex index and FVF, DrawIndexedPrimitive.
    IndexedTwoStages,
    // Per draw from the game's own memory: one texture, the FVF, a render state, a stage state, DrawPrimitiveUP
    // (with an index buffer left bound by earlier indexed draws, as in a game's frame).
    UserPointer,
};

template <typename Kind>
struct Named {
    Kind kind;
    const char* name;
};

constexpr Named<Scene> kScenes[] = {
    {Scene::Textured, "textured DrawPrimitive (1 stage, 1 render state, 2 stage states)"},
    {Scene::IndexedTwoStages,
     "indexed, two textured stages (2 SetTexture, 4 render states, 4 stage states, stream + indices + FVF, "
     "DrawIndexedPrimitive)"},
    {Scene::UserPointer, "DrawPrimitiveUP (1 SetTexture, FVF, 1 render state, 1 stage state)"},
};

// The calls of the scenes one kind at a time, for the split of the cost per call kind: each run makes
// kCallsPerRun calls of one kind (and nothing else) between BeginScene and EndScene.
enum class Call {
    SetTexture,
    SetRenderState,
    StageState,
    MinFilter,
    StreamSource,
    Indices,
    Fvf,
    DrawPrimitive,
    DrawIndexedPrimitive,
    DrawPrimitiveUP,
};

constexpr Named<Call> kCalls[] = {
    {Call::SetTexture, "SetTexture (4 textures in turn)"},
    {Call::SetRenderState, "SetRenderState (TEXTUREFACTOR)"},
    {Call::StageState, "SetTextureStageState (COLOROP)"},
    {Call::MinFilter, "SetTextureStageState (MINFILTER) / SetSamplerState"},
    {Call::StreamSource, "SetStreamSource"},
    {Call::Indices, "SetIndices"},
    {Call::Fvf, "SetVertexShader (FVF) / SetFVF"},
    {Call::DrawPrimitive, "DrawPrimitive"},
    {Call::DrawIndexedPrimitive, "DrawIndexedPrimitive"},
    {Call::DrawPrimitiveUP, "DrawPrimitiveUP"},
};

constexpr int kCallsPerRun = 2000;
constexpr int kCallRounds = 20;

DWORD FloatBits(float value) {
    DWORD bits = 0;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The degree of anisotropy the renderer forces (its settings file beside this program; 16 when there is none),
// or 0 when it forces none.
DWORD ForcedAnisotropy() {
    wchar_t module[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring file(module, length);
    file.erase(file.find_last_of(L"\\/") + 1);
    file += L"Kelvane\\VarnKelvane.ini";
    const int value = std::clamp(int(GetPrivateProfileIntW(L"Graphics", L"Anisotropy", 16, file.c_str())), 1, 16);
    return value > 1 ? DWORD(value) : 0;
}

// The minification filter a Direct3D 9 game sets for the renderer's picture: anisotropic in place of linear
// while anisotropy is forced.
DWORD MinFilter9(DWORD filter, DWORD anisotropy) {
    return anisotropy && filter == D3DTEXF_LINEAR ? DWORD(D3DTEXF_ANISOTROPIC) : filter;
}

struct Direct3D9Resources {
    IDirect3DTexture9* const* textures;
    IDirect3DVertexBuffer9* vertices;
    IDirect3DIndexBuffer9* indices;
    const Vertex* userVertices;
    DWORD anisotropy;
};

// One frame of a scene on Direct3D 9Ex directly; the CPU seconds between BeginScene and EndScene.
double FrameDirect3D9(IDirect3DDevice9Ex* device, Scene scene, const Direct3D9Resources& r) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    const double start = Seconds();
    device->BeginScene();
    for (int draw = 0; draw < kDrawsPerFrame; ++draw) {
        const UINT quad = UINT(draw % kQuads);
        switch (scene) {
        case Scene::Textured:
            if (draw % 8 == 0) device->SetStreamSource(0, r.vertices, 0, sizeof(Vertex));
            device->SetTexture(0, r.textures[draw % kTextures]);
            device->SetRenderState(D3DRS_TEXTUREFACTOR, DWORD(draw * 0x010101));
            device->SetTextureStageState(0, D3DTSS_COLOROP, (draw & 1) ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
            device->SetSamplerState(0, D3DSAMP_MINFILTER,
                                    MinFilter9((draw & 2) ? D3DTEXF_LINEAR : D3DTEXF_POINT, r.anisotropy));
            device->DrawPrimitive(D3DPT_TRIANGLESTRIP, quad * 4, 2);
            break;
        case Scene::IndexedTwoStages:
            device->SetTexture(0, r.textures[draw % kTextures]);
            device->SetTexture(1, r.textures[(draw + 1) % kTextures]);
            device->SetRenderState(D3DRS_TEXTUREFACTOR, DWORD(draw * 0x010101));
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, DWORD(draw & 1));
            device->SetRenderState(D3DRS_ALPHAREF, DWORD(draw & 0xFF));
            device->SetRenderState(D3DRS_DEPTHBIAS, FloatBits(float(draw & 1) * -1.5259022e-05f));
            device->SetTextureStageState(0, D3DTSS_COLOROP, (draw & 1) ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
            device->SetTextureStageState(1, D3DTSS_COLOROP, (draw & 2) ? D3DTOP_MODULATE : D3DTOP_DISABLE);
            device->SetSamplerState(0, D3DSAMP_MINFILTER,
                                    MinFilter9((draw & 4) ? D3DTEXF_LINEAR : D3DTEXF_POINT, r.anisotropy));
            device->SetSamplerState(1, D3DSAMP_ADDRESSU, (draw & 8) ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);
            device->SetStreamSource(0, r.vertices, 0, sizeof(Vertex));
            device->SetIndices(r.indices);
            device->SetFVF(kFvf);
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, INT(quad * 4), 0, 4, 0, 2);
            break;
        case Scene::UserPointer:
            device->SetTexture(0, r.textures[draw % kTextures]);
            device->SetFVF(kFvf);
            device->SetRenderState(D3DRS_TEXTUREFACTOR, DWORD(draw * 0x010101));
            device->SetTextureStageState(0, D3DTSS_COLOROP, (draw & 1) ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
            device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, r.userVertices + quad * 4, sizeof(Vertex));
            break;
        }
    }
    device->EndScene();
    const double seconds = Seconds() - start;
    device->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
    return seconds;
}

struct Direct3D8Resources {
    d8::IDirect3DTexture8* const* textures;
    d8::IDirect3DVertexBuffer8* vertices;
    d8::IDirect3DIndexBuffer8* indices;
    const Vertex* userVertices;
};

// The same frame through the renderer's Direct3D 8 device.
double FrameDirect3D8(IDirect3DDevice8* device, Scene scene, const Direct3D8Resources& r) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    const double start = Seconds();
    device->BeginScene();
    for (int draw = 0; draw < kDrawsPerFrame; ++draw) {
        const UINT quad = UINT(draw % kQuads);
        switch (scene) {
        case Scene::Textured:
            if (draw % 8 == 0) device->SetStreamSource(0, r.vertices, sizeof(Vertex));
            device->SetTexture(0, r.textures[draw % kTextures]);
            device->SetRenderState(d8::D3DRS_TEXTUREFACTOR, DWORD(draw * 0x010101));
            device->SetTextureStageState(0, d8::D3DTSS_COLOROP, (draw & 1) ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
            device->SetTextureStageState(0, d8::D3DTSS_MINFILTER, (draw & 2) ? D3DTEXF_LINEAR : D3DTEXF_POINT);
            device->DrawPrimitive(d8::D3DPT_TRIANGLESTRIP, quad * 4, 2);
            break;
        case Scene::IndexedTwoStages:
            device->SetTexture(0, r.textures[draw % kTextures]);
            device->SetTexture(1, r.textures[(draw + 1) % kTextures]);
            device->SetRenderState(d8::D3DRS_TEXTUREFACTOR, DWORD(draw * 0x010101));
            device->SetRenderState(d8::D3DRS_ALPHABLENDENABLE, DWORD(draw & 1));
            device->SetRenderState(d8::D3DRS_ALPHAREF, DWORD(draw & 0xFF));
            device->SetRenderState(d8::D3DRS_ZBIAS, DWORD(draw & 1));
            device->SetTextureStageState(0, d8::D3DTSS_COLOROP, (draw & 1) ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
            device->SetTextureStageState(1, d8::D3DTSS_COLOROP, (draw & 2) ? D3DTOP_MODULATE : D3DTOP_DISABLE);
            device->SetTextureStageState(0, d8::D3DTSS_MINFILTER, (draw & 4) ? D3DTEXF_LINEAR : D3DTEXF_POINT);
            device->SetTextureStageState(1, d8::D3DTSS_ADDRESSU, (draw & 8) ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);
            device->SetStreamSource(0, r.vertices, sizeof(Vertex));
            device->SetIndices(r.indices, quad * 4);
            device->SetVertexShader(kFvf);
            device->DrawIndexedPrimitive(d8::D3DPT_TRIANGLELIST, 0, 4, 0, 2);
            break;
        case Scene::UserPointer:
            device->SetTexture(0, r.textures[draw % kTextures]);
            device->SetVertexShader(kFvf);
            device->SetRenderState(d8::D3DRS_TEXTUREFACTOR, DWORD(draw * 0x010101));
            device->SetTextureStageState(0, d8::D3DTSS_COLOROP, (draw & 1) ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
            device->DrawPrimitiveUP(d8::D3DPT_TRIANGLESTRIP, 2, r.userVertices + quad * 4, sizeof(Vertex));
            break;
        }
    }
    device->EndScene();
    const double seconds = Seconds() - start;
    device->Present(nullptr, nullptr, nullptr, nullptr);
    return seconds;
}

// Two triangles per quad, as indices into the quad's own four vertices (the base vertex index picks the quad).
constexpr WORD kQuadIndices[6] = {0, 1, 2, 2, 1, 3};

void FillTexel(BYTE* bits, DWORD color) { memcpy(bits, &color, 4); }

// The fastest of the runs of one call kind, in seconds: each run makes kCallsPerRun calls between its start
// (which begins the scene) and its end (which ends the scene and presents).
template <typename Start, typename Each, typename End>
double FastestCallRuns(int runs, Start start, Each each, End end) {
    double fastest = 1e30;
    for (int run = 0; run < runs; ++run) {
        start();
        const double begin = Seconds();
        for (int i = 0; i < kCallsPerRun; ++i) each(i);
        fastest = std::min(fastest, Seconds() - begin);
        end();
    }
    return fastest;
}

// Direct3D 9Ex directly: default-pool textures filled through a system-memory copy, as the renderer does.
class DirectPath {
public:
    bool Open(HWND window) {
        if (FAILED(Direct3DCreate9Ex(kD3D9SdkVersion, &direct3D_))) return false;
        D3DPRESENT_PARAMETERS parameters = {};
        parameters.BackBufferWidth = kSize;
        parameters.BackBufferHeight = kSize;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.BackBufferCount = 1;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.hDeviceWindow = window;
        parameters.Windowed = TRUE;
        parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        if (FAILED(direct3D_->CreateDeviceEx(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                             D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, nullptr, &device_)))
            return false;
        for (int t = 0; t < kTextures; ++t) {
            IDirect3DTexture9* staging = nullptr;
            device_->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &staging, nullptr);
            D3DLOCKED_RECT locked = {};
            staging->LockRect(0, &locked, nullptr, 0);
            FillTexel(static_cast<BYTE*>(locked.pBits), 0xFF000000u | DWORD(0x3F << (t * 6)));
            staging->UnlockRect(0);
            device_->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &textures_[t], nullptr);
            device_->UpdateTexture(staging, textures_[t]);
            staging->Release();
        }
        device_->CreateVertexBuffer(sizeof(Vertex) * kQuads * 4, D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_DEFAULT, &buffer_,
                                    nullptr);
        void* data = nullptr;
        buffer_->Lock(0, 0, &data, 0);
        FillQuads(static_cast<Vertex*>(data));
        buffer_->Unlock();
        device_->CreateIndexBuffer(sizeof(kQuadIndices), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indices_,
                                   nullptr);
        indices_->Lock(0, 0, &data, 0);
        memcpy(data, kQuadIndices, sizeof(kQuadIndices));
        indices_->Unlock();
        FillQuads(userVertices_);
        device_->SetFVF(kFvf);
        for (DWORD stage = 0; stage < 2; ++stage) {
            if (anisotropy_) device_->SetSamplerState(stage, D3DSAMP_MAXANISOTROPY, anisotropy_);
            device_->SetSamplerState(stage, D3DSAMP_MINFILTER, MinFilter9(D3DTEXF_LINEAR, anisotropy_));
        }
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device_->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
        return true;
    }
    // What the scene expects bound before its first draw.
    void Prepare(Scene scene) {
        device_->SetIndices(scene == Scene::UserPointer ? indices_ : nullptr);
        device_->SetTexture(1, nullptr);
        device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    }
    // The fastest of the frames: a frame the machine interrupted only ever takes longer.
    double Run(Scene scene, int frames) {
        const Direct3D9Resources resources = {textures_, buffer_, indices_, userVertices_, anisotropy_};
        double fastest = 1e30;
        for (int frame = 0; frame < frames; ++frame)
            fastest = std::min(fastest, FrameDirect3D9(device_, scene, resources));
        return fastest;
    }
    // The fastest of the runs of one call kind, in seconds per run.
    double TimeCalls(Call call, int runs) {
        return FastestCallRuns(
            runs,
            [&] {
                device_->SetStreamSource(0, buffer_, 0, sizeof(Vertex));
                device_->SetIndices(indices_);
                device_->BeginScene();
            },
            [&](int i) {
                const UINT quad = UINT(i % kQuads);
                switch (call) {
                case Call::SetTexture:
                    device_->SetTexture(0, textures_[i % kTextures]);
                    break;
                case Call::SetRenderState:
                    device_->SetRenderState(D3DRS_TEXTUREFACTOR, DWORD(i * 0x010101));
                    break;
                case Call::StageState:
                    device_->SetTextureStageState(0, D3DTSS_COLOROP, (i & 1) ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
                    break;
                case Call::MinFilter:
                    device_->SetSamplerState(0, D3DSAMP_MINFILTER,
                                             MinFilter9((i & 2) ? D3DTEXF_LINEAR : D3DTEXF_POINT, anisotropy_));
                    break;
                case Call::StreamSource:
                    device_->SetStreamSource(0, buffer_, 0, sizeof(Vertex));
                    break;
                case Call::Indices:
                    device_->SetIndices(indices_);
                    break;
                case Call::Fvf:
                    device_->SetFVF(kFvf);
                    break;
                case Call::DrawPrimitive:
                    device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, quad * 4, 2);
                    break;
                case Call::DrawIndexedPrimitive:
                    // Base vertex 0, as the renderer's run binds its indices with (a base vertex that changes
                    // is a state change of its own).
                    device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
                    break;
                case Call::DrawPrimitiveUP:
                    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, userVertices_ + quad * 4, sizeof(Vertex));
                    break;
                }
            },
            [&] {
                device_->EndScene();
                device_->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
            });
    }
    ~DirectPath() {
        if (device_) {
            device_->SetStreamSource(0, nullptr, 0, 0);
            device_->SetIndices(nullptr);
            device_->SetTexture(0, nullptr);
            device_->SetTexture(1, nullptr);
        }
        if (indices_) indices_->Release();
        if (buffer_) buffer_->Release();
        for (IDirect3DTexture9* texture : textures_)
            if (texture) texture->Release();
        if (device_) device_->Release();
        if (direct3D_) direct3D_->Release();
    }

private:
    IDirect3D9Ex* direct3D_ = nullptr;
    IDirect3DDevice9Ex* device_ = nullptr;
    IDirect3DTexture9* textures_[kTextures] = {};
    IDirect3DVertexBuffer9* buffer_ = nullptr;
    IDirect3DIndexBuffer9* indices_ = nullptr;
    Vertex userVertices_[kQuads * 4] = {};
    const DWORD anisotropy_ = ForcedAnisotropy();
};

// Through the renderer library, loaded the way the game loads it.
class RendererPath {
public:
    bool Open(HWND window, HMODULE renderer) {
        using CreateFn = IDirect3D8*(WINAPI*)(UINT);
        auto create = reinterpret_cast<CreateFn>(reinterpret_cast<void*>(GetProcAddress(renderer, "Direct3DCreate8")));
        if (!create) return false;
        direct3D_ = create(220);
        if (!direct3D_) return false;
        d8::D3DPRESENT_PARAMETERS parameters = {};
        parameters.BackBufferWidth = kSize;
        parameters.BackBufferHeight = kSize;
        parameters.BackBufferFormat = d8::D3DFMT_X8R8G8B8;
        parameters.BackBufferCount = 1;
        parameters.SwapEffect = d8::D3DSWAPEFFECT_DISCARD;
        parameters.hDeviceWindow = window;
        parameters.Windowed = TRUE;
        if (FAILED(direct3D_->CreateDevice(0, d8::D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                           &parameters, &device_)))
            return false;
        for (int t = 0; t < kTextures; ++t) {
            device_->CreateTexture(1, 1, 1, 0, d8::D3DFMT_A8R8G8B8, d8::D3DPOOL_MANAGED, &textures_[t]);
            d8::D3DLOCKED_RECT locked = {};
            textures_[t]->LockRect(0, &locked, nullptr, 0);
            FillTexel(static_cast<BYTE*>(locked.pBits), 0xFF000000u | DWORD(0x3F << (t * 6)));
            textures_[t]->UnlockRect(0);
        }
        device_->CreateVertexBuffer(sizeof(Vertex) * kQuads * 4, D3DUSAGE_WRITEONLY, kFvf, d8::D3DPOOL_MANAGED,
                                    &buffer_);
        BYTE* data = nullptr;
        buffer_->Lock(0, 0, &data, 0);
        FillQuads(reinterpret_cast<Vertex*>(data));
        buffer_->Unlock();
        device_->CreateIndexBuffer(sizeof(kQuadIndices), D3DUSAGE_WRITEONLY, d8::D3DFMT_INDEX16, d8::D3DPOOL_MANAGED,
                                   &indices_);
        indices_->Lock(0, 0, &data, 0);
        memcpy(data, kQuadIndices, sizeof(kQuadIndices));
        indices_->Unlock();
        FillQuads(userVertices_);
        device_->SetVertexShader(kFvf);
        for (DWORD stage = 0; stage < 2; ++stage)
            device_->SetTextureStageState(stage, d8::D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        device_->SetRenderState(d8::D3DRS_LIGHTING, FALSE);
        device_->SetRenderState(d8::D3DRS_CULLMODE, D3DCULL_NONE);
        device_->SetTextureStageState(1, d8::D3DTSS_TEXCOORDINDEX, 0);
        return true;
    }
    void Prepare(Scene scene) {
        device_->SetIndices(scene == Scene::UserPointer ? indices_ : nullptr, 0);
        device_->SetTexture(1, nullptr);
        device_->SetTextureStageState(1, d8::D3DTSS_COLOROP, D3DTOP_DISABLE);
    }
    double Run(Scene scene, int frames) {
        const Direct3D8Resources resources = {textures_, buffer_, indices_, userVertices_};
        double fastest = 1e30;
        for (int frame = 0; frame < frames; ++frame)
            fastest = std::min(fastest, FrameDirect3D8(device_, scene, resources));
        return fastest;
    }
    double TimeCalls(Call call, int runs) {
        return FastestCallRuns(
            runs,
            [&] {
                device_->SetStreamSource(0, buffer_, sizeof(Vertex));
                device_->SetIndices(indices_, 0);
                device_->BeginScene();
            },
            [&](int i) {
                const UINT quad = UINT(i % kQuads);
                switch (call) {
                case Call::SetTexture:
                    device_->SetTexture(0, textures_[i % kTextures]);
                    break;
                case Call::SetRenderState:
                    device_->SetRenderState(d8::D3DRS_TEXTUREFACTOR, DWORD(i * 0x010101));
                    break;
                case Call::StageState:
                    device_->SetTextureStageState(0, d8::D3DTSS_COLOROP, (i & 1) ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
                    break;
                case Call::MinFilter:
                    device_->SetTextureStageState(0, d8::D3DTSS_MINFILTER, (i & 2) ? D3DTEXF_LINEAR : D3DTEXF_POINT);
                    break;
                case Call::StreamSource:
                    device_->SetStreamSource(0, buffer_, sizeof(Vertex));
                    break;
                case Call::Indices:
                    device_->SetIndices(indices_, quad * 4);
                    break;
                case Call::Fvf:
                    device_->SetVertexShader(kFvf);
                    break;
                case Call::DrawPrimitive:
                    device_->DrawPrimitive(d8::D3DPT_TRIANGLESTRIP, quad * 4, 2);
                    break;
                case Call::DrawIndexedPrimitive:
                    device_->DrawIndexedPrimitive(d8::D3DPT_TRIANGLELIST, 0, 4, 0, 2);
                    break;
                case Call::DrawPrimitiveUP:
                    device_->DrawPrimitiveUP(d8::D3DPT_TRIANGLESTRIP, 2, userVertices_ + quad * 4, sizeof(Vertex));
                    break;
                }
            },
            [&] {
                device_->EndScene();
                device_->Present(nullptr, nullptr, nullptr, nullptr);
            });
    }
    ~RendererPath() {
        if (device_) {
            device_->SetStreamSource(0, nullptr, 0);
            device_->SetIndices(nullptr, 0);
            device_->SetTexture(0, nullptr);
            device_->SetTexture(1, nullptr);
        }
        if (indices_) indices_->Release();
        if (buffer_) buffer_->Release();
        for (d8::IDirect3DTexture8* texture : textures_)
            if (texture) texture->Release();
        if (device_) device_->Release();
        if (direct3D_) direct3D_->Release();
    }

private:
    IDirect3D8* direct3D_ = nullptr;
    IDirect3DDevice8* device_ = nullptr;
    d8::IDirect3DTexture8* textures_[kTextures] = {};
    d8::IDirect3DVertexBuffer8* buffer_ = nullptr;
    d8::IDirect3DIndexBuffer8* indices_ = nullptr;
    Vertex userVertices_[kQuads * 4] = {};
};

// The value at fraction q (0..1) of the sorted values.
double Quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    return values[size_t(q * double(values.size() - 1) + 0.5)];
}

// Short rounds, the two paths one after the other and each first in every other round (ABBA...), so that a
// slow spell of the shared machine falls on both sides of a round alike. Each round gives the fastest run of
// each path, in seconds; the medians over the rounds and their spread are the figures.
template <typename Direct, typename Layered>
void AlternatingRounds(int rounds, Direct runDirect, Layered runLayered, std::vector<double>& direct,
                       std::vector<double>& layered) {
    for (int round = 0; round < rounds; ++round) {
        double d, l;
        if (round % 2 == 0) {
            d = runDirect();
            l = runLayered();
        } else {
            l = runLayered();
            d = runDirect();
        }
        direct.push_back(d);
        layered.push_back(l);
    }
}

}  // namespace

int main() {
    HMODULE renderer = LoadLibraryW(kelvane::test::WinePath(KELVANE_RENDERER_DLL).c_str());
    if (!renderer) {
        printf("cannot load %s (error %lu)\n", KELVANE_RENDERER_DLL, GetLastError());
        return 1;
    }
    HWND directWindow = MakeWindow(L"draw call benchmark: direct");
    HWND rendererWindow = MakeWindow(L"draw call benchmark: d3d8.dll");
    const double draws = double(kDrawsPerFrame);
    {
        DirectPath directPath;
        RendererPath rendererPath;
        if (!directPath.Open(directWindow) || !rendererPath.Open(rendererWindow, renderer)) {
            printf("device creation failed\n");
            return 1;
        }
        printf(
            "%d draw calls per frame; per scene %d alternating rounds of %d frames per path, the fastest frame of "
            "each\n",
            kDrawsPerFrame, kRounds, kFramesPerRound);
        if (const DWORD anisotropy = ForcedAnisotropy())
            printf("Anisotropic filtering at %lux on both paths (the renderer's setting)\n", anisotropy);
        for (const Named<Scene>& info : kScenes) {
            const Scene scene = info.kind;
            directPath.Prepare(scene);
            rendererPath.Prepare(scene);
            directPath.Run(scene, kWarmupFrames);
            rendererPath.Run(scene, kWarmupFrames);
            std::vector<double> seconds9, seconds8, direct, layered, ratios;
            AlternatingRounds(
                kRounds, [&] { return directPath.Run(scene, kFramesPerRound); },
                [&] { return rendererPath.Run(scene, kFramesPerRound); }, seconds9, seconds8);
            for (size_t round = 0; round < seconds9.size(); ++round) {
                direct.push_back(seconds9[round] / draws * 1e6);
                layered.push_back(seconds8[round] / draws * 1e6);
                ratios.push_back(seconds9[round] > 0 ? seconds8[round] / seconds9[round] : 0.0);
            }
            printf("\nScene: %s\n", info.name);
            printf("Direct3D 9Ex direct: median %.3f us per draw call (quartiles %.3f-%.3f)\n", Quantile(direct, 0.5),
                   Quantile(direct, 0.25), Quantile(direct, 0.75));
            printf("d3d8.dll:            median %.3f us per draw call (quartiles %.3f-%.3f)\n", Quantile(layered, 0.5),
                   Quantile(layered, 0.25), Quantile(layered, 0.75));
            printf("Ratio (d3d8.dll / direct) per round: median %.3f, quartiles %.3f-%.3f, range %.3f-%.3f\n",
                   Quantile(ratios, 0.5), Quantile(ratios, 0.25), Quantile(ratios, 0.75), Quantile(ratios, 0.0),
                   Quantile(ratios, 1.0));
            fflush(stdout);
        }
        // The split: what the renderer adds to each call kind, in nanoseconds per call (the median over
        // alternating rounds of the difference of the fastest runs).
        printf("\nCost per call kind: %d calls per run, %d alternating rounds of 3 runs per path\n", kCallsPerRun,
               kCallRounds);
        for (const Named<Call>& info : kCalls) {
            const Call call = info.kind;
            directPath.TimeCalls(call, 2);
            rendererPath.TimeCalls(call, 2);
            std::vector<double> seconds9, seconds8, direct, layered, added;
            AlternatingRounds(
                kCallRounds, [&] { return directPath.TimeCalls(call, 3); },
                [&] { return rendererPath.TimeCalls(call, 3); }, seconds9, seconds8);
            for (size_t round = 0; round < seconds9.size(); ++round) {
                direct.push_back(seconds9[round] / kCallsPerRun * 1e9);
                layered.push_back(seconds8[round] / kCallsPerRun * 1e9);
                added.push_back((seconds8[round] - seconds9[round]) / kCallsPerRun * 1e9);
            }
            printf("%-52s direct %7.1f ns, d3d8.dll %7.1f ns, added %6.1f ns (quartiles %.1f to %.1f)\n", info.name,
                   Quantile(direct, 0.5), Quantile(layered, 0.5), Quantile(added, 0.5), Quantile(added, 0.25),
                   Quantile(added, 0.75));
            fflush(stdout);
        }
    }
    DestroyWindow(directWindow);
    DestroyWindow(rendererWindow);
    return 0;
}
