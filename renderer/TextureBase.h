#pragma once
// The part the three texture kinds share: the game's Direct3D 8 interface over the Direct3D 9 texture, the
// count, the resource forwarders and the level wrappers made on first use.
#include <vector>

#include "BaseTextureCommon.h"
#include "D3D8Interfaces.h"
#include "ResourcePriority.h"
#include "TextureArena.h"
#include "WrapperData.h"

namespace kelvane::d3d8 {

// The kind's own interface identifier, chosen by overload on the interface type.
inline const GUID& OwnTextureIid(IDirect3DTexture8*) { return d8::IID_IDirect3DTexture8; }
inline const GUID& OwnTextureIid(IDirect3DCubeTexture8*) { return d8::IID_IDirect3DCubeTexture8; }
inline const GUID& OwnTextureIid(IDirect3DVolumeTexture8*) { return d8::IID_IDirect3DVolumeTexture8; }

template <typename T, typename T9, typename Child>
class TextureBase : public T, public BaseTextureCommon {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
        if (!ppvObject) return E_POINTER;
        if (riid == IID_IUnknown || riid == d8::IID_IDirect3DResource8 || riid == d8::IID_IDirect3DBaseTexture8 ||
            riid == OwnTextureIid(static_cast<T*>(nullptr))) {
            *ppvObject = static_cast<T*>(this);
            AddRef();
            return S_OK;
        }
        *ppvObject = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return AddRefWrapper(); }
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseWrapper(); }
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** ppDevice) override {
        return HandOutDevice(anchor_, ppDevice);
    }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID refguid, const void* data, DWORD dataSize, DWORD flags) override {
        return typed_->SetPrivateData(refguid, data, dataSize, flags);
    }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID refguid, void* pData, DWORD* pSizeOfData) override {
        return typed_->GetPrivateData(refguid, pData, pSizeOfData);
    }
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID refguid) override { return typed_->FreePrivateData(refguid); }
    DWORD STDMETHODCALLTYPE SetPriority(DWORD PriorityNew) override {
        return priority_.Set(PoolAsked(), typed_, PriorityNew);
    }
    DWORD STDMETHODCALLTYPE GetPriority() override { return priority_.Get(); }
    void STDMETHODCALLTYPE PreLoad() override {
        FlushUpload();
        typed_->PreLoad();
    }
    d8::D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override {
        return static_cast<d8::D3DRESOURCETYPE>(typed_->GetType());
    }
    DWORD STDMETHODCALLTYPE SetLOD(DWORD LODNew) override { return typed_->SetLOD(LODNew); }
    DWORD STDMETHODCALLTYPE GetLOD() override { return typed_->GetLOD(); }
    DWORD STDMETHODCALLTYPE GetLevelCount() override { return typed_->GetLevelCount(); }

    // Every texture wrapper lives in the texture arena, where the draw path recognises it by its address.
    // Without memory the new-expression yields null and the creation fails cleanly.
    static void* operator new(size_t bytes) noexcept { return TextureArena::Allocate(bytes); }
    static void operator delete(void* wrapper) { TextureArena::Free(wrapper); }

    T9* Typed() const { return typed_; }
    T9* TypedShadow() const { return typedShadow_; }

protected:
    // Takes over the references on the texture and the shadow, tags the texture; count 1.
    TextureBase(Device8* device, T9* texture, T9* shadow, D3DPOOL poolAsked, size_t childCount)
        : BaseTextureCommon(device, texture, shadow, poolAsked),
          typed_(texture),
          typedShadow_(shadow),
          levelCount_(texture->GetLevelCount()),
          children_(childCount, nullptr) {
        // The object has two bases at different addresses, so the cast names the interface part
        // explicitly. The destructor has to unregister with the same cast.
        TagWrapper(typed_, static_cast<T*>(this));
        Register(static_cast<T*>(this), this);
    }

    ~TextureBase() override {
        Unregister(static_cast<T*>(this));
        // Slots that were never asked for are still null.
        for (Child* child : children_) {
            if (child) child->DestroyLevel();
        }
    }

    // The cached level wrapper of the slot, made from the given level objects on first use. The level
    // objects are asked for only when the slot is empty.
    template <typename MakeLevel>
    HRESULT LevelWrapper(size_t slot, MakeLevel makeLevel, Child** out) {
        // A failed makeLevel returns before the slot is written, so the next call tries again. The
        // slot is not range-checked here: callers keep it below ChildCount().
        if (!children_[slot]) {
            Child* child = nullptr;
            const HRESULT result = makeLevel(&child);
            if (FAILED(result)) return result;
            children_[slot] = child;
        }
        // The caller's reference is taken on the texture, not on the child, which keeps the cached
        // wrapper alive as long as the game holds a level.
        AddRef();
        *out = children_[slot];
        return kD3DOk;
    }

    size_t ChildCount() const { return children_.size(); }
    DWORD LevelCount() const { return levelCount_; }

private:
    T9* typed_;
    T9* typedShadow_;
    // Read once in the constructor, which therefore needs a texture that is not null.
    DWORD levelCount_;
    std::vector<Child*> children_;
    ResourcePriority priority_;
};

}  // namespace kelvane::d3d8
