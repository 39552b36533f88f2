// The texture dump's pieces on their own: the decoder and the content hash over a level that ends right before
// an inaccessible page (a read past the level's bytes faults), and the bitmap writer.
#include <gtest/gtest.h>

#include <windows.h>

#include <d3d9.h>

#include <cstring>
#include <vector>

#include "TestSupport.h"
#include "renderer/TextureDump.h"
#include "shared/Settings.h"

namespace kelvane::d3d8::test {
namespace {

// Checks the texture dump pieces through fake Direct3D surfaces instead of a real device. Small
// helpers build the raw bytes of a level, GuardedLevel places them right before a page that cannot
// be read, and FakeSurface hands that memory out through LockRect. The decoder and hash tests then
// compare the results with values worked out by hand and check that locks and unlocks balance. The
// last tests check the dump switch, the colour arithmetic and the bitmap file, which is read back
// from disk byte by byte.
constexpr uint32_t kDxt1 = 0x31545844;
// The codes hold four letters with the first in the lowest byte: 0x33545844 lies in memory as 44
// 58 54 33, which reads D, X, T, 3.
constexpr uint32_t kDxt3 = 0x33545844;
constexpr uint32_t kDxt5 = 0x35545844;

// A level held in memory that ends exactly at an inaccessible page.
class GuardedLevel {
public:
    // The level is pushed up against the guard page rather than placed at the start of the block.
    // With 8 bytes, size_ rounds up to one page and the guard adds another, so reserved_ is 8192
    // and data_ is base_ + 4088: byte 7 is the last readable one and byte 8 faults.
    GuardedLevel(const std::vector<uint8_t>& bytes, size_t padding = 0) {
        const size_t page = 4096;
        size_ = bytes.size() + padding;
        reserved_ = ((size_ + page - 1) / page + 1) * page;
        base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, reserved_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        DWORD old = 0;
        // Only the last page loses access. VirtualProtect needs somewhere to store the old
        // protection, even though nobody reads it here.
        VirtualProtect(base_ + reserved_ - page, page, PAGE_NOACCESS, &old);
        data_ = base_ + reserved_ - page - size_;
        memcpy(data_, bytes.data(), bytes.size());
    }
    // MEM_RELEASE requires the base address and a size of 0, which is why base_ is kept beside
    // data_.
    ~GuardedLevel() { VirtualFree(base_, 0, MEM_RELEASE); }
    uint8_t* Data() const { return data_; }

private:
    uint8_t* base_ = nullptr;
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t reserved_ = 0;
};

// A surface whose level is the given rows at the given pitch; its lock can be made to fail.
class FakeSurface final : public IDirect3DSurface9 {
public:
    // The surface only borrows the bits, so the level must outlive it. The pitch is taken as given
    // and may be larger than a row needs, as the padding test uses.
    FakeSurface(uint32_t format, UINT width, UINT height, uint8_t* bits, INT pitch)
        : format_(format), width_(width), height_(height), bits_(bits), pitch_(pitch) {}

    bool failLock = false;
    // Only successful locks are counted, so after any number of calls locks must equal unlocks if
    // each lock was released once.
    int locks = 0;
    int unlocks = 0;
    DWORD lastFlags = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The count is a constant because the surfaces live on the stack: no Release may ever destroy
    // one.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, const void*, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID) override { return E_NOTIMPL; }
    DWORD STDMETHODCALLTYPE SetPriority(DWORD) override { return 0; }
    DWORD STDMETHODCALLTYPE GetPriority() override { return 0; }
    void STDMETHODCALLTYPE PreLoad() override {}
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT STDMETHODCALLTYPE GetContainer(REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* desc) override {
        *desc = {};
        desc->Format = D3DFORMAT(format_);
        desc->Type = D3DRTYPE_SURFACE;
        desc->Pool = D3DPOOL_SYSTEMMEM;
        desc->Width = width_;
        desc->Height = height_;
        return D3D_OK;
    }
    // The flags are recorded before the failure check, so they are known for a refused lock too.
    // Only a lock of the whole level is accepted; a rectangle is refused like a forced failure,
    // and then neither the output nor the lock count changes.
    HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override {
        lastFlags = flags;
        if (failLock || rect) return D3DERR_INVALIDCALL;
        ++locks;
        locked->pBits = bits_;
        locked->Pitch = pitch_;
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE UnlockRect() override {
        ++unlocks;
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDC(HDC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ReleaseDC(HDC) override { return E_NOTIMPL; }

private:
    uint32_t format_;
    UINT width_, height_;
    uint8_t* bits_;
    INT pitch_;
};

// Writes each value low byte first, as a little-endian level holds it: 0xF800 becomes 00 F8.
std::vector<uint8_t> Bytes16(std::initializer_list<uint16_t> values) {
    std::vector<uint8_t> bytes;
    for (uint16_t v : values) {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    }
    return bytes;
}

// Low byte first again: 0x11223344 becomes 44 33 22 11, so a 32-bit pixel reads back as the same
// number.
std::vector<uint8_t> Bytes32(std::initializer_list<uint32_t> values) {
    std::vector<uint8_t> bytes;
    for (uint32_t v : values)
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    return bytes;
}

// The first vector is taken by value and extended, so the shared block constants passed in stay
// unchanged.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The DXT1 colour block red/blue with the index word 0xE4E4E4E4: every row takes palette entries 0, 1, 2, 3.
const std::vector<uint8_t> kRedBlueBlock = Concat(Bytes16({0xF800, 0x001F}), Bytes32({0xE4E4E4E4}));
// With the smaller colour first, a DXT1 block switches to three colours: entry 2 is the plain
// average, 0x7F007F, and entry 3 is transparent black. In the block above, the larger colour comes
// first and entries 2 and 3 are the thirds 0xAA0055 and 0x5500AA.
const std::vector<uint8_t> kBlueRedBlock = Concat(Bytes16({0x001F, 0xF800}), Bytes32({0xE4E4E4E4}));

// Repeats the pattern along a row and starts it anew on each row, as a block's index word does
// when all its rows are equal. A width of 3 simply leaves out the fourth entry.
std::vector<uint32_t> Rows(uint32_t width, uint32_t height, const std::vector<uint32_t>& row) {
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) pixels.push_back(row[x % row.size()]);
    return pixels;
}

// A DXT5 alpha block with a0, a1 and pixel k's code k mod 8.
std::vector<uint8_t> AlphaBlock(uint8_t a0, uint8_t a1) {
    // Sixteen codes of 3 bits fill 48 bits, the six bytes that follow the two end values. Pixel 0
    // sits in the lowest bits, and the bytes go out lowest first.
    uint64_t codes = 0;
    for (int k = 0; k < 16; ++k) codes |= uint64_t(k % 8) << (3 * k);
    std::vector<uint8_t> bytes = {a0, a1};
    for (int i = 0; i < 6; ++i) bytes.push_back(uint8_t(codes >> (8 * i)));
    return bytes;
}

// Replaces only the top byte of each pixel. The alpha is looked up by position in the image, which
// matches the position in the block only for an image 4 pixels wide, so the 2 x 3 case spells out
// its pixels instead.
std::vector<uint32_t> WithAlpha(std::vector<uint32_t> pixels, const std::vector<uint32_t>& alphaByK) {
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (pixels[i] & 0x00FFFFFF) | (alphaByK[i % 16] << 24);
    return pixels;
}

struct DecodeCase {
    const char* name;
    uint32_t format;
    UINT width, height;
    INT pitch;  // bytes of one row (of blocks): the level holds exactly pitch * rows bytes
    std::vector<uint8_t> level;
    std::vector<uint32_t> expected;
};

// Expected values are rounded down. In R5G6B5, 0x8410 holds 16, 32, 16, which gives 16 * 255 / 31
// = 131 (0x83) and 32 * 255 / 63 = 129 (0x81). For DXT5 ends 200 and 40, code 2 is (6 * 200 + 40)
// / 7 = 177; for ends 0 and 255, where the first is not larger, code 2 is 255 / 5 = 51 and codes 6
// and 7 are fixed at 0 and 255.
std::vector<DecodeCase> DecodeCases() {
    const uint32_t red = 0xFFFF0000, blue = 0xFF0000FF;
    // The 2 x 3 DXT5 case shows that texels are picked by their place in the block: its pixels are
    // k = 0, 1, 4, 5, 8, 9, so the alpha codes are 0, 1, 4, 5, 0, 1 and the alphas 0, 255, 153,
    // 204, 0, 255.
    std::vector<DecodeCase> cases = {
        {"A8R8G8B8", 21, 2, 1, 8, Bytes32({0x11223344, 0x80FF0000}), {0x11223344, 0x80FF0000}},
        {"X8R8G8B8", 22, 2, 1, 8, Bytes32({0x00123456, 0x7FABCDEF}), {0xFF123456, 0xFFABCDEF}},
        {"R5G6B5",
         23,
         4,
         1,
         8,
         Bytes16({0xF800, 0x07E0, 0x001F, 0x8410}),
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF838183}},
        {"X1R5G5B5", 24, 3, 1, 6, Bytes16({0x7C00, 0x83E0, 0x4210}), {0xFFFF0000, 0xFF00FF00, 0xFF838383}},
        {"A1R5G5B5", 25, 2, 1, 4, Bytes16({0x7C00, 0x83E0}), {0x00FF0000, 0xFF00FF00}},
        {"A4R4G4B4", 26, 2, 1, 4, Bytes16({0x1234, 0xF0A5}), {0x11223344, 0xFF00AA55}},
        {"A8 odd width",
         28,
         3,
         2,
         3,
         {0x00, 0x80, 0xFF, 0x01, 0x02, 0x03},
         {0x00FFFFFF, 0x80FFFFFF, 0xFFFFFFFF, 0x01FFFFFF, 0x02FFFFFF, 0x03FFFFFF}},
        {"P8 as grey", 41, 3, 1, 3, {0x40, 0x00, 0xFF}, {0xFF404040, 0xFF000000, 0xFFFFFFFF}},
        {"L8", 50, 1, 3, 1, {0xC0, 0x10, 0x7F}, {0xFFC0C0C0, 0xFF101010, 0xFF7F7F7F}},
        {"DXT1 four colours", kDxt1, 4, 4, 8, kRedBlueBlock, Rows(4, 4, {red, blue, 0xFFAA0055, 0xFF5500AA})},
        {"DXT1 colour 0 below colour 1", kDxt1, 4, 4, 8, kBlueRedBlock,
         Rows(4, 4, {blue, red, 0xFF7F007F, 0x00000000})},
        {"DXT1 1x1", kDxt1, 1, 1, 8, kRedBlueBlock, {red}},
        {"DXT1 3x2", kDxt1, 3, 2, 8, kRedBlueBlock, Rows(3, 2, {red, blue, 0xFFAA0055})},
        {"DXT5 six-step alpha", kDxt5, 4, 4, 16, Concat(AlphaBlock(0, 255), kRedBlueBlock),
         WithAlpha(Rows(4, 4, {red, blue, 0xFFAA0055, 0xFF5500AA}),
                   {0, 255, 51, 102, 153, 204, 0, 255, 0, 255, 51, 102, 153, 204, 0, 255})},
        {"DXT5 eight-step alpha", kDxt5, 4, 4, 16, Concat(AlphaBlock(200, 40), kRedBlueBlock),
         WithAlpha(Rows(4, 4, {red, blue, 0xFFAA0055, 0xFF5500AA}),
                   {200, 40, 177, 154, 131, 108, 85, 62, 200, 40, 177, 154, 131, 108, 85, 62})},
        {"DXT5 2x3",
         kDxt5,
         2,
         3,
         16,
         Concat(AlphaBlock(0, 255), kRedBlueBlock),
         {0x00FF0000, 0xFF0000FF, 0x99FF0000, 0xCC0000FF, 0x00FF0000, 0xFF0000FF}},
    };
    // DXT3: pixel k's alpha is nibble k of the first eight bytes.
    std::vector<uint8_t> dxt3 = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
    std::vector<uint32_t> dxt3Alpha;
    // A nibble widens to a byte by repeating itself, which is multiplication by 17: 15 * 17 = 255.
    // The low nibble comes first, so the byte 0x10 gives pixel 0 alpha 0 and pixel 1 alpha 17.
    for (uint32_t k = 0; k < 16; ++k) dxt3Alpha.push_back(k * 17);
    cases.push_back({"DXT3 nibble alpha", kDxt3, 4, 4, 16, Concat(dxt3, kRedBlueBlock),
                     WithAlpha(Rows(4, 4, {red, blue, 0xFFAA0055, 0xFF5500AA}), dxt3Alpha)});
    return cases;
}

TEST(TextureDumpDecode, EveryFormatDecodesExactlyTheBytesOfItsLevel) {
    for (const DecodeCase& c : DecodeCases()) {
        SCOPED_TRACE(c.name);
        // The guard starts right after the last byte of the case, so a decoder that reads whole 4
        // x 4 texels where the level holds less, or one row too many, crashes the test instead of
        // passing by luck.
        GuardedLevel level(c.level);
        FakeSurface surface(c.format, c.width, c.height, level.Data(), c.pitch);
        std::vector<uint32_t> pixels;
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(DecodeSurfaceToBgra(&surface, pixels, width, height));
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        // This stops the test on a mismatch, because the loop below indexes both vectors by the
        // same i.
        ASSERT_EQ(pixels.size(), c.expected.size());
        for (size_t i = 0; i < pixels.size(); ++i) EXPECT_EQ(pixels[i], c.expected[i]) << "pixel " << i;
        EXPECT_EQ(surface.lastFlags, DWORD(D3DLOCK_READONLY));
        EXPECT_EQ(surface.locks, surface.unlocks);
        // Zero is what the hash gives for a failed lock, so a readable level must give something
        // else. The hash also runs over the guarded memory and may not read past it.
        EXPECT_NE(HashSurfaceContent(&surface), 0u);
    }
}

TEST(TextureDumpDecode, BlocksPastTheEdgeAreDropped) {
    // 6 x 6: four blocks, each one colour (index word 0 takes colour 0); only the top-left 6 x 6 pixels remain.
    const uint16_t colours[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    std::vector<uint8_t> bytes;
    for (uint16_t colour : colours) bytes = Concat(bytes, Concat(Bytes16({colour, 0}), Bytes32({0})));
    GuardedLevel level(bytes);
    // Six pixels need two blocks across, hence a pitch of 2 * 8 = 16 bytes. The pixel at x 5, y 4
    // falls in block (4 / 4) * 2 + 5 / 4 = 3, the white one.
    FakeSurface surface(kDxt1, 6, 6, level.Data(), 16);
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(DecodeSurfaceToBgra(&surface, pixels, width, height));
    ASSERT_EQ(pixels.size(), 36u);
    const uint32_t expected[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 6; ++x) EXPECT_EQ(pixels[y * 6 + x], expected[(y / 4) * 2 + x / 4]) << x << "," << y;
}

TEST(TextureDumpDecode, FormatsTheDecoderDoesNotKnowAreHashedButNotDecoded) {
    struct Case {
        uint32_t format;
        INT rowBytes;
    };
    // R8G8B8 (3 bytes), R3G3B2 and A4L4 (1 byte), A8L8 (2 bytes), Q8W8V8U8 (4 bytes).
    for (const Case c : {Case{20, 9}, Case{27, 3}, Case{52, 3}, Case{51, 6}, Case{63, 12}}) {
        SCOPED_TRACE(c.format);
        GuardedLevel level(std::vector<uint8_t>(size_t(c.rowBytes) * 2, 0x5A));
        FakeSurface surface(c.format, 3, 2, level.Data(), c.rowBytes);
        // Starts with stale content so that the check below proves the vector is resized to 3 * 2
        // pixels and cleared even when decoding is refused.
        std::vector<uint32_t> pixels = {1, 2};
        uint32_t width = 0, height = 0;
        EXPECT_FALSE(DecodeSurfaceToBgra(&surface, pixels, width, height));
        EXPECT_EQ(pixels, std::vector<uint32_t>(6, 0));
        EXPECT_NE(HashSurfaceContent(&surface), 0u);
        EXPECT_EQ(surface.locks, surface.unlocks);
    }
}

TEST(TextureDumpHash, IsTheFixedContentHashOfTheLevelItsSizeAndFormat) {
    GuardedLevel level(Bytes32({0x11223344}));
    FakeSurface argb(21, 1, 1, level.Data(), 4);
    // Pins the exact value: any change to the algorithm, or to how size and format are mixed in,
    // shows up here even if the hash still tells levels apart.
    EXPECT_EQ(HashSurfaceContent(&argb), 0x2d8948d622ee4d36ull);
    // The same four bytes as a 4 x 1 L8 level: size and format enter the hash.
    FakeSurface grey(50, 4, 1, level.Data(), 4);
    EXPECT_NE(HashSurfaceContent(&grey), HashSurfaceContent(&argb));
}

TEST(TextureDumpHash, PitchPaddingIsNotHashed) {
    // Two rows of 2 pixels in rows of 16 bytes: what lies past the 8 bytes of a row never counts.
    std::vector<uint8_t> a(32, 0), b(32, 0xEE);
    // Both buffers get the same bytes 0 to 15 in the visible part of their rows. Only bytes 8 to
    // 15 of each 16-byte row still differ, 0 against 0xEE.
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 8; ++i) a[r * 16 + i] = b[r * 16 + i] = uint8_t(r * 8 + i);
    GuardedLevel levelA(a), levelB(b);
    FakeSurface surfaceA(21, 2, 2, levelA.Data(), 16), surfaceB(21, 2, 2, levelB.Data(), 16);
    EXPECT_EQ(HashSurfaceContent(&surfaceA), HashSurfaceContent(&surfaceB));
    // The counter-check: one flipped bit inside the first pixel must change the hash. levelB holds
    // its own copy, so surfaceB is not affected.
    b[3] ^= 1;
    GuardedLevel levelC(b);
    FakeSurface surfaceC(21, 2, 2, levelC.Data(), 16);
    EXPECT_NE(HashSurfaceContent(&surfaceA), HashSurfaceContent(&surfaceC));
}

TEST(TextureDumpHash, AFailedLockGivesZeroAndNoImage) {
    uint8_t bytes[4] = {};
    FakeSurface surface(21, 1, 1, bytes, 4);
    surface.failLock = true;
    EXPECT_EQ(HashSurfaceContent(&surface), 0u);
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    EXPECT_FALSE(DecodeSurfaceToBgra(&surface, pixels, width, height));
    // A lock that failed must not be unlocked, neither by the hash nor by the decoder.
    EXPECT_EQ(surface.unlocks, 0);
}

TEST(TextureDumpSwitch, OffTheTextureIsNeverTouched) {
    // A "texture" in memory that cannot be read: any call into it faults.
    void* poison = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_NOACCESS);
    ASSERT_NE(poison, nullptr);
    // The switch is tested before the pointer is used at all: even fetching the virtual function
    // table from this page would fault.
    GetSettings().DumpTextures = false;
    DumpTextureLevel0(static_cast<IDirect3DTexture9*>(poison));
    DumpTextureLevel0(nullptr);
    GetSettings().DumpTextures = true;
    DumpTextureLevel0(nullptr);  // no shadow: nothing to dump
    // The settings outlast this test, so the switch is put back to off before it ends.
    GetSettings().DumpTextures = false;
    VirtualFree(poison, 0, MEM_RELEASE);
}

TEST(TextureDumpPalette, ExpandAndBlendUseIntegerDivision) {
    EXPECT_EQ(Expand565(0xFFFF), 0x00FFFFFFu);
    EXPECT_EQ(Expand565(0x0821), 0x00080408u);  // 1 * 255 / 31 = 8, 1 * 255 / 63 = 4
    // With weights 2 and 1 over 3, the channels are (2 * 10 + 1) / 3 = 7, (2 * 20 + 2) / 3 = 14
    // and (2 * 32 + 3) / 3 = 22, giving 0x070E16. With equal weights over 2, 11 / 2 is cut to 5.
    // The alpha stays 0xFF.
    const uint32_t palette[4] = {0xFF0A1420, 0xFF010203, 0, 0};
    EXPECT_EQ(BlendPaletteColor(palette, 0, 1, 2, 1, 3), 0xFF070E16u);
    EXPECT_EQ(BlendPaletteColor(palette, 0, 1, 1, 1, 2), 0xFF050B11u);
}

// Gives an empty string when the file cannot be opened. Write sharing is not granted, so opening
// also fails while a writer still holds the file.
std::string ReadAll(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), DWORD(bytes.size()), &read, nullptr);
    CloseHandle(file);
    // Cuts the string to what was really read, so a short or failed read shows in the size the
    // tests check first.
    bytes.resize(read);
    return bytes;
}

// Copies into a zeroed value, so a 2-byte field lands in the low half. The size may be at most 4,
// and the caller must have checked that the bytes reach that far.
uint32_t Field(const std::string& bytes, size_t at, size_t size) {
    uint32_t value = 0;
    memcpy(&value, bytes.data() + at, size);
    return value;
}

TEST(TextureDumpBitmap, HeaderAndPixelsAreWrittenAsTheFileFormatGivesThem) {
    kelvane::test::GameFolder folder(kelvane::test::CurrentTestName());
    const std::wstring path = folder.File(L"one.bmp");
    ASSERT_TRUE(WriteBmp32(path, {0x80112233}, 1, 1));
    const std::string bytes = ReadAll(path);
    // A 14-byte file header, a 40-byte info header and one 4-byte pixel make 58 bytes; the pixels
    // start at 54. The height is stored negative, which marks rows running from the top, so a
    // height of 1 reads as 0xFFFFFFFF.
    ASSERT_EQ(bytes.size(), 58u);
    struct Expected {
        size_t offset, size;
        uint32_t value;
    };
    for (const Expected e : {Expected{0, 2, 0x4D42},
                             {2, 4, 58},
                             {6, 4, 0},
                             {10, 4, 54},
                             {14, 4, 40},
                             {18, 4, 1},
                             {22, 4, 0xFFFFFFFF},
                             {26, 2, 1},
                             {28, 2, 32},
                             {30, 4, 0},
                             {34, 4, 0},
                             {38, 4, 0},
                             {42, 4, 0},
                             {46, 4, 0},
                             {50, 4, 0},
                             {54, 4, 0x80112233}})
        EXPECT_EQ(Field(bytes, e.offset, e.size), e.value) << "offset " << e.offset;
    // The file is written under a temporary name and then renamed; after success only the final
    // name remains.
    EXPECT_FALSE(folder.Exists(L"one.bmp.tmp"));

    // Rows from the top, pixels as held in memory; an existing file of that name is replaced.
    ASSERT_TRUE(WriteBmp32(path, {1, 2, 3, 4, 5, 6}, 3, 2));
    const std::string six = ReadAll(path);
    ASSERT_EQ(six.size(), 54u + 24u);
    EXPECT_EQ(Field(six, 18, 4), 3u);
    EXPECT_EQ(Field(six, 22, 4), uint32_t(-2));
    // Pixel i sits at 54 + 4 * i with no gap between rows, since 32-bit rows are already aligned
    // to 4 bytes.
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(Field(six, 54 + 4 * i, 4), i + 1);
}

TEST(TextureDumpBitmap, AFileThatCannotBeWrittenLeavesNothingBehind) {
    kelvane::test::GameFolder folder(kelvane::test::CurrentTestName());
    EXPECT_FALSE(WriteBmp32(folder.File(L"missing\\a.bmp"), {0}, 1, 1));
    // A missing folder is a failure and is not created along the way.
    EXPECT_FALSE(folder.Exists(L"missing"));
    // The final name is taken by a folder: the rename fails and the temporary file goes again.
    ASSERT_TRUE(folder.MakeFolder(L"taken.bmp"));
    EXPECT_FALSE(WriteBmp32(folder.File(L"taken.bmp"), {0}, 1, 1));
    EXPECT_FALSE(folder.Exists(L"taken.bmp.tmp"));
    // A pixel count that does not match the size writes nothing.
    EXPECT_FALSE(WriteBmp32(folder.File(L"short.bmp"), {0, 0}, 3, 1));
    EXPECT_FALSE(folder.Exists(L"short.bmp"));
}

}  // namespace
}  // namespace kelvane::d3d8::test
