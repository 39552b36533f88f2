/*
 * Keeps the game's writes to a texture's shadow in step with the Direct3D 9 texture that is drawn.
 * A write marks the texture dirty and may claim a pending replacement image; a later flush copies
 * the shadow across. Work on the device goes through the anchor, and is skipped once the device is
 * gone.
 */
#include "BaseTextureCommon.h"

#include "../shared/Log.h"
#include "CubeTexture8.h"
#include "Device8.h"
#include "Texture8.h"
#include "VolumeTexture8.h"
#include "WrapperData.h"

namespace kelvane::d3d8 {

BaseTextureCommon::BaseTextureCommon(Device8* device, IDirect3DBaseTexture9* texture, IDirect3DBaseTexture9* shadow,
                                     D3DPOOL poolAsked)
    : anchor_(device->Anchor()), texture_(texture), shadow_(shadow), poolAsked_(poolAsked) {}

BaseTextureCommon::~BaseTextureCommon() {
    // Direct3D 9 may hold the textures longer than this wrapper lives: their tags go before our references.
    UntagWrapper(texture_.Get());
    texture_.Reset();
    shadow_.Reset();
    if (replacement_) {
        UntagWrapper(replacement_.Get());
        replacement_.Reset();
    }
}

void BaseTextureCommon::MarkDirty() {
    dirty_ = true;
    Device8* device = LiveDevice();
    if (!device) return;
    // Stored after dirty_ with release order, so a thread that reads this flag with acquire order
    // also sees the mark.
    device->boundTexturesMayBeDirty.store(true, std::memory_order_release);
    if (replacement_) return;
    SharedState* shared = device->sharedState;
    if (!shared || shared->pendingReplacementTag == 0) return;
    // The exchange reads and clears the tag in one step, so one pending tag goes to one texture
    // even if two are marked at once; the plain read above merely spares the exchange.
    const LONG tag = InterlockedExchange(reinterpret_cast<volatile LONG*>(&shared->pendingReplacementTag), 0);
    if (tag == 0) return;
    replacement_.Reset(device->CreateReplacementTexture(tag));
    if (!replacement_) return;
    // A replacement handed back by Direct3D 9 (a stage texture after a state block) maps to the game's texture.
    if (void* wrapper = ReadWrapperTag(texture_.Get())) TagWrapper(replacement_.Get(), wrapper);
}

void BaseTextureCommon::MarkWritten(HRESULT unlockResult) {
    if (FAILED(unlockResult)) {
        Log("Unlock of a managed texture level failed 0x%08lx", static_cast<unsigned long>(unlockResult));
    }
    MarkDirty();
}

void BaseTextureCommon::Upload() {
    Device8* device = LiveDevice();
    if (!device) return;
    // Cleared before the hook and the copy, so that a mark set during either survives.
    dirty_ = false;
    OnBeforeUpload();
    const HRESULT result = device->device9.Get()->UpdateTexture(shadow_.Get(), texture_.Get());
    if (FAILED(result)) {
        // Marked again so that the next flush retries.
        dirty_ = true;
        if (!uploadFailureLogged_) {
            uploadFailureLogged_ = true;
            Log("UpdateTexture (managed upload) failed 0x%08lx", static_cast<unsigned long>(result));
        }
        return;
    }
    uploadFailureLogged_ = false;
}

void BaseTextureCommon::Register(IDirect3DBaseTexture8* wrapper, BaseTextureCommon* part) {
    TextureArena::Publish(wrapper, part);
}

void BaseTextureCommon::Unregister(IDirect3DBaseTexture8* wrapper) { TextureArena::Withdraw(wrapper); }

}  // namespace kelvane::d3d8
