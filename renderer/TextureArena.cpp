#include "TextureArena.h"

#include <windows.h>

namespace kelvane::d3d8 {

namespace {

static_assert((TextureArena::kSlotBytes & (TextureArena::kSlotBytes - 1)) == 0, "slots are a power of two");
// The block bits cover a 32-bit address space, the only one this library is built for.
static_assert(sizeof(void*) == 4, "32-bit addresses");

SRWLOCK arenaLock = SRWLOCK_INIT;
// Free slots, linked through their first bytes after the header.
void* freeSlots = nullptr;
// The unused rest of the newest block.
BYTE* nextSlot = nullptr;
BYTE* blockEnd = nullptr;

BYTE* SlotOf(const void* wrapper) {
    return static_cast<BYTE*>(const_cast<void*>(wrapper)) - TextureArena::kHeaderBytes;
}

}  // namespace

void* TextureArena::Allocate(size_t bytes) {
    if (bytes > kCapacity) return nullptr;
    AcquireSRWLockExclusive(&arenaLock);
    BYTE* slot = nullptr;
    if (freeSlots) {
        slot = SlotOf(freeSlots);
        freeSlots = *static_cast<void**>(freeSlots);
    } else {
        if (nextSlot == blockEnd) {
            // VirtualAlloc places every region at a 64 KiB boundary: a block is exactly one bit's worth.
            auto* block =
                static_cast<BYTE*>(VirtualAlloc(nullptr, kBlockBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
            const uintptr_t index = reinterpret_cast<uintptr_t>(block) >> kBlockShift;
            if (block && index < kBlocks) {
                blocks_[index / 32] = blocks_[index / 32] | (1u << (index % 32));
                nextSlot = block;
                blockEnd = block + kBlockBytes;
            } else if (block) {
                VirtualFree(block, 0, MEM_RELEASE);
            }
        }
        if (nextSlot != blockEnd) {
            slot = nextSlot;
            nextSlot += kSlotBytes;
        }
    }
    ReleaseSRWLockExclusive(&arenaLock);
    if (!slot) return nullptr;
    *reinterpret_cast<BaseTextureCommon* volatile*>(slot) = nullptr;
    return slot + kHeaderBytes;
}

void TextureArena::Free(void* wrapper) {
    if (!wrapper) return;
    *reinterpret_cast<BaseTextureCommon* volatile*>(SlotOf(wrapper)) = nullptr;
    AcquireSRWLockExclusive(&arenaLock);
    *static_cast<void**>(wrapper) = freeSlots;
    freeSlots = wrapper;
    ReleaseSRWLockExclusive(&arenaLock);
}

void TextureArena::Publish(const void* wrapper, BaseTextureCommon* part) {
    // Only a wrapper that starts its slot can be found again.
    if ((reinterpret_cast<uintptr_t>(wrapper) & (kSlotBytes - 1)) != kHeaderBytes) return;
    *reinterpret_cast<BaseTextureCommon* volatile*>(SlotOf(wrapper)) = part;
}

void TextureArena::Withdraw(const void* wrapper) {
    if ((reinterpret_cast<uintptr_t>(wrapper) & (kSlotBytes - 1)) != kHeaderBytes) return;
    *reinterpret_cast<BaseTextureCommon* volatile*>(SlotOf(wrapper)) = nullptr;
}

}  // namespace kelvane::d3d8
