#pragma once

// Watches one Direct3D 9 device's CreateVertexShader calls (by swapping in a copy of its method table) and
// can refuse the first ones, as a runtime stricter than Wine's would.

#include <windows.h>

#include <cstdint>
#include <vector>

namespace shaderconv {

class VertexShaderCreationSpy {
public:
    // device: an IDirect3DDevice9 (or Ex); refuse: how many of the first calls to answer D3DERR_INVALIDCALL.
    VertexShaderCreationSpy(void* device, int refuse);
    ~VertexShaderCreationSpy();
    VertexShaderCreationSpy(const VertexShaderCreationSpy&) = delete;
    VertexShaderCreationSpy& operator=(const VertexShaderCreationSpy&) = delete;

    // The function tokens of every call, refused or passed on, up to and including the end token.
    const std::vector<std::vector<uint32_t>>& Calls() const { return calls_; }

private:
    friend struct SpyAccess;
    void* device_;
    const void* originalTable_;
    void* table_;
    int refuse_;
    std::vector<std::vector<uint32_t>> calls_;
};

}  // namespace shaderconv
