// Shader handles: not offered yet, so the handle tables stay empty.
#include "Device8.h"

namespace kelvane::d3d8 {

HRESULT STDMETHODCALLTYPE Device8::CreateVertexShader(const DWORD* declaration, const DWORD* byte_code, DWORD* shader, DWORD usage) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::SetVertexShader(DWORD Handle) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::GetVertexShader(DWORD* pHandle) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::DeleteVertexShader(DWORD Handle) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::SetVertexShaderConstant(DWORD reg_idx, const void* data, DWORD count) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::GetVertexShaderConstant(DWORD Register, void* pConstantData, DWORD ConstantCount) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::GetVertexShaderDeclaration(DWORD Handle, void* pData, DWORD* pSizeOfData) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::GetVertexShaderFunction(DWORD Handle, void* pData, DWORD* pSizeOfData) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::CreatePixelShader(const DWORD* byte_code, DWORD* shader) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::SetPixelShader(DWORD Handle) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::GetPixelShader(DWORD* pHandle) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::DeletePixelShader(DWORD Handle) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::SetPixelShaderConstant(DWORD reg_idx, const void* data, DWORD count) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::GetPixelShaderConstant(DWORD Register, void* pConstantData, DWORD ConstantCount) { return kInvalidCall; }

HRESULT STDMETHODCALLTYPE Device8::GetPixelShaderFunction(DWORD Handle, void* pData, DWORD* pSizeOfData) { return kInvalidCall; }

void Device8::ReleaseShaderRecords() {}

}  // namespace kelvane::d3d8
