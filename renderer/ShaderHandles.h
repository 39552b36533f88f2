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
#include "ComPtr.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kelvane::d3d8 {

// Constants that a Direct3D 8 declaration loads into vertex shader registers whenever its shader is set.
struct VertexShaderConstant {
    uint32_t firstRegister = 0;
    std::vector<uint32_t> values; // four per register, as the declaration carries them
};

struct VertexShaderRecord {
    ComPtr<IDirect3DVertexDeclaration9> declaration;
    ComPtr<IDirect3DVertexShader9> shader; // null for a declaration-only handle
    std::vector<D3DVERTEXELEMENT9> elements;               // ends with the end element
    uint32_t inputRegisterMask = 0;                        // bit r: the declaration feeds input register r
    std::vector<VertexShaderConstant> constants;           // in declaration order
    std::vector<uint32_t> declarationTokens;               // up to and including the END token
    std::vector<uint32_t> functionTokens;                  // version to end token; empty without a function
};

struct PixelShaderRecord {
    ComPtr<IDirect3DPixelShader9> shader;
    std::vector<uint32_t> functionTokens; // version to end token
};

using VertexShaderMap = std::unordered_map<DWORD, VertexShaderRecord*>; // owns its records
using PixelShaderMap = std::unordered_map<DWORD, PixelShaderRecord*>;   // owns its records

// The shader operations of the device, acting on the device's handle maps and current values (which it
// keeps as its own fields) and on its Direct3D 9 device. Cheap to make for each call.
class ShaderHandles {
public:
    ShaderHandles(IDirect3DDevice9* device, VertexShaderMap& vertexShaders, PixelShaderMap& pixelShaders,
                  DWORD& currentVertexShader, DWORD& currentPixelShader)
        : device_(device), vertexShaders_(vertexShaders), pixelShaders_(pixelShaders),
          currentVertexShader_(currentVertexShader), currentPixelShader_(currentPixelShader)
    {
    }

    // The Direct3D 8 operations, with their Direct3D 8 arguments.
    HRESULT CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle, DWORD usage);
    HRESULT SetVertexShader(DWORD handleOrFvf);
    HRESULT GetVertexShader(DWORD* handleOrFvf) const;
    HRESULT DeleteVertexShader(DWORD handle);
    HRESULT SetVertexShaderConstant(DWORD firstRegister, const void* data, DWORD count);
    HRESULT GetVertexShaderConstant(DWORD firstRegister, void* data, DWORD count);
    HRESULT GetVertexShaderDeclaration(DWORD handle, void* data, DWORD* size) const;
    HRESULT GetVertexShaderFunction(DWORD handle, void* data, DWORD* size) const;

    HRESULT CreatePixelShader(const DWORD* function, DWORD* handle);
    HRESULT SetPixelShader(DWORD handle);
    HRESULT GetPixelShader(DWORD* handle) const;
    HRESULT DeletePixelShader(DWORD handle);
    HRESULT SetPixelShaderConstant(DWORD firstRegister, const void* data, DWORD count);
    HRESULT GetPixelShaderConstant(DWORD firstRegister, void* data, DWORD count);
    HRESULT GetPixelShaderFunction(DWORD handle, void* data, DWORD* size) const;

    // The record behind a vertex shader handle, or null (an FVF code, a deleted handle).
    const VertexShaderRecord* FindVertexShader(DWORD handle) const;

    // Frees every record and its Direct3D 9 objects and forgets every handle (the device is going away).
    void ReleaseAll();

private:
    IDirect3DDevice9* device_;
    VertexShaderMap& vertexShaders_;
    PixelShaderMap& pixelShaders_;
    DWORD& currentVertexShader_;
    DWORD& currentPixelShader_;
};

} // namespace kelvane::d3d8
