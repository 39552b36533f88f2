/*
 * Decides whether engine memory may be touched by asking Windows for its page protection instead
 * of waiting for a fault. Ranges are walked one region at a time, and the field check adds a class
 * test and log lines on top of that walk. An answer describes the moment of the query, so the
 * access should follow directly.
 */
#include "EngineMemory.h"

#include <windows.h>

#include <map>
#include <mutex>
#include <string>

#include "EngineObjects.h"
#include "LogOnce.h"

namespace kelvane {
namespace {

// PAGE_EXECUTE on its own is left out because it does not promise read access.
constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                            PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
// Write-copy pages count as writable: the first write gives the process its own private copy.
constexpr DWORD kWritable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
constexpr DWORD kExecutable = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

// The end of the committed region at address when it grants the wanted access (and is no guard page), else 0.
uintptr_t AccessibleRegionEnd(uintptr_t address, DWORD wanted) {
    MEMORY_BASIC_INFORMATION info;
    if (!VirtualQuery(reinterpret_cast<const void*>(address), &info, sizeof(info))) return 0;
    // PAGE_GUARD is a modifier added to a base protection, so a guarded read-write page would pass
    // the mask test alone, yet touching it raises an exception.
    if (info.State != MEM_COMMIT || (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) || !(info.Protect & wanted)) return 0;
    uintptr_t regionEnd = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
    // A result is always above the address, which guarantees that the callers' loops advance; a
    // sum that wraps around counts as no access.
    return regionEnd > address ? regionEnd : 0;
}

bool HasAccess(const void* address, size_t size, DWORD wanted) {
    if (!address) return false;
    uintptr_t begin = reinterpret_cast<uintptr_t>(address);
    // An empty range is tested as one byte, so its address must still be valid. A range that wraps
    // past the top of the address space is refused next.
    uintptr_t end = begin + (size ? size : 1);
    if (end < begin) return false;
    // A range may cross regions with different protection: for 8 bytes at 0x10FFC, a region ending
    // at 0x11000 covers the first four, and the next query starts there.
    while (begin < end) {
        begin = AccessibleRegionEnd(begin, wanted);
        if (!begin) return false;
    }
    return true;
}

// The engine's class object of that name, looked up once (a missing class stays missing).
UClass* ExpectedClass(const char* name) {
    static std::mutex mutex;
    static std::map<std::string, UClass*> classes;
    std::lock_guard<std::mutex> lock(mutex);
    auto found = classes.find(name);
    // The lookup runs with the lock held, so FindClass must not lead back into this function: a
    // std::mutex cannot be locked twice by one thread.
    if (found == classes.end()) found = classes.emplace(name, FindClass(name)).first;
    return found->second;
}

}  // namespace

bool CheckEngineField(const void* object, size_t offset, size_t size, const char* name, const char* objectClass,
                      bool forWriting) {
    if (!object) return false;
    const uint8_t* address = static_cast<const uint8_t*>(object) + offset;
    if (address < object || !(forWriting ? IsWritableMemory(address, size) : IsReadableMemory(address, size))) {
        // The key holds the direction and field name but not the object, so a field can log once
        // for reading and once for writing, however many objects fail.
        LogOnceFor(std::string("engine field ") + (forWriting ? "write " : "read ") + name,
                   "Engine field %s (offset 0x%X) is not %s memory: skipped", name, unsigned(offset),
                   forWriting ? "writable" : "readable");
        return false;
    }
    if (objectClass) {
        UObject* engineObject = static_cast<UObject*>(const_cast<void*>(object));
        UClass* expected = ExpectedClass(objectClass);
        // A class the engine does not have counts as a mismatch, so the field is refused rather
        // than used unchecked.
        if (!expected || !IsObjectOfClass(engineObject, expected)) {
            LogOnceFor(std::string("engine field class ") + name,
                       "Engine field %s: the object is %s, not of class %s: skipped", name,
                       GetObjectClassName(engineObject), objectClass);
            return false;
        }
    }
    return true;
}

bool IsReadableMemory(const void* address, size_t size) { return HasAccess(address, size, kReadable); }
bool IsWritableMemory(const void* address, size_t size) { return HasAccess(address, size, kWritable); }
bool IsExecutableAddress(const void* address) { return HasAccess(address, 1, kExecutable); }

const char* ReadableText(const char* text, size_t maxLength) {
    if (!text) return nullptr;
    uintptr_t at = reinterpret_cast<uintptr_t>(text);
    // The extra byte leaves room for the terminator: with maxLength 3, "abc" is accepted and
    // "abcd" gives null. Each region is checked before its bytes are read.
    uintptr_t limit = at + maxLength + 1;
    while (at < limit) {
        uintptr_t regionEnd = AccessibleRegionEnd(at, kReadable);
        if (!regionEnd) return nullptr;
        for (; at < regionEnd && at < limit; ++at)
            if (*reinterpret_cast<const char*>(at) == '\0') return text;
    }
    return nullptr;
}

}  // namespace kelvane
