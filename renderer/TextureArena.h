#pragma once
// Where the texture wrappers live: fixed-size slots in blocks of memory that the renderer keeps for the whole
// process. A slot starts with a word naming the common part of the live wrapper in it (null while the slot is
// free), so whether a pointer the game hands in is one of our live textures, and which, is answered from the
// pointer itself: its 64 KiB block is one of ours (one bit per block of the address space), it lies where a
// slot's wrapper starts, and that slot's word is set. Nothing of an object that is not ours is read, and the
// draw path needs no lock and no lookup for it.
#include <cstddef>
#include <cstdint>

namespace kelvane::d3d8 {

class BaseTextureCommon;

class TextureArena {
public:
    static constexpr size_t kSlotBytes = 128;
    // The word of the part, kept 8 bytes so that the wrapper keeps the heap's alignment.
    static constexpr size_t kHeaderBytes = 8;
    static constexpr size_t kCapacity = kSlotBytes - kHeaderBytes;

    // Room for a wrapper of at most kCapacity bytes, or null when there is no memory.
    static void* Allocate(size_t bytes);
    static void Free(void* wrapper);

    // The wrapper at this address is alive, with this common part; and no longer.
    static void Publish(const void* wrapper, BaseTextureCommon* part);
    static void Withdraw(const void* wrapper);

    // The common part of the live wrapper at this address, or null for anything else.
    static BaseTextureCommon* PartOf(const void* pointer) {
        const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
        const uintptr_t block = address >> kBlockShift;
        if (block >= kBlocks || !(blocks_[block / 32] & (1u << (block % 32)))) return nullptr;
        if ((address & (kSlotBytes - 1)) != kHeaderBytes) return nullptr;
        return *reinterpret_cast<BaseTextureCommon* const volatile*>(address - kHeaderBytes);
    }

private:
    static constexpr unsigned kBlockShift = 16;
    static constexpr size_t kBlockBytes = size_t(1) << kBlockShift;
    // The blocks of a 32-bit address space.
    static constexpr uintptr_t kBlocks = uintptr_t(1) << (32 - kBlockShift);

    // Written under the arena's lock, and only ever set: a block is never given back.
    static inline volatile uint32_t blocks_[kBlocks / 32] = {};
};

}  // namespace kelvane::d3d8
