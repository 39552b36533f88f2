#pragma once

// Direct3D 8 vertex declarations (the D3DVSD token stream) to Direct3D 9 vertex elements.
// Pure functions: no device state, usable without Direct3D.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "ShaderHandles.h"

namespace kelvane::d3d8 {

// The END token must be among this many declaration tokens (the values carried by CONSTMEM and EXT
// tokens are not counted).
constexpr size_t kMaxDeclarationTokens = 4096;

// Hard bound on all 32-bit values read from a declaration, tokens and carried values together. The game
// hands declarations over without a length; this keeps a malformed one from walking far into its memory.
constexpr size_t kMaxDeclarationValues = 16384;

// Byte size of each Direct3D 8 declaration data type 0 to 7 (FLOAT1 .. SHORT4).
extern const uint8_t DeclTypeSizes[8];

struct DeclUsage {
    uint8_t usage;
    uint8_t usageIndex;
};

// Usage of a Direct3D 8 input register. Registers 0 to 16 have one each; the others have none, and are
// refused rather than given a usage that another register already owns.
std::optional<DeclUsage> GetDeclUsageForRegister(uint32_t inputRegister);

// Fills the record's elements (ending with the end element), input register mask, constant blocks and
// declaration token copy. Reads at most `available` values (capped at kMaxDeclarationValues). Returns true
// when an END token was reached and every token was understood; malformed input is logged.
bool ConvertDeclaration(const uint32_t* tokens, size_t available, VertexShaderRecord& record);

inline bool ConvertDeclaration(const uint32_t* tokens, VertexShaderRecord& record) {
    return ConvertDeclaration(tokens, kMaxDeclarationValues, record);
}

}  // namespace kelvane::d3d8
