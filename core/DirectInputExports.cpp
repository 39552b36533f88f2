/*
 * Forwards DirectInput calls to the functions of the same name in the system's dinput8.dll.
 * DirectInput8Create is the one that changes a result, putting the core's wrapper in place of the
 * system object. The library and each function address are looked up on first use and kept,
 * including a failed lookup, after which the export keeps returning its fallback value.
 */
#include "DirectInputExports.h"

#include <objbase.h>

#include "../shared/Log.h"
#include "../shared/Paths.h"
#include "DirectInputWrapper.h"
#include "InputGuids.h"

namespace kelvane {
namespace {

void* SystemFunction(const char* name) {
    HMODULE system = LoadSystemDInput8();
    return system ? reinterpret_cast<void*>(GetProcAddress(system, name)) : nullptr;
}

// The game's object for the narrow interface: the wrapper takes over the game's reference to the system's.
void* WrapNarrowInterface(void* systemObject) {
    return input::CreateDirectInputWrapper(static_cast<IDirectInput8A*>(systemObject));
}

}  // namespace

HMODULE LoadSystemDInput8() {
    static const HMODULE system = [] {
        // A full path is needed because a bare file name would be searched for in the executable's
        // folder before the system's. The static initialiser runs once, even when threads arrive
        // together.
        HMODULE module = LoadLibraryW(SystemLibraryPath(L"dinput8.dll").c_str());
        if (!module) Log("FATAL: could not load system dinput8.dll (%lu)", GetLastError());
        return module;
    }();
    return system;
}

}  // namespace kelvane

using namespace kelvane;

extern "C" {

HRESULT WINAPI DirectInput8Create(HINSTANCE instance, DWORD version, REFIID iid, LPVOID* out, LPUNKNOWN outer) {
    using Fn = HRESULT(WINAPI*)(HINSTANCE, DWORD, REFIID, LPVOID*, LPUNKNOWN);
    static const auto system = reinterpret_cast<Fn>(SystemFunction("DirectInput8Create"));
    if (!system) {
        Log("DirectInput8Create(version=0x%04lx) -> 0x%08lx", version, static_cast<unsigned long>(E_FAIL));
        return E_FAIL;
    }
    HRESULT result = system(instance, version, iid, out, outer);
    Log("DirectInput8Create(version=0x%04lx) -> 0x%08lx", version, static_cast<unsigned long>(result));
    // The wrapper implements the ANSI interface, so it may replace the object only when that
    // interface was requested; any other request keeps the system's object. A failed call leaves
    // nothing to wrap.
    if (SUCCEEDED(result) && out && *out && input::SameGuid(iid, input::kIidDirectInput8A))
        *out = WrapNarrowInterface(*out);
    return result;
}

HRESULT WINAPI DllCanUnloadNow() {
    using Fn = HRESULT(WINAPI*)();
    static const auto system = reinterpret_cast<Fn>(SystemFunction("DllCanUnloadNow"));
    // S_FALSE is COM's answer for a module still in use, so without the system function the caller
    // is told not to unload.
    return system ? system() : S_FALSE;
}

HRESULT WINAPI DllGetClassObject(REFCLSID classId, REFIID iid, LPVOID* out) {
    using Fn = HRESULT(WINAPI*)(REFCLSID, REFIID, LPVOID*);
    static const auto system = reinterpret_cast<Fn>(SystemFunction("DllGetClassObject"));
    // The standard COM code for a class this module does not supply, which callers of this entry
    // point already have to handle.
    return system ? system(classId, iid, out) : CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT WINAPI DllRegisterServer() {
    using Fn = HRESULT(WINAPI*)();
    static const auto system = reinterpret_cast<Fn>(SystemFunction("DllRegisterServer"));
    return system ? system() : E_FAIL;
}

HRESULT WINAPI DllUnregisterServer() {
    using Fn = HRESULT(WINAPI*)();
    static const auto system = reinterpret_cast<Fn>(SystemFunction("DllUnregisterServer"));
    return system ? system() : E_FAIL;
}

const void* WINAPI GetdfDIJoystick() {
    using Fn = const void*(WINAPI*)();
    static const auto system = reinterpret_cast<Fn>(SystemFunction("GetdfDIJoystick"));
    return system ? system() : nullptr;
}

}  // extern "C"
