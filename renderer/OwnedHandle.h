#pragma once
// Holds one kernel handle and closes it when the holder goes, so owners need no hand-written CloseHandle.

#include <windows.h>

namespace kelvane::d3d8 {

class OwnedHandle {
public:
    OwnedHandle() = default;
    ~OwnedHandle() { Reset(); }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    HANDLE Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

    // Closes what is held and takes over the given handle (null: none).
    void Reset(HANDLE handle = nullptr) {
        HANDLE old = handle_;
        handle_ = handle;
        if (old) CloseHandle(old);
    }

private:
    HANDLE handle_ = nullptr;
};

}  // namespace kelvane::d3d8
