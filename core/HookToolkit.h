#pragma once
// The tools every feature installer uses to patch the game: find an engine export, install one inline hook,
// run setup when a module loads (now or later), and redirect one import slot of a module.
#include <windows.h>

namespace kelvane {

// Engine member functions (and their detours) use the member-function convention: the object in ECX.
#define KELVANE_THISCALL __attribute__((thiscall))

// One deferred piece of setup: run callback when the module of that file name loads.
using ModuleCallback = void (*)();
struct PendingModule {
    char module[MAX_PATH];
    ModuleCallback callback;
};

// The export of a loaded module (never loads it); logs "Export not found: %s!%s" and returns null otherwise.
// Callers that look up an export at every use cache the result, a failure included.
void* FindExport(const char* module, const char* name);

// Starts the hooking library; false (logged) when it cannot start.
bool InitHooking();

// Creates and enables one hook and logs "Hooked %s"; the trampoline receives the address of the target's
// own code. A null target gives false without a line; a hooking failure logs "Hook %s failed: %s".
bool InstallHook(void* target, void* detour, void** trampoline, const char* name);

template <typename Function>
bool InstallHook(void* target, Function detour, Function* trampoline, const char* name) {
    return InstallHook(target, reinterpret_cast<void*>(detour), reinterpret_cast<void**>(trampoline), name);
}

// Runs callback now when the module is loaded, else once when it first loads (matched without letter case).
void RunWhenModuleLoaded(const char* module, ModuleCallback callback);

// The loader's DLL notification callback (reason 1: a module was loaded).
void CALLBACK OnDllNotification(ULONG reason, const void* data, void* context);

// Points one import slot of a loaded module (imported by name) at replacement; returns the slot's previous
// content, or null when the module is not loaded or does not import that function by name.
void* RedirectImport(const char* module, const char* library, const char* function, void* replacement);

}  // namespace kelvane
