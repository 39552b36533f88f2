/*
 * Works out how many bytes a format takes and whether a rectangle or box fits its surface.
 * Block-compressed formats are counted in whole 4x4 blocks and the others in pixels; the lock
 * checks and offsets build on that same split.
 */
#include "SurfaceFormat.h"

namespace kelvane::d3d8 {

namespace {

// The first character lands in the lowest byte, so 'D', 'X', 'T', '1' gives 0x31545844.
constexpr D3DFORMAT FourCc(char a, char b, char c, char d) {
    return static_cast<D3DFORMAT>(static_cast<uint32_t>(static_cast<uint8_t>(a)) |
                                  (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
                                  (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
                                  (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24));
}

constexpr D3DFORMAT kDxt1 = FourCc('D', 'X', 'T', '1');
constexpr D3DFORMAT kDxt2 = FourCc('D', 'X', 'T', '2');
constexpr D3DFORMAT kDxt3 = FourCc('D', 'X', 'T', '3');
constexpr D3DFORMAT kDxt4 = FourCc('D', 'X', 'T', '4');
constexpr D3DFORMAT kDxt5 = FourCc('D', 'X', 'T', '5');

}  // namespace

uint32_t GetSurfaceByteSize(D3DFORMAT format, uint32_t width, uint32_t height) {
    // Partial blocks count as whole ones: a 5x5 level takes 2 x 2 = 4 blocks, which is 32 bytes in
    // DXT1 and 64 in DXT2 to DXT5.
    const uint32_t blocks = ((width + 3) / 4) * ((height + 3) / 4);
    const uint32_t pixels = width * height;
    switch (static_cast<uint32_t>(format)) {
    case static_cast<uint32_t>(kDxt1):
        return blocks * 8;
    case static_cast<uint32_t>(kDxt2):
    case static_cast<uint32_t>(kDxt3):
    case static_cast<uint32_t>(kDxt4):
    case static_cast<uint32_t>(kDxt5):
        return blocks * 16;
    case 20:  // R8G8B8
        return pixels * 3;
    case 21:  // A8R8G8B8
    case 22:  // X8R8G8B8
    case 31:  // A2B10G10R10
    case 32:  // A8B8G8R8
    case 33:  // X8B8G8R8
    case 34:  // G16R16
    case 62:  // X8L8V8U8
    case 63:  // Q8W8V8U8
    case 64:  // V16U16
    case 65:  // W11V11U10
    case 67:  // A2W10V10U10
    case 71:  // D32
    case 75:  // D24S8
    case 77:  // D24X8
    case 79:  // D24X4S4
        return pixels * 4;
    case 27:  // R3G3B2
    case 28:  // A8
    case 41:  // P8
    case 50:  // L8
    case 52:  // A4L4
        return pixels;
    // A format not listed above counts as two bytes per pixel, R5G6B5 for example.
    default:
        return pixels * 2;
    }
}

bool IsBlockCompressed(D3DFORMAT format) {
    return format == kDxt1 || format == kDxt2 || format == kDxt3 || format == kDxt4 || format == kDxt5;
}

uint32_t GetBytesPerBlock(D3DFORMAT format) {
    if (format == kDxt1) return 8;
    if (IsBlockCompressed(format)) return 16;
    return GetSurfaceByteSize(format, 1, 1);
}

bool IsRectInside(const RECT& rect, uint32_t width, uint32_t height) {
    // Negative corners must be refused before the unsigned casts below. With left and top at least
    // 0 and right and bottom beyond them, those casts cannot wrap.
    if (rect.left < 0 || rect.top < 0) return false;
    if (rect.right <= rect.left || rect.bottom <= rect.top) return false;
    return static_cast<uint32_t>(rect.right) <= width && static_cast<uint32_t>(rect.bottom) <= height;
}

bool IsLockRectAccepted(const RECT& rect, D3DFORMAT format, uint32_t width, uint32_t height) {
    if (!IsRectInside(rect, width, height)) return false;
    if (!IsBlockCompressed(format)) return true;
    // On a compressed surface 10 pixels wide, a right edge of 4, 8 or 10 passes and 6 does not.
    const auto onEdge = [](LONG value, uint32_t extent) {
        return value % 4 == 0 || static_cast<uint32_t>(value) == extent;
    };
    return rect.left % 4 == 0 && rect.top % 4 == 0 && onEdge(rect.right, width) && onEdge(rect.bottom, height);
}

ptrdiff_t LockRectOffset(const RECT& rect, D3DFORMAT format, INT pitch) {
    const ptrdiff_t block = IsBlockCompressed(format) ? 4 : 1;
    // For DXT1 with left 8 and top 4, this is one pitch plus 2 x 8 = 16 bytes. The signed type
    // keeps offsets negative for corners above or left of the surface.
    return ptrdiff_t(rect.top) / block * pitch + ptrdiff_t(rect.left) / block * ptrdiff_t(GetBytesPerBlock(format));
}

// D3DBOX fields are unsigned, so no test for negative values is needed; the strict comparisons
// refuse empty and inverted boxes.
bool IsBoxInside(const D3DBOX& box, uint32_t width, uint32_t height, uint32_t depth) {
    return box.Left < box.Right && box.Top < box.Bottom && box.Front < box.Back && box.Right <= width &&
           box.Bottom <= height && box.Back <= depth;
}

}  // namespace kelvane::d3d8
