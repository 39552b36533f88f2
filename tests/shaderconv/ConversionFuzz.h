/*
 * Feeds random and mutated token streams to the declaration converter, the shader token counter
 * and the vertex shader converter, and checks what each leaves behind. RunConversionFuzz seeds one
 * generator and loops: FuzzInput builds a stream, usually from a seed list, and FuzzOne passes it
 * to all three functions, whichever kind it started as. FuzzStats gathers the counts over the run,
 * and failed checks go to the caller's callback with the input in hex. Inputs, masks and flags are
 * drawn from the same generator, so adding or removing one draw changes every later input for a
 * given seed.
 */
#pragma once

// Random and mutated declarations and shader functions fed to the converters. Each input lies in a buffer
// that ends at an inaccessible page, so a read past its length faults; the results are checked for the
// properties every caller relies on. Shared by the suite's short run and the separate long run.

#include <bit>
#include <cstdio>
#include <functional>
#include <random>
#include <string>

#include "renderer/DeclarationConversion.h"
#include "renderer/VertexShaderConversion.h"
#include "ShaderTokenBuilders.h"

namespace shaderconv {

struct FuzzStats {
    size_t inputs = 0;
    size_t declarationsAccepted = 0;
    // Includes pixel shaders, which are counted but must not be converted, so this runs ahead of
    // shadersConverted.
    size_t shadersCounted = 0;
    size_t shadersConverted = 0;
    // Counts failed checks, not inputs: one input can add several.
    size_t failures = 0;
};

using FuzzFailure = std::function<void(const std::string&)>;

// Built once on the first call and then shared. The third seed carries eight constant values and
// an extension whose two values include an END token, so mutations there shift the border between
// data and tokens.
inline const std::vector<Tokens>& FuzzDeclarationSeeds() {
    static const std::vector<Tokens> seeds = {
        {DeclStream(0), DeclReg(0, Float3), DeclReg(3, Float3), DeclReg(5, Color), DeclReg(7, Float2), DeclEnd()},
        {DeclStream(0), DeclReg(0, Float3), DeclSkip(2), DeclStream(1), DeclReg(6, Color), DeclStreamTess(),
         DeclTessNormal(0, 3), DeclEnd()},
        {DeclConst(4, 2), 1, 2, 3, 4, 5, 6, 7, 8, DeclExt(2, 0), DeclEnd(), 0, DeclReg(16, Short4), DeclEnd()},
        {DeclNop(), DeclReg(15, Float4), DeclReg(14, UByte4), DeclEnd()},
    };
    return seeds;
}

// The second seed hides end and comment tokens inside a comment and among the four values of a
// Def, where they are data. The two pixel shaders reach the counter's accepting path, while the
// converter has to refuse them.
inline const std::vector<Tokens>& FuzzShaderSeeds() {
    static const std::vector<Tokens> seeds = {
        {VsVersion(1, 1), M4x4, Dst(RastOut, 0), Src(Input, 0), Src(Const, 0), Mov, Dst(AttrOut, 0), Src(Input, 5), Mov,
         Dst(TexCrdOut, 0), Src(Input, 7), Mov, Dst(RastOut, 1, 1), Src(Const, 4), End},
        {VsVersion(1, 0),
         Comment(2),
         End,
         Comment(0),
         Def,
         Dst(Const, 3),
         End,
         Comment(9),
         0,
         0,
         Mad,
         Dst(Temp, 0),
         Src(Input, 1),
         Src(Input, 2),
         Src(Const, 3),
         Nop,
         Mov,
         Dst(RastOut, 2, 1),
         Src(Temp, 0),
         End},
        {PsVersion(1, 1), Tex, Dst(3, 0), Mul, Dst(Temp, 0), Src(3, 0), Src(Input, 0), End},
        {PsVersion(1, 4), Def, Dst(Const, 0), 0, 0, 0, 0, Tex, Dst(Temp, 0), Src(3, 0), 0xFFFD, 88, Dst(Temp, 0),
         Src(Temp, 0), Src(Const, 0), Src(Input, 0), End},
    };
    return seeds;
}

// Picks a token that means something to one of the converters, because a uniformly random value
// seldom does. Fourteen of the sixteen draws choose a special form; the last two fall through to a
// plain random value.
inline uint32_t FuzzInterestingToken(std::mt19937& random) {
    switch (random() % 16) {
    case 0:
        return End;
    case 1:
        return 0xFFFFFFFFu;
    case 2:
        // Lengths up to 32767 mostly run far past these short inputs; case 13 adds lengths of 0 to
        // 3, which often fit.
        return Comment(random() % 0x8000);
    case 3:
        return 0xFFFF0000u | (random() & 0xFFFF);
    case 4:
        return DeclConst(random() % 128, random() % 16);
    case 5:
        return DeclExt(random() % 32, random() & 0xFFFFFF);
    case 6:
        // The top three bits are the kind of a declaration token, so this covers all eight kinds,
        // the undefined 6 and the ending 7 among them.
        return (random() % 8) << 29 | (random() & 0x1FFFFFFF);
    case 7:
        return VsVersion(1, random() % 3);
    case 8:
        return PsVersion(1, random() % 5);
    case 9:
        return random() % 96;  // an opcode
    case 10:
        return Reg(random() % 32, random() % 2048) | ((random() & 0xF) << 16);
    case 11:
        return DeclReg(random() % 32, random() % 16);
    case 12:
        return DeclSkip(random() % 16);
    case 13:
        return Comment(random() % 4);
    default:
        return static_cast<uint32_t>(random());
    }
}

// One input in eight is random throughout, 0 to 47 tokens long. Otherwise odd shapes (four in
// eight) start from a declaration and even ones (three in eight) from a shader, followed by one to
// four mutations.
inline Tokens FuzzInput(std::mt19937& random) {
    Tokens tokens;
    const uint32_t shape = random() % 8;
    if (shape == 0) {  // fully random
        const size_t length = random() % 48;
        for (size_t i = 0; i < length; ++i)
            tokens.push_back(random() % 2 ? FuzzInterestingToken(random) : static_cast<uint32_t>(random()));
        return tokens;
    }
    const auto& seeds = shape % 2 ? FuzzDeclarationSeeds() : FuzzShaderSeeds();
    tokens = seeds[random() % seeds.size()];
    const size_t mutations = 1 + random() % 4;
    for (size_t m = 0; m < mutations; ++m) {
        // May equal the size, so an insertion can append. The cases that need an existing token do
        // nothing at that position, and truncating there keeps the whole input.
        const size_t at = tokens.empty() ? 0 : random() % (tokens.size() + 1);
        switch (random() % 6) {
        case 0:  // flip a bit
            if (at < tokens.size()) tokens[at] ^= 1u << (random() % 32);
            break;
        case 1:  // replace
            if (at < tokens.size()) tokens[at] = FuzzInterestingToken(random);
            break;
        case 2:  // insert
            tokens.insert(tokens.begin() + at, FuzzInterestingToken(random));
            break;
        case 3:  // delete
            if (at < tokens.size()) tokens.erase(tokens.begin() + at);
            break;
        case 4:  // truncate
            tokens.resize(at);
            break;
        default:  // duplicate a stretch
            if (at < tokens.size()) {
                const size_t length = std::min<size_t>(1 + random() % 6, tokens.size() - at);
                // Copied out first, because a vector may not insert a range of its own elements
                // into itself.
                Tokens copy(tokens.begin() + at, tokens.begin() + at + length);
                tokens.insert(tokens.begin() + at, copy.begin(), copy.end());
            }
            break;
        }
    }
    return tokens;
}

inline void FuzzOne(const Tokens& tokens, uint32_t mask, bool widen, FuzzStats& stats, const FuzzFailure& fail) {
    using namespace kelvane::d3d8;
    GuardedTokens input(tokens);
    const size_t n = input.size();
    ++stats.inputs;
    // Reports and carries on, so a later check that indexes by a converter's result has to test
    // the bounds again itself.
    auto check = [&](bool condition, const char* what) {
        if (!condition) {
            ++stats.failures;
            std::string text = std::string(what) + " for input {";
            char number[16];
            for (uint32_t t : tokens) {
                std::snprintf(number, sizeof number, " 0x%08x", static_cast<unsigned>(t));
                text += number;
            }
            fail(text + " }");
        }
    };

    VertexShaderRecord record;
    if (ConvertDeclaration(input.data(), n, record)) {
        ++stats.declarationsAccepted;
        const size_t copied = record.declarationTokens.size();
        check(copied >= 1 && copied <= n, "declaration copy longer than its input");
        // The bounds come first so that std::equal is not run past the end of tokens when the copy
        // is too long.
        check(copied >= 1 && copied <= n &&
                  std::equal(record.declarationTokens.begin(), record.declarationTokens.end(), tokens.begin()),
              "declaration copy differs from its input");
        check(copied >= 1 && (record.declarationTokens.back() >> 29) == 7, "declaration copy does not end with END");
        check(!record.elements.empty() && record.elements.back().Stream == 0xFF &&
                  record.elements.back().Type == D3DDECLTYPE_UNUSED,
              "elements do not end with the end element");
        // Only registers 0 to 16 have a usage, so bit 17 and above must stay clear.
        check((record.inputRegisterMask >> 17) == 0, "a register without usage reached the mask");
    } else {
        check(record.elements.empty() && record.declarationTokens.empty() && record.constants.empty(),
              "refused declaration left outputs behind");
    }

    const size_t count = CountShaderTokens(input.data(), n);
    if (count) {
        ++stats.shadersCounted;
        check(count >= 2 && count <= n && tokens[count - 1] == End, "count does not end on an end token");
    }

    Tokens output;
    const bool converted = ConvertVertexShader(input.data(), n, mask, widen, output);
    // Ignores the low byte, the minor version: 0xFFFE0100 and 0xFFFE0102 both count as vertex
    // shader 1.x, and the output must start with 0xFFFE0101 for either.
    const bool vertexOne = n > 0 && (tokens[0] & 0xFFFFFF00u) == 0xFFFE0100u;
    check(converted == (count != 0 && vertexOne), "conversion and count disagree");
    if (converted) {
        ++stats.shadersConverted;
        // Each dcl adds three tokens. A function of 17 tokens with four dcls becomes 17 + 4 * 3 =
        // 29, and sixteen dcls are the most allowed.
        check(output.size() >= count && (output.size() - count) % 3 == 0 && (output.size() - count) / 3 <= 16,
              "converted length is not the count plus whole dcl entries");
        check(output.front() == 0xFFFE0101u && output.back() == End, "converted function not framed");
        // The min keeps the unsigned subtraction from wrapping when the output is shorter than the
        // count.
        const size_t dcls = (output.size() - std::min(output.size(), count)) / 3;
        check(dcls >= static_cast<size_t>(std::popcount(mask & 0xFFFFu)), "declared register without a dcl");
    } else {
        check(output.empty(), "refused conversion left output behind");
    }
}

inline FuzzStats RunConversionFuzz(uint32_t seed, size_t iterations, const FuzzFailure& fail) {
    std::mt19937 random(seed);
    FuzzStats stats;
    // Stops after the input that brings the failures to 20, so a broken converter does not flood
    // the output.
    for (size_t i = 0; i < iterations && stats.failures < 20; ++i) {
        const Tokens tokens = FuzzInput(random);
        // Half of the masks are cut to the 17 registers that have a usage; the others may set any
        // of the 32 bits.
        FuzzOne(tokens, static_cast<uint32_t>(random()) & (random() % 2 ? 0x1FFFFu : 0xFFFFFFFFu), random() % 2, stats,
                fail);
    }
    return stats;
}

}  // namespace shaderconv
