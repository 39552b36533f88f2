/*
 * Walks a declaration's tokens once from the front to END, carrying the current stream and byte
 * offset from token to token. A stream token selects the stream and restarts the offset; a data
 * token adds an element at the offset and moves it on. Constants are copied into the record and
 * extension values are stepped over. Failures leave the record's conversion outputs empty, so a
 * caller never receives a partly converted declaration.
 */
#include "DeclarationConversion.h"

#include <algorithm>

#include "../shared/Log.h"

namespace kelvane::d3d8 {

namespace {

// The kind sits in the top three bits of a token. For example 0x40020000 >> 29 is 2,
// DeclStreamData; its type field is 2 (12 bytes) and its register field is 0, a position.
enum DeclarationTokenKind : uint32_t {
    DeclNop = 0,
    DeclStream = 1,
    DeclStreamData = 2,
    DeclTessellator = 3,
    DeclConstMem = 4,
    DeclExt = 5,
    DeclUndefined = 6,
    DeclEnd = 7,
};

constexpr uint32_t kStreamTessellatorBit = 0x10000000;  // STREAM: tessellator stream
// The same bit as the tessellator flag above, so the kind must be known before it is tested.
constexpr uint32_t kStreamDataSkipBit = 0x10000000;     // STREAMDATA: SKIP rather than REG

void ClearDeclarationOutputs(VertexShaderRecord& record) {
    record.elements.clear();
    record.inputRegisterMask = 0;
    record.constants.clear();
    record.declarationTokens.clear();
}

// Elements gathered before a bad token are dropped here, so error paths in ConvertDeclaration
// return through this function.
bool Fail(VertexShaderRecord& record) {
    ClearDeclarationOutputs(record);
    return false;
}

}  // namespace

const uint8_t DeclTypeSizes[8] = {4, 8, 12, 16, 4, 4, 4, 8};

std::optional<DeclUsage> GetDeclUsageForRegister(uint32_t inputRegister) {
    // These five register numbers equal the matching D3DDECLUSAGE values, so the number is cast
    // directly.
    if (inputRegister <= 4)
        return DeclUsage{static_cast<uint8_t>(inputRegister), 0};  // POSITION, BLENDWEIGHT, BLENDINDICES, NORMAL, PSIZE
    if (inputRegister == 5 || inputRegister == 6)
        return DeclUsage{D3DDECLUSAGE_COLOR, static_cast<uint8_t>(inputRegister - 5)};
    if (inputRegister >= 7 && inputRegister <= 14)
        return DeclUsage{D3DDECLUSAGE_TEXCOORD, static_cast<uint8_t>(inputRegister - 7)};
    // Registers 15 and 16 are the second position and normal; usage index 1 keeps them apart from
    // registers 0 and 3.
    if (inputRegister == 15) return DeclUsage{D3DDECLUSAGE_POSITION, 1};
    if (inputRegister == 16) return DeclUsage{D3DDECLUSAGE_NORMAL, 1};
    // Direct3D 8 names no input beyond v16. Handing such a register any usage would collide with the
    // register that really owns it (or with another unnamed one), so the caller refuses it.
    return std::nullopt;
}

bool ConvertDeclaration(const uint32_t* tokens, size_t available, VertexShaderRecord& record) {
    ClearDeclarationOutputs(record);
    if (!tokens) {
        Log("ConvertDeclaration: no declaration tokens");
        return false;
    }

    const size_t limit = std::min(available, kMaxDeclarationValues);
    uint32_t stream = 0;
    uint32_t offset = 0;
    size_t counter = 0;
    size_t position = 0;

    for (;;) {
        if (position >= limit) {
            Log("ConvertDeclaration: no END token within %lu values", static_cast<unsigned long>(limit));
            return Fail(record);
        }
        // From here position is one past the token, which is where the values carried by CONSTMEM
        // and EXT begin.
        const uint32_t token = tokens[position++];
        const uint32_t kind = token >> 29;
        if (kind == DeclEnd) break;

        switch (kind) {
        case DeclNop:
        case DeclTessellator:
            break;
        case DeclStream:
            if (!(token & kStreamTessellatorBit)) {
                // Offsets count from the start of a vertex in one stream, so a new stream starts
                // at 0. A tessellator stream token leaves both values alone.
                stream = token & 0xF;
                offset = 0;
            }
            break;
        case DeclStreamData:
            if (token & kStreamDataSkipBit) {
                // A skip is counted in 32-bit units: a count of 3 moves the offset by 12 bytes and
                // adds no element.
                offset += ((token >> 16) & 0xF) * 4;
            } else {
                // Five bits allow registers up to 31, but those above 16 have no usage and are
                // refused below, so the mask shift stays at 16 or less.
                const uint32_t inputRegister = token & 0x1F;
                const uint32_t dataType = (token >> 16) & 0xF;
                const std::optional<DeclUsage> usage = GetDeclUsageForRegister(inputRegister);
                if (!usage) {
                    Log("ConvertDeclaration: input register %lu has no usage (token 0x%08lx)",
                        static_cast<unsigned long>(inputRegister), static_cast<unsigned long>(token));
                    return Fail(record);
                }
                // The element keeps its offset in 16 bits; a wrapped offset would silently read other data.
                if (offset > 0xFFFF) {
                    Log("ConvertDeclaration: element offset %lu out of range", static_cast<unsigned long>(offset));
                    return Fail(record);
                }
                D3DVERTEXELEMENT9 element{};
                element.Stream = static_cast<WORD>(stream);
                element.Offset = static_cast<WORD>(offset);
                element.Type = static_cast<BYTE>(dataType);
                element.Method = D3DDECLMETHOD_DEFAULT;
                element.Usage = usage->usage;
                element.UsageIndex = usage->usageIndex;
                record.elements.push_back(element);
                record.inputRegisterMask |= 1u << inputRegister;
                // The type field can hold values up to 15 while the table has eight entries; the
                // test keeps the index inside it.
                if (dataType < 8) offset += DeclTypeSizes[dataType];
            }
            break;
        case DeclConstMem: {
            // The count is in four-component registers, so 2 means 8 values. The values must fit
            // in what is left; position never exceeds limit here, so the subtraction cannot wrap.
            const size_t count = ((token >> 25) & 0xF) * 4;
            if (count > limit - position) {
                Log("ConvertDeclaration: constant token 0x%08lx runs past the declaration",
                    static_cast<unsigned long>(token));
                return Fail(record);
            }
            VertexShaderConstant constant;
            constant.firstRegister = token & 0x7F;
            constant.values.assign(tokens + position, tokens + position + count);
            record.constants.push_back(std::move(constant));
            position += count;
            break;
        }
        case DeclExt: {
            // Unlike the constant count, this one is already in single 32-bit values.
            const size_t count = (token >> 24) & 0x1F;
            if (count > limit - position) {
                Log("ConvertDeclaration: extension token 0x%08lx runs past the declaration",
                    static_cast<unsigned long>(token));
                return Fail(record);
            }
            position += count;
            break;
        }
        default:  // kind 6 is not defined
            Log("ConvertDeclaration: unknown token 0x%08lx", static_cast<unsigned long>(token));
            return Fail(record);
        }

        // END leaves the loop before this count, so it may be the 4096th token at the latest.
        // Carried values do not count here, only against limit.
        if (++counter >= kMaxDeclarationTokens) {
            Log("ConvertDeclaration: no END token within %lu tokens",
                static_cast<unsigned long>(kMaxDeclarationTokens));
            return Fail(record);
        }
    }

    // Direct3D 9 finds the end of an element array by this entry, the same one D3DDECL_END
    // produces.
    D3DVERTEXELEMENT9 end{};
    end.Stream = 0xFF;
    end.Type = D3DDECLTYPE_UNUSED;
    record.elements.push_back(end);
    // Position is now one past END, so the copy holds the whole declaration, carried values and
    // END included.
    record.declarationTokens.assign(tokens, tokens + position);
    return true;
}

}  // namespace kelvane::d3d8
