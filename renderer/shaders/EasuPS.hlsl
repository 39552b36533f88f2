// profile: ps_5_0
// FSR 1 EASU (edge-adaptive spatial upsampling), the 32-bit float path: a 12-tap Lanczos-like kernel whose
// shape follows the local edge direction, deringed against the 4 nearest texels.
#include "PresenterCommon.hlsli"
#include "FsrConstants.hlsli"

// Bit-trick approximations of the reference (low and medium precision reciprocal, reciprocal square root).
float EasuApproxRcp(float a)
{
    return asfloat(0x7ef07ebbu - asuint(a));
}

float EasuApproxRsqrt(float a)
{
    return asfloat(0x5f347d74u - (asuint(a) >> 1));
}

// Accumulates one tap of the kernel: offset rotated into the edge direction, stretched, windowed lobe.
void EasuTap(inout float3 aC, inout float aW, float2 off, float2 dir, float2 len, float lob, float clp, float3 c)
{
    float2 v;
    v.x = (off.x * (dir.x)) + (off.y * dir.y);
    v.y = (off.x * (-dir.y)) + (off.y * dir.x);
    v *= len;
    float d2 = v.x * v.x + v.y * v.y;
    d2 = min(d2, clp);
    float wB = (2.0 / 5.0) * d2 + (-1.0);
    float wA = lob * d2 + (-1.0);
    wB *= wB;
    wA *= wA;
    wB = (25.0 / 16.0) * wB + (-(25.0 / 16.0 - 1.0));
    float w = wB * wA;
    aC += c * w;
    aW += w;
}

// Accumulates direction and edge length from the '+' around one of the four inner texels, weighted by that
// texel's bilinear weight w.
void EasuSet(inout float2 dir, inout float len, float w, float lA, float lB, float lC, float lD, float lE)
{
    float dc = lD - lC;
    float cb = lC - lB;
    float lenX = max(abs(dc), abs(cb));
    lenX = EasuApproxRcp(lenX);
    float dirX = lD - lB;
    dir.x += dirX * w;
    lenX = saturate(abs(dirX) * lenX);
    lenX *= lenX;
    len += lenX * w;

    float ec = lE - lC;
    float ca = lC - lA;
    float lenY = max(abs(ec), abs(ca));
    lenY = EasuApproxRcp(lenY);
    float dirY = lE - lA;
    dir.y += dirY * w;
    lenY = saturate(abs(dirY) * lenY);
    lenY *= lenY;
    len += lenY * w;
}

float3 EasuFilter(uint2 ip)
{
    // Position of texel 'f' and the fraction within it.
    float2 pp = float2(ip) * asfloat(con0.xy) + asfloat(con0.zw);
    float2 fp = floor(pp);
    pp -= fp;

    // 12-tap kernel, fetched as four gathers per channel:
    //    b c
    //  e f g h
    //  i j k l
    //    n o
    float2 p0 = fp * asfloat(con1.xy) + asfloat(con1.zw);
    float2 p1 = p0 + asfloat(con2.xy);
    float2 p2 = p0 + asfloat(con2.zw);
    float2 p3 = p0 + asfloat(con3.xy);
    float4 bczzR = src.GatherRed(linearSmp, p0);
    float4 bczzG = src.GatherGreen(linearSmp, p0);
    float4 bczzB = src.GatherBlue(linearSmp, p0);
    float4 ijfeR = src.GatherRed(linearSmp, p1);
    float4 ijfeG = src.GatherGreen(linearSmp, p1);
    float4 ijfeB = src.GatherBlue(linearSmp, p1);
    float4 klhgR = src.GatherRed(linearSmp, p2);
    float4 klhgG = src.GatherGreen(linearSmp, p2);
    float4 klhgB = src.GatherBlue(linearSmp, p2);
    float4 zzonR = src.GatherRed(linearSmp, p3);
    float4 zzonG = src.GatherGreen(linearSmp, p3);
    float4 zzonB = src.GatherBlue(linearSmp, p3);

    // Luma times 2.
    float4 bczzL = bczzB * 0.5 + (bczzR * 0.5 + bczzG);
    float4 ijfeL = ijfeB * 0.5 + (ijfeR * 0.5 + ijfeG);
    float4 klhgL = klhgB * 0.5 + (klhgR * 0.5 + klhgG);
    float4 zzonL = zzonB * 0.5 + (zzonR * 0.5 + zzonG);
    float bL = bczzL.x;
    float cL = bczzL.y;
    float iL = ijfeL.x;
    float jL = ijfeL.y;
    float fL = ijfeL.z;
    float eL = ijfeL.w;
    float kL = klhgL.x;
    float lL = klhgL.y;
    float hL = klhgL.z;
    float gL = klhgL.w;
    float oL = zzonL.z;
    float nL = zzonL.w;

    // Direction and length, bilinearly interpolated from the four inner texels f, g, j, k.
    float2 dir = float2(0.0, 0.0);
    float len = 0.0;
    EasuSet(dir, len, (1.0 - pp.x) * (1.0 - pp.y), bL, eL, fL, gL, jL);
    EasuSet(dir, len, pp.x * (1.0 - pp.y), cL, fL, gL, hL, kL);
    EasuSet(dir, len, (1.0 - pp.x) * pp.y, fL, iL, jL, kL, nL);
    EasuSet(dir, len, pp.x * pp.y, gL, jL, kL, lL, oL);

    // Normalise the direction, with a fallback near zero.
    float2 dir2 = dir * dir;
    float dirR = dir2.x + dir2.y;
    bool zro = dirR < (1.0 / 32768.0);
    dirR = EasuApproxRsqrt(dirR);
    dirR = zro ? 1.0 : dirR;
    dir.x = zro ? 1.0 : dir.x;
    dir *= float2(dirR, dirR);
    // Length from {0 to 2} to {0 to 1}, shaped with a square.
    len = len * 0.5;
    len *= len;
    // Stretch from 1 (horizontal or vertical) to sqrt(2) (diagonal).
    float stretch = (dir.x * dir.x + dir.y * dir.y) * EasuApproxRcp(max(abs(dir.x), abs(dir.y)));
    float2 len2 = float2(1.0 + (stretch - 1.0) * len, 1.0 + (-0.5) * len);
    // Negative lobe and window end move with the amount of edge.
    float lob = 0.5 + ((1.0 / 4.0 - 0.04) - 0.5) * len;
    float clp = EasuApproxRcp(lob);

    // Dering limits: min and max of the four nearest texels f, g, j, k.
    float3 tf = float3(ijfeR.z, ijfeG.z, ijfeB.z);
    float3 tg = float3(klhgR.w, klhgG.w, klhgB.w);
    float3 tj = float3(ijfeR.y, ijfeG.y, ijfeB.y);
    float3 tk = float3(klhgR.x, klhgG.x, klhgB.x);
    float3 min4 = min(min(tf, min(tg, tj)), tk);
    float3 max4 = max(max(tf, max(tg, tj)), tk);

    float3 aC = float3(0.0, 0.0, 0.0);
    float aW = 0.0;
    EasuTap(aC, aW, float2( 0.0, -1.0) - pp, dir, len2, lob, clp, float3(bczzR.x, bczzG.x, bczzB.x)); // b
    EasuTap(aC, aW, float2( 1.0, -1.0) - pp, dir, len2, lob, clp, float3(bczzR.y, bczzG.y, bczzB.y)); // c
    EasuTap(aC, aW, float2(-1.0,  1.0) - pp, dir, len2, lob, clp, float3(ijfeR.x, ijfeG.x, ijfeB.x)); // i
    EasuTap(aC, aW, float2( 0.0,  1.0) - pp, dir, len2, lob, clp, tj);                                // j
    EasuTap(aC, aW, float2( 0.0,  0.0) - pp, dir, len2, lob, clp, tf);                                // f
    EasuTap(aC, aW, float2(-1.0,  0.0) - pp, dir, len2, lob, clp, float3(ijfeR.w, ijfeG.w, ijfeB.w)); // e
    EasuTap(aC, aW, float2( 1.0,  1.0) - pp, dir, len2, lob, clp, tk);                                // k
    EasuTap(aC, aW, float2( 2.0,  1.0) - pp, dir, len2, lob, clp, float3(klhgR.y, klhgG.y, klhgB.y)); // l
    EasuTap(aC, aW, float2( 2.0,  0.0) - pp, dir, len2, lob, clp, float3(klhgR.z, klhgG.z, klhgB.z)); // h
    EasuTap(aC, aW, float2( 1.0,  0.0) - pp, dir, len2, lob, clp, tg);                                // g
    EasuTap(aC, aW, float2( 1.0,  2.0) - pp, dir, len2, lob, clp, float3(zzonR.z, zzonG.z, zzonB.z)); // o
    EasuTap(aC, aW, float2( 0.0,  2.0) - pp, dir, len2, lob, clp, float3(zzonR.w, zzonG.w, zzonB.w)); // n

    // Normalise and dering.
    return min(max4, max(min4, aC * (1.0 / aW)));
}

float4 EasuPS(float4 position : SV_Position) : SV_Target0
{
    uint2 ip = (uint2)(position.xy - origin.xy);
    return float4(EasuFilter(ip), 1.0);
}
