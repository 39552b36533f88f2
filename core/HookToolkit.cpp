/*
 * Patches code and import tables of loaded modules, and defers setup until a module arrives.
 * InitHooking has to succeed before InstallHook can work, as both rest on MinHook.
 * RunWhenModuleLoaded either calls back at once or queues an entry, and the loader's notification
 * later takes matching entries off that queue and runs them. The queue is shared between threads
 * under its own mutex. RedirectImport needs no hook, since it swaps one pointer in a module's
 * import table.
 */
#include "HookToolkit.h"

#include <MinHook.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "../shared/Log.h"

namespace kelvane {
namespace {

// The loader's notification data for a loaded or unloaded module.
struct CountedUnicodeString {
    // Being in bytes, it is halved to get characters: 16 means the 8 characters of "game.dll".
    USHORT length;  // in bytes
    USHORT maximumLength;
    const wchar_t* buffer;
};
// The layout has to match what the loader passes, so fields that are not read here must stay in
// place.
struct DllNotificationData {
    ULONG flags;
    const CountedUnicodeString* fullDllName;
    const CountedUnicodeString* baseDllName;
    void* dllBase;
    ULONG sizeOfImage;
};
constexpr ULONG kDllLoaded = 1;

using DllNotificationFunction = void(CALLBACK*)(ULONG, const void*, void*);
using LdrRegisterDllNotificationFn = LONG(NTAPI*)(ULONG flags, DllNotificationFunction callback, void* context,
                                                  void** cookie);

struct PendingModuleList {
    std::mutex mutex;
    std::vector<PendingModule> entries;
    // Null until the loader notification is registered, which makes it the test for whether that
    // is still to be done.
    void* cookie = nullptr;
};

// A function-local static is built on first use, so the list is ready even for a call made during
// static initialisation.
PendingModuleList& Pending() {
    static PendingModuleList list;
    return list;
}

bool SameModuleName(const char* narrow, const std::wstring& wide) {
    size_t length = strlen(narrow);
    if (length != wide.size()) return false;
    for (size_t i = 0; i < length; ++i) {
        // The cast to unsigned char keeps bytes above 127 from being sign-extended. Each byte
        // becomes one character, with no code page conversion.
        wchar_t a = wchar_t(static_cast<unsigned char>(narrow[i]));
        wchar_t b = wide[i];
        if (towlower(a) != towlower(b)) return false;
    }
    return true;
}

}  // namespace

void* FindExport(const char* module, const char* name) {
    HMODULE handle = GetModuleHandleA(module);
    void* address = handle ? reinterpret_cast<void*>(GetProcAddress(handle, name)) : nullptr;
    if (!address) Log("Export not found: %s!%s", module, name);
    return address;
}

bool InitHooking() {
    MH_STATUS status = MH_Initialize();
    // Already being initialised counts as success, so repeated calls do no harm.
    if (status == MH_OK || status == MH_ERROR_ALREADY_INITIALIZED) return true;
    Log("MinHook init failed: %s", MH_StatusToString(status));
    return false;
}

bool InstallHook(void* target, void* detour, void** trampoline, const char* name) {
    if (!target) return false;
    // Creating the hook fills the trampoline while the target is still unpatched. Enabling comes
    // second, so a detour that runs at once has an original to call.
    MH_STATUS status = MH_CreateHook(target, detour, trampoline);
    if (status == MH_OK) status = MH_EnableHook(target);
    if (status != MH_OK) {
        Log("Hook %s failed: %s", name, MH_StatusToString(status));
        return false;
    }
    Log("Hooked %s", name);
    return true;
}

void RunWhenModuleLoaded(const char* module, ModuleCallback callback) {
    // For a loaded module the callback runs on this thread, before the lock is taken.
    if (GetModuleHandleA(module)) {
        callback();
        return;
    }
    PendingModuleList& list = Pending();
    std::lock_guard<std::mutex> lock(list.mutex);
    PendingModule entry = {};
    // Copies at most MAX_PATH - 1 characters into the zeroed entry, so the name stays terminated.
    strncpy(entry.module, module, sizeof(entry.module) - 1);
    entry.callback = callback;
    list.entries.push_back(entry);
    // One registration serves every entry. If it fails, the cookie stays null and the next
    // deferred call tries again.
    if (!list.cookie) {
        HMODULE ntdll = GetModuleHandleA("ntdll.dll");
        auto registerNotification = ntdll ? reinterpret_cast<LdrRegisterDllNotificationFn>(reinterpret_cast<void*>(
                                                GetProcAddress(ntdll, "LdrRegisterDllNotification")))
                                          : nullptr;
        if (registerNotification) registerNotification(0, &OnDllNotification, nullptr, &list.cookie);
    }
}

void CALLBACK OnDllNotification(ULONG reason, const void* data, void* context) {
    const auto* notification = static_cast<const DllNotificationData*>(data);
    if (reason != kDllLoaded || !notification || !notification->baseDllName || !notification->baseDllName->buffer)
        return;
    // The loader's string is counted, so the length is used rather than a terminator.
    std::wstring baseName(notification->baseDllName->buffer, notification->baseDllName->length / sizeof(wchar_t));

    // Callbacks are gathered under the lock and run after it is released. One that calls
    // RunWhenModuleLoaded would otherwise lock a mutex its own thread holds.
    std::vector<ModuleCallback> due;
    {
        PendingModuleList& list = Pending();
        std::lock_guard<std::mutex> lock(list.mutex);
        for (auto entry = list.entries.begin(); entry != list.entries.end();) {
            if (SameModuleName(entry->module, baseName)) {
                due.push_back(entry->callback);
                // Removing the entry is what makes a callback run once, even if the module is
                // unloaded and loaded again.
                entry = list.entries.erase(entry);
            } else {
                ++entry;
            }
        }
    }
    for (ModuleCallback callback : due) callback();
}

// Walks the module's import descriptors to the library, then its names to the function, and swaps
// the matching address slot. Only calls through this module's slot are affected.
void* RedirectImport(const char* module, const char* library, const char* function, void* replacement) {
    HMODULE handle = GetModuleHandleA(module);
    if (!handle) return nullptr;
    auto* base = reinterpret_cast<uint8_t*>(handle);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE) return nullptr;
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!directory.VirtualAddress || !directory.Size) return nullptr;

    for (auto* descriptor = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         descriptor->Name; ++descriptor) {
        if (_stricmp(reinterpret_cast<const char*>(base + descriptor->Name), library) != 0) continue;
        // Two parallel arrays: lookup[i] gives the name and slots[i] the address the loader filled
        // in, so an index found in one is valid in the other.
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk);
        auto* lookup = descriptor->OriginalFirstThunk
                           ? reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->OriginalFirstThunk)
                           : slots;
        for (size_t i = 0; lookup[i].u1.AddressOfData; ++i) {
            // An import by ordinal has no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(lookup[i].u1.Ordinal)) continue;
            // Without a lookup table a bound slot holds an address, not the name's place in the image.
            if (lookup[i].u1.AddressOfData >= nt->OptionalHeader.SizeOfImage) continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + lookup[i].u1.AddressOfData);
            if (strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
            void** slot = reinterpret_cast<void**>(&slots[i].u1.Function);
            DWORD previousProtection = 0;
            // The import table may be read-only, so the slot is made writable for the swap and
            // then gets its former protection back.
            VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &previousProtection);
            // Read before the overwrite: it is the caller's only way to reach the former function.
            void* previous = *slot;
            *slot = replacement;
            VirtualProtect(slot, sizeof(void*), previousProtection, &previousProtection);
            Log("Import %s!%s in %s redirected", library, function, module);
            return previous;
        }
    }
    Log("Import %s!%s not found in %s", library, function, module);
    return nullptr;
}

}  // namespace kelvane
