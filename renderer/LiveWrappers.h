#pragma once
// The wrappers of one kind that are alive, known by the interface pointer the game holds. A pointer the game
// hands in is looked up here before anything of it is read: an object that is not ours, or no longer alive,
// is found as null instead of being read through (Direct3D 8 never calls through an interface table the game
// may have replaced).
#include <windows.h>

#include <unordered_map>

namespace kelvane::d3d8 {

template <class Interface, class Part>
class LiveWrappers {
public:
    void Add(Interface* wrapper, Part* part) {
        AcquireSRWLockExclusive(&lock_);
        parts_[wrapper] = part;
        ReleaseSRWLockExclusive(&lock_);
    }

    void Remove(Interface* wrapper) {
        AcquireSRWLockExclusive(&lock_);
        parts_.erase(wrapper);
        ReleaseSRWLockExclusive(&lock_);
    }

    Part* Find(Interface* wrapper) {
        if (!wrapper) return nullptr;
        AcquireSRWLockShared(&lock_);
        const auto found = parts_.find(wrapper);
        Part* part = found == parts_.end() ? nullptr : found->second;
        ReleaseSRWLockShared(&lock_);
        return part;
    }

    // One set per kind for the whole process. It is never destroyed: the game may release wrappers while the
    // process ends, after the library's static objects are gone.
    static LiveWrappers& Instance() {
        static LiveWrappers* const instance = new LiveWrappers;
        return *instance;
    }

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
    std::unordered_map<Interface*, Part*> parts_;
};

}  // namespace kelvane::d3d8
