// Refused input leaves one line naming what was wrong in the renderer's log.
#include <gtest/gtest.h>

#include <cstdio>

#include "ShaderTokenBuilders.h"
#include "TestSupport.h"

using namespace kelvane::test;
using namespace shaderconv;

namespace {

// One run of the probe. The converter is its first argument (declaration, count or vertex), and
// expectedLine needs to be only a part of the logged line. The name serves as both folder and test
// name, so it must be unique and use only characters GoogleTest accepts.
struct LogCase {
    const char* name;
    const wchar_t* converter;
    Tokens tokens;
    const char* expectedLine;
};

class ConversionLog : public testing::TestWithParam<LogCase> {};

// Runs the converter in its own process and reads the log afterwards. The probe's exit code is 0
// for a refusal, so an accepted input (1) and a mistyped converter name (2) both stop the test
// before the log is read.
TEST_P(ConversionLog, RefusalIsLoggedOnce) {
    const LogCase& c = GetParam();
    GameFolder game(std::string("ShaderConversionLog/") + c.name);
    ASSERT_TRUE(game.CopyIn(CONVERSION_LOG_PROBE, L"probe.exe"));
    std::wstring arguments = c.converter;
    for (uint32_t token : c.tokens) {
        wchar_t hex[16];
        // The probe parses base 16, so token 30 is passed as 1e; the leading space separates the
        // arguments.
        std::swprintf(hex, 16, L" %x", static_cast<unsigned>(token));
        arguments += hex;
    }
    ASSERT_EQ(game.Run(L"probe.exe", arguments), 0) << "the input was not refused";

    const std::vector<std::string> lines = SplitLines(game.ReadFile(L"Kelvane\\renderer.log"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(c.expectedLine), std::string::npos) << lines[0];
}

// Two limits give different messages: a short buffer without END names its own length, while 4097
// nops name the limit of 4096 tokens. In CountWithoutEnd the four End values belong to the Def, so
// all seven tokens are used up without an end.
const LogCase kLogCases[] = {
    {"UndefinedDeclarationToken",
     L"declaration",
     {DeclReg(0, Float3), 0xC0000005u, DeclEnd()},
     "ConvertDeclaration: unknown token 0xc0000005"},
    {"RegisterWithoutUsage",
     L"declaration",
     {DeclReg(20, Float3), DeclEnd()},
     "ConvertDeclaration: input register 20 has no usage"},
    {"DeclarationWithoutEnd",
     L"declaration",
     {DeclStream(0), DeclReg(0, Float3)},
     "ConvertDeclaration: no END token within 2 values"},
    {"DeclarationOf4096Nops", L"declaration", Tokens(4097, DeclNop()),
     "ConvertDeclaration: no END token within 4096 tokens"},
    {"ConstantsPastTheEnd",
     L"declaration",
     {DeclConst(3, 4), 1, 2, DeclEnd()},
     "ConvertDeclaration: constant token 0x88000003 runs past the declaration"},
    {"VertexShaderTwo", L"vertex", {VsVersion(2, 0), End}, "ConvertVertexShader: unsupported version 0xfffe0200"},
    {"PixelShaderAsVertexShader",
     L"vertex",
     {PsVersion(1, 1), End},
     "ConvertVertexShader: unsupported version 0xffff0101"},
    {"UnknownOpcode", L"vertex", {VsVersion(1, 1), 30, End}, "ConvertVertexShader: unknown opcode 30"},
    {"VertexShaderWithoutEnd",
     L"vertex",
     {VsVersion(1, 1), Mov, Dst(RastOut, 0), Src(Input, 0)},
     "ConvertVertexShader: no end token within 4 tokens"},
    {"CountWithoutEnd",
     L"count",
     {PsVersion(1, 4), Def, Dst(Const, 0), End, End, End, End},
     "CountShaderTokens: no end token within 7 tokens"},
    {"CountUnknownOpcode", L"count", {PsVersion(1, 1), 7 /* RSQ */, 0, 0, End}, "CountShaderTokens: unknown opcode 7"},
};

INSTANTIATE_TEST_SUITE_P(Converters, ConversionLog, testing::ValuesIn(kLogCases),
                         [](const testing::TestParamInfo<LogCase>& info) { return info.param.name; });

}  // namespace
