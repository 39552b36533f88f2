/*
 * Runs the vertex shader converter and the token counter over small hand-built shaders and
 * compares the results exactly. A case holds a Direct3D 8 function; the converter turns it into
 * version 1.1 with a block of dcl instructions after the version token, and Converted lays out
 * that same form as the expectation. Refused inputs go to both functions, with 0 as the count
 * where no valid function is found. The tables copy the token lists they use, so those lists must
 * be defined above them: objects at namespace scope are initialised from top to bottom within a
 * file.
 */
#include <gtest/gtest.h>

#include "renderer/VertexShaderConversion.h"
#include "ShaderTokenBuilders.h"

using namespace kelvane::d3d8;
using namespace shaderconv;

namespace {

// The usage numbers a dcl carries, equal to Direct3D 9's D3DDECLUSAGE values. Point size, 4, has
// no name here and stands as a plain number in the table.
constexpr uint32_t kPosition = 0, kBlendWeight = 1, kBlendIndices = 2, kNormal = 3, kColor = 10, kTexcoord = 5;

struct ConversionCase {
    const char* name;
    Tokens function;
    // Bit n stands for input register vn, which is declared even if the function never reads it:
    // 0x88 is bits 3 and 7, so v3 and v7 get a dcl.
    uint32_t declarationMask;
    // When set, a write to fog or point size with mask 0x1 comes out with mask 0xF, while a
    // partial mask on the position stays as it is.
    bool widen;
    Tokens expected;
};

class ShaderConversionTable : public testing::TestWithParam<ConversionCase> {};

TEST_P(ShaderConversionTable, GivesExpectedTokens) {
    const ConversionCase& c = GetParam();
    GuardedTokens input(c.function);
    Tokens output;
    ASSERT_TRUE(ConvertVertexShader(input.data(), input.size(), c.declarationMask, c.widen, output));
    EXPECT_EQ(output, c.expected);
}

// Builds the expected stream: version 1.1, the dcl block, then the given body and the end token.
Tokens Converted(std::initializer_list<std::array<uint32_t, 3>> dcls, const Tokens& body) {
    // A triple is usage, usage index, register: {kTexcoord, 1, 8} declares v8 as the second set of
    // texture coordinates. List the triples by rising register number, the order the converter
    // emits, whatever order the function reads them in.
    Tokens t = {VsVersion(1, 1)};
    for (const auto& d : dcls) AppendDcl(t, d[0], d[1], d[2]);
    t.insert(t.end(), body.begin(), body.end());
    t.push_back(End);
    return t;
}

// Builds an input stream, which has no dcl. The body goes in unchecked, so the refused cases can
// use it for broken bodies too.
Tokens Function(uint32_t version, const Tokens& body) {
    Tokens t = {version};
    t.insert(t.end(), body.begin(), body.end());
    t.push_back(End);
    return t;
}

// A transform with per-vertex colour and texture coordinates, as the game's shaders do it.
const Tokens kTransformBody = {
    M4x4, Dst(RastOut, 0),   Src(Input, 0), Src(Const, 0), Mov, Dst(AttrOut, 0), Src(Input, 5),
    Mov,  Dst(TexCrdOut, 0), Src(Input, 7),
};

// RastOut 1 is fog and RastOut 2 is point size. The wide list of a pair differs from the plain one
// in that destination mask alone.
const Tokens kFogBody = {Mov, Dst(RastOut, 1, 0x1), Src(Const, 4)};
const Tokens kFogBodyWide = {Mov, Dst(RastOut, 1, 0xF), Src(Const, 4)};
const Tokens kPointSizeBody = {Mov, Dst(RastOut, 2, 0x1), Src(Input, 4), Mov, Dst(RastOut, 0, 0x7), Src(Input, 0)};
const Tokens kPointSizeBodyWide = {Mov, Dst(RastOut, 2, 0xF), Src(Input, 4), Mov, Dst(RastOut, 0, 0x7), Src(Input, 0)};

// DEF: the destination and four values; the values look like v3, an end token and a comment, and must be
// carried as values.
const Tokens kDefBody = {Def, Dst(Const, 5),   Src(Input, 3), End, Comment(2), FloatBits(1.0f),
                         Mov, Dst(RastOut, 0), Src(Input, 0)};
// A DEF that writes to the fog output: its mask widens like that of a mov, and the four values
// behind it stay untouched.
const Tokens kDefOnOutputBody = {Def, Dst(RastOut, 1, 0x1), 0, 0, 0, 0};
const Tokens kDefOnOutputBodyWide = {Def, Dst(RastOut, 1, 0xF), 0, 0, 0, 0};

// The first comment spans three tokens, so the end token and the comment token inside it are mere
// payload. Comment(0) has no payload and the add follows at once. v3 is read twice but declared
// once.
const Tokens kCommentBody = {Comment(3),    0x12345678, End, Comment(1),   Mov,           Dst(RastOut, 0),
                             Src(Input, 0), Comment(0), Add, Dst(Temp, 0), Src(Input, 3), Src(Input, 3)};

// Mixes instructions with zero, two, three and four operands. A wrong length for one would make
// the walk take an operand for an opcode. Together they read v0..v3 and v8..v15, so the case also
// pins the usage these registers get.
const Tokens kEveryLengthBody = {
    Nop,           Mad,          Dst(Temp, 0),   Src(Input, 1),  Src(Input, 2), Src(Input, 3),   18 /* LRP */,
    Dst(Temp, 1),  Src(Temp, 0), Src(Input, 8),  Src(Input, 9),  16 /* LIT */,  Dst(Temp, 2),    Src(Input, 10),
    17 /* DST */,  Dst(Temp, 3), Src(Input, 11), Src(Input, 12), 78 /* EXPP */, Dst(Temp, 4),    Src(Input, 13),
    24 /* M3x2 */, Dst(Temp, 5), Src(Input, 14), Src(Input, 15), Mov,           Dst(RastOut, 0), Src(Input, 0),
};

// A register gets its dcl from the mask or from being read. In the first row the mask is 0 and the
// reads of v0, v5 and v7 give three dcls; in the second, mask 0x1 adds v0 to the reads of v2 and
// v1. Mask 0x30000 has only bits 16 and 17, beyond the inputs v0..v15, so that row declares just
// the v15 it reads.
const ConversionCase kConversionCases[] = {
    {"VersionOneZeroBecomesOneOne", Function(VsVersion(1, 0), kTransformBody), 0, false,
     Converted({{kPosition, 0, 0}, {kColor, 0, 5}, {kTexcoord, 0, 7}}, kTransformBody)},
    {"DeclarationAndReadRegistersAreDeclaredInOrder",
     Function(VsVersion(1, 1), {Add, Dst(Temp, 0), Src(Input, 2), Src(Input, 1), Mov, Dst(RastOut, 0), Src(Temp, 0)}),
     0x1, false,
     Converted({{kPosition, 0, 0}, {kBlendWeight, 0, 1}, {kBlendIndices, 0, 2}},
               {Add, Dst(Temp, 0), Src(Input, 2), Src(Input, 1), Mov, Dst(RastOut, 0), Src(Temp, 0)})},
    {"DeclarationRegistersUnreadAreDeclared", Function(VsVersion(1, 1), {Mov, Dst(RastOut, 0), Src(Const, 0)}), 0x88,
     false, Converted({{kNormal, 0, 3}, {kTexcoord, 0, 7}}, {Mov, Dst(RastOut, 0), Src(Const, 0)})},
    {"RegistersFromSixteenOnProduceNoDcl", Function(VsVersion(1, 1), {Mov, Dst(RastOut, 0), Src(Input, 15)}), 0x30000,
     false, Converted({{kPosition, 1, 15}}, {Mov, Dst(RastOut, 0), Src(Input, 15)})},
    {"EveryOperandCount", Function(VsVersion(1, 1), kEveryLengthBody), 0, false,
     Converted({{kPosition, 0, 0},
                {kBlendWeight, 0, 1},
                {kBlendIndices, 0, 2},
                {kNormal, 0, 3},
                {kTexcoord, 1, 8},
                {kTexcoord, 2, 9},
                {kTexcoord, 3, 10},
                {kTexcoord, 4, 11},
                {kTexcoord, 5, 12},
                {kTexcoord, 6, 13},
                {kTexcoord, 7, 14},
                {kPosition, 1, 15}},
               kEveryLengthBody)},
    {"FogMaskKeptWithoutWidening", Function(VsVersion(1, 1), kFogBody), 0, false, Converted({}, kFogBody)},
    {"FogMaskWidened", Function(VsVersion(1, 1), kFogBody), 0, true, Converted({}, kFogBodyWide)},
    {"PointSizeMaskKeptWithoutWidening", Function(VsVersion(1, 1), kPointSizeBody), 0, false,
     Converted({{kPosition, 0, 0}, {4 /* PSIZE */, 0, 4}}, kPointSizeBody)},
    {"PointSizeWidenedButNotPosition", Function(VsVersion(1, 1), kPointSizeBody), 0, true,
     Converted({{kPosition, 0, 0}, {4, 0, 4}}, kPointSizeBodyWide)},
    {"DefValuesAreValues", Function(VsVersion(1, 1), kDefBody), 0, false, Converted({{kPosition, 0, 0}}, kDefBody)},
    {"DefDestinationWidened", Function(VsVersion(1, 1), kDefOnOutputBody), 0, true,
     Converted({}, kDefOnOutputBodyWide)},
    {"CommentsStayInPlace", Function(VsVersion(1, 1), kCommentBody), 0, false,
     Converted({{kPosition, 0, 0}, {kNormal, 0, 3}}, kCommentBody)},
    {"DestinationInputIsNotARead", Function(VsVersion(1, 1), {Mov, Dst(Input, 6), Src(Const, 0)}), 0, false,
     Converted({}, {Mov, Dst(Input, 6), Src(Const, 0)})},
    {"EmptyFunction", Function(VsVersion(1, 1), {}), 0x20, false, Converted({{kColor, 0, 5}}, {})},
};

// The row's name becomes part of the test's name, so it must be unique in its table and hold only
// letters, digits and underscores, or GoogleTest stops with an error.
INSTANTIATE_TEST_SUITE_P(Shaders, ShaderConversionTable, testing::ValuesIn(kConversionCases),
                         [](const testing::TestParamInfo<ConversionCase>& info) { return info.param.name; });

struct RefusedShaderCase {
    const char* name;
    Tokens function;
    size_t available;    // 0: the whole buffer
    size_t counted = 0;  // what CountShaderTokens gives: only pixel shaders are counted yet not converted
};

class RefusedShader : public testing::TestWithParam<RefusedShaderCase> {};

TEST_P(RefusedShader, FailsWithinItsInput) {
    const RefusedShaderCase& c = GetParam();
    GuardedTokens input(c.function);
    const size_t available = c.available ? c.available : input.size();
    // Filled beforehand, so that the check for empty shows that a failed conversion clears its
    // output instead of leaving old tokens in it.
    Tokens output = {1, 2, 3};
    EXPECT_FALSE(ConvertVertexShader(input.data(), available, 0, false, output));
    EXPECT_TRUE(output.empty());
    EXPECT_FALSE(ConvertVertexShader(input.data(), available, 0, true, output));
    EXPECT_EQ(CountShaderTokens(input.data(), available), c.counted);
}

// EndBeyondTheGivenLength has five tokens but passes 4, which puts its end token just out of
// reach. Mad needs four operands and finds two; Comment(5) finds two tokens as well. 0x8000FFFF
// carries the end opcode in its low word, yet only the exact end token counts. In EndOnlyInsideDef
// the destination and four values of the DEF use up the buffer.
const RefusedShaderCase kRefusedShaders[] = {
    {"VertexShaderTwo", Function(VsVersion(2, 0), kTransformBody), 0},
    {"PixelShaderOneOne", Function(PsVersion(1, 1), {Mov, Dst(Temp, 0), Src(Temp, 0)}), 0, 5},
    {"NotAVersion", {0x00000001, End}, 0},
    {"UnknownOpcode", Function(VsVersion(1, 1), {Mov, Dst(RastOut, 0), Src(Input, 0), 25, 0, 0}), 0},
    {"OpcodeAboveDef", Function(VsVersion(1, 1), {82, Dst(Temp, 0), Src(Input, 0)}), 0},
    {"EndWithUpperBitsSetIsNoEnd", {VsVersion(1, 1), Mov, Dst(RastOut, 0), Src(Input, 0), 0x8000FFFF}, 0},
    {"NoEndInTheBuffer", {VsVersion(1, 1), Mov, Dst(RastOut, 0), Src(Input, 0)}, 0},
    {"OperandsPastTheBuffer", {VsVersion(1, 1), Mad, Dst(Temp, 0), Src(Input, 0)}, 0},
    {"CommentPastTheBuffer", {VsVersion(1, 1), Comment(5), End, End}, 0},
    {"EndBeyondTheGivenLength", Function(VsVersion(1, 1), {Mov, Dst(RastOut, 0), Src(Input, 0)}), 4},
    // An end token inside a DEF's values must not end the walk: the function has no real end.
    {"EndOnlyInsideDef", {VsVersion(1, 1), Def, Dst(Const, 0), 0, End, 0, 0}, 0},
    {"EmptyBuffer", {}, 0},
};

INSTANTIATE_TEST_SUITE_P(Shaders, RefusedShader, testing::ValuesIn(kRefusedShaders),
                         [](const testing::TestParamInfo<RefusedShaderCase>& info) { return info.param.name; });

TEST(ShaderConversion, NullIsRefused) {
    Tokens output;
    // The length claims 100 tokens, so the null pointer itself has to stop the walk.
    EXPECT_FALSE(ConvertVertexShader(nullptr, 100, 0, false, output));
    EXPECT_EQ(CountShaderTokens(nullptr), 0u);
}

struct CountCase {
    const char* name;
    Tokens tokens;
    size_t expected;
};

class CountTable : public testing::TestWithParam<CountCase> {};

TEST_P(CountTable, CountsVersionToEnd) {
    const CountCase& c = GetParam();
    GuardedTokens input(c.tokens);
    EXPECT_EQ(CountShaderTokens(input.data(), input.size()), c.expected);
}

// The count covers the version token, operands, comment payload and the end token.
// DefHidingEndAndComment gives 1 version + 1 opcode + 5 DEF operands + 1 end = 8. Operand counts
// depend on the shader type and version: the same Tex opcode takes one operand in ps.1.1 and two
// in ps.1.4. A 0 marks a refused function.
const CountCase kCountCases[] = {
    {"CommentValuesAreSkipped", {VsVersion(1, 1), Comment(2), 0, 0, End}, 5},
    {"CommentHidingAnEnd", {VsVersion(1, 1), Comment(1), End, End}, 4},
    {"DefHidingEndAndComment", {VsVersion(1, 1), Def, Dst(Const, 0), End, Comment(5), 0, 0, End}, 8},
    {"StopsAtTheFirstEnd", {VsVersion(1, 0), Nop, End, Nop, End}, 3},
    {"TransformShader", Function(VsVersion(1, 1), kTransformBody), 12},
    {"PixelShaderOneOneTexHasOneOperand",
     Function(PsVersion(1, 1), {Tex, Dst(3, 0), Mul, Dst(Temp, 0), Src(3, 0), Src(Input, 0)}), 8},
    {"PixelShaderOneFourTexldHasTwoOperands",
     Function(PsVersion(1, 4), {Tex, Dst(Temp, 0), Src(3, 0), 0xFFFD /* PHASE */, Mov, Dst(Temp, 0), Src(Temp, 0)}), 9},
    {"PixelShaderDefAndCnd",
     Function(PsVersion(1, 3), {Def, Dst(Const, 0), End, End, End, End, 80 /* CND */, Dst(Temp, 0), Src(Temp, 0),
                                Src(Const, 0), Src(Input, 0)}),
     13},
    {"PixelShaderRefusesVertexOpcodes", Function(PsVersion(1, 1), {6 /* RCP */, Dst(Temp, 0), Src(Temp, 0)}), 0},
    {"VertexShaderRefusesPixelOpcodes", Function(VsVersion(1, 1), {Tex, Dst(3, 0)}), 0},
    {"PixelShaderTwoIsRefused", Function(PsVersion(2, 0), {}), 0},
};

INSTANTIATE_TEST_SUITE_P(Shaders, CountTable, testing::ValuesIn(kCountCases),
                         [](const testing::TestParamInfo<CountCase>& info) { return info.param.name; });

TEST(CountShaderTokens, HardBoundOnLength) {
    Tokens longest(kMaxShaderTokens - 1, Nop);
    longest[0] = VsVersion(1, 1);
    longest.push_back(End);
    {
        GuardedTokens input(longest);
        EXPECT_EQ(CountShaderTokens(input.data(), input.size()), kMaxShaderTokens);
    }
    // The old end becomes a nop and a new end follows, so the function is still well formed but
    // one token over the limit.
    longest.back() = Nop;
    longest.push_back(End);
    GuardedTokens input(longest);
    EXPECT_EQ(CountShaderTokens(input.data(), input.size()), 0u);
    Tokens output;
    EXPECT_FALSE(ConvertVertexShader(input.data(), input.size(), 0, false, output));
}

TEST(CountShaderTokens, ConvertedLengthFollowsTheCount) {
    // The converted function replaces the version token and adds three tokens per declared register.
    const Tokens function = Function(VsVersion(1, 1), kCommentBody);
    Tokens output;
    // Mask 0x80 declares v7 and the body reads v0 and v3, which makes three registers. The
    // function has 14 tokens (version, twelve in the body, end), so the output has 14 + 9 = 23.
    ASSERT_TRUE(ConvertVertexShader(function.data(), function.size(), 0x80, false, output));
    EXPECT_EQ(output.size(), CountShaderTokens(function.data(), function.size()) + 3 * 3);
}

}  // namespace
