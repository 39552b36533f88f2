// A stand-in game for the font page tests: loads the stand-in engine modules and the core the way the game
// does, opens the engine's viewport (whose render device makes its Direct3D 8 device through the d3d8.dll of
// the folder) and runs the steps of its command line, separated by ';', writing one line per step to fonts.txt.
//
//   open W H FULLSCREEN        the engine opens its viewport window at that size
//   read FONT PAGE MODE        the render device reads the page's texture data (MODE 0: GetTextureData, 1: raw)
//                              without writing it anywhere; reports the pending tag afterwards
//   upload FONT PAGE MODE      the render device reads the page and writes it into a new managed texture
//   shared                     reports the pending tag;  settag N  sets it
//   replacement TAG NAME       VarnKelvane_GetReplacement; the pixels go to NAME.raw
//   draw INDEX NAME X Y ...    draws uploaded texture INDEX over the frame and reports the pixels at the points
//   setfont FONT FIELD VALUE   spoils a font before the core registers it: FIELD perpage (characters per
//                              page), pagecount, or pages (the pages pointer, VALUE in hex)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/FontLayout.h"
#include "engine/WindowsViewport.h"
#include "shared/CoreExports.h"
#include "tests/support/StandInGame.h"
#include "tests/support/TextSplit.h"

using namespace standin;
using kelvane::test::CoreShared;
using kelvane::test::Export;
using kelvane::test::LoadStandInEngine;
using kelvane::test::Split;

namespace {

FILE* g_out = nullptr;
HMODULE g_core = nullptr;
HMODULE g_engine = nullptr;
HMODULE g_winDrv = nullptr;
HMODULE g_d3dDrv = nullptr;
std::map<int32_t, const uint32_t*> g_pointers;

kelvane::SharedState* Shared() { return CoreShared(g_core); }

int32_t PendingTag() {
    kelvane::SharedState* shared = Shared();
    return shared ? shared->pendingReplacementTag : -1;
}

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Read(const std::string& font, int32_t page, int32_t mode) {
    using GetTextureDataFn = void(STANDIN_THISCALL*)(FStaticTexture*, int32_t, void*, int32_t, int32_t, int32_t);
    using GetRawTextureDataFn = void*(STANDIN_THISCALL*)(FStaticTexture*, int32_t);
    auto staticOf = Export<StaticTextureOfPageFn>(g_engine, "StandInStaticTextureOfPage");
    FStaticTexture* source = staticOf ? staticOf(font.c_str(), page) : nullptr;
    if (!source) {
        std::fprintf(g_out, "read %s %d: no page\n", font.c_str(), page);
        return;
    }
    if (mode == 0) {
        auto getData =
            Export<GetTextureDataFn>(g_engine, "?GetTextureData@FStaticTexture@@UAEXHPAXHW4ETextureFormat@@H@Z");
        const FMipmap& mip = static_cast<const FMipmap*>(source->Texture->Mips.Data)[0];
        std::vector<uint8_t> buffer(size_t(mip.DataSize));
        getData(source, 0, buffer.data(), mip.USize * 4, kTextureFormatBgra8, 0);
    } else {
        auto getRaw = Export<GetRawTextureDataFn>(g_engine, "?GetRawTextureData@FStaticTexture@@UAEPAXH@Z");
        getRaw(source, mode == 1 ? 0 : mode - 1);  // mode 2 and up read mip (mode - 1)
    }
    std::fprintf(g_out, "read %s %d: tag=%d\n", font.c_str(), page, PendingTag());
}

void Replacement(int32_t tag, const std::string& name) {
    auto get = Export<kelvane::GetReplacementFn>(g_core, "VarnKelvane_GetReplacement");
    kelvane::ReplacementImage image = {-7, -7, reinterpret_cast<const uint32_t*>(uintptr_t(0x5EB7))};
    const int32_t result = get ? get(tag, &image) : -1;
    const bool untouched = image.width == -7 && image.height == -7;
    const bool same = g_pointers.count(tag) && g_pointers[tag] == image.pixels;
    if (result == 1) {
        g_pointers[tag] = image.pixels;
        if (FILE* raw = std::fopen((name + ".raw").c_str(), "wb")) {
            std::fwrite(image.pixels, 4, size_t(image.width) * size_t(image.height), raw);
            std::fclose(raw);
        }
    }
    std::fprintf(g_out, "%s: result=%d width=%d height=%d untouched=%d samePointer=%d\n", name.c_str(), result,
                 untouched ? 0 : image.width, untouched ? 0 : image.height, untouched ? 1 : 0, same ? 1 : 0);
}

void SetFont(const std::string& name, const std::string& field, const std::string& value) {
    using FindFn = UObject*(__cdecl*)(UClass*, UObject*, const char*, int32_t);
    auto find =
        Export<FindFn>(GetModuleHandleA("Core.dll"), "?StaticFindObject@UObject@@SAPAV1@PAVUClass@@PAV1@PBDH@Z");
    auto* fontClass = Export<UClass*>(g_engine, "?PrivateStaticClass@UFont@@0VUClass@@A");
    auto* font = find && fontClass
                     ? static_cast<UFont*>(find(fontClass, reinterpret_cast<UObject*>(-1), name.c_str(), 0))
                     : nullptr;
    if (!font) {
        std::fprintf(g_out, "setfont %s: no font\n", name.c_str());
        return;
    }
    const long number = std::strtol(value.c_str(), nullptr, field == "pages" ? 16 : 10);
    if (field == "perpage")
        font->CharactersPerPage = int32_t(number);
    else if (field == "pagecount")
        font->Pages.Num = int32_t(number);
    else if (field == "pages")
        font->Pages.Data = reinterpret_cast<void*>(uintptr_t(number));
    std::fprintf(g_out, "setfont %s %s\n", name.c_str(), field.c_str());
}

void RunStep(const std::string& step) {
    std::istringstream words(step);
    std::string verb;
    words >> verb;
    if (verb == "open") {
        int w = 0, h = 0, f = 0;
        words >> w >> h >> f;
        Export<OpenViewportFn>(g_winDrv, "StandInOpenViewport")(w, h, f);
        Pump();
        kelvane::SharedState* shared = Shared();
        std::fprintf(g_out, "open: render=%dx%d\n", shared ? shared->renderWidth : -1,
                     shared ? shared->renderHeight : -1);
    } else if (verb == "read" || verb == "upload") {
        std::string font;
        int page = 0, mode = 0;
        words >> font >> page >> mode;
        if (verb == "read") return Read(font, page, mode);
        auto upload = Export<UploadFontPageFn>(g_d3dDrv, "StandInUploadFontPage");
        const int32_t index = upload ? upload(font.c_str(), page, mode) : -2;
        std::fprintf(g_out, "upload %s %d: index=%d tag=%d\n", font.c_str(), page, index, PendingTag());
    } else if (verb == "shared") {
        std::fprintf(g_out, "shared: tag=%d\n", PendingTag());
    } else if (verb == "settag") {
        int tag = 0;
        words >> tag;
        if (kelvane::SharedState* shared = Shared()) shared->pendingReplacementTag = tag;
    } else if (verb == "replacement") {
        int tag = 0;
        std::string name;
        words >> tag >> name;
        Replacement(tag, name);
    } else if (verb == "draw") {
        int index = 0;
        std::string name;
        words >> index >> name;
        auto draw = Export<DrawUploadedFn>(g_d3dDrv, "StandInDrawUploaded");
        auto pixel = Export<FramePixelFn>(g_d3dDrv, "StandInFramePixel");
        const int32_t drawn = draw ? draw(index) : 0;
        Pump();
        std::fprintf(g_out, "%s: drawn=%d", name.c_str(), drawn);
        int x = 0, y = 0;
        while (words >> x >> y) std::fprintf(g_out, " %08x", pixel ? pixel(x, y) : 0u);
        std::fprintf(g_out, "\n");
    } else if (verb == "setfont") {
        std::string font, field, value;
        words >> font >> field >> value;
        SetFont(font, field, value);
    } else if (!verb.empty()) {
        std::fprintf(g_out, "unknown step: %s\n", step.c_str());
    }
    std::fflush(g_out);
}

}  // namespace

int main(int argc, char** argv) {
    g_out = std::fopen("fonts.txt", "w");
    if (!g_out) return 3;
    if (!LoadStandInEngine(g_out)) return 4;
    g_engine = GetModuleHandleA("Engine.dll");
    g_winDrv = GetModuleHandleA("WinDrv.dll");
    g_core = LoadLibraryA("dinput8.dll");
    g_d3dDrv = LoadLibraryA("D3DDrv.dll");
    if (!g_core || !g_d3dDrv) {
        std::fprintf(g_out, "cannot load the core or the render device (%lu)\n", GetLastError());
        return 5;
    }
    std::string script;
    for (int i = 1; i < argc; ++i) script += std::string(i > 1 ? " " : "") + argv[i];
    for (const std::string& step : Split(script, ';')) RunStep(step);
    std::fprintf(g_out, "exit\n");
    std::fclose(g_out);
    return 0;
}
