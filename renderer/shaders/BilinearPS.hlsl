// profile: ps_4_0
#include "PresenterCommon.hlsli"
#include "ScalingParams.hlsli"

float4 BilinearPS(float4 position : SV_Position, float2 uv : TEXCOORD0) : SV_Target0
{
    float3 c = src.SampleLevel(linearSmp, uv, 0).rgb;
    return float4(ApplyGamma(c, params.y), 1.0);
}
