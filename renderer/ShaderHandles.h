#pragma once

// Direct3D 8 shader handles on Direct3D 9. A Direct3D 8 vertex shader handle carries its vertex declaration
// and the constants that declaration loads; one SetVertexShader takes either such a handle or an FVF code.
// ShaderHandles keeps a record behind every handle and runs the device's shader operations on the
// Direct3D 9 device it is given.
//
// A handle is its record's address with bit 0 set, so it is odd and unique while the record lives; records
// are never shared. A value is told from an FVF code by looking it up; an even value is never a handle.

#include <windows.h>
#include <d3d9.h>
#include "ComPtr.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kelvane::d3d8 {

// Constants that a Direct3D 8 declaration loads into vertex shader registers whenever its shader is set.
struct VertexShaderConstant {
    uint32_t firstRegister = 0;
    std::vector<uint32_t> values;  // four per register, as the declaration carries them
};

struct VertexShaderRecord {
    ComPtr<IDirect3DVertexDeclaration9> declaration;
    ComPtr<IDirect3DVertexShader9> shader;        // null for a declaration-only handle
    std::vector<D3DVERTEXELEMENT9> elements;      // ends with the end element
    uint32_t inputRegisterMask = 0;               // bit r: the declaration feeds input register r
    std::vector<VertexShaderConstant> constants;  // in declaration order
    std::vector<uint32_t> declarationTokens;      // up to and including the END token
    std::vector<uint32_t> functionTokens;         // version to end token; empty without a function
};

struct PixelShaderRecord {
    ComPtr<IDirect3DPixelShader9> shader;
    std::vector<uint32_t> functionTokens;  // version to end token
};

// The device's shader handles: the records behind them, the current vertex and pixel shader, and the
// operations on them, carried out on the device's Direct3D 9 device. One per device, a member of it.
class ShaderHandles {
public:
    // device: not owned; it outlives this object.
    explicit ShaderHandles(IDirect3DDevice9* device) : device_(device) {}
    ShaderHandles(const ShaderHandles&) = delete;
    ShaderHandles& operator=(const ShaderHandles&) = delete;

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

    // While a state block records, Direct3D 9 only records what is set: the handles the game reads back stay.
    void SetRecording(bool recording) { recording_ = recording; }
    // After a state block was applied: the current handles become those of the shaders (or the FVF) that
    // Direct3D 9 now has, so that the game reads back what the block set.
    void RereadCurrent();
    // Direct3D 9's vertex shader may have changed behind these operations (a Reset).
    void ForgetBoundShader() { vertexShaderNull_ = false; }

private:
    IDirect3DDevice9* device_;
    std::unordered_map<DWORD, std::unique_ptr<VertexShaderRecord>> vertexShaders_;
    std::unordered_map<DWORD, std::unique_ptr<PixelShaderRecord>> pixelShaders_;
    DWORD currentVertexShader_ = 0;
    DWORD currentPixelShader_ = 0;
    bool recording_ = false;
    // Direct3D 9 is known to have no vertex shader bound: an FVF code then needs no SetVertexShader(null).
    bool vertexShaderNull_ = false;
};

}  // namespace kelvane::d3d8
