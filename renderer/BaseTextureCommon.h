#pragma once
// What every texture wrapper has in common, whatever its kind: the Direct3D 9 texture, the system-memory
// shadow that stands in for the managed pool, the dirty mark, and the replacement texture bound in its place.
#include "ComPtr.h"
#include "D3D8Interfaces.h"
#include "DeviceAnchor.h"
#include "TextureArena.h"

namespace kelvane::d3d8 {

class BaseTextureCommon {
public:
    virtual ~BaseTextureCommon();
    // Runs just before a managed upload.
    virtual void OnBeforeUpload() {}

    BaseTextureCommon(const BaseTextureCommon&) = delete;
    BaseTextureCommon& operator=(const BaseTextureCommon&) = delete;

    // Uploads the shadow when the game wrote to it since the last upload.
    void FlushUpload() {
        if (UploadPending()) Upload();
    }
    // The game wrote into the shadow since the last upload that succeeded.
    bool UploadPending() const { return dirty_ && shadow_; }

    // The game wrote into the shadow; also the moment a pending replacement image is taken.
    void MarkDirty();
    // The game unlocked a level of the shadow: marked dirty whatever the unlock answered (the writes are in
    // the shadow), and a failed unlock is logged.
    void MarkWritten(HRESULT unlockResult);

    IDirect3DBaseTexture9* Texture9() const { return texture_.Get(); }
    IDirect3DBaseTexture9* Shadow() const { return shadow_.Get(); }
    IDirect3DTexture9* Replacement() const { return replacement_.Get(); }
    // What Direct3D 9 binds for this texture.
    IDirect3DBaseTexture9* BindTarget() const {
        return replacement_ ? static_cast<IDirect3DBaseTexture9*>(replacement_.Get()) : texture_.Get();
    }
    D3DPOOL PoolAsked() const { return poolAsked_; }
    bool IsDirty() const { return dirty_; }

    // The wrapper's count (the one its interface's AddRef and Release change), reached without the game's
    // interface: the game may have replaced the table of a texture it holds, and Direct3D 8 never calls
    // through that table. Kept here so that the device's bindings change it without a call.
    ULONG AddRefWrapper() { return static_cast<ULONG>(InterlockedIncrement(&referenceCount_)); }
    ULONG ReleaseWrapper() {
        const LONG count = InterlockedDecrement(&referenceCount_);
        if (count == 0) delete this;
        return static_cast<ULONG>(count);
    }

protected:
    // Takes over the references on the texture and the shadow; the texture kinds tag the texture.
    BaseTextureCommon(Device8* device, IDirect3DBaseTexture9* texture, IDirect3DBaseTexture9* shadow,
                      D3DPOOL poolAsked);

    Device8* LiveDevice() const { return anchor_ ? anchor_->device : nullptr; }

    // Every live texture wrapper is known by the interface pointer the game holds (its address in the texture
    // arena), so that its common part is found without a call through the game's interface.
    static void Register(IDirect3DBaseTexture8* wrapper, BaseTextureCommon* part);
    static void Unregister(IDirect3DBaseTexture8* wrapper);

    DeviceAnchorPtr anchor_;

private:
    void Upload();

    volatile LONG referenceCount_ = 1;

    ComPtr<IDirect3DBaseTexture9> texture_;
    ComPtr<IDirect3DBaseTexture9> shadow_;
    D3DPOOL poolAsked_;
    bool dirty_ = false;
    // A failed upload keeps the mark (the writes are still only in the shadow) and is logged once.
    bool uploadFailureLogged_ = false;
    ComPtr<IDirect3DTexture9> replacement_;
};

// The common part of a texture wrapper of the renderer's, or null when the object is no texture. Nothing of
// the object is read: the texture arena answers from its address.
inline BaseTextureCommon* CommonPartOf(IDirect3DBaseTexture8* texture) { return TextureArena::PartOf(texture); }

// One reference on an object the game handed in as a texture. Our own textures are counted through their
// common part, never through the game's interface; any other object through its interface.
class TextureReference {
public:
    TextureReference() = default;
    ~TextureReference() { Reset(); }
    TextureReference(const TextureReference&) = delete;
    TextureReference& operator=(const TextureReference&) = delete;

    IDirect3DBaseTexture8* Get() const { return texture_; }
    // Takes a new reference on the texture (part: its common part, null for an object that is no texture of
    // ours) and gives back the one held before.
    void Hold(IDirect3DBaseTexture8* texture, BaseTextureCommon* part) {
        if (part) {
            part->AddRefWrapper();
        } else if (texture) {
            texture->AddRef();
        }
        IDirect3DBaseTexture8* const oldTexture = texture_;
        BaseTextureCommon* const oldPart = part_;
        texture_ = texture;
        part_ = part;
        if (oldPart) {
            oldPart->ReleaseWrapper();
        } else if (oldTexture) {
            oldTexture->Release();
        }
    }
    void Reset() { Hold(nullptr, nullptr); }

private:
    IDirect3DBaseTexture8* texture_ = nullptr;
    BaseTextureCommon* part_ = nullptr;
};

}  // namespace kelvane::d3d8
