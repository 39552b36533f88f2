/* What Wine's ntdll provides to its conformance tests and a Windows build lacks: the string pool behind the
   debugstr helpers of wine/debug.h. Each string lives in a small ring of per-thread buffers, as long as the
   test's message using it is printed. */
#include <windows.h>
#include <psapi.h>
#include <stdio.h>
#include <string.h>

const char* __cdecl __wine_dbg_strdup(const char* str) {
    static __thread char ring[32][1024];
    static __thread unsigned next;
    char* slot = ring[next++ % 32];
    size_t len = strlen(str);
    if (len >= sizeof(ring[0])) len = sizeof(ring[0]) - 1;
    memcpy(slot, str, len);
    slot[len] = 0;
    return slot;
}

/* Names the folder each Direct3D 8 and DirectInput 8 runtime in the process was loaded from, before any test
   runs, so the runner can tell that the tests ran against the DLLs beside them and not Wine's builtins. */
__attribute__((constructor)) static void ReportLoadedRuntimes(void) {
    HMODULE modules[512];
    DWORD needed = 0;
    if (!K32EnumProcessModules(GetCurrentProcess(), modules, sizeof(modules), &needed)) return;
    DWORD count = needed / sizeof(HMODULE);
    if (count > 512) count = 512;
    for (DWORD i = 0; i < count; ++i) {
        char path[MAX_PATH];
        if (!GetModuleFileNameA(modules[i], path, sizeof(path))) continue;
        const char* base = strrchr(path, '\\');
        base = base ? base + 1 : path;
        if (!lstrcmpiA(base, "d3d8.dll") || !lstrcmpiA(base, "dinput8.dll"))
            printf("kelvane-conformance: loaded %s\n", path);
    }
}

/* Wine's test runner leaves an unhandled exception to the debugger when it runs under Wine, which can hang:
   the exception is reported (the runner gives it to the test function that was running) and the process ends. */
static LONG CALLBACK ReportCrash(EXCEPTION_POINTERS* pointers) {
    void* address = pointers->ExceptionRecord->ExceptionAddress;
    /* The module and offset say whose code it was (ours, Wine's, the test's) without a debugger. */
    HMODULE module = NULL;
    char path[MAX_PATH] = "?";
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           (LPCSTR)address, &module))
        GetModuleFileNameA(module, path, sizeof(path));
    printf("kelvane-conformance: unhandled exception %08lx at %p (%s+0x%lx)\n",
           (unsigned long)pointers->ExceptionRecord->ExceptionCode, address, path,
           module ? (unsigned long)((char*)address - (char*)module) : 0ul);
    fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

__attribute__((constructor)) static void InstallCrashReport(void) { SetUnhandledExceptionFilter(ReportCrash); }
