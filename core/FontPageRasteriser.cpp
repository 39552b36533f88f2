// Draws the new, larger image of a registered font page with GDI: every character in its cell, white, with the
// glyph's coverage as alpha.
#include "core/FontPages.h"

#include "core/RenderSize.h"
#include "shared/Log.h"
#include "shared/Settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace kelvane {

namespace {

// Larger pages than any texture the renderer could make of them are not drawn.
constexpr int64_t kMaxImageSide = 16384;

// Holds the CreateFontW arguments that differ between the styles. The instances are static
// constants, so the references and pointers handed out by FaceOfStyle stay valid.
struct StyleFace {
    const wchar_t* face;
    int weight;
    DWORD charset;
};

// A positive height asks GDI for that cell height, not the height of the letters alone, and the
// zero width lets it choose the matching width. The caller owns the handle and must delete it.
HFONT MakeFont(const StyleFace& style, int32_t pixelHeight) {
    return CreateFontW(pixelHeight, 0, 0, 0, style.weight, FALSE, FALSE, FALSE, style.charset, OUT_TT_ONLY_PRECIS,
                       CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, style.face);
}

// The face GDI actually selects for a font: the font mapper hands back a font for any name, the nearest face it
// has, so the handle alone does not tell whether the typeface exists.
std::wstring SelectedFace(HFONT font) {
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return {};
    HGDIOBJ previous = SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = {};
    const int length = GetTextFaceW(dc, LF_FACESIZE, face);
    // GDI objects must not be deleted while selected into a DC, so the old font goes back in
    // before the caller deletes this one.
    SelectObject(dc, previous);
    DeleteDC(dc);
    return length > 0 ? std::wstring(face) : std::wstring();
}

// Serves the log's narrow strings only: anything outside ASCII becomes a question mark.
std::string Narrow(const std::wstring& text) {
    std::string result;
    for (wchar_t c : text) result += c < 0x80 ? char(c) : '?';
    return result;
}

// The typeface of a style, chosen once per process by the face the system really selects, and logged.
const StyleFace& FaceOfStyle(int32_t style) {
    static const StyleFace comic = {L"Comic Sans MS", 400, ANSI_CHARSET};
    static const StyleFace variable = {L"Segoe UI Variable Display", 600, DEFAULT_CHARSET};
    static const StyleFace segoe = {L"Segoe UI", 600, DEFAULT_CHARSET};
    // Style 1 has a face of its own; every other value reaching this function takes the Segoe
    // choice below.
    if (style == 1) {
        // The static initialiser runs the probe once. Its result is only logged: the style keeps
        // its face even when GDI substitutes another.
        static const bool logged = [] {
            HFONT probe = MakeFont(comic, 32);
            const std::wstring face = probe ? SelectedFace(probe) : std::wstring();
            if (probe) DeleteObject(probe);
            Log("High resolution fonts: \"Comic Sans MS\" drawn with the face \"%s\"", Narrow(face).c_str());
            return true;
        }();
        (void)logged;
        return comic;
    }
    // The variable face is picked only when GDI reports exactly that name back, ignoring case.
    // Otherwise plain Segoe UI is used, and its own probe only supplies the face name for the log.
    static const StyleFace* chosen = [] {
        const StyleFace* pick = &segoe;
        std::wstring face;
        if (HFONT probe = MakeFont(variable, 32)) {
            face = SelectedFace(probe);
            DeleteObject(probe);
            if (_wcsicmp(face.c_str(), variable.face) == 0) pick = &variable;
        }
        if (pick == &segoe) {
            if (HFONT probe = MakeFont(segoe, 32)) {
                face = SelectedFace(probe);
                DeleteObject(probe);
            }
        }
        Log("High resolution fonts: \"%s\" drawn with the face \"%s\"", Narrow(pick->face).c_str(),
            Narrow(face).c_str());
        return pick;
    }();
    return *chosen;
}

// One character of code page 1252 as one UTF-16 character; false when it does not convert to exactly one.
bool CharacterOf(int32_t code, wchar_t& out) {
    // Codes from 128 up need the conversion because they differ from UTF-16: code 128, for
    // instance, becomes U+20AC, the euro sign.
    const char byte = char(uint8_t(code));
    wchar_t text[2] = {};
    if (MultiByteToWideChar(1252, 0, &byte, 1, text, 2) != 1) return false;
    out = text[0];
    return true;
}

}  // namespace

// The caller deletes the returned font. Only the styles other than 1 get a second attempt with
// plain Segoe UI.
HFONT CreatePageFont(int32_t style, int32_t pixelHeight) {
    const StyleFace& face = FaceOfStyle(style);
    HFONT font = MakeFont(face, pixelHeight);
    if (!font && style != 1) {
        static const StyleFace segoe = {L"Segoe UI", 600, DEFAULT_CHARSET};
        font = MakeFont(segoe, pixelHeight);
    }
    return font;
}

int32_t FontPageFactor(int32_t renderHeight, int32_t uiHeight) {
    // No render size yet: the smallest factor, rather than a division by nothing.
    if (renderHeight <= 0) return 2;
    // Without a UI height the render height stands in, capped at 600: a render height of 1080
    // gives 1080 / 600 = 1.8, so factor 2. With a UI height of 480 it is 2.25, so factor 3.
    int32_t u = uiHeight > 0 ? uiHeight : renderHeight;
    u = std::clamp(u, 1, 600);
    u = std::min(u, renderHeight);
    const double factor = std::ceil(double(float(renderHeight) / float(u)));
    return std::clamp(int32_t(factor), 2, 8);
}

void RasteriseFontPage(FontPageRecord* record) {
    // Set before any check or drawing, so a page that fails is not tried again on each request. It
    // also means a later change of render size or style does not redraw the page.
    record->rasterised = true;
    const int32_t style = GetSettings().FontStyle;
    if (style == 0 || record->textureWidth <= 0 || record->textureHeight <= 0) return;
    const int32_t factor = FontPageFactor(GetRenderSize().height, GetSettings().UIHeight);
    record->factor = factor;
    DrawFontPage(*record, style, factor);
}

void DrawFontPage(FontPageRecord& record, int32_t style, int32_t factor) {
    record.factor = factor;
    // Multiplied in 64 bits so that an absurd texture size read from the engine cannot overflow
    // before the limit is tested.
    const int64_t width64 = int64_t(record.textureWidth) * factor;
    const int64_t height64 = int64_t(record.textureHeight) * factor;
    if (width64 <= 0 || height64 <= 0 || width64 > kMaxImageSide || height64 > kMaxImageSide) {
        Log("Font page %s:%d: %lldx%lld is no size for an image, the game's page stays", record.fontName.c_str(),
            record.pageIndex, static_cast<long long>(width64), static_cast<long long>(height64));
        return;
    }
    const int32_t W = int32_t(width64);
    const int32_t H = int32_t(height64);

    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) {
        Log("Font page %s:%d: CreateCompatibleDC failed (%lu)", record.fontName.c_str(), record.pageIndex,
            GetLastError());
        return;
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = W;
    // The negative height makes the bitmap top-down, so its first row is the top one, as in the
    // engine's cells and the record's pixels.
    info.bmiHeader.biHeight = -H;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib || !bits) {
        Log("Font page %s:%d: CreateDIBSection %dx%d failed (%lu)", record.fontName.c_str(), record.pageIndex, W, H,
            GetLastError());
        if (dib) DeleteObject(dib);
        DeleteDC(dc);
        return;
    }
    HGDIOBJ previousBitmap = SelectObject(dc, dib);
    // White text on zeroed black pixels leaves the glyph's coverage in the colour channels, from 0
    // outside the glyph to 255 inside.
    memset(bits, 0, size_t(W) * size_t(H) * 4);
    // Opaque mode would fill the box behind each glyph with the DC's background colour, which is
    // white by default and would read as full coverage.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    // Zero means left and top alignment, so the coordinates given to TextOutW are the top left
    // corner of the measured extent.
    SetTextAlign(dc, 0);

    bool drawn = true;
    for (size_t i = 0; i < record.characters.size() && drawn; ++i) {
        const FontCharacterRect& cell = record.characters[i];
        if (cell.width <= 0 || cell.height <= 0) continue;
        // A cell's position gives its character code: with 128 characters per page, cell 5 of page
        // 1 is code 133.
        const int64_t code = int64_t(record.charactersPerPage) * record.pageIndex + int64_t(i);
        // Control characters and the space have nothing to draw, and codes above 255 do not fit
        // the single byte that CharacterOf converts.
        if (code < 33 || code > 255) continue;
        wchar_t character = 0;
        if (!CharacterOf(int32_t(code), character)) continue;
        const int32_t cx = cell.x * factor, cy = cell.y * factor, cw = cell.width * factor, ch = cell.height * factor;
        // Styles other than 1 use 92% of the cell height: a 16-pixel cell at factor 3 is 48 high
        // and gets a 44-pixel font.
        const int32_t pixelHeight = style == 1 ? ch : int32_t(float(ch) * 0.92f);

        // Made anew for each character, because the height follows the cell and a wide glyph
        // shrinks it further.
        HFONT font = CreatePageFont(style, pixelHeight);
        if (!font) {
            Log("Font page %s:%d: CreateFontW at %d pixels failed", record.fontName.c_str(), record.pageIndex,
                pixelHeight);
            drawn = false;
            break;
        }
        HGDIOBJ previousFont = SelectObject(dc, font);
        // A glyph whose size GDI cannot tell is left out rather than placed from a size nobody measured.
        SIZE extent = {};
        bool measured = GetTextExtentPoint32W(dc, &character, 1, &extent) != FALSE;
        int32_t x = cx;
        if (measured && style != 1) {
            // A glyph wider than its cell gets a font reduced in proportion: 44 pixels high and 40
            // wide in a cell of 30 gives 33. The first font is deselected and deleted before its
            // replacement is made, so the failure path below has no font left to release.
            if (extent.cx > cw && extent.cx > 0) {
                SelectObject(dc, previousFont);
                DeleteObject(font);
                const int32_t smaller = std::max(4, int32_t(float(pixelHeight) * float(cw) / float(extent.cx)));
                font = CreatePageFont(style, smaller);
                if (!font) {
                    Log("Font page %s:%d: CreateFontW at %d pixels failed", record.fontName.c_str(), record.pageIndex,
                        smaller);
                    drawn = false;
                    break;
                }
                previousFont = SelectObject(dc, font);
                extent = SIZE{};
                measured = GetTextExtentPoint32W(dc, &character, 1, &extent) != FALSE;
            }
            // Centred from the final measurement. Style 1 skips this and starts at the cell's left
            // edge.
            x = cx + (cw - int32_t(extent.cx)) / 2;
        }
        if (measured) {
            const int32_t y = cy + (ch - int32_t(extent.cy)) / 2;
            // IntersectClipRect can only narrow the clip region, so the DC state is saved and
            // restored around each character. Without that, the next cell would be clipped to its
            // overlap with this one and vanish.
            SaveDC(dc);
            IntersectClipRect(dc, cx, cy, cx + cw, cy + ch);
            TextOutW(dc, x, y, &character, 1);
            RestoreDC(dc, -1);
        }
        SelectObject(dc, previousFont);
        DeleteObject(font);
    }
    // GDI may batch its drawing, so it must be flushed before the bitmap's memory is read
    // directly.
    GdiFlush();

    if (drawn) {
        try {
            record.pixels.resize(size_t(W) * size_t(H));
            const uint8_t* source = static_cast<const uint8_t*>(bits);
            for (size_t p = 0; p < record.pixels.size(); ++p) {
                // Rows of 32-bit pixels have no padding, so one running index covers the whole
                // bitmap.
                const uint8_t* bgr = source + p * 4;
                const uint32_t coverage = std::max({bgr[0], bgr[1], bgr[2]});
                // Coverage moves into alpha over constant white: 0x80 becomes 0x80FFFFFF.
                record.pixels[p] = (coverage << 24) | 0x00FFFFFFu;
            }
        } catch (const std::bad_alloc&) {
            // Empty pixels are how VarnKelvane_GetReplacement recognises a page without an image.
            record.pixels.clear();
            record.pixels.shrink_to_fit();
            Log("Font page %s:%d: no memory for a %dx%d image, the game's page stays", record.fontName.c_str(),
                record.pageIndex, W, H);
            drawn = false;
        }
    }
    // The bitmap must leave the DC before it can be deleted. Failures inside the character loop
    // come through here too.
    SelectObject(dc, previousBitmap);
    DeleteObject(dib);
    DeleteDC(dc);
    if (drawn)
        Log("Font page %s:%d rasterised at %dx (%dx%d, %s)", record.fontName.c_str(), record.pageIndex, factor, W, H,
            style == 1 ? "Comic Sans MS" : "Segoe UI");
}

}  // namespace kelvane
