/*
 * Walks Direct3D 8 shader token streams, to measure them and to rewrite vertex shaders for
 * Direct3D 9. Both walks step from instruction to instruction with the operand tables and give up
 * on an opcode the tables do not list, since the next instruction could not be found.
 * ConvertVertexShader copies the instructions into a separate body while noting which input
 * registers they read, then puts the version and the input declarations in front of it. On failure
 * a line is logged and the output stays empty.
 */
#include "VertexShaderConversion.h"

#include <algorithm>

#include "../shared/Log.h"
#include "DeclarationConversion.h"

namespace kelvane::d3d8 {

namespace {

constexpr uint32_t kCommentOpcode = 0xFFFE;
constexpr uint32_t kPhaseOpcode = 0xFFFD;
constexpr uint32_t kDefOpcode = 81;
// Vertex shader 1.1; a function that came in as 1.0 is raised to it too.
constexpr uint32_t kConvertedVersion = 0xFFFE0101;

constexpr uint32_t kRegisterInput = 1;
constexpr uint32_t kRegisterRasterizerOutput = 4;
constexpr uint32_t kRasterizerFog = 1;
constexpr uint32_t kRasterizerPointSize = 2;
// Bits 16 to 19 of a destination, one for each of x, y, z and w.
constexpr uint32_t kFullWriteMask = 0x000F0000;

// The high word tells vertex from pixel shaders and the next byte is the major version; any minor
// version passes.
bool IsVertexShader1(uint32_t version) { return (version & 0xFFFF0000) == 0xFFFE0000 && (version & 0xFF00) == 0x0100; }

bool IsPixelShader1(uint32_t version) { return (version & 0xFFFF0000) == 0xFFFF0000 && (version & 0xFF00) == 0x0100; }

// Counts the tokens after the opcode, destination included, or gives -1 for an unknown opcode. The
// table is needed because version 1 instructions do not carry their own length.
int VertexOperandCount(uint32_t opcode) {
    switch (opcode) {
    case 0:  // NOP
        return 0;
    case 1:
    case 6:
    case 7:
    case 14:
    case 15:
    case 16:
    case 19:
    case 31:
    case 78:
    case 79:
        return 2;  // MOV RCP RSQ EXP LOG LIT FRC DCL EXPP LOGP
    case 2:
    case 3:
    case 5:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 17:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
        return 3;  // ADD SUB MUL DP3 DP4 MIN MAX SLT SGE DST M4x4 M4x3 M3x4 M3x3 M3x2
    case 4:
    case 18:
        return 4;  // MAD LRP
    case kDefOpcode:
        return 5;  // destination and four values
    default:
        return -1;
    }
}

int PixelOperandCount(uint32_t minorVersion, uint32_t opcode) {
    switch (opcode) {
    case 0:
    case kPhaseOpcode:
        return 0;  // NOP PHASE
    case 65:
    case 87:
        return 1;  // TEXKILL TEXDEPTH
    case 64:
    case 66:
        return minorVersion >= 4 ? 2 : 1;  // TEXCOORD/TEX: 1.4's texcrd and texld name a source too
    case 1:
    case 67:
    case 68:
    case 69:
    case 70:
    case 71:
    case 72:
    case 73:
    case 74:
    case 77:
    case 82:
    case 83:
    case 84:
    case 85:
    case 86:
        return 2;  // MOV TEXBEM TEXBEML TEXREG2AR TEXREG2GB TEXM3x2PAD TEXM3x2TEX TEXM3x3PAD TEXM3x3TEX
                   // TEXM3x3VSPEC TEXREG2RGB TEXDP3TEX TEXM3x2DEPTH TEXDP3 TEXM3x3
    case 2:
    case 3:
    case 5:
    case 8:
    case 9:
    case 76:
    case 89:
        return 3;  // ADD SUB MUL DP3 DP4 TEXM3x3SPEC BEM
    case 4:
    case 18:
    case 80:
    case 88:
        return 4;  // MAD LRP CND CMP
    case kDefOpcode:
        return 5;
    default:
        return -1;
    }
}

// The type is split: bits 28 to 30 give its low three bits, and bits 11 and 12 move down by 8 to
// become bits 3 and 4. 0xC00F0001 gives type 4, number 1, the fog output.
uint32_t RegisterType(uint32_t operand) { return ((operand >> 28) & 7) | ((operand >> 8) & 0x18); }

uint32_t RegisterNumber(uint32_t operand) { return operand & 0x7FF; }

}  // namespace

int ShaderOperandCount(uint32_t version, uint32_t opcode) {
    if (IsVertexShader1(version)) return VertexOperandCount(opcode);
    if (IsPixelShader1(version)) return PixelOperandCount(version & 0xFF, opcode);
    return -1;
}

// The count includes the version and the end token, so the shortest function counts 2. Zero means
// failure, and no token at or past the limit is read.
size_t CountShaderTokens(const uint32_t* tokens, size_t available) {
    if (!tokens || available == 0) return 0;
    const size_t limit = std::min(available, kMaxShaderTokens);
    const uint32_t version = tokens[0];
    if (!IsVertexShader1(version) && !IsPixelShader1(version)) {
        Log("CountShaderTokens: unsupported version 0x%08lx", static_cast<unsigned long>(version));
        return 0;
    }

    size_t position = 1;
    while (position < limit) {
        const uint32_t token = tokens[position++];
        if (token == kShaderEndToken) return position;
        const uint32_t opcode = token & 0xFFFF;
        size_t skip;
        if (opcode == kCommentOpcode) {
            // A comment holds its length in bits 16 to 30, not counting its own token.
            skip = (token >> 16) & 0x7FFF;
        } else {
            const int operands = ShaderOperandCount(version, opcode);
            if (operands < 0) {
                Log("CountShaderTokens: unknown opcode %lu (version 0x%08lx)", static_cast<unsigned long>(opcode),
                    static_cast<unsigned long>(version));
                return 0;
            }
            skip = static_cast<size_t>(operands);
        }
        // Comparing with what is left, rather than adding first, keeps position from passing the
        // limit.
        if (skip > limit - position) break;
        position += skip;
    }
    Log("CountShaderTokens: no end token within %lu tokens (version 0x%08lx)", static_cast<unsigned long>(limit),
        static_cast<unsigned long>(version));
    return 0;
}

bool ConvertVertexShader(const uint32_t* function, size_t available, uint32_t declarationMask, bool widen,
                         std::vector<uint32_t>& output) {
    // Cleared first and filled only after the whole walk succeeded, so a false result leaves no
    // partial shader behind.
    output.clear();
    if (!function || available == 0) {
        Log("ConvertVertexShader: no function tokens");
        return false;
    }
    const size_t limit = std::min(available, kMaxShaderTokens);
    const uint32_t version = function[0];
    if (!IsVertexShader1(version)) {
        Log("ConvertVertexShader: unsupported version 0x%08lx", static_cast<unsigned long>(version));
        return false;
    }

    // Kept apart because the declarations go before the instructions, while the registers to
    // declare are known only after the last one.
    std::vector<uint32_t> body;
    uint32_t used = 0;
    size_t position = 1;
    for (;;) {
        if (position >= limit) {
            Log("ConvertVertexShader: no end token within %lu tokens", static_cast<unsigned long>(limit));
            return false;
        }
        const uint32_t token = function[position++];
        if (token == kShaderEndToken) break;

        const uint32_t opcode = token & 0xFFFF;
        if (opcode == kCommentOpcode) {
            const size_t count = (token >> 16) & 0x7FFF;
            if (count > limit - position) {
                Log("ConvertVertexShader: comment of %lu values runs past the function",
                    static_cast<unsigned long>(count));
                return false;
            }
            // Starts at position - 1 to copy the comment token itself along with its values.
            body.insert(body.end(), function + position - 1, function + position + count);
            position += count;
            continue;
        }

        const int operands = VertexOperandCount(opcode);
        if (operands < 0) {
            Log("ConvertVertexShader: unknown opcode %lu", static_cast<unsigned long>(opcode));
            return false;
        }
        if (static_cast<size_t>(operands) > limit - position) {
            Log("ConvertVertexShader: opcode %lu runs past the function", static_cast<unsigned long>(opcode));
            return false;
        }
        body.push_back(token);
        for (int i = 0; i < operands; ++i) {
            uint32_t operand = function[position + i];
            const uint32_t type = RegisterType(operand);
            const uint32_t number = RegisterNumber(operand);
            // The first operand is the destination. With widen, a partial write to fog or point
            // size becomes a full one: 0xC0010001 turns into 0xC00F0001.
            if (i == 0) {
                if (widen && type == kRegisterRasterizerOutput &&
                    (number == kRasterizerFog || number == kRasterizerPointSize))
                    operand |= kFullWriteMask;
            } else if (opcode != kDefOpcode && type == kRegisterInput && number < 32) {
                // The values of DEF are raw numbers whose bits could look like an input register,
                // so they are left out. The bound of 32 keeps the shift within the mask.
                used |= 1u << number;
            }
            body.push_back(operand);
        }
        position += operands;
    }

    // Registers of the declaration are declared even if the shader never reads them: v0 read and
    // v3 in the mask give 0x9, so both are declared.
    const uint32_t mask = used | declarationMask;
    output.reserve(1 + 16 * 3 + body.size() + 1);
    output.push_back(kConvertedVersion);
    for (uint32_t r = 0; r < 16; ++r) {
        if (!(mask & (1u << r))) continue;
        const DeclUsage usage = *GetDeclUsageForRegister(r);  // every register below 16 has one
        output.push_back(0x0000001F);
        // The usage index sits at bit 16 and the usage in the low bits: usage 5 with index 1 gives
        // 0x80010005.
        output.push_back(0x80000000u | (static_cast<uint32_t>(usage.usageIndex) << 16) | usage.usage);
        // The input register as a destination with all four components: v3 gives 0x900F0003.
        output.push_back(0x900F0000u | r);
    }
    output.insert(output.end(), body.begin(), body.end());
    output.push_back(kShaderEndToken);
    return true;
}

}  // namespace kelvane::d3d8
