/*
 * Runs text commands that draw a fixed Direct3D 8 test picture and read pixels back from it.
 * RunSceneCommand picks the command; "scene" creates its objects on first use, keeps them in
 * g_scene and draws four quadrants, each through a different path: lighting, table fog, render to
 * texture, and a state block binding a freshly written texture. "readback" uses the size stored by
 * "scene", and "scenerelease" drops the objects. Nothing here presents the picture, so a
 * front-buffer read depends on the host having done so.
 */
#include "HostScenes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The flags fix the vertex layout the device reads, so LitVertex must keep the order position,
// normal, texture coordinates. In the same way D3DFVF_XYZRHW says that ScreenVertex is already in
// pixels, which skips transformation and lighting.
constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct LitVertex {
    float x, y, z, nx, ny, nz, u, v;
};
struct ScreenVertex {
    float x, y, z, rhw;
    DWORD color;
    float u, v;
};

// Each pointer is a reference owned by this structure until ReleaseScene. Width and height are
// those of the back buffer when the objects were made, and bindUpdated is a state block handle,
// with 0 for none.
struct SceneObjects {
    IDirect3DVertexBuffer8* litVertices = nullptr;
    IDirect3DIndexBuffer8* indices = nullptr;
    IDirect3DTexture8* white = nullptr;
    IDirect3DTexture8* updated = nullptr;
    IDirect3DTexture8* target = nullptr;
    DWORD bindUpdated = 0;
    UINT width = 0, height = 0;
};

// Kept from one command to the next. The objects belong to the device that created them, so
// "scenerelease" has to come before a scene on another device.
SceneObjects g_scene;

// SetRenderState takes a DWORD, but the fog distances are floats passed by bit pattern: 0.25f must
// arrive as 0x3E800000, whereas a plain conversion would give 0.
DWORD Bits(float value) {
    DWORD bits;
    memcpy(&bits, &value, 4);
    return bits;
}

// Writes level 0 of a square texture with 32-bit pixels; size must not exceed its edge. If the
// lock fails the old contents stay.
void Fill(IDirect3DTexture8* texture, UINT size, DWORD color) {
    D3DLOCKED_RECT locked = {};
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) return;
    for (UINT y = 0; y < size; ++y) {
        // Pitch counts bytes and may be larger than size * 4, so rows are found by bytes before
        // the pointer becomes a DWORD pointer.
        auto* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
        for (UINT x = 0; x < size; ++x) row[x] = color;
    }
    texture->UnlockRect(0);
}

bool MakeObjects(IDirect3DDevice8* device) {
    if (g_scene.litVertices) return true;
    IDirect3DSurface8* backBuffer = nullptr;
    if (FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) return false;
    D3DSURFACE_DESC desc = {};
    backBuffer->GetDesc(&desc);
    backBuffer->Release();
    g_scene.width = desc.Width;
    g_scene.height = desc.Height;

    // A quad facing the camera (which looks down +z), in a managed vertex buffer with 16-bit indices.
    const LitVertex quad[4] = {{-1, 1, 0.5f, 0, 0, -1, 0, 0},
                               {1, 1, 0.5f, 0, 0, -1, 1, 0},
                               {-1, -1, 0.5f, 0, 0, -1, 0, 1},
                               {1, -1, 0.5f, 0, 0, -1, 1, 1}};
    // Both triangles run clockwise and share the edge between corners 1 (top right) and 2 (bottom
    // left).
    const WORD indices[6] = {0, 1, 2, 2, 1, 3};
    if (FAILED(device->CreateVertexBuffer(sizeof(quad), D3DUSAGE_WRITEONLY, kLitFvf, D3DPOOL_MANAGED,
                                          &g_scene.litVertices)) ||
        FAILED(device->CreateIndexBuffer(sizeof(indices), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                         &g_scene.indices)))
        return false;
    BYTE* data = nullptr;
    g_scene.litVertices->Lock(0, 0, &data, 0);
    memcpy(data, quad, sizeof(quad));
    g_scene.litVertices->Unlock();
    g_scene.indices->Lock(0, 0, &data, 0);
    memcpy(data, indices, sizeof(indices));
    g_scene.indices->Unlock();

    // The two filled textures are managed, so the CPU can lock them and the runtime uploads them.
    // A render target has to be in the default pool, which must be released before a device reset.
    if (FAILED(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &g_scene.white)) ||
        FAILED(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &g_scene.updated)) ||
        FAILED(
            device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &g_scene.target)))
        return false;
    Fill(g_scene.white, 4, 0xFFFFFFFF);

    // The state block the bottom-right quadrant is drawn with: it binds the updated texture.
    device->BeginStateBlock();
    // Between BeginStateBlock and EndStateBlock the call is recorded and not carried out, so the
    // texture is bound later, by ApplyStateBlock.
    device->SetTexture(0, g_scene.updated);
    device->EndStateBlock(&g_scene.bindUpdated);
    return true;
}

void Viewport(IDirect3DDevice8* device, UINT x, UINT y, UINT width, UINT height) {
    D3DVIEWPORT8 viewport = {x, y, width, height, 0.0f, 1.0f};
    device->SetViewport(&viewport);
}

// Direct3D 8 has pixel centres at whole coordinates, so the half-pixel shift makes edges fall
// between pixels: 0 to 8 becomes -0.5 to 7.5 and covers exactly columns 0 to 7. The corners are in
// strip order.
void ScreenQuad(IDirect3DDevice8* device, float left, float top, float right, float bottom, DWORD color) {
    const ScreenVertex quad[4] = {{left - 0.5f, top - 0.5f, 0.5f, 1, color, 0, 0},
                                  {right - 0.5f, top - 0.5f, 0.5f, 1, color, 1, 0},
                                  {left - 0.5f, bottom - 0.5f, 0.5f, 1, color, 0, 1},
                                  {right - 0.5f, bottom - 0.5f, 0.5f, 1, color, 1, 1}};
    device->SetVertexShader(kScreenFvf);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
}

// D3DTOP_MODULATE multiplies texture and vertex or light colour; D3DTOP_SELECTARG1 shows the
// texture alone. Point filtering keeps texel colours unmixed, so pixels can be compared exactly.
void TextureStage(IDirect3DDevice8* device, DWORD colorOp) {
    device->SetTextureStageState(0, D3DTSS_COLOROP, colorOp);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
}

// The light travels along +z straight onto a normal of -z, so it counts in full: green light,
// white material and white texture give pure green. With fog the factor is (0.25 - 0.5) / 0.25 =
// -1, clamped to 0, which leaves only the blue fog colour.
void DrawLitQuad(IDirect3DDevice8* device, bool fogged) {
    device->SetVertexShader(kLitFvf);
    // Bound anew on each call because DrawPrimitiveUP, used by ScreenQuad, clears stream 0.
    device->SetStreamSource(0, g_scene.litVertices, sizeof(LitVertex));
    device->SetIndices(g_scene.indices, 0);
    device->SetTexture(0, g_scene.white);
    TextureStage(device, D3DTOP_MODULATE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0);
    D3DMATERIAL8 material = {};
    material.Diffuse = {1, 1, 1, 1};
    device->SetMaterial(&material);
    D3DLIGHT8 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {0, 1, 0, 1};
    light.Direction = {0, 0, 1};
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    device->SetRenderState(D3DRS_FOGENABLE, fogged);
    if (fogged) {
        // Linear table fog that has fully set in at the quad's depth.
        device->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
        device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
        device->SetRenderState(D3DRS_FOGSTART, Bits(0.0f));
        device->SetRenderState(D3DRS_FOGEND, Bits(0.25f));
    }
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2);
    // Switched off again so that the screen quads drawn afterwards are not tinted by the fog.
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
}

// Expected picture: green top left, blue top right, red beside yellow bottom left, and the given
// colour bottom right. On a 640x480 back buffer each quadrant is 320x240, and the red part is its
// left 160 columns.
void DrawScene(IDirect3DDevice8* device, DWORD color) {
    const UINT w = g_scene.width, h = g_scene.height;
    // Between frames the game writes the managed texture; the draw uploads it.
    Fill(g_scene.updated, 4, color);

    // Render to texture: yellow with a red left half.
    IDirect3DSurface8* backBuffer = nullptr;
    IDirect3DSurface8* depth = nullptr;
    IDirect3DSurface8* level = nullptr;
    // These getters add references. They are held until the old target and depth buffer are set
    // back, then released.
    device->GetRenderTarget(&backBuffer);
    device->GetDepthStencilSurface(&depth);
    g_scene.target->GetSurfaceLevel(0, &level);
    device->SetRenderTarget(level, nullptr);
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFF00, 1.0f, 0);
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    ScreenQuad(device, 0, 0, 8, 16, 0xFFFF0000);
    device->EndScene();
    device->SetRenderTarget(backBuffer, depth);
    if (level) level->Release();
    if (backBuffer) backBuffer->Release();
    if (depth) depth->Release();

    device->BeginScene();
    Viewport(device, 0, 0, w, h);
    // Clearing depth without a depth buffer is an error, so the flag depends on whether there was
    // one. The pointer is just tested for null; its reference is already given back.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | (depth ? D3DCLEAR_ZBUFFER : 0), 0xFF000000, 1.0f, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    // The lit quad spans -1 to 1 and no transform is set here, so under the default identity
    // matrices it fills whichever viewport is set.
    Viewport(device, 0, 0, w / 2, h / 2);
    DrawLitQuad(device, false);
    Viewport(device, w / 2, 0, w / 2, h / 2);
    DrawLitQuad(device, true);
    Viewport(device, 0, 0, w, h);
    TextureStage(device, D3DTOP_SELECTARG1);
    device->SetTexture(0, g_scene.target);
    ScreenQuad(device, 0, float(h / 2), float(w / 2), float(h), 0xFFFFFFFF);
    // Unbinding first means the last quadrant can get its colour only through the state block, and
    // leaves the render target unbound for the next scene's pass into it.
    device->SetTexture(0, nullptr);
    device->ApplyStateBlock(g_scene.bindUpdated);
    ScreenQuad(device, float(w / 2), float(h / 2), float(w), float(h), 0xFFFFFFFF);
    device->EndScene();
}

// Bindings are removed first, since the device keeps bound objects alive. Clearing g_scene at the
// end lets the next "scene" build everything anew and makes a second release find nothing.
void ReleaseScene(IDirect3DDevice8* device) {
    device->SetTexture(0, nullptr);
    device->SetStreamSource(0, nullptr, 0);
    device->SetIndices(nullptr, 0);
    if (g_scene.bindUpdated) device->DeleteStateBlock(g_scene.bindUpdated);
    for (IUnknown* object : {static_cast<IUnknown*>(g_scene.litVertices), static_cast<IUnknown*>(g_scene.indices),
                             static_cast<IUnknown*>(g_scene.white), static_cast<IUnknown*>(g_scene.updated),
                             static_cast<IUnknown*>(g_scene.target)}) {
        if (object) object->Release();
    }
    g_scene = {};
}

}  // namespace

// args must not be empty. False means the command is not one of the four handled here; a failure
// still returns true and is reported through out. Its text usually lies in a local buffer that the
// next line overwrites, so out must use or copy it before returning.
bool RunSceneCommand(IDirect3DDevice8* device, const std::vector<std::string>& args, void (*out)(const char* line)) {
    char line[160];
    const std::string& command = args[0];
    if (command != "scene" && command != "readback" && command != "scenerelease" && command != "badcopy") return false;
    if (!device) {
        snprintf(line, sizeof(line), "%s: no device", command.c_str());
        out(line);
        return true;
    }
    if (command == "scene") {
        if (!MakeObjects(device)) {
            out("scene: setup failed");
            return true;
        }
        // Base 0 accepts both 0xFF00FF00 and decimal. Without an argument the quadrant is white.
        const DWORD color = args.size() > 1 ? DWORD(strtoul(args[1].c_str(), nullptr, 0)) : 0xFFFFFFFF;
        DrawScene(device, color);
        snprintf(line, sizeof(line), "scene: drawn 0x%08lx", color);
        out(line);
    } else if (command == "readback") {
        // The picture comes from the front-buffer read, from a rectangle copy of the back buffer, or from a lock
        // of the back buffer itself.
        size_t first = 1;
        const std::string mode = args.size() > 1 && (args[1] == "copy" || args[1] == "lock") ? args[1] : "front";
        // "readback copy 10 20" has its coordinates from index 2; in "readback 10 20" the mode is
        // left out and they begin at 1.
        if (mode != "front") first = 2;
        IDirect3DSurface8* backBuffer = nullptr;
        IDirect3DSurface8* image = nullptr;
        HRESULT result = mode == "front" ? D3D_OK : device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
        D3DSURFACE_DESC desc = {};
        if (SUCCEEDED(result) && backBuffer) result = backBuffer->GetDesc(&desc);
        if (SUCCEEDED(result) && mode != "lock") {
            // CopyRects needs matching formats, so the copy takes the back buffer's, while
            // GetFrontBuffer delivers A8R8G8B8. Before any scene the stored size is 0, and 1x1 is
            // asked for instead.
            result = device->CreateImageSurface(g_scene.width ? g_scene.width : 1, g_scene.height ? g_scene.height : 1,
                                                mode == "copy" ? desc.Format : D3DFMT_A8R8G8B8, &image);
            if (SUCCEEDED(result))
                result = mode == "copy" ? device->CopyRects(backBuffer, nullptr, 0, image, nullptr)
                                        : device->GetFrontBuffer(image);
        }
        IDirect3DSurface8* read = mode == "lock" ? backBuffer : image;
        D3DLOCKED_RECT locked = {};
        // In lock mode this succeeds only if the device was created with a lockable back buffer;
        // otherwise the failure is what gets reported.
        if (SUCCEEDED(result)) result = read->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        if (FAILED(result)) {
            snprintf(line, sizeof(line), "readback: failed 0x%08lx", result);
            out(line);
        } else {
            // Coordinates are taken in pairs and a last one without a partner is ignored. They
            // must lie inside the surface, whose pixels are read as 4 bytes each.
            for (size_t i = first; i + 1 < args.size(); i += 2) {
                const int x = atoi(args[i].c_str()), y = atoi(args[i + 1].c_str());
                const DWORD pixel =
                    *reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch + x * 4);
                snprintf(line, sizeof(line), "readback %d %d: 0x%08lx", x, y, pixel);
                out(line);
            }
            read->UnlockRect();
        }
        // Reached after success and failure alike; whichever surfaces were obtained are released
        // here.
        if (image) image->Release();
        if (backBuffer) backBuffer->Release();
    } else if (command == "badcopy") {
        // Image surfaces of different formats: the copy is refused (and logged by the renderer).
        IDirect3DSurface8* source = nullptr;
        IDirect3DSurface8* destination = nullptr;
        device->CreateImageSurface(4, 4, D3DFMT_A8R8G8B8, &source);
        device->CreateImageSurface(4, 4, D3DFMT_R5G6B5, &destination);
        const HRESULT result = device->CopyRects(source, nullptr, 0, destination, nullptr);
        snprintf(line, sizeof(line), "badcopy: hr=0x%08lx", result);
        out(line);
        if (source) source->Release();
        if (destination) destination->Release();
    } else {
        ReleaseScene(device);
        out("scenerelease: done");
    }
    return true;
}
