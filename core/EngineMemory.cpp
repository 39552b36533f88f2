#include "EngineMemory.h"

#include <windows.h>

namespace kelvane {
namespace {

constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                            PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
constexpr DWORD kWritable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
constexpr DWORD kExecutable = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

bool HasAccess(const void* address, size_t size, DWORD wanted) {
    if (!address) return false;
    uintptr_t begin = reinterpret_cast<uintptr_t>(address);
    uintptr_t end = begin + (size ? size : 1);
    if (end < begin) return false;
    while (begin < end) {
        MEMORY_BASIC_INFORMATION info;
        if (!VirtualQuery(reinterpret_cast<const void*>(begin), &info, sizeof(info))) return false;
        if (info.State != MEM_COMMIT || (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) || !(info.Protect & wanted))
            return false;
        uintptr_t regionEnd = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
        if (regionEnd <= begin) return false;
        begin = regionEnd;
    }
    return true;
}

}  // namespace

bool IsReadableMemory(const void* address, size_t size) { return HasAccess(address, size, kReadable); }
bool IsWritableMemory(const void* address, size_t size) { return HasAccess(address, size, kWritable); }
bool IsExecutableAddress(const void* address) { return HasAccess(address, 1, kExecutable); }

const char* ReadableText(const char* text, size_t maxLength) {
    if (!text) return nullptr;
    uintptr_t at = reinterpret_cast<uintptr_t>(text);
    uintptr_t limit = at + maxLength + 1;
    while (at < limit) {
        MEMORY_BASIC_INFORMATION info;
        if (!VirtualQuery(reinterpret_cast<const void*>(at), &info, sizeof(info))) return nullptr;
        if (info.State != MEM_COMMIT || (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) || !(info.Protect & kReadable))
            return nullptr;
        uintptr_t regionEnd = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
        for (; at < regionEnd && at < limit; ++at)
            if (*reinterpret_cast<const char*>(at) == '\0') return text;
    }
    return nullptr;
}

}  // namespace kelvane
