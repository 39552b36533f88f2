// Glyphs of the "Segoe UI" style in cells narrower than the glyph: drawn once more at a smaller size and
// centred in their cell, measured by where their coverage lies on the drawn page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "core/FontPages.h"

namespace kelvane {
namespace {

constexpr int32_t kFactor = 2;
constexpr int32_t kSegoeStyle = 2;

struct Ink {
    int32_t left = -1, right = -1, top = -1, bottom = -1;  // inclusive, in page pixels; -1 when nothing is covered
    int covered = 0;                                       // covered pixels on the whole page
};

// One character (code) in one cell of an otherwise empty page, drawn at the factor.
FontPageRecord DrawOne(int32_t code, FontCharacterRect cell, int32_t pageWidth, int32_t pageHeight) {
    FontPageRecord record;
    record.fontName = "Fit";
    record.charactersPerPage = 256;
    record.textureWidth = pageWidth;
    record.textureHeight = pageHeight;
    record.characters.assign(size_t(code) + 1, FontCharacterRect{0, 0, 0, 0});
    record.characters[size_t(code)] = cell;
    DrawFontPage(record, kSegoeStyle, kFactor);
    return record;
}

Ink InkOf(const FontPageRecord& record) {
    Ink ink;
    const int32_t W = record.textureWidth * record.factor;
    for (size_t p = 0; p < record.pixels.size(); ++p) {
        if ((record.pixels[p] >> 24) == 0) continue;
        const int32_t x = int32_t(p % size_t(W)), y = int32_t(p / size_t(W));
        if (ink.covered++ == 0) {
            ink.left = ink.right = x;
            ink.top = ink.bottom = y;
        }
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
    }
    return ink;
}

TEST(FontPageFit, AGlyphWiderThanItsCellIsDrawnSmallerAndCentredInIt) {
    // 'W' (87) and 'M' (77), 24 high: in a cell 40 wide they fit, in one 8 wide (16 drawn pixels) they do not.
    for (int32_t code : {87, 77}) {
        SCOPED_TRACE(code);
        const FontPageRecord wide = DrawOne(code, {4, 4, 40, 24}, 64, 32);
        const FontPageRecord narrow = DrawOne(code, {20, 4, 8, 24}, 64, 32);
        ASSERT_EQ(wide.pixels.size(), 128u * 64u);
        ASSERT_EQ(narrow.pixels.size(), 128u * 64u);
        const Ink full = InkOf(wide), fitted = InkOf(narrow);
        ASSERT_GT(full.covered, 40);
        ASSERT_GT(fitted.covered, 10) << "the glyph is drawn, not dropped";

        // Everything lies inside the cell: x 40..55, y 8..55.
        EXPECT_GE(fitted.left, 40);
        EXPECT_LE(fitted.right, 55);
        EXPECT_GE(fitted.top, 8);
        EXPECT_LE(fitted.bottom, 55);
        // The glyph was made smaller, not cut off at the cell's sides: its height shrank with its width (a
        // clipped glyph keeps its full height).
        const int32_t fullHeight = full.bottom - full.top + 1, fittedHeight = fitted.bottom - fitted.top + 1;
        EXPECT_LE(fittedHeight * 10, fullHeight * 6) << fittedHeight << " of " << fullHeight;
        // And it sits in the middle of the cell.
        const int32_t leftGap = fitted.left - 40, rightGap = 55 - fitted.right;
        EXPECT_LE(std::abs(leftGap - rightGap), 2) << leftGap << " left, " << rightGap << " right";
        // The glyph that fits is centred too, at its own size.
        const int32_t wideLeft = full.left - 8, wideRight = 87 - full.right;
        EXPECT_GE(wideLeft, 4);
        EXPECT_LE(std::abs(wideLeft - wideRight), 3) << wideLeft << " left, " << wideRight << " right";
    }
}

}  // namespace
}  // namespace kelvane
