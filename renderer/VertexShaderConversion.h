#pragma once

// Direct3D 8 shader functions: their length, and vertex shaders 1.0/1.1 converted to Direct3D 9 vertex
// shader 1.1 bytecode (which must declare each input register's usage). Pure functions, no device state.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvane::d3d8 {

// Hard bound on a shader function, version and end token included. The game hands functions over without
// a length, so they are walked instruction by instruction and never beyond this many values.
constexpr size_t kMaxShaderTokens = 65536;

constexpr uint32_t kShaderEndToken = 0x0000FFFF;

// Number of operand tokens that follow an instruction with this opcode in a shader of this version
// (vertex or pixel shader 1.x), or -1 when the opcode is not one we know the length of.
int ShaderOperandCount(uint32_t version, uint32_t opcode);

// Number of values from the version token to the end token inclusive, walking instruction by instruction
// (so a constant that looks like an end or comment token is read as the constant it is); 0 for null, an
// unsupported version, an unknown opcode or no end token within min(available, kMaxShaderTokens) values.
size_t CountShaderTokens(const uint32_t* tokens, size_t available = kMaxShaderTokens);

// Converts a vertex shader function of version 1.x, of which at most `available` values are read, into
// Direct3D 9 tokens in `output`: version 1.1, a dcl for every input register read or fed by the declaration
// (`declarationMask`), the function's instructions and comments, the end token. `widen` sets the full write
// mask on oFog and oPts destinations. Returns false (output empty, reason logged) for malformed input.
bool ConvertVertexShader(const uint32_t* function, size_t available, uint32_t declarationMask, bool widen,
                         std::vector<uint32_t>& output);

}  // namespace kelvane::d3d8
