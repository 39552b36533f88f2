// The device's shader-handle operations: the handle maps and current values are the device's own fields;
// ShaderHandles does the work on them and on the Direct3D 9 device.
#include "Device8.h"
#include "ShaderHandles.h"

namespace kelvane::d3d8 {

namespace {

ShaderHandles HandlesOf(Device8& device)
{
    return ShaderHandles(device.device9.Get(), device.vertexShaders, device.pixelShaders, device.currentVertexShader,
                         device.currentPixelShader);
}

} // namespace

HRESULT STDMETHODCALLTYPE Device8::CreateVertexShader(const DWORD* declaration, const DWORD* byte_code, DWORD* shader,
                                                      DWORD usage)
{
    return HandlesOf(*this).CreateVertexShader(declaration, byte_code, shader, usage);
}

HRESULT STDMETHODCALLTYPE Device8::SetVertexShader(DWORD Handle) { return HandlesOf(*this).SetVertexShader(Handle); }

HRESULT STDMETHODCALLTYPE Device8::GetVertexShader(DWORD* pHandle) { return HandlesOf(*this).GetVertexShader(pHandle); }

HRESULT STDMETHODCALLTYPE Device8::DeleteVertexShader(DWORD Handle)
{
    return HandlesOf(*this).DeleteVertexShader(Handle);
}

HRESULT STDMETHODCALLTYPE Device8::SetVertexShaderConstant(DWORD reg_idx, const void* data, DWORD count)
{
    return HandlesOf(*this).SetVertexShaderConstant(reg_idx, data, count);
}

HRESULT STDMETHODCALLTYPE Device8::GetVertexShaderConstant(DWORD Register, void* pConstantData, DWORD ConstantCount)
{
    return HandlesOf(*this).GetVertexShaderConstant(Register, pConstantData, ConstantCount);
}

HRESULT STDMETHODCALLTYPE Device8::GetVertexShaderDeclaration(DWORD Handle, void* pData, DWORD* pSizeOfData)
{
    return HandlesOf(*this).GetVertexShaderDeclaration(Handle, pData, pSizeOfData);
}

HRESULT STDMETHODCALLTYPE Device8::GetVertexShaderFunction(DWORD Handle, void* pData, DWORD* pSizeOfData)
{
    return HandlesOf(*this).GetVertexShaderFunction(Handle, pData, pSizeOfData);
}

HRESULT STDMETHODCALLTYPE Device8::CreatePixelShader(const DWORD* byte_code, DWORD* shader)
{
    return HandlesOf(*this).CreatePixelShader(byte_code, shader);
}

HRESULT STDMETHODCALLTYPE Device8::SetPixelShader(DWORD Handle) { return HandlesOf(*this).SetPixelShader(Handle); }

HRESULT STDMETHODCALLTYPE Device8::GetPixelShader(DWORD* pHandle) { return HandlesOf(*this).GetPixelShader(pHandle); }

HRESULT STDMETHODCALLTYPE Device8::DeletePixelShader(DWORD Handle) { return HandlesOf(*this).DeletePixelShader(Handle); }

HRESULT STDMETHODCALLTYPE Device8::SetPixelShaderConstant(DWORD reg_idx, const void* data, DWORD count)
{
    return HandlesOf(*this).SetPixelShaderConstant(reg_idx, data, count);
}

HRESULT STDMETHODCALLTYPE Device8::GetPixelShaderConstant(DWORD Register, void* pConstantData, DWORD ConstantCount)
{
    return HandlesOf(*this).GetPixelShaderConstant(Register, pConstantData, ConstantCount);
}

HRESULT STDMETHODCALLTYPE Device8::GetPixelShaderFunction(DWORD Handle, void* pData, DWORD* pSizeOfData)
{
    return HandlesOf(*this).GetPixelShaderFunction(Handle, pData, pSizeOfData);
}

void Device8::ReleaseShaderRecords() { HandlesOf(*this).ReleaseAll(); }

} // namespace kelvane::d3d8
