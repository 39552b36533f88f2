// profile: ps_4_0
#include "PresenterCommon.hlsli"
#include "ScalingParams.hlsli"

// Box filter over the output pixel's footprint in the source: up to 4 x 4 bilinear taps, evenly spread.
float4 DownscalePS(float4 position : SV_Position, float2 uv : TEXCOORD0) : SV_Target0
{
    float2 ratio = srcSize.xy / dstSize.xy;
    int2 n = clamp((int2)ceil(ratio), int2(1, 1), int2(4, 4));
    float2 stepUv = (ratio / srcSize.xy) / (float2)n;
    float2 start = uv - stepUv * ((float2)n - 1.0) * 0.5;

    float3 sum = float3(0.0, 0.0, 0.0);
    for (int j = 0; j < n.y; ++j)
    {
        for (int i = 0; i < n.x; ++i)
            sum += src.SampleLevel(linearSmp, start + stepUv * float2(i, j), 0).rgb;
    }
    float3 c = sum / (float)(n.x * n.y);
    return float4(ApplyGamma(c, params.y), 1.0);
}
