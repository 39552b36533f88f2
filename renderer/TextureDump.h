#pragma once
// Texture dumps: every distinct image the game uploads into a managed 2D texture is written once as a 32-bit
// bitmap into the data folder's "dump\" folder, named after a hash of its content so that the same image gets
// the same name on every run.
#include <windows.h>

#include <d3d9.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kelvane::d3d8 {

// The content hash of the whole surface (size and format included); 0 when it cannot be locked.
uint64_t HashSurfaceContent(IDirect3DSurface9* surface);

// The surface as 0xAARRGGBB values, rows from the top; false when it cannot be locked or its format is not one
// the decoder knows (the pixels are then zero where nothing was decoded).
bool DecodeSurfaceToBgra(IDirect3DSurface9* surface, std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height);

// Channel-wise (colour i * weight i + colour j * weight j) / divisor over the three colour channels; alpha 0xFF.
uint32_t BlendPaletteColor(const uint32_t palette[4], int i, int j, uint32_t weightI, uint32_t weightJ,
                           uint32_t divisor);

// R5G6B5 as 0x00RRGGBB.
uint32_t Expand565(uint16_t value);

// Writes the pixels as a top-down 32-bit bitmap file; false when the file cannot be written completely. The
// file appears under its name only when it was written completely.
bool WriteBmp32(const std::wstring& path, const std::vector<uint32_t>& pixels, uint32_t width, uint32_t height);

// The dump of level 0 of a managed texture's shadow, when dumping is on and the content was not tried before.
void DumpTextureLevel0(IDirect3DTexture9* shadow);

}  // namespace kelvane::d3d8
