// profile: ps_5_0
// FSR 1 RCAS (robust contrast-adaptive sharpening), the 32-bit float path without the denoise option: a
// five-texel cross whose negative lobe is the largest that cannot push the result out of the cross's range.
#include "PresenterCommon.hlsli"
#include "FsrConstants.hlsli"

// The strongest lobe before results look unnatural.
static const float kRcasLimit = 0.25 - (1.0 / 16.0);

// Medium-precision reciprocal of the reference: a bit-trick guess refined by one Newton step.
float RcasApproxRcp(float a)
{
    float b = asfloat(0x7ef19fffu - asuint(a));
    return b * (-b * a + 2.0);
}

float3 RcasFilter(int2 sp)
{
    //    b
    //  d e f
    //    h
    float3 b = src.Load(int3(sp + int2(0, -1), 0)).rgb;
    float3 d = src.Load(int3(sp + int2(-1, 0), 0)).rgb;
    float3 e = src.Load(int3(sp, 0)).rgb;
    float3 f = src.Load(int3(sp + int2(1, 0), 0)).rgb;
    float3 h = src.Load(int3(sp + int2(0, 1), 0)).rgb;

    // Min and max of the ring.
    float3 mn4 = min(min(b, min(d, f)), h);
    float3 mx4 = max(max(b, max(d, f)), h);
    // Lobe limits per channel; these need full-precision reciprocals.
    float2 peakC = float2(1.0, -1.0 * 4.0);
    float3 hitMin = min(mn4, e) * (1.0 / (4.0 * mx4));
    float3 hitMax = (peakC.x - max(mx4, e)) * (1.0 / (4.0 * mn4 + peakC.y));
    float3 lobeRGB = max(-hitMin, hitMax);
    float lobe = max(-kRcasLimit, min(max(lobeRGB.r, max(lobeRGB.g, lobeRGB.b)), 0.0)) * asfloat(rcasCon.x);
    // Resolve with the medium-precision reciprocal, which avoids visible tonality changes.
    float rcpL = RcasApproxRcp(4.0 * lobe + 1.0);
    return (lobe * b + lobe * d + lobe * h + lobe * f + e) * rcpL;
}

float4 RcasPS(float4 position : SV_Position) : SV_Target0
{
    int2 sp = (int2)(uint2)(position.xy - origin.xy);
    float3 c = RcasFilter(sp);
    return float4(ApplyGamma(c, misc.y), 1.0);
}
