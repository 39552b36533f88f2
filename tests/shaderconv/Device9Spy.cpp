// Compiled with the C view of the COM interfaces, where the method table is a plain struct of pointers.
#define CINTERFACE
#include "Device9Spy.h"

#include <d3d9.h>

#include <cstring>

namespace shaderconv {

namespace {
// Redirects one device's vertex shader creation by giving the object a private copy of its method
// table with a single entry replaced. The replacement receives no spy argument, so it reaches its
// spy through g_spy, which the constructor sets and the destructor clears; two live spies would
// overwrite each other there. The device must outlive the spy, because the destructor writes the
// old table back before it frees the copy.
VertexShaderCreationSpy* g_spy = nullptr;
}

struct SpyAccess {
    static HRESULT STDMETHODCALLTYPE CreateVertexShader(IDirect3DDevice9Ex* device, const DWORD* function,
                                                        IDirect3DVertexShader9** shader) {
        VertexShaderCreationSpy& spy = *g_spy;
        std::vector<uint32_t> tokens;
        for (size_t i = 0; function && i < 4096; ++i) {
            tokens.push_back(function[i]);
            if (function[i] == 0x0000FFFF) break;
        }
        spy.calls_.push_back(tokens);
        // The call is recorded before it is refused, so with refuse 1 two attempts leave two
        // entries although one reached the device.
        if (spy.refuse_ > 0) {
            --spy.refuse_;
            return D3DERR_INVALIDCALL;
        }
        auto original = static_cast<const IDirect3DDevice9ExVtbl*>(spy.originalTable_);
        return original->CreateVertexShader(device, function, shader);
    }
};

VertexShaderCreationSpy::VertexShaderCreationSpy(void* device, int refuse) : device_(device), refuse_(refuse) {
    auto object = static_cast<IDirect3DDevice9Ex*>(device);
    originalTable_ = object->lpVtbl;
    auto copy = new IDirect3DDevice9ExVtbl;
    std::memcpy(copy, object->lpVtbl, sizeof *copy);
    copy->CreateVertexShader = &SpyAccess::CreateVertexShader;
    table_ = copy;
    object->lpVtbl = copy;
    g_spy = this;
}

VertexShaderCreationSpy::~VertexShaderCreationSpy() {
    static_cast<IDirect3DDevice9Ex*>(device_)->lpVtbl =
        const_cast<IDirect3DDevice9ExVtbl*>(static_cast<const IDirect3DDevice9ExVtbl*>(originalTable_));
    delete static_cast<IDirect3DDevice9ExVtbl*>(table_);
    g_spy = nullptr;
}

}  // namespace shaderconv
