#pragma once
// Resource priorities as Direct3D 8 keeps them: only a resource of the managed pool has one (it orders what
// the resource manager evicts first); every other pool answers 0 and keeps nothing. The renderer's managed
// resources live in Direct3D 9's default pool, which keeps no priority under Direct3D 9 and another kind of
// priority under Direct3D 9Ex, so the game's value is kept here and handed to Direct3D 9 only as a hint.
#include "D3D8Interfaces.h"

namespace kelvane::d3d8 {

class ResourcePriority {
public:
    // The previous priority, as SetPriority answers.
    template <typename Resource9>
    DWORD Set(D3DPOOL poolAsked, Resource9* resource, DWORD priority) {
        if (poolAsked != D3DPOOL_MANAGED) return 0;
        const DWORD previous = priority_;
        priority_ = priority;
        resource->SetPriority(priority);
        return previous;
    }
    DWORD Get() const { return priority_; }

private:
    DWORD priority_ = 0;
};

}  // namespace kelvane::d3d8
