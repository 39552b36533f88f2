// Stand-in for the game's executable. It loads the engine modules and starts the engine (the configuration
// cache from Varn.ini), then loads the core the way the game's input driver does, and then runs the steps
// named on its command line in order, recording what it saw in the engine's journal.
//
//   Varn.exe [--config=normal|none|garbage|nullslots] [--without=Module.dll] [--no-core]
//            [--no-system-dinput8] step...
//
// --no-system-dinput8 plays a machine without the system's DirectInput 8 runtime: the core's loads of the
// system's dinput8.dll fail with "module not found" (126).
//
// Steps:
//   di8create:A|W|old      DirectInput8Create for the narrow / wide interface, or with an unsupported version
//   DllCanUnloadNow, DllGetClassObject, DllRegisterServer, DllUnregisterServer, GetdfDIJoystick
//   load:File.dll          LoadLibrary (e.g. load:d3ddrv.dll loads the render device late, under that case)
//   free:File.dll          FreeLibrary of a loaded module
//   reload                 VarnKelvane_ReloadSettings
//   setstring:S,K,V        VarnKelvane_SetEngineString
//   shared                 VarnKelvane_Shared, twice
//   config:S,K             the live value in the engine's configuration cache
//   ini:S,K,V              writes one key of Kelvane\VarnKelvane.ini
//   call:Function          calls a stand-in engine function (see Calls below), so that a hook shows
//   loadmap:NAME, inputinit, inputupdate   map load, input set-up and input update (GamepadSteps.cpp)
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "GamepadSteps.h"
#include "StandInCore.h"
#include "shared/CoreExports.h"

namespace {

// The Core.dll that main loads itself. Under --without=Core.dll it stays null, and then this
// program journals nothing and does not start the engine.
HMODULE g_engineCore = nullptr;
// The loaded dinput8.dll. With --no-core it stays null and every CoreExport lookup gives null,
// which the steps journal as missing, null or a failure code.
HMODULE g_core = nullptr;

// A null module gives null too, so one check on the result covers both an unloaded module and an
// absent export.
void* Proc(HMODULE module, const char* name) {
    return module ? reinterpret_cast<void*>(GetProcAddress(module, name)) : nullptr;
}

// Each combination of argument types is its own instantiation with its own cached pointer, looked
// up at the first such call, so g_engineCore must be set before any call. Arguments pass through C
// varargs: hand over c_str(), not a std::string. Without the export the line is dropped.
template <typename... Args>
void Journal(const char* format, Args... args) {
    using JournalFn = void (*)(const char*, ...);
    static JournalFn journal = reinterpret_cast<JournalFn>(Proc(g_engineCore, "StandIn_Journal"));
    if (journal) journal(format, args...);
}

// The first call returns the size with the terminator, so "abc" gives 4 and the string gets 3
// characters; the second call's terminator lands on the string's own closing null. A failed
// measurement gives an empty string.
std::string Narrow(const wchar_t* text) {
    int length = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(length > 0 ? length - 1 : 0, '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, result.data(), length, nullptr, nullptr);
    return result;
}

// Pads to three parts, so callers can read args[0] to args[2] unchecked: "S,K" gives "S", "K" and
// "". RunStep reads no fourth part, so a value ends at its first comma.
std::vector<std::string> SplitArguments(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    while (parts.size() < 3) parts.push_back("");
    return parts;
}

void* CoreExport(const char* name) { return Proc(g_core, name); }

// Matches the end of the path, 20 characters, in whichever letter case. The size check keeps
// size() - 20 from wrapping on shorter paths. A bare "dinput8.dll" (11 characters) or a null path
// does not match and goes to the real loader.
bool IsSystemDInput8(const wchar_t* path) {
    std::wstring lower(path ? path : L"");
    for (auto& c : lower) c = towlower(c);
    return lower.size() >= 20 && lower.compare(lower.size() - 20, 20, L"system32\\dinput8.dll") == 0;
}

// Called through the core's import slot, so signature and calling convention must stay those of
// LoadLibraryW. The call that passes through uses this executable's own import, which is not
// patched, so it does not come back here.
HMODULE WINAPI RefusingLoadLibraryW(const wchar_t* path) {
    if (IsSystemDInput8(path)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return LoadLibraryW(path);
}

HMODULE WINAPI RefusingLoadLibraryExW(const wchar_t* path, HANDLE file, DWORD flags) {
    if (IsSystemDInput8(path)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return LoadLibraryExW(path, file, flags);
}

// Points the core's imports of the library loaders at the refusing ones.
void RefuseSystemDInput8(HMODULE module) {
    // In a loaded module the header's relative addresses count from the module handle. Only this
    // module's import slots change; a loader address obtained through GetProcAddress still reaches
    // the real function.
    auto* base = reinterpret_cast<uint8_t*>(module);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
        // Two parallel tables: names still holds the import names after loading, slots the
        // resolved addresses, and entry i of one belongs to entry i of the other. A descriptor
        // without a name table is skipped, as bare addresses cannot be matched by name.
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (size_t i = 0; d->OriginalFirstThunk && names[i].u1.AddressOfData; ++i) {
            if (IMAGE_SNAP_BY_ORDINAL(names[i].u1.Ordinal)) continue;
            const char* name = reinterpret_cast<const char*>(
                reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names[i].u1.AddressOfData)->Name);
            void* replacement = strcmp(name, "LoadLibraryW") == 0     ? reinterpret_cast<void*>(&RefusingLoadLibraryW)
                                : strcmp(name, "LoadLibraryExW") == 0 ? reinterpret_cast<void*>(&RefusingLoadLibraryExW)
                                                                      : nullptr;
            if (!replacement) continue;
            DWORD protection = 0;
            // The slot may lie on a read-only page, so it is made writable for the store and then
            // put back. VirtualProtect needs somewhere to write the old protection, hence the
            // reused variable.
            VirtualProtect(&slots[i].u1.Function, sizeof(void*), PAGE_READWRITE, &protection);
            slots[i].u1.Function = reinterpret_cast<uintptr_t>(replacement);
            VirtualProtect(&slots[i].u1.Function, sizeof(void*), protection, &protection);
        }
    }
}

const GUID kIID_IDirectInput8A = {0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID kIID_IDirectInput8W = {0xBF798031, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID kCLSID_DirectInput8 = {0x25E609E4, 0xB259, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

void DirectInput8CreateStep(const std::string& which) {
    using Fn = HRESULT(WINAPI*)(HINSTANCE, DWORD, REFIID, void**, IUnknown*);
    auto create = reinterpret_cast<Fn>(CoreExport("DirectInput8Create"));
    if (!create) return Journal("DirectInput8Create missing");
    // "old" keeps the narrow interface identifier, so the version is all that differs from an "A"
    // call.
    DWORD version = which == "old" ? 0x0100 : 0x0800;
    const GUID& iid = which == "W" ? kIID_IDirectInput8W : kIID_IDirectInput8A;
    // A marker that is neither null nor a real object shows whether the call wrote to its output:
    // "untouched" when it is still there, "null" when it was cleared. It must not reach the
    // Release below.
    void* const sentinel = reinterpret_cast<void*>(uintptr_t(0x5EB7));
    void* object = sentinel;
    HRESULT result = create(GetModuleHandleW(nullptr), version, iid, &object, nullptr);
    Journal("DirectInput8Create %s version=0x%04lx -> 0x%08lx object=%s", which.c_str(), version,
            static_cast<unsigned long>(result),
            object == sentinel ? "untouched"
            : object           ? "set"
                               : "null");
    if (SUCCEEDED(result) && object && object != sentinel) static_cast<IUnknown*>(object)->Release();
}

void ForwardedStep(const std::string& name) {
    if (name == "GetdfDIJoystick") {
        auto get = reinterpret_cast<const void*(WINAPI*)()>(CoreExport("GetdfDIJoystick"));
        const DWORD* format = get ? static_cast<const DWORD*>(get()) : nullptr;
        if (format)
            Journal("GetdfDIJoystick -> format size=%lu", format[0]);
        else
            Journal("GetdfDIJoystick -> null");
        return;
    }
    HRESULT result;
    if (name == "DllGetClassObject") {
        auto get = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(CoreExport(name.c_str()));
        void* factory = nullptr;
        // E_POINTER stands in for an absent export, so the journal then shows 0x80004003.
        result = get ? get(kCLSID_DirectInput8, IID_IClassFactory, &factory) : E_POINTER;
        if (SUCCEEDED(result) && factory) static_cast<IUnknown*>(factory)->Release();
    } else {
        auto call = reinterpret_cast<HRESULT(WINAPI*)()>(CoreExport(name.c_str()));
        result = call ? call() : E_POINTER;
    }
    Journal("%s -> 0x%08lx", name.c_str(), static_cast<unsigned long>(result));
}

// Calls: a stand-in engine function by its decorated export, with a stand-in object and fixed arguments.
void CallStep(const std::string& name) {
    static standin::UObject object[16] = {};  // big enough for any object field the engine touches
    // GetModuleHandleA finds only modules already in the process. D3DDrv.dll is not among those
    // main loads, so call:SetRes needs it loaded beforehand, for example by a load step.
    auto find = [](const char* module, const char* export_) { return Proc(GetModuleHandleA(module), export_); };
    if (name == "ResizeViewport") {
        using Fn = int32_t(STANDIN_THISCALL*)(void*, uint32_t, int32_t, int32_t);
        if (auto f = reinterpret_cast<Fn>(find("WinDrv.dll", "?ResizeViewport@UWindowsViewport@@UAEHKHH@Z")))
            return Journal("call ResizeViewport -> %d", f(object, 1, 800, 600));
    } else if (name == "UpdateSizeAndOffset") {
        using Fn = void(STANDIN_THISCALL*)(void*, int32_t, int32_t);
        // The comma runs the function before the journal line, so that line shows the call came
        // back.
        if (auto f = reinterpret_cast<Fn>(find("WinDrv.dll", "?UpdateSizeAndOffset@UWindowsViewport@@UAEXHH@Z")))
            return f(object, 800, 600), Journal("call UpdateSizeAndOffset done");
    } else if (name == "SetRes") {
        using Fn = int32_t(STANDIN_THISCALL*)(void*, void*, int32_t, int32_t, int32_t);
        if (auto f = reinterpret_cast<Fn>(find("D3DDrv.dll", "?SetRes@UD3DRenderDevice@@UAEHPAVUViewport@@HHH@Z")))
            return Journal("call SetRes -> %d", f(object, object + 4, 1024, 768, 1));
    } else if (name == "SmoothMouse") {
        using Fn = void(STANDIN_THISCALL*)(void*, float, float, float&, float&, float&);
        // Starting values of -1 make it visible in the journal when the function leaves an output
        // alone.
        float first = -1.0f, second = -1.0f, third = -1.0f;
        if (auto f = reinterpret_cast<Fn>(find("Engine.dll", "?SmoothMouse@UPlayerInput@@QAEXMMAAM00@Z")))
            return f(object, 12.0f, 0.01f, first, second, third),
                   Journal("call SmoothMouse -> %g %g %g", first, second, third);
    } else if (name == "CallImports") {
        if (auto f = reinterpret_cast<void (*)()>(find("WinDrv.dll", "StandIn_CallImports"))) return f();
    }
    Journal("call %s: function not available", name.c_str());
}

void RunStep(const std::string& step) {
    // Splits at the first colon only, so rest may hold further colons. A step without one is all
    // verb, with an empty rest.
    size_t colon = step.find(':');
    std::string verb = step.substr(0, colon);
    std::string rest = colon == std::string::npos ? "" : step.substr(colon + 1);
    std::vector<std::string> args = SplitArguments(rest);
    if (verb == "di8create") {
        DirectInput8CreateStep(rest);
    } else if (verb == "DllCanUnloadNow" || verb == "DllGetClassObject" || verb == "DllRegisterServer" ||
               verb == "DllUnregisterServer" || verb == "GetdfDIJoystick") {
        ForwardedStep(verb);
    } else if (verb == "load") {
        HMODULE module = LoadLibraryA(rest.c_str());
        Journal("LoadLibrary %s -> %s", rest.c_str(), module ? "loaded" : "failed");
    } else if (verb == "free") {
        HMODULE module = GetModuleHandleA(rest.c_str());
        // "freed" means one reference was dropped; the module stays loaded while others remain.
        // GetModuleHandleA adds no reference of its own.
        Journal("FreeLibrary %s -> %s", rest.c_str(), module && FreeLibrary(module) ? "freed" : "failed");
    } else if (verb == "reload") {
        // Bound the way the renderer binds them: by name, with the contract's function types.
        auto reload = reinterpret_cast<kelvane::ReloadSettingsFn>(CoreExport("VarnKelvane_ReloadSettings"));
        if (reload) reload();
        Journal("VarnKelvane_ReloadSettings %s", reload ? "called" : "missing");
    } else if (verb == "setstring") {
        auto set = reinterpret_cast<kelvane::SetEngineStringFn>(CoreExport("VarnKelvane_SetEngineString"));
        if (set) set(args[0].c_str(), args[1].c_str(), args[2].c_str());
        Journal("VarnKelvane_SetEngineString %s", set ? "called" : "missing");
    } else if (verb == "shared") {
        auto shared = reinterpret_cast<kelvane::SharedFn>(CoreExport("VarnKelvane_Shared"));
        if (!shared) return Journal("VarnKelvane_Shared missing");
        // Two calls show whether the export hands out the same address each time. uiScale is read
        // only through a non-null pointer; otherwise 0 is logged.
        kelvane::SharedState* first = shared();
        kelvane::SharedState* second = shared();
        Journal("VarnKelvane_Shared same=%d null=%d uiScale=%g", first == second, first == nullptr,
                first ? double(first->uiScale) : 0.0);
    } else if (verb == "config") {
        using Fn = bool (*)(const char*, const char*, char*, int32_t);
        auto value = reinterpret_cast<Fn>(Proc(g_engineCore, "StandIn_ConfigValue"));
        char text[256] = {};
        if (value && value(args[0].c_str(), args[1].c_str(), text, sizeof(text)))
            Journal("Config [%s] %s=%s", args[0].c_str(), args[1].c_str(), text);
        else
            Journal("Config [%s] %s missing", args[0].c_str(), args[1].c_str());
    } else if (verb == "ini") {
        char folder[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, folder, MAX_PATH);
        std::string path(folder);
        // Keeps the executable's folder with its backslash. The full path matters, because
        // WritePrivateProfileStringA looks for a bare file name in the Windows folder. It creates
        // the file but not the Kelvane folder, which must exist already.
        path = path.substr(0, path.find_last_of('\\') + 1) + "Kelvane\\VarnKelvane.ini";
        WritePrivateProfileStringA(args[0].c_str(), args[1].c_str(), args[2].c_str(), path.c_str());
        Journal("ini [%s] %s=%s", args[0].c_str(), args[1].c_str(), args[2].c_str());
    } else if (verb == "call") {
        CallStep(rest);
    } else if (RunGamepadStep(verb, rest)) {
    } else {
        Journal("unknown step %s", step.c_str());
    }
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::string configMode = "normal";
    std::vector<std::string> without, steps;
    bool loadCore = true, refuseSystemDInput8 = false;
    // Options are gathered before anything runs, so they work even after a step. The cuts at 9 and
    // 10 are the lengths of "--config=" and "--without=". --without may repeat, the last --config
    // wins, and an unknown option ends up among the steps.
    for (int i = 1; i < count; ++i) {
        std::string argument = Narrow(arguments[i]);
        if (argument.rfind("--config=", 0) == 0)
            configMode = argument.substr(9);
        else if (argument.rfind("--without=", 0) == 0)
            without.push_back(argument.substr(10));
        else if (argument == "--no-core")
            loadCore = false;
        else if (argument == "--no-system-dinput8")
            refuseSystemDInput8 = true;
        else
            steps.push_back(argument);
    }
    LocalFree(arguments);

    // Core.dll comes first so that g_engineCore is set before the first Journal call caches its
    // lookup.
    for (const char* module : {"Core.dll", "Engine.dll", "WinDrv.dll", "Window.dll", "GUI.dll"}) {
        bool skip = false;
        for (const auto& name : without) skip = skip || _stricmp(name.c_str(), module) == 0;
        HMODULE handle = skip ? nullptr : LoadLibraryA(module);
        if (_stricmp(module, "Core.dll") == 0) g_engineCore = handle;
        Journal("module %s base=%p", module, static_cast<void*>(handle));
    }
    if (g_engineCore) {
        // Runs before the core is loaded, so the core meets the configuration cache in the state
        // the mode asks for.
        auto init = reinterpret_cast<void (*)(const char*)>(Proc(g_engineCore, "StandIn_InitEngine"));
        if (init) init(configMode.c_str());
    }
    if (loadCore) {
        // For a bare name the search starts in the executable's folder, so a dinput8.dll there is
        // taken before the system's.
        g_core = LoadLibraryW(L"dinput8.dll");
        Journal("core %s", g_core ? "loaded" : "failed to load");
        // Patching follows loading, so only later loads by the core are refused; those made in its
        // DllMain have already happened. It has to come before the steps, which call into the
        // core.
        if (g_core && refuseSystemDInput8) RefuseSystemDInput8(g_core);
    }
    for (const auto& step : steps) RunStep(step);
    Journal("exit");
    return 0;
}
