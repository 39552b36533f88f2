// Constant buffer of the two FSR 1 passes.
#ifndef FSR_CONSTANTS_HLSLI
#define FSR_CONSTANTS_HLSLI

cbuffer FsrConstants : register(b0)
{
    uint4 con0;    // EASU: output pixel to input pixel scale and offset
    uint4 con1;    // EASU: input texel size and the first gather offset
    uint4 con2;    // EASU: second and third gather offsets
    uint4 con3;    // EASU: fourth gather offset
    uint4 rcasCon; // RCAS: x = sharpness factor as float bits
    float4 misc;   // y = gamma on (1) or off (0)
    float4 origin; // xy = top-left pixel of this pass's output rectangle in its render target
};

#endif
