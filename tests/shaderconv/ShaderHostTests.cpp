// Direct3D 8 shaders through the real d3d8.dll, driven by the stand-in game host: what they draw on the
// screen, fixed-function formats set through SetVertexShader, and handles refused once deleted.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "HostRun.h"
#include "TestShaders.h"

using namespace kelvane::test;

namespace {

// The host's lines as these tests read them.
struct HostResult : HostRun {
    // A missing line becomes readable text naming the prefix, so a failed comparison shows which
    // reply the host never printed.
    std::string Line(const std::string& prefix) const {
        const std::string line = Result(prefix);
        return line.empty() ? "(no line " + prefix + ")" : line;
    }
    bool Logged(const std::string& text) const { return !LogLines(text).empty(); }
    // The colour the host saw at a point, as 0xRRGGBB, or -1.
    long Pixel(int x, int y) const {
        // The colon closes the prefix. Without it a search for "pixel 1 6" would also match the
        // line for "pixel 1 62".
        const std::string prefix = "pixel " + std::to_string(x) + " " + std::to_string(y) + ":";
        int r, g, b;
        // A line counts only if three numbers follow the prefix, and the first such line wins.
        // Values 32 128 192 are packed as 0x2080C0.
        for (const std::string& line : results)
            if (line.rfind(prefix, 0) == 0 && std::sscanf(line.c_str() + prefix.size(), "%d %d %d", &r, &g, &b) == 3)
                return (long(r) << 16) | (g << 8) | b;
        return -1;
    }
};

// Puts the shared setup in front of the test's own commands, so a body can start with a 64x64
// device already made. The setup ends in a newline, which keeps the body's first command on its
// own line.
HostResult RunShaderHost(const std::string& name, const std::string& body) {
    HostResult run;
    // Assigns just the HostRun part of run. That is enough because HostResult adds functions and
    // no data.
    static_cast<HostRun&>(run) =
        RunHost("ShaderHost/" + name, "window 64 64 1600 100 topmost\ncreate\ndevice w=64 h=64\ndrawstates\n" + body);
    return run;
}

// Compares blue, green and red at shifts 0, 8 and 16 and ignores the expected alpha, which the
// host's colour does not carry. The tolerance applies to each channel: with 4, an expected 0x20
// accepts 0x1C to 0x24. A negative colour is Pixel's answer for a point not found, and it fails
// with its own message.
testing::AssertionResult Near(long actual, uint32_t expectedArgb, int tolerance = 4) {
    if (actual < 0) return testing::AssertionFailure() << "no pixel read";
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = int(actual >> shift) & 0xFF, e = int(expectedArgb >> shift) & 0xFF;
        if (a - e > tolerance || e - a > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "0x%06lx is not near 0x%06x", actual,
                          static_cast<unsigned>(expectedArgb & 0xFFFFFF));
            return testing::AssertionFailure() << text;
        }
    }
    return testing::AssertionSuccess();
}

// The result codes as the host prints them: D3D_OK and D3DERR_INVALIDCALL. The digits are compared
// as text, so their case and width matter.
constexpr const char* kOk = "hr=0x00000000";
constexpr const char* kInvalidCall = "hr=0x8876086c";

TEST(ShaderHost, VertexAndPixelShaderDrawTheExpectedPixels) {
    // The order counts: shaders are created before they are bound, and the frame is presented
    // before its pixels are read. The last command takes x y pairs, here the four quadrant centres
    // and one point near the bottom left corner.
    const HostResult run = RunShaderHost("VertexAndPixelShader",
                                         "vshader t textured transform\n"
                                         "pshader m modulate\n"
                                         "shadertexture\n"
                                         "setvs t\n"
                                         "setps m\n"
                                         "clear 0xff000000\n"
                                         "drawmodel\n"
                                         "present 3\n"
                                         "pixels 16 16 48 16 16 48 48 48 1 62\n");
    ASSERT_EQ(run.exitCode, 0) << run.Dump();
    EXPECT_EQ(run.Line("vshader t:"), std::string("vshader t: ") + kOk + " odd=1") << run.Dump();
    EXPECT_EQ(run.Line("pshader m:"), std::string("pshader m: ") + kOk + " odd=1 untouched=0") << run.Dump();
    EXPECT_EQ(run.Line("setvs t:"), std::string("setvs t: ") + kOk);
    EXPECT_TRUE(Near(run.Pixel(16, 16), shaderconv::kExpectedQuadrants[0])) << "top left\n" << run.Dump();
    EXPECT_TRUE(Near(run.Pixel(48, 16), shaderconv::kExpectedQuadrants[1])) << "top right";
    EXPECT_TRUE(Near(run.Pixel(16, 48), shaderconv::kExpectedQuadrants[2])) << "bottom left";
    EXPECT_TRUE(Near(run.Pixel(48, 48), shaderconv::kExpectedQuadrants[3])) << "bottom right";
    EXPECT_TRUE(Near(run.Pixel(1, 62), shaderconv::kExpectedQuadrants[2]))
        << "the declaration's matrix reaches the corner";
}

// 0x44 is D3DFVF_XYZRHW (0x4) with D3DFVF_DIFFUSE (0x40), and 0x42 is D3DFVF_XYZ (0x2) with the
// same colour. The first quad covers pixels 0 to 32. The second runs from 0.5 to 1 in clip space,
// which is pixels 48 to 64, so x = 40 falls in the gap and must stay black.
TEST(ShaderHost, FixedFunctionFormatsThroughSetVertexShader) {
    // A shader handle is bound first: the FVF code set after it must replace it.
    const HostResult run = RunShaderHost("FixedFunctionFormats",
                                         "vshader t textured transform\n"
                                         "setvs t\n"
                                         "setvs 0x44\n"
                                         "setps 0\n"
                                         "getvs\n"
                                         "clear 0xff000000\n"
                                         "drawrhw 0xff2080c0 0 0 32 64\n"
                                         "setvs 0x42\n"
                                         "getvs\n"
                                         "drawclip 0xff40ff20 0.5 1\n"
                                         "present 3\n"
                                         "pixels 10 30 40 30 56 30\n");
    ASSERT_EQ(run.exitCode, 0) << run.Dump();
    EXPECT_EQ(run.Line("setvs 0x44:"), std::string("setvs 0x44: ") + kOk);
    // The script asks twice and both replies start alike, so this picks reply n, counting from 0.
    // The counter moves only on matching lines, and too few replies give an empty string, which
    // fails the comparison.
    const auto getvs = [&](int n) {
        int seen = 0;
        for (const std::string& line : run.results)
            if (line.rfind("getvs:", 0) == 0 && seen++ == n) return line;
        return std::string();
    };
    EXPECT_EQ(getvs(0), std::string("getvs: ") + kOk + " 0x00000044");
    EXPECT_EQ(getvs(1), std::string("getvs: ") + kOk + " 0x00000042");
    EXPECT_TRUE(Near(run.Pixel(10, 30), 0xFF2080C0)) << "pre-transformed quad\n" << run.Dump();
    EXPECT_TRUE(Near(run.Pixel(40, 30), 0xFF000000)) << "between the quads";
    EXPECT_TRUE(Near(run.Pixel(56, 30), 0xFF40FF20)) << "untransformed quad";
}

TEST(ShaderHost, DeclarationOnlyHandleDrawsWithFixedFunction) {
    const HostResult run = RunShaderHost("DeclarationOnly",
                                         "vshader c colour none\n"
                                         "vsfunc c\n"
                                         "vsdecl c\n"
                                         "setvs c\n"
                                         "setps 0\n"
                                         "clear 0xff000000\n"
                                         "drawclip 0xff40ff20 0 1\n"
                                         "present 3\n"
                                         "pixels 10 30 50 30\n");
    ASSERT_EQ(run.exitCode, 0) << run.Dump();
    // Finding the text at position 0 checks just the start of the line, so what follows the zero
    // size is left open.
    EXPECT_EQ(run.Line("vsfunc c:").rfind(std::string("vsfunc c: ") + kOk + " size=0 ", 0), 0u) << run.Dump();
    // Sixteen bytes are four declaration tokens. The attempt with a short buffer offers 12 bytes,
    // one token too few, and must return 0x88760867 (D3DERR_MOREDATA) with the size still 12.
    EXPECT_EQ(run.Line("vsdecl c:"),
              std::string("vsdecl c: ") + kOk + " size=16 copy=0x00000000 same=1 short=0x88760867 shortsize=12");
    // The quad runs from 0 to 1 in clip space, the right half of the window, so x = 10 keeps the
    // clear colour and x = 50 takes the quad's.
    EXPECT_TRUE(Near(run.Pixel(10, 30), 0xFF000000)) << run.Dump();
    EXPECT_TRUE(Near(run.Pixel(50, 30), 0xFF40FF20));
}

TEST(ShaderHost, HandlesAreRefusedAfterDelete) {
    // Both shaders are still bound when they are deleted, and nothing else is set before getvs and
    // getps, so zeros there show that the delete itself cleared them. The function queries run
    // before and after, to show the same handle working and then refused.
    const HostResult run = RunShaderHost("RefusedAfterDelete",
                                         "vshader t textured transform\n"
                                         "vsfunc t\n"
                                         "pshader m modulate\n"
                                         "psfunc m\n"
                                         "setvs t\n"
                                         "setps m\n"
                                         "delvs t\n"
                                         "getvs\n"
                                         "delvs t\n"
                                         "vsdecl t\n"
                                         "vsfunc t\n"
                                         "delps m\n"
                                         "getps\n"
                                         "delps m\n"
                                         "psfunc m\n");
    ASSERT_EQ(run.exitCode, 0) << run.Dump();
    // The expected size comes from the token builder, so it follows any change to that shader. The
    // short attempt is one token, or 4 bytes, smaller.
    const shaderconv::Tokens function = shaderconv::TransformVertexShader();
    EXPECT_EQ(run.Line("vsfunc t:"),
              std::string("vsfunc t: ") + kOk + " size=" + std::to_string(function.size() * 4) +
                  " copy=0x00000000 same=1 short=0x88760867 shortsize=" + std::to_string(function.size() * 4 - 4))
        << run.Dump();
    // Replies to repeated commands look alike, so they are told apart by script order. In queries,
    // 0 and 1 are vsfunc and psfunc before the deletes; 2, 3 and 4 are vsdecl, vsfunc and psfunc
    // after them.
    std::vector<std::string> deletes, queries;
    for (const std::string& line : run.results) {
        if (line.rfind("delvs", 0) == 0 || line.rfind("delps", 0) == 0) deletes.push_back(line);
        if (line.rfind("vsdecl", 0) == 0 || line.rfind("vsfunc", 0) == 0 || line.rfind("psfunc", 0) == 0)
            queries.push_back(line);
    }
    ASSERT_EQ(deletes.size(), 4u) << run.Dump();
    EXPECT_EQ(deletes[0], std::string("delvs t: ") + kOk);
    EXPECT_EQ(deletes[1], std::string("delvs t: ") + kInvalidCall);
    EXPECT_EQ(deletes[2], std::string("delps m: ") + kOk);
    EXPECT_EQ(deletes[3], std::string("delps m: ") + kInvalidCall);
    EXPECT_EQ(run.Line("getvs:"), std::string("getvs: ") + kOk + " 0x00000000");
    EXPECT_EQ(run.Line("getps:"), std::string("getps: ") + kOk + " 0x00000000");
    ASSERT_EQ(queries.size(), 5u);
    // The first 23 characters are the 10 of "vsdecl t: " and the 13 of the result code. Cutting
    // there leaves out the rest of the reply.
    EXPECT_EQ(queries[2].substr(0, 23), std::string("vsdecl t: ") + kInvalidCall);
    EXPECT_EQ(queries[3].substr(0, 23), std::string("vsfunc t: ") + kInvalidCall);
    EXPECT_EQ(queries[4].substr(0, 23), std::string("psfunc m: ") + kInvalidCall);
}

TEST(ShaderHost, MalformedShadersAreRefusedAndLogged) {
    const HostResult run = RunShaderHost("Malformed",
                                         "vshader bad unmapped none\n"
                                         "pshader bad endindef\n");
    // Refused shaders must not end the host, so a normal exit is expected even though both
    // creations fail.
    ASSERT_EQ(run.exitCode, 0) << run.Dump();
    EXPECT_EQ(run.Line("vshader bad:"), std::string("vshader bad: ") + kInvalidCall + " odd=0");
    EXPECT_EQ(run.Line("pshader bad:"), std::string("pshader bad: ") + kInvalidCall + " odd=0 untouched=1");
    // These two checks depend on the wording of the log messages, so rewording one breaks them.
    // The version 0xffff0101 is the pixel shader 1.1 token: 0xFFFF0000 with major 1 shifted left
    // by 8 and minor 1.
    EXPECT_TRUE(run.Logged("ConvertDeclaration: input register 20 has no usage")) << run.Dump();
    EXPECT_TRUE(run.Logged("CreatePixelShader failed 0x8876086c (version 0xffff0101, 0 tokens)")) << run.Dump();
}

}  // namespace
