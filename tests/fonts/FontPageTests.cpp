// The core's font pages in this process: the factor rule and the drawing of a page with the system's fonts,
// whatever face Wine's font mapper gives for the typefaces asked for.
#include <gtest/gtest.h>

#include <algorithm>

#include "ImportPatch.h"
#include "core/FontPages.h"
#include "shared/CoreExports.h"

namespace kelvane {
namespace {

TEST(FontPageFactor, FollowsTheRenderHeightOverTheUIHeight) {
    struct Case {
        int32_t renderHeight, uiHeight, factor;
    };
    for (const Case c : {Case{1080, 600, 2},
                         {1440, 600, 3},
                         {2160, 600, 4},
                         {4320, 600, 8},
                         {720, 600, 2},
                         {1440, 0, 3},
                         {8640, 600, 8},
                         {1200, 1080, 2},
                         {600, 300, 2},
                         {2160, 240, 8},
                         {300, 600, 2},
                         {0, 600, 2},
                         {-5, 0, 2},
                         {1441, 600, 3},
                         {1801, 600, 4}})
        EXPECT_EQ(FontPageFactor(c.renderHeight, c.uiHeight), c.factor) << c.renderHeight << " over " << c.uiHeight;
}

FontPageRecord PageRecord(int32_t width, int32_t height, int32_t perPage, int32_t page,
                          const std::vector<FontCharacterRect>& cells) {
    FontPageRecord record;
    record.fontName = "Test";
    record.pageIndex = page;
    record.charactersPerPage = perPage;
    record.textureWidth = width;
    record.textureHeight = height;
    record.characters = cells;
    return record;
}

int CoveredPixels(const FontPageRecord& record, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int32_t W = record.textureWidth * record.factor;
    int count = 0;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) count += (record.pixels[size_t(y) * W + x] >> 24) != 0;
    return count;
}

TEST(FontPageDrawing, APageAtFactorThreeIsThreeTimesItsSizeWithGlyphsOnlyInTheirCells) {
    // 256 characters of 16 x 16 on a 256 x 256 page; only 'A' (65), 'W' (87), ' ' (32) and 31 have cells, each
    // 12 x 12 so that a glyph spilling out of its cell shows.
    std::vector<FontCharacterRect> cells(256, FontCharacterRect{0, 0, 0, 0});
    for (int code : {31, 32, 65, 87}) cells[size_t(code)] = {(code % 16) * 16, (code / 16) * 16, 12, 12};
    for (int32_t style : {1, 2}) {
        SCOPED_TRACE(style);
        FontPageRecord record = PageRecord(256, 256, 256, 0, cells);
        DrawFontPage(record, style, 3);
        EXPECT_EQ(record.factor, 3);
        ASSERT_EQ(record.pixels.size(), 589824u);
        int inCells = 0;
        for (int code : {65, 87}) {
            const int32_t x = (code % 16) * 48, y = (code / 16) * 48;
            const int covered = CoveredPixels(record, x, y, x + 36, y + 36);
            EXPECT_GT(covered, 20) << "code " << code;
            inCells += covered;
        }
        EXPECT_EQ(CoveredPixels(record, 0, 0, 768, 768), inCells) << "coverage outside the cells of A and W";
        // Every pixel is white; untouched ones are transparent white.
        for (uint32_t pixel : record.pixels) ASSERT_EQ(pixel & 0x00FFFFFF, 0x00FFFFFFu);
        EXPECT_EQ(record.pixels[0], 0x00FFFFFFu);
    }
}

TEST(FontPageDrawing, AStrokeAtFullCoverageIsOpaqueWhite) {
    // One large 'I' (73): the inside of its stem is covered completely.
    std::vector<FontCharacterRect> cells(74, FontCharacterRect{0, 0, 0, 0});
    cells[73] = {0, 0, 64, 64};
    FontPageRecord record = PageRecord(64, 64, 256, 0, cells);
    DrawFontPage(record, 2, 4);
    ASSERT_EQ(record.pixels.size(), 256u * 256u);
    EXPECT_NE(std::find(record.pixels.begin(), record.pixels.end(), 0xFFFFFFFFu), record.pixels.end());
}

// GDI's measurement of one character fails at its n-th call, with an empty size (what a failed call leaves is not
// to be trusted); every other call is GDI's own.
struct FailingMeasurement {
    wchar_t character = 0;
    int failingCall = 0;
    int calls = 0;
    void* system = nullptr;
};
FailingMeasurement g_measurement;

BOOL WINAPI MeasureOrFail(HDC dc, LPCWSTR text, int count, LPSIZE size) {
    if (count == 1 && text[0] == g_measurement.character && ++g_measurement.calls == g_measurement.failingCall) {
        if (size) *size = SIZE{};
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return reinterpret_cast<decltype(&GetTextExtentPoint32W)>(g_measurement.system)(dc, text, count, size);
}

TEST(FontPageDrawing, AGlyphGDICannotMeasureIsLeftOutAndTheOthersAreDrawn) {
    // 'A' in a 12 x 12 cell; 'W' in a cell of 4 x 16, narrower than its glyph, so that style 2 measures it twice
    // (the second time with the smaller font).
    std::vector<FontCharacterRect> cells(88, FontCharacterRect{0, 0, 0, 0});
    cells[65] = {0, 0, 12, 12};
    cells[87] = {16, 0, 4, 16};
    struct Case {
        int32_t style;
        wchar_t failing;  // 0: none
        int failingCall;
    };
    for (const Case c : {Case{2, 0, 0}, Case{1, L'A', 1}, Case{2, L'A', 1}, Case{2, L'W', 1}, Case{2, L'W', 2}}) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " failing " << char(c.failing) << " at call "
                                        << c.failingCall);
        g_measurement = {c.failing, c.failingCall, 0, nullptr};
        test::ImportPatch patch("gdi32.dll", "GetTextExtentPoint32W", reinterpret_cast<void*>(&MeasureOrFail));
        ASSERT_TRUE(patch.Patched());
        g_measurement.system = patch.Original();
        FontPageRecord record = PageRecord(32, 16, 256, 0, cells);
        DrawFontPage(record, c.style, 3);
        ASSERT_EQ(record.pixels.size(), 96u * 48u) << "the page is drawn";
        const int a = CoveredPixels(record, 0, 0, 36, 36);
        const int w = CoveredPixels(record, 48, 0, 60, 48);
        EXPECT_EQ(a == 0, c.failing == L'A') << a << " pixels of A";
        EXPECT_EQ(w == 0, c.failing == L'W') << w << " pixels of W";
        if (c.failing != 0) {
            EXPECT_EQ(g_measurement.calls, c.failingCall) << "the failing call was made";
        }
    }
}

TEST(FontPageDrawing, CodesAboveTheCharacterSetAreNotDrawn) {
    // Page 1 of a font with 256 characters per page: codes 256 and up.
    std::vector<FontCharacterRect> cells(16, FontCharacterRect{0, 0, 16, 16});
    FontPageRecord record = PageRecord(16, 16, 256, 1, cells);
    DrawFontPage(record, 1, 2);
    ASSERT_EQ(record.pixels.size(), 32u * 32u);
    for (uint32_t pixel : record.pixels) ASSERT_EQ(pixel, 0x00FFFFFFu);
}

TEST(FontPageDrawing, ASizeNoImageCanHaveGivesNoPixels) {
    FontPageRecord record = PageRecord(100000, 16, 256, 0, {{0, 0, 16, 16}});
    DrawFontPage(record, 2, 8);
    EXPECT_TRUE(record.pixels.empty());
}

TEST(FontPageDrawing, EachStyleHasAFont) {
    for (int32_t style : {1, 2}) {
        HFONT font = CreatePageFont(style, 24);
        EXPECT_NE(font, nullptr) << style;
        if (font) DeleteObject(font);
    }
}

TEST(FontPageExport, ATagThatNamesNoRecordLeavesTheRecordUntouched) {
    ReplacementImage image = {-1, -2, nullptr};
    for (int32_t tag : {0, -1, 1, 1000}) {
        EXPECT_EQ(VarnKelvane_GetReplacement(tag, &image), 0);
        EXPECT_EQ(image.width, -1);
        EXPECT_EQ(image.height, -2);
    }
    EXPECT_EQ(VarnKelvane_GetReplacement(1, nullptr), 0);
}

}  // namespace
}  // namespace kelvane
