/*
 * Checks the conversion of declaration tokens into Direct3D 9 vertex elements, constant blocks, an
 * input register mask and a copy of the tokens. One table lists declarations that must convert,
 * with their exact elements; another lists refused ones, which must leave the record empty.
 * Separate tests cover carried constant values, the end of the copy, the limit of 4096 tokens and
 * the usage given to each register. Most inputs go through GuardedTokens, so reading beyond the
 * buffer faults instead of passing unnoticed.
 */
#include <gtest/gtest.h>

#include "renderer/DeclarationConversion.h"
#include "ShaderTokenBuilders.h"

using namespace kelvane::d3d8;
using namespace shaderconv;

namespace {

// An expected element without a method field; the comparison below requires the default method for
// every element, the end element included.
struct Element {
    uint32_t stream, offset, type, usage, index;
};

bool operator==(const D3DVERTEXELEMENT9& a, const Element& b) {
    return a.Stream == b.stream && a.Offset == b.offset && a.Type == b.type && a.Method == D3DDECLMETHOD_DEFAULT &&
           a.Usage == b.usage && a.UsageIndex == b.index;
}

// Holds the values of D3DDECL_END, which closes every converted element list.
const Element kEndElement{0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0};

struct DeclarationCase {
    const char* name;
    Tokens tokens;
    std::vector<Element> elements;  // without the end element
    // Bit r stands for input register r: registers 0, 3, 5 and 7 give 1 + 8 + 32 + 128 = 0xA9.
    uint32_t mask;
};

class DeclarationTable : public testing::TestWithParam<DeclarationCase> {};

// Compares the complete output, so a case must list every element in token order. The whole token
// list is expected back as the copy, which holds only while nothing follows the END token of a
// case.
TEST_P(DeclarationTable, GivesExpectedElements) {
    const DeclarationCase& c = GetParam();
    GuardedTokens input(c.tokens);
    VertexShaderRecord record;
    ASSERT_TRUE(ConvertDeclaration(input.data(), input.size(), record));

    std::vector<Element> expected = c.elements;
    expected.push_back(kEndElement);
    ASSERT_EQ(record.elements.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(record.elements[i] == expected[i])
            << "element " << i << ": stream " << record.elements[i].Stream << " offset " << record.elements[i].Offset
            << " type " << int(record.elements[i].Type) << " usage " << int(record.elements[i].Usage) << "/"
            << int(record.elements[i].UsageIndex);
    EXPECT_EQ(record.inputRegisterMask, c.mask);
    EXPECT_EQ(record.declarationTokens, c.tokens);  // every case ends with its END token
}

// Offsets are running sums of the type sizes within a stream. In the first case two Float3 of 12
// bytes put the colour at 24, and its 4 bytes put the texture coordinate at 28. A skip counts in
// units of four bytes, so Float3 and DeclSkip(2) give 12 + 2 * 4 = 20. Tessellator tokens leave
// both the stream and the offset as they were, hence stream 2 and offset 12 for the colour after
// them.
const DeclarationCase kDeclarationCases[] = {
    {"PositionNormalColourTexcoord",
     {DeclStream(0), DeclReg(0, Float3), DeclReg(3, Float3), DeclReg(5, Color), DeclReg(7, Float2), DeclEnd()},
     {{0, 0, Float3, D3DDECLUSAGE_POSITION, 0},
      {0, 12, Float3, D3DDECLUSAGE_NORMAL, 0},
      {0, 24, Color, D3DDECLUSAGE_COLOR, 0},
      {0, 28, Float2, D3DDECLUSAGE_TEXCOORD, 0}},
     0xA9},
    {"EveryTypeAdvancesByItsSize",
     {DeclReg(0, Float1), DeclReg(1, Float2), DeclReg(2, Float3), DeclReg(3, Float4), DeclReg(4, Color),
      DeclReg(5, UByte4), DeclReg(6, Short2), DeclReg(7, Short4), DeclReg(8, Float1), DeclEnd()},
     {{0, 0, Float1, D3DDECLUSAGE_POSITION, 0},
      {0, 4, Float2, D3DDECLUSAGE_BLENDWEIGHT, 0},
      {0, 12, Float3, D3DDECLUSAGE_BLENDINDICES, 0},
      {0, 24, Float4, D3DDECLUSAGE_NORMAL, 0},
      {0, 40, Color, D3DDECLUSAGE_PSIZE, 0},
      {0, 44, UByte4, D3DDECLUSAGE_COLOR, 0},
      {0, 48, Short2, D3DDECLUSAGE_COLOR, 1},
      {0, 52, Short4, D3DDECLUSAGE_TEXCOORD, 0},
      {0, 60, Float1, D3DDECLUSAGE_TEXCOORD, 1}},
     0x1FF},
    {"TypesBeyondShort4AreCopiedAndTakeNoSpace",
     {DeclReg(0, 8), DeclReg(3, 15), DeclReg(5, Color), DeclEnd()},
     {{0, 0, 8, D3DDECLUSAGE_POSITION, 0}, {0, 0, 15, D3DDECLUSAGE_NORMAL, 0}, {0, 0, Color, D3DDECLUSAGE_COLOR, 0}},
     0x29},
    {"SecondStreamStartsAtOffsetZero",
     {DeclStream(0), DeclReg(0, Float3), DeclReg(3, Float3), DeclStream(1), DeclReg(7, Float2), DeclReg(8, Float2),
      DeclEnd()},
     {{0, 0, Float3, D3DDECLUSAGE_POSITION, 0},
      {0, 12, Float3, D3DDECLUSAGE_NORMAL, 0},
      {1, 0, Float2, D3DDECLUSAGE_TEXCOORD, 0},
      {1, 8, Float2, D3DDECLUSAGE_TEXCOORD, 1}},
     0x189},
    {"SkipMovesTheNextElement",
     {DeclStream(0), DeclReg(0, Float3), DeclSkip(2), DeclReg(5, Color), DeclEnd()},
     {{0, 0, Float3, D3DDECLUSAGE_POSITION, 0}, {0, 20, Color, D3DDECLUSAGE_COLOR, 0}},
     0x21},
    {"TessellatorStreamChangesNothing",
     {DeclStream(2), DeclReg(0, Float3), DeclStreamTess(), DeclTessNormal(0, 3), DeclReg(6, Color), DeclEnd()},
     {{2, 0, Float3, D3DDECLUSAGE_POSITION, 0}, {2, 12, Color, D3DDECLUSAGE_COLOR, 1}},
     0x41},
    {"NopsAreIgnored",
     {DeclNop(), DeclStream(0), DeclNop(), DeclReg(0, Float4), DeclNop(), DeclEnd()},
     {{0, 0, Float4, D3DDECLUSAGE_POSITION, 0}},
     0x1},
    {"UpperRegistersHaveTheirOwnUsages",
     {DeclReg(14, Float2), DeclReg(15, Float3), DeclReg(16, Float3), DeclEnd()},
     {{0, 0, Float2, D3DDECLUSAGE_TEXCOORD, 7},
      {0, 8, Float3, D3DDECLUSAGE_POSITION, 1},
      {0, 20, Float3, D3DDECLUSAGE_NORMAL, 1}},
     0x1C000},
    // Values carried by constant and extension tokens are data: ones that look like END or the undefined
    // kind must neither end nor fail the walk.
    {"CarriedValuesAreNotTokens",
     {DeclStream(0), DeclExt(2, 0), DeclEnd(), 0xC0000000u, DeclReg(0, Float3), DeclEnd()},
     {{0, 0, Float3, D3DDECLUSAGE_POSITION, 0}},
     0x1},
    {"EmptyDeclaration", {DeclEnd()}, {}, 0},
};

INSTANTIATE_TEST_SUITE_P(Declarations, DeclarationTable, testing::ValuesIn(kDeclarationCases),
                         [](const testing::TestParamInfo<DeclarationCase>& info) { return info.param.name; });

// A constant token is followed by four values per register, so DeclConst(4, 2) owns the next eight
// whatever they look like. The second block and the register after it come out right only if the
// walk resumes exactly behind those values.
TEST(DeclarationConversion, ConstantBlockKeepsItsValuesAndReadsOnAfterThem) {
    Tokens tokens = {DeclStream(0), DeclConst(4, 2)};
    // Eight values, two of which look like END and one like the undefined token kind.
    const uint32_t values[8] = {FloatBits(1.0f), DeclEnd(),       FloatBits(-2.5f), 0xC0000001u,
                                FloatBits(0.0f), FloatBits(4.0f), DeclEnd(),        7};
    tokens.insert(tokens.end(), values, values + 8);
    Append(tokens, {DeclConst(10, 1), 1, 2, 3, 4, DeclReg(0, Float3), DeclEnd()});

    GuardedTokens input(tokens);
    VertexShaderRecord record;
    ASSERT_TRUE(ConvertDeclaration(input.data(), input.size(), record));
    ASSERT_EQ(record.constants.size(), 2u);
    EXPECT_EQ(record.constants[0].firstRegister, 4u);
    EXPECT_EQ(record.constants[0].values, std::vector<uint32_t>(values, values + 8));
    EXPECT_EQ(record.constants[1].firstRegister, 10u);
    EXPECT_EQ(record.constants[1].values, (std::vector<uint32_t>{1, 2, 3, 4}));
    ASSERT_EQ(record.elements.size(), 2u);
    EXPECT_TRUE(record.elements[0] == (Element{0, 0, Float3, D3DDECLUSAGE_POSITION, 0}));
    EXPECT_EQ(record.inputRegisterMask, 1u);
    // The copy keeps the carried values too, not just the tokens.
    EXPECT_EQ(record.declarationTokens, tokens);
}

TEST(DeclarationConversion, TokenCopyStopsAtEnd) {
    // The last value has the undefined kind 6 in its top three bits, so the conversion would be
    // refused if the walk went on after END.
    const Tokens tokens = {DeclReg(0, Float3), DeclEnd(), DeclReg(3, Float3), 0xDEADBEEF};
    VertexShaderRecord record;
    ASSERT_TRUE(ConvertDeclaration(tokens.data(), tokens.size(), record));
    EXPECT_EQ(record.declarationTokens, (Tokens{DeclReg(0, Float3), DeclEnd()}));
    // The position and the end element; the register after END adds nothing.
    EXPECT_EQ(record.elements.size(), 2u);
}

// END is accepted as token 4096 and refused as token 4097. Both halves use the same record, so the
// refusal must also clear what the successful conversion left in it.
TEST(DeclarationConversion, EndMustBeAmongTheFirst4096Tokens) {
    Tokens tokens(4095, DeclNop());
    tokens.push_back(DeclEnd());
    VertexShaderRecord record;
    {
        GuardedTokens input(tokens);
        EXPECT_TRUE(ConvertDeclaration(input.data(), input.size(), record));
        EXPECT_EQ(record.declarationTokens.size(), 4096u);
    }
    tokens.back() = DeclNop();
    tokens.push_back(DeclEnd());
    GuardedTokens input(tokens);
    EXPECT_FALSE(ConvertDeclaration(input.data(), input.size(), record));
    EXPECT_TRUE(record.elements.empty());
    EXPECT_TRUE(record.declarationTokens.empty());
}

TEST(DeclarationConversion, CarriedValuesDoNotCountTowardsTheTokenLimit) {
    Tokens tokens;
    for (int i = 0; i < 2000; ++i) Append(tokens, {DeclExt(1, 0), DeclNop()});
    tokens.push_back(DeclEnd());  // token 2001 of the walk, value 4001 of the buffer
    GuardedTokens input(tokens);
    VertexShaderRecord record;
    EXPECT_TRUE(ConvertDeclaration(input.data(), input.size(), record));
}

TEST(DeclarationUsage, EveryRegisterHasADistinctUsageOrNone) {
    std::vector<std::pair<uint8_t, uint8_t>> seen;
    // Indexed by register number. Registers 7 to 14 take texture coordinates 0 to 7, and 15 and 16
    // are the second position and normal.
    const std::pair<uint8_t, uint8_t> expected[17] = {
        {D3DDECLUSAGE_POSITION, 0}, {D3DDECLUSAGE_BLENDWEIGHT, 0}, {D3DDECLUSAGE_BLENDINDICES, 0},
        {D3DDECLUSAGE_NORMAL, 0},   {D3DDECLUSAGE_PSIZE, 0},       {D3DDECLUSAGE_COLOR, 0},
        {D3DDECLUSAGE_COLOR, 1},    {D3DDECLUSAGE_TEXCOORD, 0},    {D3DDECLUSAGE_TEXCOORD, 1},
        {D3DDECLUSAGE_TEXCOORD, 2}, {D3DDECLUSAGE_TEXCOORD, 3},    {D3DDECLUSAGE_TEXCOORD, 4},
        {D3DDECLUSAGE_TEXCOORD, 5}, {D3DDECLUSAGE_TEXCOORD, 6},    {D3DDECLUSAGE_TEXCOORD, 7},
        {D3DDECLUSAGE_POSITION, 1}, {D3DDECLUSAGE_NORMAL, 1},
    };
    for (uint32_t r = 0; r < 17; ++r) {
        const auto usage = GetDeclUsageForRegister(r);
        ASSERT_TRUE(usage.has_value()) << "register " << r;
        EXPECT_EQ(std::make_pair(usage->usage, usage->usageIndex), expected[r]) << "register " << r;
    }
    // Registers from 17 on must give no usage at all, which is what makes the converter refuse
    // them.
    for (uint32_t r = 17; r < 64; ++r) EXPECT_FALSE(GetDeclUsageForRegister(r).has_value()) << "register " << r;
}

struct RefusedDeclarationCase {
    const char* name;
    Tokens tokens;
    // Lets a case pass a length shorter than its buffer. Since 0 stands for the full size, an
    // input of length zero cannot be written in this table.
    size_t available;  // 0: the whole buffer
};

class RefusedDeclaration : public testing::TestWithParam<RefusedDeclarationCase> {};

// A refusal must leave all four outputs empty, even when valid tokens came before the bad one, so
// a caller never sees half a declaration.
TEST_P(RefusedDeclaration, FailsWithinItsInput) {
    const RefusedDeclarationCase& c = GetParam();
    GuardedTokens input(c.tokens);
    VertexShaderRecord record;
    // In EndBeyondTheGivenLength the END token is readable memory just past the given length of 2.
    // The inaccessible page cannot catch a read there; only the refusal shows that the length was
    // respected.
    EXPECT_FALSE(ConvertDeclaration(input.data(), c.available ? c.available : input.size(), record));
    EXPECT_TRUE(record.elements.empty());
    EXPECT_TRUE(record.constants.empty());
    EXPECT_TRUE(record.declarationTokens.empty());
    EXPECT_EQ(record.inputRegisterMask, 0u);
}

// In ConstantValuesPastTheBuffer two registers need eight values but only six follow, the END
// token being one of them. The extension case asks for 31 values and has one.
const RefusedDeclarationCase kRefusedDeclarations[] = {
    {"UndefinedKind", {DeclStream(0), DeclReg(0, Float3), 0xC0000000u, DeclEnd()}, 0},
    // Registers beyond v16 have no usage; giving them one would alias another register's input.
    {"RegisterWithoutUsage", {DeclReg(7, Float2), DeclReg(17, Float2), DeclEnd()}, 0},
    {"RegisterWithoutUsageAlone", {DeclReg(31, Float4), DeclEnd()}, 0},
    {"NoEndInTheBuffer", {DeclStream(0), DeclReg(0, Float3), DeclReg(3, Float3)}, 0},
    {"EndBeyondTheGivenLength", {DeclStream(0), DeclReg(0, Float3), DeclEnd()}, 2},
    {"ConstantValuesPastTheBuffer", {DeclConst(0, 2), 1, 2, 3, 4, 5, DeclEnd()}, 0},
    {"ExtensionValuesPastTheBuffer", {DeclExt(31, 0), DeclEnd()}, 0},
    {"OffsetBeyondSixteenBits",
     [] {
         Tokens t;
         // 1092 skips would end at 65520 and still fit. With 1093 the next element would lie at
         // 65580, which the 16-bit Offset field would store as 44.
         for (int i = 0; i < 1093; ++i)  // 1093 * 60 bytes > 65535
             t.push_back(DeclSkip(15));
         Append(t, {DeclReg(0, Float3), DeclEnd()});
         return t;
     }(),
     0},
};

INSTANTIATE_TEST_SUITE_P(Declarations, RefusedDeclaration, testing::ValuesIn(kRefusedDeclarations),
                         [](const testing::TestParamInfo<RefusedDeclarationCase>& info) { return info.param.name; });

// Uses the overload without a length, where the pointer is all the converter has to go by.
TEST(DeclarationConversion, NullIsRefused) {
    VertexShaderRecord record;
    EXPECT_FALSE(ConvertDeclaration(nullptr, record));
}

}  // namespace
