/*
 * Decides whether memory of this process can be read, written or executed, and builds the check of
 * engine fields on that. Answers come from VirtualQuery, one region at a time. While an
 * EngineAccessPass exists on a thread, the regions found are kept in thread-local storage and
 * looked up first; the outermost pass empties it at both ends. CheckEngineField tests the field's
 * memory before the object's class, and the class test comes back here to check the object's
 * header.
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

// Execute-only pages are left out because they do not grant reading. Every protection in kWritable
// is also in this set, so memory checked for writing may be read too.
constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                            PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
constexpr DWORD kWritable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
constexpr DWORD kExecutable = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

// A region as VirtualQuery described it: [begin, end) with one state and protection.
struct Region {
    uintptr_t begin;
    uintptr_t end;
    DWORD state;
    DWORD protect;
};

// The regions found during the current pass of this thread. Small: a menu tick touches the engine's object
// heap, its name table and a few array blocks.
struct CheckedMemory {
    static constexpr int kSize = 16;
    int depth = 0;
    int count = 0;
    int next = 0;
    Region regions[kSize];
};
thread_local CheckedMemory t_checked;

bool QueryRegion(uintptr_t address, Region& region) {
    CheckedMemory& checked = t_checked;
    if (checked.depth > 0) {
        for (int i = 0; i < checked.count; ++i) {
            const Region& known = checked.regions[i];
            if (address >= known.begin && address < known.end) {
                region = known;
                return true;
            }
        }
    }
    MEMORY_BASIC_INFORMATION info;
    // VirtualQuery reports from the page that holds address, so a lower address in the same block
    // can need a query of its own.
    if (!VirtualQuery(reinterpret_cast<const void*>(address), &info, sizeof(info))) return false;
    uintptr_t begin = reinterpret_cast<uintptr_t>(info.BaseAddress);
    region = Region{begin, begin + info.RegionSize, info.State, info.Protect};
    if (checked.depth > 0 && region.end > region.begin) {
        checked.regions[checked.next] = region;
        // After slot 15 comes slot 0 again, so a seventeenth region replaces the first.
        checked.next = (checked.next + 1) % CheckedMemory::kSize;
        if (checked.count < CheckedMemory::kSize) ++checked.count;
    }
    return true;
}

// The end of the committed region at address when it grants the wanted access (and is no guard page), else 0.
uintptr_t AccessibleRegionEnd(uintptr_t address, DWORD wanted) {
    Region info;
    if (!QueryRegion(address, info)) return 0;
    // PAGE_GUARD is a modifier set beside the ordinary protection, so a guard page can also carry
    // PAGE_READWRITE and has to be ruled out separately.
    if (info.state != MEM_COMMIT || (info.protect & (PAGE_GUARD | PAGE_NOACCESS)) || !(info.protect & wanted)) return 0;
    return info.end > address ? info.end : 0;
}

bool HasAccess(const void* address, size_t size, DWORD wanted) {
    if (!address) return false;
    uintptr_t begin = reinterpret_cast<uintptr_t>(address);
    // A size of 0 still checks one byte; a range that wraps past the top of the address space
    // fails.
    uintptr_t end = begin + (size ? size : 1);
    if (end < begin) return false;
    // A range may span regions: for 0x1FF0 to 0x2010 with a region ending at 0x2000, the first
    // step moves begin to 0x2000 and the second checks the rest.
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
    if (found == classes.end()) found = classes.emplace(name, FindClass(name)).first;
    return found->second;
}

}  // namespace

EngineAccessPass::EngineAccessPass() {
    // Only the step from 0 to 1 clears, so a nested pass keeps what the outer one found.
    if (t_checked.depth++ == 0) ForgetCheckedMemory();
}

EngineAccessPass::~EngineAccessPass() {
    if (--t_checked.depth == 0) ForgetCheckedMemory();
}

void ForgetCheckedMemory() {
    t_checked.count = 0;
    t_checked.next = 0;
}

bool CheckEngineField(const void* object, size_t offset, size_t size, const char* name, const char* objectClass,
                      bool forWriting) {
    if (!object) return false;
    const uint8_t* address = static_cast<const uint8_t*>(object) + offset;
    if (address < object || !(forWriting ? IsWritableMemory(address, size) : IsReadableMemory(address, size))) {
        // The key holds the direction, so a field can be logged once for reading and once for
        // writing.
        LogOnceFor(std::string("engine field ") + (forWriting ? "write " : "read ") + name,
                   "Engine field %s (offset 0x%X) is not %s memory: skipped", name, unsigned(offset),
                   forWriting ? "writable" : "readable");
        return false;
    }
    if (objectClass) {
        UObject* engineObject = static_cast<UObject*>(const_cast<void*>(object));
        UClass* expected = ExpectedClass(objectClass);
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
    // The extra byte is for the terminator: with maxLength 3, "abc" passes and "abcd" gives null.
    uintptr_t limit = at + maxLength + 1;
    while (at < limit) {
        uintptr_t regionEnd = AccessibleRegionEnd(at, kReadable);
        if (!regionEnd) return nullptr;
        // Bytes are read only up to the end of the checked region, so a string that ends right
        // before unreadable memory is still accepted.
        for (; at < regionEnd && at < limit; ++at)
            if (*reinterpret_cast<const char*>(at) == '\0') return text;
    }
    return nullptr;
}

}  // namespace kelvane
