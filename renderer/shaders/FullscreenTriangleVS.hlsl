// profile: vs_4_0
// One triangle that covers the viewport, generated from the vertex index alone (no vertex buffer, no layout).
struct FullscreenVertex
{
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

FullscreenVertex FullscreenTriangleVS(uint id : SV_VertexID)
{
    FullscreenVertex o;
    float u = (float)((id << 1) & 2);
    float w = (float)(id & 2);
    o.uv = float2(u, w);
    o.position = float4(2.0 * u - 1.0, 1.0 - 2.0 * w, 0.0, 1.0);
    return o;
}
