// Constant buffer of the four simple scaling filters.
#ifndef SCALING_PARAMS_HLSLI
#define SCALING_PARAMS_HLSLI

cbuffer Params : register(b0)
{
    float4 srcSize; // width, height, 1 / width, 1 / height of the game image
    float4 dstSize; // the same for the letterboxed viewport
    float4 params;  // x = sharpness (unused here), y = gamma on (1) or off (0)
};

#endif
