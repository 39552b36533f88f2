#pragma once

// Direct3D 8 shader handles on Direct3D 9. A Direct3D 8 vertex shader handle carries its vertex declaration
// and the constants that declaration loads; one SetVertexShader takes either such a handle or an FVF code.
// ShaderHandles keeps a record behind every handle and runs the device's shader operations on the
// Direct3D 9 device it is given.
//
// A handle is its record's address with bit 0 set, so it is odd and unique while the record lives; records
// are never shared. A value is told from an FVF code only by looking it up.

#include <windows.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kelvane::d3d8 {

// Constants that a Direct3D 8 declaration loads into vertex shader registers whenever its shader is set.
struct VertexShaderConstant {
    uint32_t firstRegister = 0;
    std::vector<uint32_t> values; // four per register, as the declaration carries them
};

struct VertexShaderRecord {
    Microsoft::WRL::ComPtr<IDirect3DVertexDeclaration9> declaration;
    Microsoft::WRL::ComPtr<IDirect3DVertexShader9> shader; // null for a declaration-only handle
    std::vector<D3DVERTEXELEMENT9> elements;               // ends with the end element
    uint32_t inputRegisterMask = 0;                        // bit r: the declaration feeds input register r
    std::vector<VertexShaderConstant> constants;           // in declaration order
    std::vector<uint32_t> declarationTokens;               // up to and including the END token
    std::vector<uint32_t> functionTokens;                  // version to end token; empty without a function
};

struct PixelShaderRecord {
    Microsoft::WRL::ComPtr<IDirect3DPixelShader9> shader;
    std::vector<uint32_t> functionTokens; // version to end token
};

class ShaderHandles {
public:
    // Direct3D 8 shader operations, with the Direct3D 8 arguments after the device they act on.
    HRESULT CreateVertexShader(IDirect3DDevice9* device, const DWORD* declaration, const DWORD* function,
                               DWORD* handle, DWORD usage);
    HRESULT SetVertexShader(IDirect3DDevice9* device, DWORD handleOrFvf);
    HRESULT GetVertexShader(DWORD* handleOrFvf) const;
    HRESULT DeleteVertexShader(IDirect3DDevice9* device, DWORD handle);
    HRESULT SetVertexShaderConstant(IDirect3DDevice9* device, DWORD firstRegister, const void* data, DWORD count);
    HRESULT GetVertexShaderConstant(IDirect3DDevice9* device, DWORD firstRegister, void* data, DWORD count);
    HRESULT GetVertexShaderDeclaration(DWORD handle, void* data, DWORD* size) const;
    HRESULT GetVertexShaderFunction(DWORD handle, void* data, DWORD* size) const;

    HRESULT CreatePixelShader(IDirect3DDevice9* device, const DWORD* function, DWORD* handle);
    HRESULT SetPixelShader(IDirect3DDevice9* device, DWORD handle);
    HRESULT GetPixelShader(DWORD* handle) const;
    HRESULT DeletePixelShader(IDirect3DDevice9* device, DWORD handle);
    HRESULT SetPixelShaderConstant(IDirect3DDevice9* device, DWORD firstRegister, const void* data, DWORD count);
    HRESULT GetPixelShaderConstant(IDirect3DDevice9* device, DWORD firstRegister, void* data, DWORD count);
    HRESULT GetPixelShaderFunction(DWORD handle, void* data, DWORD* size) const;

    // The record behind a vertex shader handle, or null (an FVF code, a deleted handle).
    const VertexShaderRecord* FindVertexShader(DWORD handle) const;
    // The last value given to SetVertexShader (0 once that shader is deleted).
    DWORD CurrentVertexShader() const { return currentVertexShader_; }
    DWORD CurrentPixelShader() const { return currentPixelShader_; }

    // Releases every record's Direct3D 9 objects and forgets every handle (the device is going away).
    void Clear();

private:
    std::unordered_map<DWORD, std::unique_ptr<VertexShaderRecord>> vertexShaders_;
    std::unordered_map<DWORD, std::unique_ptr<PixelShaderRecord>> pixelShaders_;
    DWORD currentVertexShader_ = 0;
    DWORD currentPixelShader_ = 0;
};

} // namespace kelvane::d3d8
