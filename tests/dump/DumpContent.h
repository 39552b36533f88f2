#pragma once
// The level-0 contents the dump host uploads and the dump tests compare the files against: each kind is made
// the same way in both programs, row after row with no padding (rows of blocks for the block formats).
#include <cstdint>
#include <string>
#include <vector>

namespace kelvane::test {

struct DumpContent {
    std::string kind;
    uint32_t format;  // Direct3D format code
    uint32_t width;
    uint32_t height;
    uint32_t rowBytes;  // of one row, or one row of 4x4 blocks
    uint32_t rows;
    std::vector<uint8_t> bytes;
};

constexpr uint32_t kFormatDxt1 = 0x31545844;  // 'DXT1'
constexpr uint32_t kFormatDxt5 = 0x35545844;  // 'DXT5'

inline uint32_t NextRandom(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// kind: "argb" (A8R8G8B8 8x4, alpha varying), "dxt1" (12x8, both colour orders), "dxt5" (8x8), "l8" (5x3),
// "a8l8" and "a8l8b" (two A8L8 4x2 contents, a format the dump does not decode).
// Unknown kinds give an empty record.
inline DumpContent MakeDumpContent(const std::string& kind) {
    DumpContent c{kind, 0, 0, 0, 0, 0, {}};
    uint32_t seed = 12345;
    if (kind == "argb") {
        c.format = 21;
        c.width = 8;
        c.height = 4;
        c.rowBytes = c.width * 4;
        c.rows = c.height;
        for (uint32_t y = 0; y < c.height; ++y)
            for (uint32_t x = 0; x < c.width; ++x) {
                const uint32_t pixel = ((0x40 + x * 24) << 24) | ((x * 30) << 16) | ((y * 60) << 8) | (x * 7 + y * 11);
                for (int i = 0; i < 4; ++i) c.bytes.push_back(uint8_t(pixel >> (8 * i)));
            }
    } else if (kind == "dxt1" || kind == "dxt5") {
        const bool dxt1 = kind == "dxt1";
        c.format = dxt1 ? kFormatDxt1 : kFormatDxt5;
        c.width = dxt1 ? 12 : 8;
        c.height = 8;
        c.rowBytes = (c.width / 4) * (dxt1 ? 8 : 16);
        c.rows = c.height / 4;
        for (uint32_t block = 0; block < (c.width / 4) * c.rows; ++block) {
            if (!dxt1) {
                // Both alpha rules: a0 > a1 for even blocks, a0 <= a1 for odd ones.
                uint8_t a0 = uint8_t(NextRandom(seed)), a1 = uint8_t(NextRandom(seed));
                if ((a0 > a1) != (block % 2 == 0)) std::swap(a0, a1);
                c.bytes.push_back(a0);
                c.bytes.push_back(a1);
                for (int i = 0; i < 6; ++i) c.bytes.push_back(uint8_t(NextRandom(seed)));
            }
            uint16_t c0 = uint16_t(NextRandom(seed)), c1 = uint16_t(NextRandom(seed));
            if ((c0 > c1) != (block % 2 == 0)) std::swap(c0, c1);
            c.bytes.push_back(uint8_t(c0));
            c.bytes.push_back(uint8_t(c0 >> 8));
            c.bytes.push_back(uint8_t(c1));
            c.bytes.push_back(uint8_t(c1 >> 8));
            for (int i = 0; i < 4; ++i) c.bytes.push_back(uint8_t(NextRandom(seed)));
        }
    } else if (kind == "l8") {
        c.format = 50;
        c.width = 5;
        c.height = 3;
        c.rowBytes = 5;
        c.rows = 3;
        for (uint32_t i = 0; i < 15; ++i) c.bytes.push_back(uint8_t(i * 17));
    } else if (kind == "a8l8" || kind == "a8l8b") {
        c.format = 51;
        c.width = 4;
        c.height = 2;
        c.rowBytes = 8;
        c.rows = 2;
        for (uint32_t i = 0; i < 16; ++i) c.bytes.push_back(uint8_t(kind == "a8l8" ? i : 255 - i));
    }
    return c;
}

}  // namespace kelvane::test
