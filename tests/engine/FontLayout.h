#pragma once
// The stand-in engine's fonts and textures: the fields the core reads sit at the byte offsets of the game's
// engine build, and the fonts the stand-in Engine.dll makes are listed here so that tests know their pages.
#include <cstddef>
#include <cstdint>

#include "EngineLayout.h"

namespace standin {

struct UTexture;

// One character cell of a font page.
struct FFontCharacter {
    int32_t StartU;
    int32_t StartV;
    int32_t USize;
    int32_t VSize;
};

struct FFontPage {
    UTexture* Texture;  // 0x0
    FArray Characters;  // 0x4 (FFontCharacter)
};

struct UFont : UObject {
    int32_t CharactersPerPage;  // 0x28
    FArray Pages;               // 0x2C (FFontPage)
};

struct FMipmap {
    uint8_t Reserved00[4];
    int32_t USize;  // 0x04
    int32_t VSize;  // 0x08
    uint8_t Reserved0C[0x10];
    void* Data;        // 0x1C
    int32_t DataSize;  // 0x20
};

struct UTexture : UObject {
    uint8_t Reserved28[0x24];
    uint8_t Format;  // 0x4C: the engine's texture format (5: 32-bit BGRA)
    uint8_t Reserved4D[0x37];
    FArray Mips;  // 0x84 (FMipmap)
};

// The render interface's view of a texture, as the render device reads it for upload.
struct FStaticTexture {
    void** VTable;
    UTexture* Texture;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(FFontCharacter) == 16);
static_assert(sizeof(FFontPage) == 16);
static_assert(offsetof(UFont, CharactersPerPage) == 0x28);
static_assert(offsetof(UFont, Pages) == 0x2C);
static_assert(offsetof(FMipmap, USize) == 0x04);
static_assert(offsetof(FMipmap, VSize) == 0x08);
static_assert(offsetof(FMipmap, Data) == 0x1C);
static_assert(offsetof(FMipmap, DataSize) == 0x20);
static_assert(offsetof(UTexture, Format) == 0x4C);
static_assert(offsetof(UTexture, Mips) == 0x84);
#pragma GCC diagnostic pop

constexpr uint8_t kTextureFormatBgra8 = 5;
// Every texel of a game's page: opaque dark red, so that a page drawn without its replacement is plain to see.
constexpr uint32_t kGamePageTexel = 0xFFC00000u;

// The fonts Engine.dll makes: one cell per step of a grid from the top-left corner, the cell `gap` pixels
// narrower and lower than the step, so that nothing of a character may show between two cells.
struct StandInFontSpec {
    const char* name;
    int32_t charactersPerPage;
    int32_t pageCount;
    int32_t pageWidth;
    int32_t pageHeight;
    int32_t stepWidth;
    int32_t stepHeight;
    int32_t gap;
    int32_t lastPageCharacters;  // characters on the last page (the others have charactersPerPage)
};

// PoliceF16's second page holds codes 256 and up, which are never drawn. VarnTitleFont is not one of the
// fonts whose pages are replaced.
constexpr StandInFontSpec kStandInFonts[] = {
    {"PoliceF16", 256, 2, 256, 256, 16, 16, 2, 16},    {"PoliceF20", 64, 4, 128, 128, 16, 16, 4, 64},
    {"VarnSmallFont", 256, 1, 128, 128, 8, 8, 0, 256}, {"VarnConsoleFont", 256, 1, 256, 128, 16, 8, 0, 256},
    {"VarnTitleFont", 256, 1, 64, 64, 16, 16, 0, 16},
};

inline int32_t StandInPageCharacters(const StandInFontSpec& font, int32_t page) {
    return page == font.pageCount - 1 ? font.lastPageCharacters : font.charactersPerPage;
}

inline FFontCharacter StandInCell(const StandInFontSpec& font, int32_t index) {
    const int32_t perRow = font.pageWidth / font.stepWidth;
    return {(index % perRow) * font.stepWidth, (index / perRow) * font.stepHeight, font.stepWidth - font.gap,
            font.stepHeight - font.gap};
}

// Engine.dll's attach makes the fonts (Fonts.cpp).
void StandIn_CreateFonts(UClass* fontClass);

// Exported by Engine.dll (plain names): the static texture of a font's page, null when there is none.
using StaticTextureOfPageFn = FStaticTexture*(__cdecl*)(const char* font, int32_t page);
// Exported by D3DDrv.dll: reads a page's data the way the render device uploads a texture (mode 0 through
// GetTextureData, 1 through GetRawTextureData) into a new managed texture; its index, or -1.
using UploadFontPageFn = int32_t(__cdecl*)(const char* font, int32_t page, int32_t mode);
// Exported by D3DDrv.dll: draws the uploaded texture over the whole back buffer (alpha-blended over blue),
// presents, and reads one pixel of the frame back (0 when it cannot).
using DrawUploadedFn = int32_t(__cdecl*)(int32_t index);
using FramePixelFn = uint32_t(__cdecl*)(int32_t x, int32_t y);

}  // namespace standin
