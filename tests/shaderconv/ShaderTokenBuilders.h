#pragma once

// Small encoders for Direct3D 8 declaration tokens and shader 1.x tokens, written from the published token
// layouts so the tests do not share the converters' own decoding.

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace shaderconv {

using Tokens = std::vector<uint32_t>;

// Declaration tokens.
inline uint32_t DeclStream(uint32_t stream) { return (1u << 29) | stream; }
inline uint32_t DeclStreamTess() { return (1u << 29) | 0x10000000u; }
inline uint32_t DeclReg(uint32_t reg, uint32_t type) { return (2u << 29) | (type << 16) | reg; }
inline uint32_t DeclSkip(uint32_t count) { return (2u << 29) | 0x10000000u | (count << 16); }
inline uint32_t DeclTessNormal(uint32_t in, uint32_t out) { return (3u << 29) | (in << 20) | (2u << 16) | out; }
inline uint32_t DeclConst(uint32_t first, uint32_t count) { return (4u << 29) | (count << 25) | first; }
inline uint32_t DeclExt(uint32_t count, uint32_t info) { return (5u << 29) | (count << 24) | info; }
inline uint32_t DeclNop() { return 0; }
inline uint32_t DeclEnd() { return 0xFFFFFFFFu; }

enum DeclType : uint32_t { Float1, Float2, Float3, Float4, Color, UByte4, Short2, Short4 };

// Shader tokens.
constexpr uint32_t VsVersion(uint32_t major, uint32_t minor) { return 0xFFFE0000u | (major << 8) | minor; }
constexpr uint32_t PsVersion(uint32_t major, uint32_t minor) { return 0xFFFF0000u | (major << 8) | minor; }
constexpr uint32_t End = 0x0000FFFFu;
inline uint32_t Comment(uint32_t count) { return (count << 16) | 0xFFFEu; }

enum RegType : uint32_t { Temp = 0, Input = 1, Const = 2, Addr = 3, RastOut = 4, AttrOut = 5, TexCrdOut = 6 };
enum Op : uint32_t { Nop = 0, Mov = 1, Add = 2, Mad = 4, Mul = 5, Dp4 = 9, M4x4 = 20, Dcl = 31, Tex = 66, Def = 81 };

inline uint32_t Reg(uint32_t type, uint32_t number) {
    return 0x80000000u | ((type & 7u) << 28) | ((type & 0x18u) << 8) | number;
}
inline uint32_t Dst(uint32_t type, uint32_t number, uint32_t mask = 0xF) { return Reg(type, number) | (mask << 16); }
inline uint32_t Src(uint32_t type, uint32_t number) { return Reg(type, number) | (0xE4u << 16); }

inline uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline void Append(Tokens& to, std::initializer_list<uint32_t> tokens) { to.insert(to.end(), tokens); }

// Expected Direct3D 9 dcl block entry: usage token and input register.
inline void AppendDcl(Tokens& to, uint32_t usage, uint32_t index, uint32_t reg) {
    Append(to, {0x0000001Fu, 0x80000000u | (index << 16) | usage, 0x900F0000u | reg});
}

// A copy of some tokens placed so that the value after the last one lies on an inaccessible page: any read
// past the given length faults at once.
class GuardedTokens {
public:
    explicit GuardedTokens(const Tokens& tokens) : count_(tokens.size()) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        const size_t page = info.dwPageSize;
        const size_t bytes = count_ * sizeof(uint32_t);
        const size_t dataPages = (bytes + page - 1) / page + (bytes == 0 ? 1 : 0);
        size_ = (dataPages + 1) * page;
        base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, size_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        VirtualProtect(base_ + dataPages * page, page, PAGE_NOACCESS, &old);
        data_ = reinterpret_cast<uint32_t*>(base_ + dataPages * page - bytes);
        if (bytes) std::memcpy(data_, tokens.data(), bytes);
    }
    ~GuardedTokens() { VirtualFree(base_, 0, MEM_RELEASE); }
    GuardedTokens(const GuardedTokens&) = delete;
    GuardedTokens& operator=(const GuardedTokens&) = delete;

    const uint32_t* data() const { return data_; }
    size_t size() const { return count_; }

private:
    size_t count_;
    size_t size_ = 0;
    uint8_t* base_ = nullptr;
    uint32_t* data_ = nullptr;
};

}  // namespace shaderconv
