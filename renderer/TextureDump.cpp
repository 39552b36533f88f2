/*
 * Turns level 0 of a texture's shadow into a bitmap file. DumpTextureLevel0 drives the steps: it
 * hashes the raw bytes, stops if that hash was already tried in this run, decodes the surface to
 * 32-bit pixels and writes them under a name built from hash, size and format. Hashing and
 * decoding each take their own read-only lock through ReadLock. The sets of tried hashes and
 * reported formats are function-local statics, so they last for the whole process.
 */
#include "TextureDump.h"

#include <cstdio>
#include <cstring>
#include <set>

#include "../shared/Log.h"
#include "../shared/Paths.h"
#include "../shared/Settings.h"
#include "ComPtr.h"
#include "SurfaceFormat.h"

namespace kelvane::d3d8 {

namespace {

constexpr DWORD kLockReadOnly = 0x10;
// The basis and the prime decide the file names: changing either one renames every image, and
// earlier dumps no longer match.
constexpr uint64_t kHashBasis = 0x14650FB0739D0383ull;
constexpr uint64_t kHashPrime = 0x100000001B3ull;

// The first character lands in the lowest byte, so 'D','X','T','1' gives 0x31545844, the value
// Direct3D uses for that format.
constexpr uint32_t FourCc(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}
constexpr uint32_t kDxt1 = FourCc('D', 'X', 'T', '1');
constexpr uint32_t kDxt2 = FourCc('D', 'X', 'T', '2');
constexpr uint32_t kDxt3 = FourCc('D', 'X', 'T', '3');
constexpr uint32_t kDxt4 = FourCc('D', 'X', 'T', '4');
constexpr uint32_t kDxt5 = FourCc('D', 'X', 'T', '5');

// The bytes of one row (a row of blocks for the block formats) and the number of rows of a level. The locked
// level holds exactly these bytes per row; nothing past them is read.
struct LevelRows {
    uint32_t rowBytes;
    uint32_t rows;
};

// Block formats round up to whole blocks: a level 5 wide and 1 high has (5 + 3) / 4 = 2 blocks per
// row and (1 + 3) / 4 = 1 row.
LevelRows RowsOf(D3DFORMAT format, uint32_t width, uint32_t height) {
    if (IsBlockCompressed(format)) return {((width + 3) / 4) * GetBytesPerBlock(format), (height + 3) / 4};
    return {GetSurfaceByteSize(format, width, 1), height};
}

// Locks the whole surface read-only for as long as it lives.
class ReadLock {
public:
    // Takes no reference, so the surface must outlive the lock. A null surface simply leaves it
    // unlocked.
    explicit ReadLock(IDirect3DSurface9* surface) : surface_(surface) {
        locked_ = surface_ && SUCCEEDED(surface_->LockRect(&rect_, nullptr, kLockReadOnly)) && rect_.pBits;
    }
    ~ReadLock() {
        if (locked_) surface_->UnlockRect();
    }
    // A copy would unlock the same surface a second time.
    ReadLock(const ReadLock&) = delete;
    ReadLock& operator=(const ReadLock&) = delete;

    bool Locked() const { return locked_; }
    // Valid only while Locked() is true.
    const uint8_t* Row(uint32_t row) const { return static_cast<const uint8_t*>(rect_.pBits) + size_t(row) * Pitch(); }
    // A negative pitch reads as 0, which the pitch comparisons in the callers then treat as a row
    // with no readable bytes.
    size_t Pitch() const { return rect_.Pitch > 0 ? size_t(rect_.Pitch) : 0; }

private:
    IDirect3DSurface9* surface_;
    D3DLOCKED_RECT rect_ = {};
    bool locked_ = false;
};

// Built byte by byte, lowest first, so the pointer needs no alignment.
uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Read32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Scales 5 bits to 8 so that 31 becomes exactly 255; 16 becomes 16 * 255 / 31 = 131. Bit 15 is
// ignored and alpha stays 0, so the caller adds the alpha.
uint32_t Expand555(uint16_t value) {
    const uint32_t r = ((value >> 10) & 31) * 255 / 31;
    const uint32_t g = ((value >> 5) & 31) * 255 / 31;
    const uint32_t b = (value & 31) * 255 / 31;
    return (r << 16) | (g << 8) | b;
}

// One pixel of an uncompressed format; false for a format the decoder does not know.
bool DecodePixel(uint32_t format, const uint8_t* p, uint32_t& out) {
    switch (format) {
    case 21:  // A8R8G8B8
        out = Read32(p);
        return true;
    case 22:  // X8R8G8B8
        out = Read32(p) | 0xFF000000u;
        return true;
    case 23:  // R5G6B5
        out = Expand565(Read16(p)) | 0xFF000000u;
        return true;
    case 24:  // X1R5G5B5
        out = Expand555(Read16(p)) | 0xFF000000u;
        return true;
    case 25: {  // A1R5G5B5
        const uint16_t value = Read16(p);
        out = Expand555(value) | ((value & 0x8000) ? 0xFF000000u : 0u);
        return true;
    }
    // Multiplying by 17 repeats the nibble in both halves of the byte: 0xA becomes 0xAA and 0xF
    // becomes 0xFF.
    case 26: {  // A4R4G4B4
        const uint16_t v = Read16(p);
        out = ((uint32_t((v >> 12) & 15) * 17) << 24) | ((uint32_t((v >> 8) & 15) * 17) << 16) |
              ((uint32_t((v >> 4) & 15) * 17) << 8) | (uint32_t(v & 15) * 17);
        return true;
    }
    // Shown as white with the stored alpha: 0x80 becomes 0x80FFFFFF.
    case 28:  // A8
        out = (uint32_t(p[0]) << 24) | 0x00FFFFFFu;
        return true;
    case 41:  // P8: no palette lookup
    case 50:  // L8
        // The multiplication copies the byte into the three colour channels: 0x40 becomes
        // 0xFF404040. For P8 the grey is the palette index itself.
        out = uint32_t(p[0]) * 0x010101u | 0xFF000000u;
        return true;
    default:
        return false;
    }
}

// The default of 2 is right only for the 16-bit formats DecodePixel knows, so the format has to
// pass IsDecodedFormat first.
uint32_t BytesPerPixel(uint32_t format) {
    switch (format) {
    case 21:
    case 22:
        return 4;
    case 28:
    case 41:
    case 50:
        return 1;
    default:
        return 2;
    }
}

// Decodes one 4x4 block, row by row. A DXT1 block is 8 bytes of colour; in the other formats 8
// bytes of alpha come before the colour part.
void DecodeBlock(uint32_t format, const uint8_t* block, uint32_t out[16]) {
    const uint8_t* colour = format == kDxt1 ? block : block + 8;
    const uint16_t c0 = Read16(colour);
    const uint16_t c1 = Read16(colour + 2);
    const uint32_t indices = Read32(colour + 4);
    uint32_t palette[4];
    palette[0] = Expand565(c0) | 0xFF000000u;
    palette[1] = Expand565(c1) | 0xFF000000u;
    // In DXT1 the order of the two stored colours selects the mode: with c0 <= c1 there is one
    // halfway colour and entry 3 is transparent black. The other formats use the four-colour
    // palette whatever the order.
    if (format == kDxt1 && c0 <= c1) {
        palette[2] = BlendPaletteColor(palette, 0, 1, 1, 1, 2);
        palette[3] = 0;
    } else {
        palette[2] = BlendPaletteColor(palette, 0, 1, 2, 1, 3);
        palette[3] = BlendPaletteColor(palette, 0, 1, 1, 2, 3);
    }
    // Two index bits per pixel from the low end: pixel 5 uses bits 10 and 11.
    for (int k = 0; k < 16; ++k) out[k] = palette[(indices >> (2 * k)) & 3];

    // Four alpha bits per pixel, the even pixel in the low nibble. DXT2 and DXT4 colours are
    // premultiplied and are kept as stored.
    if (format == kDxt2 || format == kDxt3) {
        for (int k = 0; k < 16; ++k) {
            const uint32_t nibble = (k & 1) ? (block[k / 2] >> 4) : (block[k / 2] & 15);
            out[k] = (out[k] & 0x00FFFFFFu) | ((nibble * 17) << 24);
        }
    } else if (format == kDxt4 || format == kDxt5) {
        const uint32_t a0 = block[0];
        const uint32_t a1 = block[1];
        uint64_t codes = 0;
        // Gathers the 48 bits of alpha codes into one value, since a 3-bit code can straddle two
        // bytes.
        for (int i = 0; i < 6; ++i) codes |= uint64_t(block[2 + i]) << (8 * i);
        for (int k = 0; k < 16; ++k) {
            const uint32_t code = uint32_t(codes >> (3 * k)) & 7;
            // With a0 > a1, codes 2 to 7 are six steps between the ends: a0 = 200, a1 = 60 and
            // code 2 give (6 * 200 + 60) / 7 = 180. Otherwise there are four steps, and codes 6
            // and 7 mean 0 and 255: a0 = 60, a1 = 200 and code 2 give (4 * 60 + 200) / 5 = 88.
            uint32_t alpha;
            if (code == 0)
                alpha = a0;
            else if (code == 1)
                alpha = a1;
            else if (a0 > a1)
                alpha = ((8 - code) * a0 + (code - 1) * a1) / 7;
            else if (code == 6)
                alpha = 0;
            else if (code == 7)
                alpha = 255;
            else
                alpha = ((6 - code) * a0 + (code - 1) * a1) / 5;
            out[k] = (out[k] & 0x00FFFFFFu) | (alpha << 24);
        }
    }
}

// Asks DecodePixel itself with a dummy pixel, so there is no second format list to keep in step.
// Four bytes cover the widest pixel it reads.
bool IsDecodedFormat(D3DFORMAT format) {
    if (IsBlockCompressed(format)) return true;
    uint32_t pixel = 0;
    const uint8_t zero[4] = {};
    return DecodePixel(uint32_t(format), zero, pixel);
}

std::set<uint64_t>& DumpedHashes() {
    static std::set<uint64_t> hashes;
    return hashes;
}

// Formats already reported as not decoded, so that each is logged once.
bool FirstReportOf(uint32_t format) {
    static std::set<uint32_t> reported;
    return reported.insert(format).second;
}

}  // namespace

// Green has 6 bits and its own divisor: 32 becomes 32 * 255 / 63 = 129.
uint32_t Expand565(uint16_t value) {
    const uint32_t r = ((value >> 11) & 31) * 255 / 31;
    const uint32_t g = ((value >> 5) & 63) * 255 / 63;
    const uint32_t b = (value & 31) * 255 / 31;
    return (r << 16) | (g << 8) | b;
}

// The weights must add up to the divisor, or a channel could exceed 255 and spill into the next
// one. Division rounds down: 255 and 0 with weights 1, 1 and divisor 2 give 127.
uint32_t BlendPaletteColor(const uint32_t palette[4], int i, int j, uint32_t weightI, uint32_t weightJ,
                           uint32_t divisor) {
    uint32_t result = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t a = (palette[i] >> shift) & 0xFF;
        const uint32_t b = (palette[j] >> shift) & 0xFF;
        result |= ((a * weightI + b * weightJ) / divisor) << shift;
    }
    return result;
}

uint64_t HashSurfaceContent(IDirect3DSurface9* surface) {
    if (!surface) return 0;
    D3DSURFACE_DESC desc = {};
    if (FAILED(surface->GetDesc(&desc))) return 0;
    uint64_t h = kHashBasis;
    {
        ReadLock lock(surface);
        if (!lock.Locked()) return 0;
        LevelRows level = RowsOf(desc.Format, desc.Width, desc.Height);
        // A pitch smaller than the computed row limits the hash to the bytes the lock really
        // offers.
        if (lock.Pitch() < level.rowBytes) level.rowBytes = uint32_t(lock.Pitch());
        for (uint32_t r = 0; r < level.rows; ++r) {
            const uint8_t* row = lock.Row(r);
            for (uint32_t i = 0; i < level.rowBytes; ++i) h = (h ^ row[i]) * kHashPrime;
        }
    }
    // Mixing in the size separates images with equal bytes but different shapes, such as 64x32 and
    // 32x64.
    h ^= uint64_t((desc.Width << 16) ^ desc.Height) << 32;
    h ^= uint64_t(int64_t(int32_t(desc.Format)));
    return h;
}

bool DecodeSurfaceToBgra(IDirect3DSurface9* surface, std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) {
    if (!surface) return false;
    D3DSURFACE_DESC desc = {};
    if (FAILED(surface->GetDesc(&desc))) return false;
    // Both are set before the lock is tried, so they can be filled in even when the result is
    // false.
    width = desc.Width;
    height = desc.Height;
    ReadLock lock(surface);
    if (!lock.Locked()) return false;
    pixels.assign(size_t(width) * height, 0);
    const uint32_t format = uint32_t(desc.Format);

    if (IsBlockCompressed(desc.Format)) {
        const uint32_t blockBytes = GetBytesPerBlock(desc.Format);
        const LevelRows level = RowsOf(desc.Format, width, height);
        if (lock.Pitch() < level.rowBytes) return false;
        const uint32_t blocksWide = (width + 3) / 4;
        for (uint32_t r = 0; r < level.rows; ++r) {
            for (uint32_t c = 0; c < blocksWide; ++c) {
                uint32_t block[16];
                DecodeBlock(format, lock.Row(r) + size_t(c) * blockBytes, block);
                for (uint32_t k = 0; k < 16; ++k) {
                    const uint32_t x = c * 4 + k % 4;
                    const uint32_t y = r * 4 + k / 4;
                    // Blocks at the right and bottom edges reach past a level that is not a
                    // multiple of 4. A 2x2 level keeps only pixels 0, 1, 4 and 5 of its block.
                    if (x < width && y < height) pixels[size_t(y) * width + x] = block[k];
                }
            }
        }
        return true;
    }

    if (!IsDecodedFormat(desc.Format)) return false;
    const uint32_t bytes = BytesPerPixel(format);
    if (lock.Pitch() < size_t(bytes) * width) return false;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = lock.Row(y);
        uint32_t* out = &pixels[size_t(y) * width];
        for (uint32_t x = 0; x < width; ++x) DecodePixel(format, row + size_t(x) * bytes, out[x]);
    }
    return true;
}

bool WriteBmp32(const std::wstring& path, const std::vector<uint32_t>& pixels, uint32_t width, uint32_t height) {
    const uint64_t pixelBytes = uint64_t(width) * height * 4;
    // The file size field and the length given to WriteFile are 32 bits wide, so header and pixels
    // together must fit into 0xFFFFFFFF bytes.
    if (pixels.size() * 4 != pixelBytes || pixelBytes > 0xFFFFFFFFull - 54) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    uint8_t header[54] = {};
    // memcpy because the header fields sit at offsets such as 2 and 10 that are not aligned for
    // their type.
    auto put16 = [&](size_t at, uint16_t v) { memcpy(header + at, &v, 2); };
    auto put32 = [&](size_t at, uint32_t v) { memcpy(header + at, &v, 4); };
    header[0] = 'B';
    header[1] = 'M';
    put32(2, uint32_t(54 + pixelBytes));
    // The pixels start after the 14-byte file header and the 40-byte info header.
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    // A negative height marks the rows as top-down, matching the order of the pixels: 256 is
    // stored as -256. Rows of 4-byte pixels need no padding.
    put32(22, uint32_t(-int32_t(height)));
    put16(26, 1);
    put16(28, 32);

    // Written under a temporary name and renamed once complete: a file under the final name is always whole.
    const std::wstring temporary = path + L".tmp";
    const std::wstring target = ExtendedLengthPath(path);
    const std::wstring staging = ExtendedLengthPath(temporary);
    HANDLE file =
        CreateFileW(staging.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(file, header, sizeof(header), &written, nullptr) && written == sizeof(header);
    if (ok && pixelBytes > 0) {
        ok = WriteFile(file, pixels.data(), DWORD(pixelBytes), &written, nullptr) && written == pixelBytes;
    }
    // Taken before CloseHandle, which may replace the last error.
    DWORD error = ok ? 0 : GetLastError();
    if (!CloseHandle(file) && ok) {
        ok = false;
        error = GetLastError();
    }
    // Comes after the close, because the file was opened without sharing and could not be renamed
    // while the handle is open.
    if (ok && !MoveFileExW(staging.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        ok = false;
        error = GetLastError();
    }
    if (!ok) {
        DeleteFileW(staging.c_str());
        // A short write with no error of its own (a full disk) still says why.
        SetLastError(error ? error : ERROR_DISK_FULL);
    }
    return ok;
}

void DumpTextureLevel0(IDirect3DTexture9* shadow) {
    if (!GetSettings().DumpTextures || !shadow) return;
    ComPtr<IDirect3DSurface9> level;
    if (FAILED(shadow->GetSurfaceLevel(0, level.Put())) || !level) return;
    const uint64_t hash = HashSurfaceContent(level.Get());
    // Tried once per content, whether or not a file results.
    if (!DumpedHashes().insert(hash).second) return;

    D3DSURFACE_DESC desc = {};
    level.Get()->GetDesc(&desc);
    std::vector<uint32_t> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
    if (!DecodeSurfaceToBgra(level.Get(), pixels, width, height)) {
        // Only an unknown format is reported; a surface that fails to lock is skipped silently.
        if (!IsDecodedFormat(desc.Format) && FirstReportOf(uint32_t(desc.Format))) {
            Log("Texture dump: format %d is not decoded, no file written", static_cast<int>(desc.Format));
        }
        return;
    }

    const std::wstring folder = DataFilePath(L"dump\\");
    if (folder.empty()) return;
    // The result is ignored because the folder usually exists already; if it could not be made,
    // WriteBmp32 fails and is logged below.
    CreateDirectoryW(ExtendedLengthPath(folder).c_str(), nullptr);
    char name[96];
    snprintf(name, sizeof(name), "%016llx_%ux%u_f%d.bmp", static_cast<unsigned long long>(hash), width, height,
             static_cast<int>(desc.Format));
    // Widening character by character is enough, as the name holds only ASCII.
    const std::wstring path = folder + std::wstring(name, name + strlen(name));
    if (!WriteBmp32(path, pixels, width, height)) {
        // Only the first failure of the process is logged, so a full disk does not flood the log.
        static bool failureLogged = false;
        if (!failureLogged) {
            failureLogged = true;
            Log("Texture dump: cannot write %ls (%lu)", path.c_str(), GetLastError());
        }
    }
}

}  // namespace kelvane::d3d8
