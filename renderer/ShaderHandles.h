#pragma once

// What the device keeps behind each Direct3D 8 shader handle. A handle is its record's address with bit 0
// set, so it is odd and unique while the record lives; records are never shared.

#include <windows.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <cstdint>
#include <vector>

namespace kelvane::d3d8 {

// Constants that a Direct3D 8 declaration loads into vertex shader registers whenever its shader is set.
struct VertexShaderConstant {
    uint32_t firstRegister = 0;
    std::vector<uint32_t> values; // four per register, as the declaration carries them
};

struct VertexShaderRecord {
    Microsoft::WRL::ComPtr<IDirect3DVertexDeclaration9> declaration;
    Microsoft::WRL::ComPtr<IDirect3DVertexShader9> shader; // null for a declaration-only handle
    std::vector<D3DVERTEXELEMENT9> elements;               // ends with the end element
    uint32_t inputRegisterMask = 0;                        // bit r: the declaration feeds input register r
    std::vector<VertexShaderConstant> constants;           // in declaration order
    std::vector<uint32_t> declarationTokens;               // up to and including the END token
    std::vector<uint32_t> functionTokens;                  // version to end token; empty without a function
};

struct PixelShaderRecord {
    Microsoft::WRL::ComPtr<IDirect3DPixelShader9> shader;
    std::vector<uint32_t> functionTokens; // version to end token
};

} // namespace kelvane::d3d8
