#pragma once
// High-resolution font pages: the registry of the engine's font pages, the tag a page gets when the engine reads
// its texture data for upload, and the new, larger image of a page drawn with the system's TrueType fonts that
// the renderer fetches through VarnKelvane_GetReplacement and uploads in place of the game's page.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kelvane {

// The engine fonts whose pages are replaced, in registration order.
extern const char* const HighResolutionFontNames[4];

// One character cell of a page texture, as the engine stores it.
struct FontCharacterRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

struct FontPageSnapshot {
    void* texture;
    std::vector<FontCharacterRect> characters;
};

struct FontSnapshot {
    void* font = nullptr;
    int32_t charactersPerPage = 0;
    std::vector<FontPageSnapshot> pages;
};

struct TextureMipInfo {
    int32_t width;
    int32_t height;
    int32_t format;
    void* data;
    int32_t dataSize;
};

struct FontPageRecord {
    std::string fontName;
    int32_t pageIndex = 0;
    int32_t charactersPerPage = 0;
    void* texture = nullptr;  // the key when tagging
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    std::vector<FontCharacterRect> characters;
    bool rasterised = false;
    int32_t factor = 1;
    std::vector<uint32_t> pixels;  // A8R8G8B8, top-down, (width * factor) x (height * factor); empty until drawn
};

// The engine font's pages (at most 256 characters each); false for a font the core cannot use.
bool SnapshotFont(void* font, FontSnapshot* out);
// The first mip level of an engine texture; false when it has none with data.
bool GetTextureMip0Info(void* texture, TextureMipInfo* out);

// Builds the registry from the loaded fonts, once; later calls do nothing. The font-page mutex is held.
void RegisterFontPages();
// Draws the record's page at the factor of the current render height, once. The font-page mutex is held.
void RasteriseFontPage(FontPageRecord* record);
// The same with the style and factor given, for any record: what RasteriseFontPage does after its checks.
void DrawFontPage(FontPageRecord& record, int32_t style, int32_t factor);
// The scale of the page images: ceil(render height / UI height), clamped to 2..8.
int32_t FontPageFactor(int32_t renderHeight, int32_t uiHeight);
// The TrueType font of the style at a pixel height (the cell height); null when none can be made.
HFONT CreatePageFont(int32_t style, int32_t pixelHeight);
// Called for each texture-data read of the engine: announces a registered page read at mip 0.
void TagFontPageUpload(void* staticTexture, int32_t mip);

// The tag (position + 1) of the registered page of that engine texture, 0 when none. The mutex is held.
int32_t FindFontPageTag(void* texture);
// The registered records, in registration order. The mutex is held.
std::vector<FontPageRecord*>& FontPageRecords();

}  // namespace kelvane
