// Resources and the gamma step shared by the presenter's pixel shaders.
#ifndef PRESENTER_COMMON_HLSLI
#define PRESENTER_COMMON_HLSLI

Texture2D<float4> src : register(t0);
Texture2D<float4> gammaLut : register(t1);
SamplerState linearSmp : register(s0);
SamplerState pointSmp : register(s1);

// The game's gamma ramp lives in a 256 x 1 lookup texture; 0 and 1 land on the centres of its first and last
// texel so the whole ramp is reachable and values in between are interpolated.
float3 ApplyGamma(float3 c, float enabled)
{
    if (enabled > 0.5)
    {
        float3 t = saturate(c) * (255.0 / 256.0) + (0.5 / 256.0);
        c.r = gammaLut.SampleLevel(linearSmp, float2(t.r, 0.5), 0).r;
        c.g = gammaLut.SampleLevel(linearSmp, float2(t.g, 0.5), 0).g;
        c.b = gammaLut.SampleLevel(linearSmp, float2(t.b, 0.5), 0).b;
    }
    return c;
}

#endif
