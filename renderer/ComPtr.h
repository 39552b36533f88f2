#pragma once
// Holds one reference on a COM object and releases it when the holder goes, so owners need no release chains.

namespace kelvane::d3d8 {

template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    // Takes over the reference the caller holds.
    explicit ComPtr(T* object) : object_(object) {}
    ~ComPtr() { Reset(); }

    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : object_(other.Detach()) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) Reset(other.Detach());
        return *this;
    }

    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

    // For out parameters: releases what is held and hands out the empty slot.
    T** Put() {
        Reset();
        return &object_;
    }

    // Releases what is held and takes over the reference of the given object.
    void Reset(T* object = nullptr) {
        T* old = object_;
        object_ = object;
        if (old) old->Release();
    }

    // Gives up the reference without releasing it.
    T* Detach() {
        T* object = object_;
        object_ = nullptr;
        return object;
    }

private:
    T* object_ = nullptr;
};

}  // namespace kelvane::d3d8
