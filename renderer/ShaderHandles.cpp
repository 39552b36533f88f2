/*
 * Carries out Direct3D 8 shader calls on a Direct3D 9 device. Creating a shader measures and
 * copies its tokens, makes the Direct3D 9 objects and files them in a record under a new handle;
 * setting one looks the record up and binds its objects. The current handles are kept here because
 * the game reads them back, and they stay unchanged by the setters while a state block records.
 * After a block is applied, RereadCurrent works them out again from what the device has bound.
 */
#include "ShaderHandles.h"

#include <cstring>
#include <memory>
#include <utility>

#include "../shared/Log.h"
#include "DeclarationConversion.h"
#include "VertexShaderConversion.h"

namespace kelvane::d3d8 {

namespace {

// Bit 0 is free because a record's alignment makes its address even: 0x00A24C40 becomes
// 0x00A24C41. The cast keeps the low 32 bits, so handles are certain to be unique only where
// addresses fit into a DWORD. Moving the owning pointer into the map leaves the address as it is.
template <typename Record>
DWORD HandleOf(const Record* record) {
    return static_cast<DWORD>(reinterpret_cast<uintptr_t>(record)) | 1u;
}

// Copies stored tokens out to the caller: a null data pointer asks for the size only; a buffer that is too
// small gets D3DERR_MOREDATA with neither data nor size written.
HRESULT CopyTokensOut(const std::vector<uint32_t>& tokens, void* data, DWORD* size) {
    if (!size) return D3DERR_INVALIDCALL;
    const DWORD bytes = static_cast<DWORD>(tokens.size() * sizeof(uint32_t));
    if (data) {
        if (*size < bytes) return D3DERR_MOREDATA;
        // An empty vector may have a null data pointer, which memcpy must not be given.
        if (bytes) std::memcpy(data, tokens.data(), bytes);
    }
    *size = bytes;
    return D3D_OK;
}

}  // namespace

HRESULT ShaderHandles::CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle,
                                          DWORD /*usage*/) {
    if (!declaration || !handle) return D3DERR_INVALIDCALL;

    auto record = std::make_unique<VertexShaderRecord>();
    if (!ConvertDeclaration(reinterpret_cast<const uint32_t*>(declaration), *record)) return D3DERR_INVALIDCALL;

    HRESULT last = device_->CreateVertexDeclaration(record->elements.data(), record->declaration.Put());
    if (FAILED(last)) {
        Log("CreateVertexDeclaration failed 0x%08lx (%lu elements)", static_cast<unsigned long>(last),
            static_cast<unsigned long>(record->elements.size() - 1));
        return last;
    }

    // Without a function the record keeps a null shader and no function tokens, and the handle
    // stands for the declaration alone.
    if (function) {
        const uint32_t* tokens = reinterpret_cast<const uint32_t*>(function);
        // Only what the walk measured is kept and converted: nothing beyond the function's end is read again.
        const size_t count = CountShaderTokens(tokens);
        record->functionTokens.assign(tokens, tokens + count);

        // Returned when no attempt reaches the device, because the function could not be measured
        // or converted. If the first attempt is refused and the widened conversion then fails, the
        // device's first error is returned instead.
        HRESULT lastShaderFailure = D3DERR_INVALIDCALL;
        std::vector<uint32_t> converted;
        // Some runtimes refuse oFog and oPts written with a partial mask; the second attempt writes them whole.
        for (const bool widen : {false, true}) {
            if (count == 0 || !ConvertVertexShader(record->functionTokens.data(), record->functionTokens.size(),
                                                   record->inputRegisterMask, widen, converted))
                break;
            last = device_->CreateVertexShader(reinterpret_cast<const DWORD*>(converted.data()), record->shader.Put());
            if (SUCCEEDED(last)) break;
            lastShaderFailure = last;
            record->shader.Reset();
        }
        if (!record->shader) {
            Log("CreateVertexShader failed 0x%08lx (version 0x%08lx, %lu tokens)", static_cast<unsigned long>(last),
                static_cast<unsigned long>(tokens[0]), static_cast<unsigned long>(record->functionTokens.size()));
            return lastShaderFailure;
        }
    }

    // Taken before the move, which leaves record null. The caller's handle is written only after
    // everything has succeeded.
    const DWORD newHandle = HandleOf(record.get());
    vertexShaders_[newHandle] = std::move(record);
    *handle = newHandle;
    return D3D_OK;
}

HRESULT ShaderHandles::SetVertexShader(DWORD handleOrFvf) {
    if (!recording_) currentVertexShader_ = handleOrFvf;
    // Handles are odd: the FVF codes a game draws with every frame skip the lookup.
    if (const VertexShaderRecord* record = (handleOrFvf & 1) ? FindVertexShader(handleOrFvf) : nullptr) {
        device_->SetVertexDeclaration(record->declaration.Get());
        const HRESULT result = device_->SetVertexShader(record->shader.Get());
        // Cleared even for a declaration-only handle, whose shader is null; the next FVF code then
        // merely unbinds once more.
        if (!recording_) vertexShaderNull_ = false;
        // The declaration's constants are loaded again at every set, after the shader. Four values
        // fill one register, so 8 values make a count of 2.
        for (const VertexShaderConstant& constant : record->constants)
            device_->SetVertexShaderConstantF(constant.firstRegister,
                                              reinterpret_cast<const float*>(constant.values.data()),
                                              static_cast<UINT>(constant.values.size() / 4));
        return result;
    }
    // While a state block records, the unbinding must go into the block; the device's own shader stays.
    if (recording_ || !vertexShaderNull_) {
        const HRESULT unbound = device_->SetVertexShader(nullptr);
        // If the unbinding fails the flag stays false, and the next FVF code tries again.
        if (!recording_) vertexShaderNull_ = SUCCEEDED(unbound);
    }
    return device_->SetFVF(handleOrFvf);
}

HRESULT ShaderHandles::GetVertexShader(DWORD* handleOrFvf) const {
    if (!handleOrFvf) return D3DERR_INVALIDCALL;
    *handleOrFvf = currentVertexShader_;
    return D3D_OK;
}

HRESULT ShaderHandles::DeleteVertexShader(DWORD handle) {
    const auto found = vertexShaders_.find(handle);
    if (found == vertexShaders_.end()) return D3DERR_INVALIDCALL;
    // The current shader is unbound before its record goes, so that the device does not go on
    // drawing with it. The stored handle is zeroed too: a later record could be allocated at the
    // same address and get the same value, and would then seem to be current already.
    if (currentVertexShader_ == handle) {
        const HRESULT unbound = device_->SetVertexShader(nullptr);
        if (!recording_) vertexShaderNull_ = SUCCEEDED(unbound);
        device_->SetVertexDeclaration(nullptr);
        currentVertexShader_ = 0;
    }
    vertexShaders_.erase(found);
    return D3D_OK;
}

HRESULT ShaderHandles::SetVertexShaderConstant(DWORD firstRegister, const void* data, DWORD count) {
    return device_->SetVertexShaderConstantF(firstRegister, static_cast<const float*>(data), count);
}

HRESULT ShaderHandles::GetVertexShaderConstant(DWORD firstRegister, void* data, DWORD count) {
    return device_->GetVertexShaderConstantF(firstRegister, static_cast<float*>(data), count);
}

HRESULT ShaderHandles::GetVertexShaderDeclaration(DWORD handle, void* data, DWORD* size) const {
    const VertexShaderRecord* record = FindVertexShader(handle);
    if (!record) return D3DERR_INVALIDCALL;
    return CopyTokensOut(record->declarationTokens, data, size);
}

HRESULT ShaderHandles::GetVertexShaderFunction(DWORD handle, void* data, DWORD* size) const {
    const VertexShaderRecord* record = FindVertexShader(handle);
    if (!record) return D3DERR_INVALIDCALL;
    // These are the tokens the game passed in, not the converted ones; a declaration-only handle
    // reports a size of 0.
    return CopyTokensOut(record->functionTokens, data, size);
}

HRESULT ShaderHandles::CreatePixelShader(const DWORD* function, DWORD* handle) {
    if (!function || !handle) return D3DERR_INVALIDCALL;

    auto record = std::make_unique<PixelShaderRecord>();
    const uint32_t* tokens = reinterpret_cast<const uint32_t*>(function);
    const size_t count = CountShaderTokens(tokens);
    if (count == 0) {
        // Malformed or unmeasurable: never hand Direct3D 9 a function whose end we could not find.
        Log("CreatePixelShader failed 0x%08lx (version 0x%08lx, %lu tokens)",
            static_cast<unsigned long>(D3DERR_INVALIDCALL), static_cast<unsigned long>(tokens[0]), 0ul);
        return D3DERR_INVALIDCALL;
    }
    // The copy outlives the caller's buffer and also serves GetPixelShaderFunction later.
    record->functionTokens.assign(tokens, tokens + count);

    // Pixel shaders 1.x mean the same to Direct3D 9: passed on unchanged, from our measured copy.
    const HRESULT result =
        device_->CreatePixelShader(reinterpret_cast<const DWORD*>(record->functionTokens.data()), record->shader.Put());
    if (FAILED(result)) {
        Log("CreatePixelShader failed 0x%08lx (version 0x%08lx, %lu tokens)", static_cast<unsigned long>(result),
            static_cast<unsigned long>(tokens[0]), static_cast<unsigned long>(count));
        return result;
    }

    const DWORD newHandle = HandleOf(record.get());
    pixelShaders_[newHandle] = std::move(record);
    *handle = newHandle;
    return D3D_OK;
}

// A handle without a record, 0 included, binds no pixel shader, which leaves pixels to the
// fixed-function stages. It is still remembered as current outside recording.
HRESULT ShaderHandles::SetPixelShader(DWORD handle) {
    if (!recording_) currentPixelShader_ = handle;
    const auto found = pixelShaders_.find(handle);
    return device_->SetPixelShader(found != pixelShaders_.end() ? found->second->shader.Get() : nullptr);
}

HRESULT ShaderHandles::GetPixelShader(DWORD* handle) const {
    if (!handle) return D3DERR_INVALIDCALL;
    *handle = currentPixelShader_;
    return D3D_OK;
}

HRESULT ShaderHandles::DeletePixelShader(DWORD handle) {
    const auto found = pixelShaders_.find(handle);
    if (found == pixelShaders_.end()) return D3DERR_INVALIDCALL;
    if (currentPixelShader_ == handle) {
        device_->SetPixelShader(nullptr);
        currentPixelShader_ = 0;
    }
    pixelShaders_.erase(found);
    return D3D_OK;
}

HRESULT ShaderHandles::SetPixelShaderConstant(DWORD firstRegister, const void* data, DWORD count) {
    return device_->SetPixelShaderConstantF(firstRegister, static_cast<const float*>(data), count);
}

HRESULT ShaderHandles::GetPixelShaderConstant(DWORD firstRegister, void* data, DWORD count) {
    return device_->GetPixelShaderConstantF(firstRegister, static_cast<float*>(data), count);
}

HRESULT ShaderHandles::GetPixelShaderFunction(DWORD handle, void* data, DWORD* size) const {
    const auto found = pixelShaders_.find(handle);
    if (found == pixelShaders_.end()) return D3DERR_INVALIDCALL;
    return CopyTokensOut(found->second->functionTokens, data, size);
}

// The pointer holds until the handle is deleted or ReleaseAll runs; adding other shaders does not
// move a record.
const VertexShaderRecord* ShaderHandles::FindVertexShader(DWORD handle) const {
    const auto found = vertexShaders_.find(handle);
    return found != vertexShaders_.end() ? found->second.get() : nullptr;
}

void ShaderHandles::RereadCurrent() {
    ComPtr<IDirect3DVertexShader9> vertexShader;
    ComPtr<IDirect3DVertexDeclaration9> declaration;
    ComPtr<IDirect3DPixelShader9> pixelShader;
    const bool vertexShaderRead = SUCCEEDED(device_->GetVertexShader(vertexShader.Put()));
    device_->GetVertexDeclaration(declaration.Put());
    device_->GetPixelShader(pixelShader.Put());
    // A failed read also leaves the pointer null, so the flag needs the call's success as well;
    // otherwise a shader still bound could be taken for none.
    vertexShaderNull_ = !recording_ && vertexShaderRead && !vertexShader;

    DWORD vertexHandle = 0;
    bool found = false;
    for (const auto& [handle, record] : vertexShaders_) {
        // Both objects must match: declaration-only records all have a null shader and differ only
        // in their declaration.
        if (record->shader.Get() == vertexShader.Get() && record->declaration.Get() == declaration.Get()) {
            vertexHandle = handle;
            found = true;
            break;
        }
    }
    // With no shader bound and no record matching, the vertex format came from an FVF code, so
    // that is what the game reads back. A bound shader without a record leaves 0.
    if (!found && !vertexShader) {
        DWORD fvf = 0;
        if (SUCCEEDED(device_->GetFVF(&fvf))) vertexHandle = fvf;
    }
    currentVertexShader_ = vertexHandle;

    DWORD pixelHandle = 0;
    for (const auto& [handle, record] : pixelShaders_) {
        // The null test comes first, so an unbound pixel shader yields handle 0.
        if (pixelShader && record->shader.Get() == pixelShader.Get()) {
            pixelHandle = handle;
            break;
        }
    }
    currentPixelShader_ = pixelHandle;
}

// Clearing the maps destroys the records, which release their Direct3D 9 objects. Nothing is
// unbound on the device, so the flag returns to unknown and the next FVF code unbinds explicitly.
void ShaderHandles::ReleaseAll() {
    vertexShaders_.clear();
    pixelShaders_.clear();
    currentVertexShader_ = 0;
    currentPixelShader_ = 0;
    vertexShaderNull_ = false;
}

}  // namespace kelvane::d3d8
