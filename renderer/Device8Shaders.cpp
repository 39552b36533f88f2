// The device's shader-handle operations, carried out by its ShaderHandles member.
#include "Device8.h"

namespace kelvane::d3d8 {

// Direct3D 8 creates a vertex shader from declaration and code together, where Direct3D 9 has a
// separate object for each. ShaderHandles covers the difference behind one handle.
HRESULT STDMETHODCALLTYPE Device8::CreateVertexShader(const DWORD* declaration, const DWORD* byte_code, DWORD* shader,
                                                      DWORD usage) {
    return shaders.CreateVertexShader(declaration, byte_code, shader, usage);
}

// In Direct3D 8 this handle is either a created shader or an FVF code, which Direct3D 9 sets
// through two different calls.
HRESULT STDMETHODCALLTYPE Device8::SetVertexShader(DWORD Handle) { return shaders.SetVertexShader(Handle); }

HRESULT STDMETHODCALLTYPE Device8::GetVertexShader(DWORD* pHandle) { return shaders.GetVertexShader(pHandle); }

HRESULT STDMETHODCALLTYPE Device8::DeleteVertexShader(DWORD Handle) { return shaders.DeleteVertexShader(Handle); }

// The count is in registers of four floats, not in bytes: a count of 2 reads 32 bytes from data.
HRESULT STDMETHODCALLTYPE Device8::SetVertexShaderConstant(DWORD reg_idx, const void* data, DWORD count) {
    return shaders.SetVertexShaderConstant(reg_idx, data, count);
}

HRESULT STDMETHODCALLTYPE Device8::GetVertexShaderConstant(DWORD Register, void* pConstantData, DWORD ConstantCount) {
    return shaders.GetVertexShaderConstant(Register, pConstantData, ConstantCount);
}

HRESULT STDMETHODCALLTYPE Device8::GetVertexShaderDeclaration(DWORD Handle, void* pData, DWORD* pSizeOfData) {
    return shaders.GetVertexShaderDeclaration(Handle, pData, pSizeOfData);
}

HRESULT STDMETHODCALLTYPE Device8::GetVertexShaderFunction(DWORD Handle, void* pData, DWORD* pSizeOfData) {
    return shaders.GetVertexShaderFunction(Handle, pData, pSizeOfData);
}

// Pixel shaders have no declaration and no usage, so the byte code alone makes the handle.
HRESULT STDMETHODCALLTYPE Device8::CreatePixelShader(const DWORD* byte_code, DWORD* shader) {
    return shaders.CreatePixelShader(byte_code, shader);
}

// BeginStateBlock and EndStateBlock tell the same shaders member when recording starts and stops,
// and ApplyStateBlock makes it reread what is current, so shader changes must go through it.
HRESULT STDMETHODCALLTYPE Device8::SetPixelShader(DWORD Handle) { return shaders.SetPixelShader(Handle); }

HRESULT STDMETHODCALLTYPE Device8::GetPixelShader(DWORD* pHandle) { return shaders.GetPixelShader(pHandle); }

HRESULT STDMETHODCALLTYPE Device8::DeletePixelShader(DWORD Handle) { return shaders.DeletePixelShader(Handle); }

HRESULT STDMETHODCALLTYPE Device8::SetPixelShaderConstant(DWORD reg_idx, const void* data, DWORD count) {
    return shaders.SetPixelShaderConstant(reg_idx, data, count);
}

HRESULT STDMETHODCALLTYPE Device8::GetPixelShaderConstant(DWORD Register, void* pConstantData, DWORD ConstantCount) {
    return shaders.GetPixelShaderConstant(Register, pConstantData, ConstantCount);
}

HRESULT STDMETHODCALLTYPE Device8::GetPixelShaderFunction(DWORD Handle, void* pData, DWORD* pSizeOfData) {
    return shaders.GetPixelShaderFunction(Handle, pData, pSizeOfData);
}

}  // namespace kelvane::d3d8
