/*
 * Hooks the engine's two texture-data reads so that font pages can be swapped for larger images.
 * Each detour calls TagFontPageUpload before the original function; for a mip 0 read it builds the
 * registry on first use, looks the texture up and leaves its tag in the shared block. The renderer
 * passes that tag to VarnKelvane_GetReplacement, which draws the page on first request and lends
 * out its pixels. One mutex covers both paths, since they share the registry and the records'
 * drawing state.
 */
#include "core/FontPages.h"

#include "core/EngineMemory.h"
#include "core/EngineObjects.h"
#include "core/HookToolkit.h"
#include "core/Installers.h"
#include "shared/CoreExports.h"
#include "shared/Log.h"
#include "shared/Settings.h"

#include <mutex>

namespace kelvane {

// Tags number the pages across all these fonts in this order, so reordering the names changes the
// tags.
const char* const HighResolutionFontNames[4] = {"PoliceF16", "PoliceF20", "VarnSmallFont", "VarnConsoleFont"};

namespace {

// The engine build's fonts, their pages and characters, and textures with their mip levels.
constexpr EngineField<int32_t> kFontCharactersPerPage{0x28, "font characters per page", "Font"};
constexpr EngineField<uint8_t*> kFontPagesData{0x2C, "font pages", "Font"};
constexpr EngineField<int32_t> kFontPagesCount{0x30, "font page count", "Font"};
// The stride from one page to the next; the page fields below are offsets within one such entry.
constexpr size_t kPageSize = 16;
constexpr EngineField<void*> kPageTexture{0, "font page texture"};
constexpr EngineField<const FontCharacterRect*> kPageCharactersData{4, "font page characters"};
constexpr EngineField<int32_t> kPageCharactersCount{8, "font page character count"};
constexpr EngineField<uint8_t> kTextureFormat{0x4C, "texture format", "Texture"};
constexpr EngineField<uint8_t*> kTextureMipsData{0x84, "texture mips", "Texture"};
constexpr EngineField<int32_t> kTextureMipsCount{0x88, "texture mip count", "Texture"};
constexpr EngineField<int32_t> kMipWidth{4, "mip width"};
constexpr EngineField<int32_t> kMipHeight{8, "mip height"};
constexpr EngineField<void*> kMipData{0x1C, "mip data"};
constexpr EngineField<int32_t> kMipDataSize{0x20, "mip data size"};

// Counts outside these limits are taken as a sign that the memory is not the expected font, except
// that a page's own character count is cut to the limit instead.
constexpr int32_t kMaxPages = 64;
constexpr int32_t kMaxCharacters = 256;

constexpr const char kGetUTextureName[] = "?GetUTexture@FStaticTexture@@UAEPAVUTexture@@XZ";
constexpr const char kGetTextureDataName[] = "?GetTextureData@FStaticTexture@@UAEXHPAXHW4ETextureFormat@@H@Z";
constexpr const char kGetRawTextureDataName[] = "?GetRawTextureData@FStaticTexture@@UAEPAXH@Z";

using GetUTextureFn = void*(KELVANE_THISCALL*)(void* staticTexture);
using GetTextureDataFn = void(KELVANE_THISCALL*)(void* staticTexture, int32_t mip, void* destination, int32_t stride,
                                                 int32_t format, int32_t flag);
using GetRawTextureDataFn = void*(KELVANE_THISCALL*)(void* staticTexture, int32_t mip);

// Called directly, not hooked; while it is null, TagFontPageUpload does nothing. The two pointers
// below are what the detours call to reach the engine's own functions.
GetUTextureFn g_getUTexture = nullptr;
GetTextureDataFn g_getTextureData = nullptr;
GetRawTextureDataFn g_getRawTextureData = nullptr;

// Guards the registry, its registered-once flag and the records' rasterised state and pixels.
std::mutex g_fontPageMutex;
// Kept apart from the record list, because a registry that ended up empty still counts as built.
bool g_registered = false;

// The tag is set before the engine's function runs, so it is already in place when the caller
// receives the data. The arguments pass through unchanged.
KELVANE_THISCALL void GetTextureDataDetour(void* staticTexture, int32_t mip, void* destination, int32_t stride,
                                           int32_t format, int32_t flag) {
    TagFontPageUpload(staticTexture, mip);
    g_getTextureData(staticTexture, mip, destination, stride, format, flag);
}

KELVANE_THISCALL void* GetRawTextureDataDetour(void* staticTexture, int32_t mip) {
    TagFontPageUpload(staticTexture, mip);
    return g_getRawTextureData(staticTexture, mip);
}

}  // namespace

// Holds pointers rather than records, so a record's address survives growth of the vector.
std::vector<FontPageRecord*>& FontPageRecords() {
    static std::vector<FontPageRecord*> records;
    return records;
}

// Copies the font's layout out of engine memory. The result is built in a local and moved to the
// output at the end, so a failure leaves the output empty rather than half filled.
bool SnapshotFont(void* font, FontSnapshot* out) {
    if (!out) return false;
    *out = FontSnapshot{};
    if (!font) return false;
    int32_t charactersPerPage = 0;
    uint8_t* pages = nullptr;
    int32_t pageCount = 0;
    if (!ReadField(font, kFontCharactersPerPage, charactersPerPage) || !ReadField(font, kFontPagesData, pages) ||
        !ReadField(font, kFontPagesCount, pageCount))
        return false;
    if (!pages || pageCount < 1 || pageCount > kMaxPages || charactersPerPage < 1 || charactersPerPage > kMaxCharacters)
        return false;
    // Checks the whole page array at once, before the loop steps through it.
    if (!IsReadableMemory(pages, size_t(pageCount) * kPageSize)) return false;
    FontSnapshot snapshot;
    snapshot.font = font;
    snapshot.charactersPerPage = charactersPerPage;
    for (int32_t i = 0; i < pageCount; ++i) {
        const uint8_t* page = pages + size_t(i) * kPageSize;
        FontPageSnapshot copy{nullptr, {}};
        const FontCharacterRect* characters = nullptr;
        int32_t count = 0;
        ReadField(page, kPageTexture, copy.texture);
        ReadField(page, kPageCharactersData, characters);
        ReadField(page, kPageCharactersCount, count);
        if (count > kMaxCharacters) count = kMaxCharacters;
        // A character array the core cannot read gives a page without characters, like a null one.
        if (characters && count > 0 && IsReadableMemory(characters, size_t(count) * sizeof(FontCharacterRect)))
            copy.characters.assign(characters, characters + count);
        // A page is added even without a texture or characters, so that positions here keep
        // matching the engine's page numbers, from which DrawFontPage derives the character codes.
        snapshot.pages.push_back(std::move(copy));
    }
    *out = std::move(snapshot);
    return true;
}

// Mip 0 is the first array element, so the array pointer serves directly as its address. An
// unreadable format is tolerated and stays 0; an unreadable size or data field clears the output.
bool GetTextureMip0Info(void* texture, TextureMipInfo* out) {
    if (!out) return false;
    *out = TextureMipInfo{};
    uint8_t* mips = nullptr;
    int32_t mipCount = 0;
    if (!texture || !ReadField(texture, kTextureMipsData, mips) || !ReadField(texture, kTextureMipsCount, mipCount) ||
        !mips || mipCount <= 0)
        return false;
    uint8_t format = 0;
    ReadField(texture, kTextureFormat, format);
    out->format = format;
    if (!ReadField(mips, kMipWidth, out->width) || !ReadField(mips, kMipHeight, out->height) ||
        !ReadField(mips, kMipData, out->data) || !ReadField(mips, kMipDataSize, out->dataSize)) {
        *out = TextureMipInfo{};
        return false;
    }
    // When only the data is absent, this returns false but leaves the width and height in the
    // output, and RegisterFontPages uses them regardless of the result.
    return out->data && out->dataSize > 0 && out->width > 0 && out->height > 0;
}

void RegisterFontPages() {
    if (g_registered) return;
    // Set before the work: a registry that failed is not built again.
    g_registered = true;
    std::vector<FontPageRecord*>& records = FontPageRecords();
    for (const char* name : HighResolutionFontNames) {
        UObject* font = FindEngineObject(GetFontClass(), name);
        FontSnapshot snapshot;
        // A font that is not found or not usable is skipped and takes up no tags.
        if (!font || !SnapshotFont(font, &snapshot)) continue;
        for (size_t i = 0; i < snapshot.pages.size(); ++i) {
            // Needs no initial value, as the call below clears it first. If it cannot be read, the
            // record gets a size of 0 and RasteriseFontPage draws nothing for it.
            TextureMipInfo mip;
            GetTextureMip0Info(snapshot.pages[i].texture, &mip);
            auto* record = new FontPageRecord;
            record->fontName = name;
            record->pageIndex = int32_t(i);
            record->charactersPerPage = snapshot.charactersPerPage;
            record->texture = snapshot.pages[i].texture;
            record->textureWidth = mip.width;
            record->textureHeight = mip.height;
            record->characters = std::move(snapshot.pages[i].characters);
            records.push_back(record);
        }
    }
    Log("High resolution fonts: %lu font pages registered", static_cast<unsigned long>(records.size()));
}

// If two records share a texture, the first one wins. A null texture would match a record without
// one, so callers must rule it out first, as TagFontPageUpload does.
int32_t FindFontPageTag(void* texture) {
    const std::vector<FontPageRecord*>& records = FontPageRecords();
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i]->texture == texture) return int32_t(i + 1);
    return 0;
}

void TagFontPageUpload(void* staticTexture, int32_t mip) {
    // These tests come before the lock, so other mips and a font style of 0 cost almost nothing on
    // this path.
    if (mip != 0 || GetSettings().FontStyle == 0 || !g_getUTexture) return;
    std::lock_guard<std::mutex> lock(g_fontPageMutex);
    RegisterFontPages();
    // Runs with the mutex held, and std::mutex is not recursive, so this call must not lead back
    // into a hooked read of mip 0.
    void* texture = g_getUTexture(staticTexture);
    if (!texture) return;
    const int32_t tag = FindFontPageTag(texture);
    // The renderer takes the tag and clears it; the core never does.
    if (tag != 0) VarnKelvane_Shared()->pendingReplacementTag = tag;
}

void InstallFontTextureHooks() {
    // Resolved before the hooks go in, so the detours can already identify textures on their first
    // call.
    g_getUTexture = reinterpret_cast<GetUTextureFn>(FindExport("Engine.dll", kGetUTextureName));
    InstallHook(FindExport("Engine.dll", kGetTextureDataName), &GetTextureDataDetour, &g_getTextureData,
                kGetTextureDataName);
    InstallHook(FindExport("Engine.dll", kGetRawTextureDataName), &GetRawTextureDataDetour, &g_getRawTextureData,
                kGetRawTextureDataName);
}

}  // namespace kelvane

using namespace kelvane;

// Returns 1 with the output filled, or 0 with it untouched when the tag is out of range or the
// page has no image. Drawing happens under the lock, so a first request can hold up texture reads
// that are being tagged.
extern "C" int32_t __cdecl VarnKelvane_GetReplacement(int32_t tag, ReplacementImage* out) {
    std::lock_guard<std::mutex> lock(g_fontPageMutex);
    std::vector<FontPageRecord*>& records = FontPageRecords();
    if (!out || tag <= 0 || size_t(tag) > records.size()) return 0;
    // Tags start at 1, so tag 1 is record 0.
    FontPageRecord* record = records[size_t(tag) - 1];
    if (!record->rasterised) RasteriseFontPage(record);
    if (record->pixels.empty()) return 0;
    // Uses the factor stored when the page was drawn, which matches the pixel buffer: a 256x256
    // page at factor 3 is reported as 768x768.
    out->width = record->textureWidth * record->factor;
    out->height = record->textureHeight * record->factor;
    // The record keeps ownership. The lock ends on return, so the caller relies on these pixels
    // not being redrawn or released while it reads them.
    out->pixels = record->pixels.data();
    return 1;
}
