#pragma once

// The Direct3D 8 shaders and vertices the drawing tests use, as the game would hand them over.

#include <cstdint>
#include <vector>

#include "ShaderTokenBuilders.h"

namespace shaderconv {

// Vertex of the shader tests: position (model space 0..1), colour, texture coordinates.
struct TexturedVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

constexpr uint32_t kVertexColour = 0xFFFF8040;

// A quad over model space 0..1; the declaration's matrix maps it onto the whole viewport.
inline std::vector<TexturedVertex> ModelQuad() {
    return {{0, 0, 0.5f, kVertexColour, 0, 1},
            {0, 1, 0.5f, kVertexColour, 0, 0},
            {1, 0, 0.5f, kVertexColour, 1, 1},
            {1, 1, 0.5f, kVertexColour, 1, 0}};
}

// Declaration: position v0, colour v5, texture coordinates v7, and a matrix loaded into c0..c3 (the rows of
// x' = 2x - 1, y' = 2y - 1) whenever the shader is set.
inline Tokens TexturedDeclaration() {
    Tokens t = {DeclStream(0), DeclReg(0, Float3), DeclReg(5, Color), DeclReg(7, Float2), DeclConst(0, 4)};
    const float rows[16] = {2, 0, 0, -1, 0, 2, 0, -1, 0, 0, 1, 0, 0, 0, 0, 1};
    for (float value : rows) t.push_back(FloatBits(value));
    t.push_back(DeclEnd());
    return t;
}

// vs.1.0: m4x4 oPos, v0, c0 / mov oD0, v5 / mov oT0, v7 (the inputs are declared by the conversion).
inline Tokens TransformVertexShader() {
    return {VsVersion(1, 0),   M4x4,          Dst(RastOut, 0),
            Src(Input, 0),     Src(Const, 0), Mov,
            Dst(AttrOut, 0),   Src(Input, 5), Mov,
            Dst(TexCrdOut, 0), Src(Input, 7), End};
}

// Writes fog with a single-component mask, as Direct3D 8 shaders do.
inline Tokens FogVertexShader() {
    Tokens t = TransformVertexShader();
    t.pop_back();
    Append(t, {Mov, Dst(RastOut, 1, 0x1), Src(Input, 0), End});
    return t;
}

// ps.1.1: tex t0 / mul r0, t0, v0.
inline Tokens ModulatePixelShader() {
    return {PsVersion(1, 1), Tex, Dst(3, 0), Mul, Dst(Temp, 0), Src(3, 0), Src(Input, 0), End};
}

// 2 x 2 texels, row by row: white, grey, red, green.
constexpr uint32_t kTexels[4] = {0xFFFFFFFF, 0xFF808080, 0xFFFF0000, 0xFF00FF00};

// What the modulate shader gives in each quadrant of the viewport (top left, top right, bottom left,
// bottom right): texel times vertex colour.
constexpr uint32_t kExpectedQuadrants[4] = {0xFFFF8040, 0xFF804020, 0xFFFF0000, 0xFF008000};

}  // namespace shaderconv
