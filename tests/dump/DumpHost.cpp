// A stand-in game for the texture dump tests: it imports Direct3DCreate8 from the d3d8.dll beside it, makes a
// device on a window of its own, and for each kind named on its command line creates a managed texture, writes
// the kind's content into level 0 (DumpContent.h) and draws with it, as the game uploads its textures.
// "probe" draws the last texture over the whole back buffer and reports the pixel at (60, 60); "forget" deletes
// the files of the dump folder, so that a file written again shows. Every step writes one line into dump.txt.
#include <windows.h>

#include <d3d8.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DumpContent.h"

namespace {

// Uploads generated contents through managed textures and draws with each, so that the renderer
// sees the same calls a game makes. main opens the report and the device, sets the fixed render
// state, then hands each argument in order to Upload or Probe. Both go through Draw and share the
// device, the report file and the texture list, so Probe shows whatever was uploaded last before
// it.
FILE* g_out = nullptr;
IDirect3DDevice8* g_device = nullptr;
// Holds one reference per created texture, in upload order; main releases them before the device.
std::vector<IDirect3DTexture8*> g_textures;

// The member order must match the D3DFVF_XYZRHW | D3DFVF_TEX1 code set in main: position with rhw
// first, then one pair of texture coordinates.
struct Vertex {
    float x, y, z, rhw;
    float u, v;
};

// Covers size by size pixels from the top left corner. Direct3D 8 puts pixel centres at whole
// coordinates, so the shift of half a pixel lines them up with the texture: size 8 spans -0.5 to
// 7.5, which is pixels 0 to 7.
void Draw(IDirect3DTexture8* texture, float size) {
    const Vertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1, 0, 0},
                            {size - 0.5f, -0.5f, 0.5f, 1, 1, 0},
                            {-0.5f, size - 0.5f, 0.5f, 1, 0, 1},
                            {size - 0.5f, size - 0.5f, 0.5f, 1, 1, 1}};
    g_device->SetTexture(0, texture);
    g_device->BeginScene();
    g_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
    g_device->EndScene();
}

void Upload(const std::string& kind) {
    const kelvane::test::DumpContent content = kelvane::test::MakeDumpContent(kind);
    IDirect3DTexture8* texture = nullptr;
    HRESULT result = g_device->CreateTexture(content.width, content.height, 1, 0, D3DFORMAT(content.format),
                                             D3DPOOL_MANAGED, &texture);
    if (FAILED(result)) {
        fprintf(g_out, "%s: create failed 0x%08lx\n", kind.c_str(), static_cast<unsigned long>(result));
        return;
    }
    D3DLOCKED_RECT locked = {};
    result = texture->LockRect(0, &locked, nullptr, 0);
    if (SUCCEEDED(result)) {
        // Copied row by row because Pitch may be larger than the content's unpadded rows. For
        // block formats a row is a row of blocks: dxt1 at 12x8 has 2 rows of 24 bytes.
        for (uint32_t r = 0; r < content.rows; ++r)
            memcpy(static_cast<uint8_t*>(locked.pBits) + r * locked.Pitch, &content.bytes[r * content.rowBytes],
                   content.rowBytes);
        texture->UnlockRect(0);
    }
    // Drawing makes the renderer use the texture, which a managed texture needs before its content
    // has to reach the device.
    Draw(texture, 8);
    g_textures.push_back(texture);
    fprintf(g_out, "%s: uploaded 0x%08lx\n", kind.c_str(), static_cast<unsigned long>(result));
}

void Probe() {
    if (g_textures.empty()) return;
    // Point filtering keeps the probed pixel equal to one texel instead of a blend of neighbours.
    g_device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    g_device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    g_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    Draw(g_textures.back(), 64);
    g_device->Present(nullptr, nullptr, nullptr, nullptr);
    IDirect3DSurface8* image = nullptr;
    uint32_t pixel = 0;
    if (SUCCEEDED(g_device->CreateImageSurface(64, 64, D3DFMT_A8R8G8B8, &image))) {
        D3DLOCKED_RECT locked = {};
        if (SUCCEEDED(g_device->GetFrontBuffer(image)) &&
            SUCCEEDED(image->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            // Four bytes per pixel, with rows Pitch bytes apart. If creating, reading or locking
            // the image fails, pixel stays 0 and that is what gets reported.
            pixel = *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + 60 * locked.Pitch +
                                                       60 * 4);
            image->UnlockRect();
        }
        image->Release();
    }
    fprintf(g_out, "probe: 0x%08x\n", pixel);
}

void Forget() {
    int deleted = 0;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(L"Kelvane\\dump\\*.bmp", &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            deleted += DeleteFileW((std::wstring(L"Kelvane\\dump\\") + data.cFileName).c_str()) ? 1 : 0;
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    fprintf(g_out, "forget: %d deleted\n", deleted);
}

}  // namespace

int main(int argc, char** argv) {
    g_out = fopen("dump.txt", "w");
    if (!g_out) return 3;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"DumpHostGame";
    RegisterClassW(&windowClass);
    // Below the visible screen: no other test reads it back.
    HWND window = CreateWindowExW(0, L"DumpHostGame", L"Dump host", WS_POPUP, 0, 1200, 64, 64, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = 64;
    parameters.BackBufferHeight = 64;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = window;
    parameters.Windowed = TRUE;
    if (!d3d || FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                         D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &g_device))) {
        fprintf(g_out, "device failed\n");
        return 4;
    }
    g_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    g_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    g_device->SetRenderState(D3DRS_ZENABLE, FALSE);
    g_device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_TEX1);
    g_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    g_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "probe") == 0)
            Probe();
        else if (strcmp(argv[i], "forget") == 0)
            Forget();
        else
            Upload(argv[i]);
    }
    for (IDirect3DTexture8* texture : g_textures) {
        g_device->SetTexture(0, nullptr);
        texture->Release();
    }
    g_device->Release();
    d3d->Release();
    DestroyWindow(window);
    fprintf(g_out, "exit\n");
    fclose(g_out);
    return 0;
}
