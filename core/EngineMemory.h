#pragma once
// Checks before the core reads or writes engine memory: an engine build with another layout must make the
// core skip a feature, never crash the game.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kelvane {

// True when every byte of [address, address + size) is committed memory of this process that can be read
// (or written), and not a guard page.
bool IsReadableMemory(const void* address, size_t size);
bool IsWritableMemory(const void* address, size_t size);
// True when address lies in committed executable memory.
bool IsExecutableAddress(const void* address);
// text when it is a NUL-terminated string in readable memory of at most maxLength characters, else null.
const char* ReadableText(const char* text, size_t maxLength = 1024);

// Reads a value at a byte offset of an engine object; false (and value untouched) when it is not readable.
template <typename T>
bool ReadEngineField(const void* object, size_t offset, T& value) {
    if (!object) return false;
    const uint8_t* address = static_cast<const uint8_t*>(object) + offset;
    if (!IsReadableMemory(address, sizeof(T))) return false;
    memcpy(&value, address, sizeof(T));
    return true;
}

}  // namespace kelvane
