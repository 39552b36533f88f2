// Shader commands of the stand-in game host: Direct3D 8 vertex and pixel shaders made, bound, queried and
// deleted the way the game does it, and the draws that show what they do. Shaders and declarations are
// built in (tests/shaderconv/TestShaders.h), named by the script:
//
//   vshader NAME DECL FUNC   CreateVertexShader; DECL textured|colour|unmapped, FUNC transform|fog|none
//   pshader NAME FUNC        CreatePixelShader; FUNC modulate|endindef
//   setvs NAME|FVF           SetVertexShader with a shader's handle (deleted ones too) or an FVF code
//   getvs | getps            GetVertexShader / GetPixelShader: the name of the shader or the number
//   setps NAME|0             SetPixelShader
//   delvs NAME | delps NAME  DeleteVertexShader / DeletePixelShader
//   vsdecl NAME | vsfunc NAME | psfunc NAME   the copy-out queries: size, then the tokens compared
//   shadertexture            a managed 2 x 2 texture of the four test texels on stage 0, point sampled
//   drawstates               no depth test, no culling, no lighting
//   drawmodel                the textured model quad (DrawPrimitiveUP, 24-byte vertices)
//   drawrhw COLOR L T R B    a pre-transformed diffuse quad (XYZRHW | DIFFUSE), stage 0 passing the colour
//   drawclip COLOR L R       a diffuse quad in clip space from x = L to R (XYZ | DIFFUSE vertices)
#include "ShaderCommands.h"

#include <cstdlib>
#include <cstring>
#include <map>

#include "tests/shaderconv/TestShaders.h"

namespace {

using shaderconv::Tokens;

// Keyed by the names the script chose. A handle stays in its map after delvs or delps, so later
// commands can still send a deleted handle to the device. Reusing a name replaces the entry.
struct ShaderState {
    std::map<std::string, DWORD> vertexShaders;
    std::map<std::string, DWORD> pixelShaders;
    std::map<std::string, Tokens> declarations;
    // Vertex functions use the plain name as key and pixel functions "ps:" plus the name, so a
    // vertex and a pixel shader may share a name without overwriting each other's tokens.
    std::map<std::string, Tokens> functions;
    IDirect3DTexture8* texture = nullptr;
};

ShaderState g_state;

// Base 0 accepts 0x142 as well as 322. Text that does not begin with a number gives 0.
unsigned long Number(const std::string& text) { return std::strtoul(text.c_str(), nullptr, 0); }

// Returns false for an unknown name and leaves tokens as they were. The colour layout is 16 bytes
// long and fits the vertices of drawclip.
bool BuiltInDeclaration(const std::string& name, Tokens& tokens) {
    using namespace shaderconv;
    if (name == "textured")
        tokens = TexturedDeclaration();
    else if (name == "colour")
        tokens = {DeclStream(0), DeclReg(0, Float3), DeclReg(5, Color), DeclEnd()};
    else if (name == "unmapped")
        tokens = {DeclStream(0), DeclReg(0, Float3), DeclReg(20, Float2), DeclEnd()};
    else
        return false;
    return true;
}

// In endindef, Def takes five operand tokens, the destination and four values. A reader that steps
// over operands passes all four End tokens, while one that looks for the first End stops inside
// the instruction. The empty list of none becomes a null function pointer in vshader.
bool BuiltInFunction(const std::string& name, Tokens& tokens) {
    using namespace shaderconv;
    if (name == "transform")
        tokens = TransformVertexShader();
    else if (name == "fog")
        tokens = FogVertexShader();
    else if (name == "modulate")
        tokens = ModulatePixelShader();
    else if (name == "endindef")  // the only end token hides in a DEF's values
        tokens = {PsVersion(1, 1), Def, Dst(Const, 0), End, End, End, End, 0x1234, 0x5678};
    else if (name == "none")
        tokens.clear();
    else
        return false;
    return true;
}

// Turns a value from the device back into a script name. If two names hold the same handle, the
// first in map order wins; a value without a name, such as an FVF code, prints as hex.
std::string NameOf(const std::map<std::string, DWORD>& names, DWORD value) {
    for (const auto& [name, handle] : names) {
        if (handle == value) return name;
    }
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lx", value);
    return text;
}

// The reverse of NameOf: a known name gives its handle and other text is read as a number, which
// is how setps 0 and setvs with an FVF code work.
DWORD ValueOf(const std::map<std::string, DWORD>& names, const std::string& text) {
    const auto found = names.find(text);
    return found != names.end() ? found->second : DWORD(Number(text));
}

// Asks for the size without a buffer, then copies with the full size, then with one token too few.
// query is a plain function pointer, so the lambdas passed in cannot capture and use g_device
// instead.
void Query(const char* command, const std::string& name, const Tokens& expected, HostOutFn out,
           HRESULT (*query)(DWORD handle, void* data, DWORD* size), DWORD handle) {
    DWORD size = 0;
    const HRESULT sizeResult = query(handle, nullptr, &size);
    // One spare token, and a fill pattern that makes tokens the query leaves unwritten show as a
    // mismatch. A size of 20 bytes gives 6 tokens here and 5 after the resize.
    Tokens copy(size / 4 + 1, 0xABABABAB);
    DWORD copySize = size;
    const HRESULT copyResult = size ? query(handle, copy.data(), &copySize) : sizeResult;
    DWORD shortSize = size - 4;
    const HRESULT shortResult = size ? query(handle, copy.data(), &shortSize) : sizeResult;
    // The short call used the same buffer, so anything it wrote counts in the comparison as well.
    copy.resize(size / 4);
    out("%s %s: hr=0x%08lx size=%lu copy=0x%08lx same=%d short=0x%08lx shortsize=%lu", command, name.c_str(),
        sizeResult, size, copyResult, copy == expected ? 1 : 0, shortResult, size ? shortSize : 0ul);
}

IDirect3DDevice8* g_device = nullptr;

// A strip of two triangles takes four vertices. The script must already have set a vertex shader
// or FVF code whose layout matches stride, and no scene may be open.
void Draw(UINT primitives, const void* vertices, UINT stride) {
    g_device->BeginScene();
    g_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, primitives, vertices, stride);
    g_device->EndScene();
}

// Passes the vertex colour and alpha through stage 0. These settings stay on the device, so a
// later textured draw through the fixed stages has to set them again.
void DiffuseOnly() {
    g_device->SetTexture(0, nullptr);
    g_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    g_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    g_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    g_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
}

}  // namespace

// Needs at least the command word in a. True means the command was known, not that it worked;
// device errors appear as hr in the printed line.
bool RunShaderCommand(const std::vector<std::string>& a, IDirect3DDevice8* device, HostOutFn out) {
    const std::string& c = a[0];
    auto arg = [&](size_t i) { return i < a.size() ? a[i] : std::string(); };
    ShaderState& s = g_state;
    g_device = device;

    if (c == "vshader") {
        Tokens declaration, function;
        if (!BuiltInDeclaration(arg(2), declaration) || !BuiltInFunction(arg(3), function)) {
            out("vshader %s: no such declaration or function", arg(1).c_str());
            return true;
        }
        DWORD handle = 0;
        const HRESULT hr = device->CreateVertexShader(
            reinterpret_cast<const DWORD*>(declaration.data()),
            function.empty() ? nullptr : reinterpret_cast<const DWORD*>(function.data()), &handle, 0);
        // Direct3D 8 tells shader handles from FVF codes by the lowest bit, which is set for a
        // shader.
        out("vshader %s: hr=0x%08lx odd=%d", arg(1).c_str(), hr, int(handle & 1));
        if (SUCCEEDED(hr)) {
            s.vertexShaders[arg(1)] = handle;
            s.declarations[arg(1)] = declaration;
            s.functions[arg(1)] = function;
        }
    } else if (c == "pshader") {
        Tokens function;
        if (!BuiltInFunction(arg(2), function)) {
            out("pshader %s: no such function", arg(1).c_str());
            return true;
        }
        // An even marker: if the call fails without writing the handle, the line shows odd=0
        // untouched=1.
        DWORD handle = 0xBAD0;
        const HRESULT hr = device->CreatePixelShader(reinterpret_cast<const DWORD*>(function.data()), &handle);
        out("pshader %s: hr=0x%08lx odd=%d untouched=%d", arg(1).c_str(), hr, int(handle & 1),
            handle == 0xBAD0 ? 1 : 0);
        if (SUCCEEDED(hr)) {
            s.pixelShaders[arg(1)] = handle;
            s.functions["ps:" + arg(1)] = function;
        }
    } else if (c == "setvs") {
        out("setvs %s: hr=0x%08lx", arg(1).c_str(), device->SetVertexShader(ValueOf(s.vertexShaders, arg(1))));
    } else if (c == "getvs") {
        DWORD value = 0xBAD;
        const HRESULT hr = device->GetVertexShader(&value);
        out("getvs: hr=0x%08lx %s", hr, NameOf(s.vertexShaders, value).c_str());
    } else if (c == "setps") {
        out("setps %s: hr=0x%08lx", arg(1).c_str(), device->SetPixelShader(ValueOf(s.pixelShaders, arg(1))));
    } else if (c == "getps") {
        DWORD value = 0xBAD;
        const HRESULT hr = device->GetPixelShader(&value);
        out("getps: hr=0x%08lx %s", hr, NameOf(s.pixelShaders, value).c_str());
    } else if (c == "delvs") {
        out("delvs %s: hr=0x%08lx", arg(1).c_str(), device->DeleteVertexShader(ValueOf(s.vertexShaders, arg(1))));
    } else if (c == "delps") {
        out("delps %s: hr=0x%08lx", arg(1).c_str(), device->DeletePixelShader(ValueOf(s.pixelShaders, arg(1))));
    } else if (c == "vsdecl") {
        Query(
            "vsdecl", arg(1), s.declarations[arg(1)], out,
            [](DWORD h, void* d, DWORD* n) { return g_device->GetVertexShaderDeclaration(h, d, n); },
            ValueOf(s.vertexShaders, arg(1)));
    } else if (c == "vsfunc") {
        Query(
            "vsfunc", arg(1), s.functions[arg(1)], out,
            [](DWORD h, void* d, DWORD* n) { return g_device->GetVertexShaderFunction(h, d, n); },
            ValueOf(s.vertexShaders, arg(1)));
    } else if (c == "psfunc") {
        Query(
            "psfunc", arg(1), s.functions["ps:" + arg(1)], out,
            [](DWORD h, void* d, DWORD* n) { return g_device->GetPixelShaderFunction(h, d, n); },
            ValueOf(s.pixelShaders, arg(1)));
    } else if (c == "shadertexture") {
        // The old pointer is released and cleared first, so a failed CreateTexture does not leave
        // a pointer to the texture just given up.
        if (s.texture) s.texture->Release();
        s.texture = nullptr;
        HRESULT hr = device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &s.texture);
        if (SUCCEEDED(hr)) {
            D3DLOCKED_RECT locked = {};
            hr = s.texture->LockRect(0, &locked, nullptr, 0);
            if (SUCCEEDED(hr)) {
                // Copied row by row because Pitch may be larger than the 8 bytes of two A8R8G8B8
                // texels. Row 1 goes to pBits + Pitch and comes from kTexels + 2.
                for (int row = 0; row < 2; ++row)
                    std::memcpy(static_cast<char*>(locked.pBits) + row * locked.Pitch, shaderconv::kTexels + row * 2,
                                8);
                s.texture->UnlockRect(0);
            }
            device->SetTexture(0, s.texture);
            device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
            device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
            device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
            device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
            device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
        }
        out("shadertexture: hr=0x%08lx", hr);
    } else if (c == "drawstates") {
        // The quads wind in opposite ways: drawrhw runs top left, top right, bottom left, and
        // drawclip bottom left, bottom right, top left. Direct3D's default culling would drop the
        // second. With lighting off the fixed pipeline takes the vertex colour.
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        out("drawstates: done");
    } else if (c == "drawmodel") {
        const auto quad = shaderconv::ModelQuad();
        Draw(2, quad.data(), sizeof(shaderconv::TexturedVertex));
        out("drawmodel: done");
    } else if (c == "drawrhw") {
        struct Vertex {
            float x, y, z, rhw;
            DWORD colour;
        };
        const DWORD colour = DWORD(Number(arg(1)));
        const float l = float(Number(arg(2))), t = float(Number(arg(3))), r = float(Number(arg(4))),
                    b = float(Number(arg(5)));
        const Vertex quad[4] = {
            {l, t, 0.5f, 1, colour}, {r, t, 0.5f, 1, colour}, {l, b, 0.5f, 1, colour}, {r, b, 0.5f, 1, colour}};
        DiffuseOnly();
        Draw(2, quad, sizeof(Vertex));
        out("drawrhw: done");
    } else if (c == "drawclip") {
        struct Vertex {
            float x, y, z;
            DWORD colour;
        };
        const DWORD colour = DWORD(Number(arg(1)));
        // Clip coordinates need signs and fractions, which Number does not give: -0.5 to 0.5
        // covers the middle half of the width.
        const float l = std::strtof(arg(2).c_str(), nullptr), r = std::strtof(arg(3).c_str(), nullptr);
        const Vertex quad[4] = {
            {l, -1, 0.5f, colour}, {r, -1, 0.5f, colour}, {l, 1, 0.5f, colour}, {r, 1, 0.5f, colour}};
        DiffuseOnly();
        Draw(2, quad, sizeof(Vertex));
        out("drawclip: done");
    } else {
        return false;
    }
    return true;
}
