// Stand-in Engine.dll: the game's fonts with their page textures, and the render interface's static textures
// through which the render device reads a texture's data for upload.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FontLayout.h"
#include "StandInCore.h"

using namespace standin;

namespace {

// Builds the engine's fonts in memory from the kStandInFonts table and serves their page texels to
// whoever uploads them. Creation makes a texture, a character grid and a static texture for each
// page, then records the font in the list behind Fonts(). Lookups by font name and page search
// that list, and the static texture they return leads back to the page's texture, whose mip the
// two data readers copy out or expose. Fonts must therefore be created before a lookup can
// succeed.
struct FontPages {
    const StandInFontSpec* spec;
    UFont* font;
    std::vector<FStaticTexture*> statics;
};

// The list is constructed on the first call, so it does not depend on the order of static
// initialisation.
std::vector<FontPages>& Fonts() {
    static std::vector<FontPages> fonts;
    return fonts;
}

void* g_staticTextureTable[4] = {};

UTexture* MakePageTexture(UClass* textureClass, const char* name, int32_t width, int32_t height) {
    auto* texture = static_cast<UTexture*>(StandIn_NewObject(textureClass, name));
    texture->Format = kTextureFormatBgra8;
    auto* mip = static_cast<FMipmap*>(calloc(1, sizeof(FMipmap)));
    mip->USize = width;
    mip->VSize = height;
    // Four bytes per texel: a 256 by 256 page takes 262144 bytes.
    mip->DataSize = width * height * 4;
    auto* texels = static_cast<uint32_t*>(malloc(size_t(mip->DataSize)));
    for (int32_t i = 0; i < width * height; ++i) texels[i] = kGamePageTexel;
    mip->Data = texels;
    texture->Mips = {mip, 1, 1};
    return texture;
}

}  // namespace

// Called from Engine.dll's attach: the four fonts of the game whose pages get replaced.
void standin::StandIn_CreateFonts(UClass* fontClass) {
    UClass* textureClass = StandIn_DefineClass("Texture", StandIn_FindClass("Object"), sizeof(UTexture));
    for (const StandInFontSpec& spec : kStandInFonts) {
        auto* font = static_cast<UFont*>(StandIn_NewObject(fontClass, spec.name));
        font->CharactersPerPage = spec.charactersPerPage;
        auto* pages = static_cast<FFontPage*>(calloc(size_t(spec.pageCount), sizeof(FFontPage)));
        FontPages entry{&spec, font, {}};
        for (int32_t p = 0; p < spec.pageCount; ++p) {
            char name[96];
            snprintf(name, sizeof(name), "%sPage%d", spec.name, p);
            pages[p].Texture = MakePageTexture(textureClass, name, spec.pageWidth, spec.pageHeight);
            // The last page may be shorter: PoliceF16 has 256 characters on page 0 and 16 on page
            // 1.
            const int32_t count = StandInPageCharacters(spec, p);
            auto* characters = static_cast<FFontCharacter*>(calloc(size_t(count), sizeof(FFontCharacter)));
            // For PoliceF16, 16 cells fit in a row, so character 17 starts at U 16, V 16 and
            // measures 14 by 14 after the gap of 2.
            for (int32_t i = 0; i < count; ++i) characters[i] = StandInCell(spec, i);
            pages[p].Characters = {characters, count, count};
            auto* statics = static_cast<FStaticTexture*>(calloc(1, sizeof(FStaticTexture)));
            statics->VTable = g_staticTextureTable;
            statics->Texture = pages[p].Texture;
            // Each static texture is allocated on its own, so its address holds when the entry is
            // copied into the list or the list grows.
            entry.statics.push_back(statics);
        }
        font->Pages = {pages, spec.pageCount, spec.pageCount};
        Fonts().push_back(entry);
    }
}

extern "C" {

FStaticTexture* __cdecl StandInStaticTextureOfPage(const char* font, int32_t page) {
    // Names match without regard to case; a null name, unknown font or page out of range falls
    // through to null.
    for (const FontPages& entry : Fonts())
        if (font && _stricmp(entry.spec->name, font) == 0 && page >= 0 && size_t(page) < entry.statics.size())
            return entry.statics[size_t(page)];
    return nullptr;
}

// FStaticTexture::GetUTexture() -> the engine texture behind it.
STANDIN_THISCALL STANDIN_HOOKABLE UTexture* FStaticTexture_GetUTexture(FStaticTexture* self) { return self->Texture; }

// FStaticTexture::GetTextureData(mip, destination, stride, format, flag): the mip's rows into the destination.
STANDIN_THISCALL STANDIN_HOOKABLE void FStaticTexture_GetTextureData(FStaticTexture* self, int32_t mip,
                                                                     void* destination, int32_t stride, int32_t format,
                                                                     int32_t flag) {
    StandIn_Journal("FStaticTexture::GetTextureData %s mip=%d format=%d", StandIn_NameText(self->Texture->Name.Index),
                    mip, format);
    // An invalid mip or null destination leaves the destination untouched.
    if (mip < 0 || mip >= self->Texture->Mips.Num || !destination) return;
    const FMipmap& level = static_cast<FMipmap*>(self->Texture->Mips.Data)[mip];
    // Rows land stride bytes apart while the source is packed. The texels are copied as stored;
    // format only reaches the journal.
    for (int32_t y = 0; y < level.VSize; ++y)
        memcpy(static_cast<uint8_t*>(destination) + size_t(y) * stride,
               static_cast<const uint8_t*>(level.Data) + size_t(y) * level.USize * 4, size_t(level.USize) * 4);
}

// FStaticTexture::GetRawTextureData(mip) -> the mip's own data.
STANDIN_THISCALL STANDIN_HOOKABLE void* FStaticTexture_GetRawTextureData(FStaticTexture* self, int32_t mip) {
    StandIn_Journal("FStaticTexture::GetRawTextureData %s mip=%d", StandIn_NameText(self->Texture->Name.Index), mip);
    if (mip < 0 || mip >= self->Texture->Mips.Num) return nullptr;
    // The pointer is the texture's own storage, not a copy, so the caller must not free it. Rows
    // follow each other at USize * 4 bytes.
    return static_cast<FMipmap*>(self->Texture->Mips.Data)[mip].Data;
}

}  // extern "C"
