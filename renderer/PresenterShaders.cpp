/*
 * Ties each generated bytecode array to its byte count in a constant with external linkage, so
 * that code creating the shaders needs just the header; sizeof has to be taken here, where the
 * complete array types are visible, because through the data pointer it would give a pointer's
 * size.
 */
#include "PresenterShaders.h"

// Generated at build time from renderer/shaders/*.hlsl.
#include "BilinearPSBytecode.h"
#include "DownscalePSBytecode.h"
#include "EasuPSBytecode.h"
#include "FullscreenTriangleVSBytecode.h"
#include "LanczosPSBytecode.h"
#include "PointPSBytecode.h"
#include "RcasPSBytecode.h"

namespace kelvane::d3d8 {

const ShaderBytecode kFullscreenTriangleVS = {FullscreenTriangleVSBytecode, sizeof FullscreenTriangleVSBytecode};
const ShaderBytecode kPointPS = {PointPSBytecode, sizeof PointPSBytecode};
const ShaderBytecode kBilinearPS = {BilinearPSBytecode, sizeof BilinearPSBytecode};
const ShaderBytecode kLanczosPS = {LanczosPSBytecode, sizeof LanczosPSBytecode};
const ShaderBytecode kDownscalePS = {DownscalePSBytecode, sizeof DownscalePSBytecode};
const ShaderBytecode kEasuPS = {EasuPSBytecode, sizeof EasuPSBytecode};
const ShaderBytecode kRcasPS = {RcasPSBytecode, sizeof RcasPSBytecode};

}  // namespace kelvane::d3d8
