// profile: ps_4_0
#include "PresenterCommon.hlsli"
#include "ScalingParams.hlsli"

static const float kPi = 3.14159265358979;

// Two-lobe Lanczos: sinc(d) * sinc(d / 2), exactly 1 at the centre and 0 from distance 2 on.
float LanczosWeight(float d)
{
    float x = kPi * d;
    float w = 2.0 * sin(x) * sin(x * 0.5) / (x * x);
    w = (d >= 2.0) ? 0.0 : w;
    return (d < 0.00001) ? 1.0 : w;
}

float4 LanczosPS(float4 position : SV_Position, float2 uv : TEXCOORD0) : SV_Target0
{
    float2 p = uv * srcSize.xy - 0.5;
    float2 f = frac(p);
    float2 b = floor(p);

    float4 wx = float4(LanczosWeight(1.0 + f.x), LanczosWeight(f.x), LanczosWeight(1.0 - f.x), LanczosWeight(2.0 - f.x));
    float4 wy = float4(LanczosWeight(1.0 + f.y), LanczosWeight(f.y), LanczosWeight(1.0 - f.y), LanczosWeight(2.0 - f.y));

    float3 sum = float3(0.0, 0.0, 0.0);
    float weightSum = 0.0;
    for (int j = 0; j < 4; ++j)
    {
        for (int i = 0; i < 4; ++i)
        {
            float2 texel = (b + float2(i - 1, j - 1) + 0.5) / srcSize.xy;
            float w = wx[i] * wy[j];
            sum += src.SampleLevel(pointSmp, texel, 0).rgb * w;
            weightSum += w;
        }
    }
    float3 c = saturate(sum / weightSum);
    return float4(ApplyGamma(c, params.y), 1.0);
}
