// A stand-in for the game in renderer tests: it imports Direct3DCreate8 from d3d8.dll the way the game does, makes
// a window of its own and drives the Direct3D 8 interfaces from a script, one command per line. Every command
// writes what it saw as lines "command: ..." into the result file, so a test can check them.
//
//   renderer_host.exe [script [results]]   (defaults: script.txt, results.txt in the current folder)
//
// Commands (numbers are decimal unless they start with 0x; key=value arguments may come in any order):
//   window W H [X Y [topmost]]   game window: a visible pop-up with a client area of W x H at X,Y (0,1200:
//                            below the screen)
//   resize W H               new client size of the game window
//   core                     loads the stand-in core (dinput8.dll of the game folder)
//   systemdinput             loads the system's dinput8.dll by its full path, as the core does
//   shared FIELD VALUE       writes a field of the core's SharedState;  getshared FIELD  prints it
//   reloads                  how often the renderer called VarnKelvane_ReloadSettings
//   create [SDK]             Direct3DCreate8 (220 by default); prints the module that implements the object
//   modes [ADAPTER]          the offered mode list;  enummode INDEX  one entry
//   displaymode              IDirect3D8::GetAdapterDisplayMode
//   caps [device]            the adapter's (or the device's) caps fields the renderer adjusts
//   checktype FMT            CheckDeviceType(0, HAL, X8R8G8B8, FMT, windowed)
//   checkms TYPE             CheckDeviceMultiSampleType(0, HAL, X8R8G8B8, fullscreen, TYPE)
//   ini SECTION KEY VALUE    writes one key of Kelvane\VarnKelvane.ini
//   identifier FLAGS         GetAdapterIdentifier(0, FLAGS)
//   nulls                    the null-pointer answers of the adapter object
//   qi OBJECT IID            QueryInterface; OBJECT d3d|device|SURFACE, IID unknown|d3d8|device8|surface8|texture8
//   count OBJECT             the reference count (AddRef, then Release)
//   release OBJECT           Release; prints the count it returns
//   device key=value...      CreateDevice: flags w h fmt depth depthfmt ms window=game|none
//   reset key=value...       Reset with the same keys; prints the size written back
//   creationparams | devdisplaymode | texmem | getd3d | simple   device queries
//   backbuffer NAME INDEX    GetBackBuffer into surface slot NAME;  desc NAME  its description
//   clear COLOR              Clear(target) with an ARGB colour;  present [N]  Present N times
//   gamma identity | gamma scale R G B | gamma entry I VALUE   SetGammaRamp;  getgamma I  entries I of the ramp
//   viewport X Y W H [MINZ MAXZ]   SetViewport, then prints GetViewport
//   pixels X Y [X Y...]      screenshot of the virtual display; prints the colour at each point of the game
//                            window's client area
//   validate                 ValidatePixelShader / ValidateVertexShader and their error texts
//   sleep MS                 waits, handling window messages
//   scene, readback, scenerelease   drawn scenes (HostScenes.h)
#include <windows.h>

#include <d3d8.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "HostScenes.h"
#include "ShaderCommands.h"
#include "tests/support/Screenshot.h"
#include "shared/CoreExports.h"

namespace {

// Opened by main before the first Out call and kept open until the script ends, so the writers
// below use it without a null check.
FILE* g_results = nullptr;

// The attribute lets the compiler check the arguments against the format string: the format is
// parameter 1, the values start at parameter 2.
void Out(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Adds the newline itself, so formats carry none. The flush after each line keeps the results
// written so far readable even if a later command crashes the process.
void Out(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vfprintf(g_results, format, args);
    va_end(args);
    fputc('\n', g_results);
    fflush(g_results);
}

// Gives the scene commands a plain function pointer to write through. The line goes in as a value
// for %s, so a percent sign in it is not taken for a format.
void OutLine(const char* line) { Out("%s", line); }

using Args = std::vector<std::string>;

// Base 0 picks the base from the prefix: 0x10 gives 16, 10 gives 10 and 010 gives 8. Text without
// a number gives 0, and a minus sign wraps, so "-5" becomes -5 again once a caller casts it to
// int.
unsigned long Number(const std::string& text) { return std::strtoul(text.c_str(), nullptr, 0); }
float Float(const std::string& text) { return std::strtof(text.c_str(), nullptr); }

// Splits at the first equals sign, so "w=640" gives w -> 640 and "a=b=c" gives a -> b=c. Words
// without an equals sign are skipped, and the last of two equal keys wins. The index first lets
// callers leave out the command name.
std::map<std::string, std::string> KeyValues(const Args& args, size_t first) {
    std::map<std::string, std::string> values;
    for (size_t i = first; i < args.size(); ++i) {
        size_t equals = args[i].find('=');
        if (equals != std::string::npos) values[args[i].substr(0, equals)] = args[i].substr(equals + 1);
    }
    return values;
}

// Handles what is waiting in this thread's queue and returns without blocking. The host has no
// other message loop, so commands that create, resize, present or wait call this to keep the
// window responsive.
void PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Leaves everything to the default handling. No quit message is posted when the window is
// destroyed, so the script runs on regardless.
LRESULT CALLBACK GameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// What one command leaves for the next. The COM pointers are raw and stand for references the
// script holds; they are given up by the release command, not by a destructor.
struct Host {
    HWND window = nullptr;
    HMODULE core = nullptr;
    // Null until the core command has found the export that returns it; the shared and getshared
    // commands check for that.
    kelvane::SharedState* shared = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    // Slots named by the script. An entry owns one reference, which is released when backbuffer
    // fills the same slot again or when the script releases it.
    std::map<std::string, IDirect3DSurface8*> surfaces;

    // Returns the pointer without adding a reference, so callers must not release it on their own
    // account. The names d3d and device are matched first and therefore hide surface slots of the
    // same name. An unknown name gives null.
    IUnknown* Object(const std::string& name) {
        if (name == "d3d") return d3d;
        if (name == "device") return device;
        auto found = surfaces.find(name);
        return found == surfaces.end() ? nullptr : found->second;
    }
};

Host g_host;

// The module whose code implements a COM object (the module of its first virtual operation).
std::string ImplementingModule(void* object) {
    // A COM object starts with a pointer to its table of methods; entry 0 is QueryInterface, whose
    // address lies in the module that supplies the code.
    void* firstMethod = (*reinterpret_cast<void***>(object))[0];
    HMODULE module = nullptr;
    // With the from-address flag the name parameter is taken as an address inside the module
    // rather than as text. The other flag leaves the module's load count alone, so there is
    // nothing to free afterwards.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCWSTR>(firstMethod), &module);
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module, path, MAX_PATH);
    return path;
}

// Null is answered with "none" here because GetModuleFileNameA would take a null module to mean
// the executable itself.
std::string ModulePath(HMODULE module) {
    char path[MAX_PATH] = {};
    if (module) GetModuleFileNameA(module, path, MAX_PATH);
    return module ? path : "none";
}

// Turns the key=value words of device and reset into present parameters. Keys that are left out
// get the fallbacks below, so a bare "device" asks for a windowed X8R8G8B8 device without a depth
// buffer. The width and height of 0 then tell Direct3D to use the window's client size.
bool FillParameters(const Args& args, D3DPRESENT_PARAMETERS& p) {
    auto values = KeyValues(args, 1);
    // Looks the key up with find so that a key given as 0 differs from a missing one: "windowed=0"
    // yields 0, while no windowed key yields the fallback 1.
    auto get = [&](const char* key, unsigned long fallback) {
        auto found = values.find(key);
        return found == values.end() ? fallback : Number(found->second);
    };
    // Callers pass an uninitialised structure, and some fields, such as Flags and the refresh
    // rate, have no key. They must be zero rather than stack contents.
    p = {};
    p.BackBufferWidth = UINT(get("w", 0));
    p.BackBufferHeight = UINT(get("h", 0));
    p.BackBufferFormat = D3DFORMAT(get("fmt", D3DFMT_X8R8G8B8));
    p.BackBufferCount = 1;
    p.MultiSampleType = D3DMULTISAMPLE_TYPE(get("ms", 0));
    p.SwapEffect = D3DSWAPEFFECT(get("swap", D3DSWAPEFFECT_DISCARD));
    // The index operator yields an empty string for a missing key, so the game window is used
    // unless the script says window=none.
    p.hDeviceWindow = values["window"] == "none" ? nullptr : g_host.window;
    p.Windowed = BOOL(get("windowed", 1));
    p.EnableAutoDepthStencil = BOOL(get("depth", 0));
    p.AutoDepthStencilFormat = D3DFORMAT(get("depthfmt", D3DFMT_D24S8));
    p.FullScreen_PresentationInterval = UINT(get("interval", 0));
    return true;
}

// Finds a field by name and reports through isFloat how it has to be read: as a float, otherwise
// as a 32-bit integer. The core must be loaded, as the pointer is used unchecked here. The
// volatile result makes reads and writes go to the memory itself, which other modules use too.
volatile void* SharedField(const std::string& name, bool& isFloat) {
    kelvane::SharedState* s = g_host.shared;
    isFloat = false;
    if (name == "uiDrawDepth") return &s->uiDrawDepth;
    // The comma expression sets the type flag first and then returns the address.
    if (name == "uiScale") return isFloat = true, &s->uiScale;
    if (name == "pendingReplacementTag") return &s->pendingReplacementTag;
    if (name == "movieAspect") return isFloat = true, &s->movieAspect;
    if (name == "overlayOpen") return &s->overlayOpen;
    if (name == "backBufferWidth") return &s->backBufferWidth;
    if (name == "backBufferHeight") return &s->backBufferHeight;
    if (name == "renderWidth") return &s->renderWidth;
    if (name == "renderHeight") return &s->renderHeight;
    if (name == "settingsGeneration") return &s->settingsGeneration;
    if (name == "mainMenuShown") return &s->mainMenuShown;
    if (name == "menuHeartbeat") return &s->menuHeartbeat;
    if (name == "movieTickStamp") return &s->movieTickStamp;
    return nullptr;
}

// Runs one command and writes its result lines. The list must hold at least the command name,
// which main ensures by skipping empty lines. Most commands use the objects of earlier ones
// directly, so a script needs create before adapter queries, device before device calls and window
// before anything that measures or shows it.
void RunCommand(const Args& a) {
    const std::string& c = a[0];
    Host& h = g_host;
    // Index 0 is the command name, so arg(1) is the first argument. A missing word becomes the
    // fallback, and the usual "0" makes a missing number read as zero.
    auto arg = [&](size_t i, const char* fallback = "0") { return i < a.size() ? a[i] : std::string(fallback); };

    if (c == "window") {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = GameWindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"RendererHostGame";
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        // A second window command finds the class already registered; the failure is ignored
        // because CreateWindowExW can use the existing registration.
        RegisterClassW(&windowClass);
        // Below the visible screen unless placed, so that it covers no window another test reads back; a window
        // this test reads back itself is placed on the screen and kept topmost.
        const bool topmost = arg(5, "") == "topmost";
        // A pop-up without a border has no frame, so the outer size passed here is also the client
        // size.
        h.window = CreateWindowExW(topmost ? WS_EX_TOPMOST : 0, L"RendererHostGame", L"Renderer host",
                                   WS_POPUP | WS_VISIBLE, int(Number(arg(3, "0"))), int(Number(arg(4, "1200"))),
                                   int(Number(arg(1))), int(Number(arg(2))), nullptr, nullptr, windowClass.hInstance,
                                   nullptr);
        // Handles the messages from creation before the client area is measured.
        PumpMessages();
        RECT client = {};
        GetClientRect(h.window, &client);
        Out("window: %ldx%ld", client.right, client.bottom);
    } else if (c == "resize") {
        // The two flags make the call ignore the null window and the position 0,0, so just the
        // size changes. With no frame, that is the client size again.
        SetWindowPos(h.window, nullptr, 0, 0, int(Number(arg(1))), int(Number(arg(2))), SWP_NOZORDER | SWP_NOMOVE);
        PumpMessages();
        RECT client = {};
        GetClientRect(h.window, &client);
        Out("resize: %ldx%ld", client.right, client.bottom);
    } else if (c == "core") {
        h.core = LoadLibraryW(L"dinput8.dll");
        // The cast by way of void (*)() avoids the compiler's warning about converting between
        // unrelated function types. The same detour is used for the other exports.
        auto shared = reinterpret_cast<kelvane::SharedFn>(
            reinterpret_cast<void (*)()>(GetProcAddress(h.core, "VarnKelvane_Shared")));
        h.shared = shared ? shared() : nullptr;
        Out("core: %s shared=%d", ModulePath(h.core).c_str(), h.shared ? 1 : 0);
    } else if (c == "systemdinput") {
        wchar_t path[MAX_PATH];
        GetSystemDirectoryW(path, MAX_PATH);
        // GetSystemDirectoryW returns the folder without a trailing backslash, so the separator is
        // part of the appended text.
        wcscat(path, L"\\dinput8.dll");
        HMODULE system = LoadLibraryW(path);
        // Two modules with the same file name may now be loaded. This shows which of them a lookup
        // by bare name finds, without changing a load count.
        HMODULE byName = GetModuleHandleW(L"dinput8.dll");
        Out("systemdinput: loaded=%d byname=%s", system ? 1 : 0,
            byName == h.core ? "core" : (byName == system ? "system" : "other"));
    } else if (c == "byname") {
        HMODULE byName = GetModuleHandleW(L"dinput8.dll");
        Out("byname: %s", byName == h.core ? "core" : (byName ? "other" : "none"));
    } else if (c == "shared" || c == "getshared") {
        bool isFloat = false;
        // SharedField is reached only with a loaded core, since it forms addresses from the shared
        // pointer.
        volatile void* field = h.shared ? SharedField(arg(1), isFloat) : nullptr;
        if (!field) {
            Out("%s: no such field or no core", c.c_str());
            return;
        }
        // Only shared writes; both commands then fall through to the print, so the line after a
        // write shows what the field really holds.
        if (c == "shared") {
            if (isFloat)
                *static_cast<volatile float*>(field) = Float(arg(2));
            else
                *static_cast<volatile int32_t*>(field) = int32_t(std::strtol(arg(2).c_str(), nullptr, 0));
        }
        if (isFloat)
            Out("%s %s: %g", c.c_str(), arg(1).c_str(), double(*static_cast<volatile float*>(field)));
        else
            Out("%s %s: %ld", c.c_str(), arg(1).c_str(), long(*static_cast<volatile int32_t*>(field)));
    } else if (c == "reloads") {
        using CountFn = LONG(__cdecl*)();
        auto count =
            reinterpret_cast<CountFn>(reinterpret_cast<void (*)()>(GetProcAddress(h.core, "StandInCore_ReloadCount")));
        // The value -1 stands for an export that was not found, to keep that case apart from a
        // count of 0.
        Out("reloads: %ld", count ? count() : -1L);
    } else if (c == "create") {
        h.d3d = Direct3DCreate8(UINT(Number(arg(1, "220"))));
        if (h.d3d)
            Out("create: ok module=%s", ImplementingModule(h.d3d).c_str());
        else
            Out("create: null");
    } else if (c == "modes") {
        UINT adapter = UINT(Number(arg(1)));
        UINT count = h.d3d->GetAdapterModeCount(adapter);
        Out("modes: count=%u", count);
        // Failed entries are printed too. The mode is cleared for each index, so a failure shows
        // zeros instead of the previous entry's values.
        for (UINT i = 0; i < count; ++i) {
            D3DDISPLAYMODE mode = {};
            HRESULT hr = h.d3d->EnumAdapterModes(adapter, i, &mode);
            Out("mode %u: hr=0x%08lx %ux%u@%u fmt=%d", i, hr, mode.Width, mode.Height, mode.RefreshRate,
                int(mode.Format));
        }
    } else if (c == "enummode") {
        D3DDISPLAYMODE mode = {};
        // The index is passed on unchecked, so a script can ask past the end of the list and see
        // the error code.
        HRESULT hr = h.d3d->EnumAdapterModes(0, UINT(Number(arg(1))), &mode);
        Out("enummode: hr=0x%08lx", hr);
    } else if (c == "displaymode") {
        D3DDISPLAYMODE mode = {};
        HRESULT hr = h.d3d->GetAdapterDisplayMode(0, &mode);
        Out("displaymode: hr=0x%08lx %ux%u@%u fmt=%d", hr, mode.Width, mode.Height, mode.RefreshRate, int(mode.Format));
    } else if (c == "caps") {
        D3DCAPS8 caps;
        // The pattern marks fields the call did not write: they print as 0xcdcdcdcd, where a zero
        // could pass for a real answer.
        std::memset(&caps, 0xCD, sizeof(caps));
        HRESULT hr = arg(1, "") == "device" ? h.device->GetDeviceCaps(&caps)
                                            : h.d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps);
        Out("caps: hr=0x%08lx intervals=0x%08lx vs=0x%08lx ps=0x%08lx vsconst=%lu caps2=0x%08lx devtype=%d "
            "maxtexw=%lu",
            hr, caps.PresentationIntervals, caps.VertexShaderVersion, caps.PixelShaderVersion,
            caps.MaxVertexShaderConst, caps.Caps2, int(caps.DeviceType), caps.MaxTextureWidth);
    } else if (c == "checkms") {
        HRESULT hr = h.d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, FALSE,
                                                       D3DMULTISAMPLE_TYPE(Number(arg(1))));
        Out("checkms %s: hr=0x%08lx", arg(1).c_str(), hr);
    } else if (c == "ini") {
        wchar_t file[MAX_PATH];
        // The profile functions look for a file without a full path in the Windows folder, so the
        // path is first completed from the current folder.
        GetFullPathNameW(L"Kelvane\\VarnKelvane.ini", MAX_PATH, file, nullptr);
        // Widens character by character, which is correct for ASCII text.
        auto wide = [](const std::string& text) { return std::wstring(text.begin(), text.end()); };
        BOOL ok = WritePrivateProfileStringW(wide(arg(1)).c_str(), wide(arg(2)).c_str(), wide(arg(3)).c_str(), file);
        Out("ini %s %s: %d", arg(1).c_str(), arg(2).c_str(), ok ? 1 : 0);
    } else if (c == "checktype") {
        HRESULT hr = h.d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFORMAT(Number(arg(1))),
                                            BOOL(Number(arg(2, "1"))));
        Out("checktype %s: hr=0x%08lx", arg(1).c_str(), hr);
    } else if (c == "identifier") {
        D3DADAPTER_IDENTIFIER8 id;
        // Filled with a pattern so that fields left unwritten stand out in the result line.
        std::memset(&id, 0xCD, sizeof(id));
        HRESULT hr = h.d3d->GetAdapterIdentifier(0, DWORD(Number(arg(1))), &id);
        // The fill contains no zero byte. Ending both strings by hand keeps the %s output inside
        // the arrays even if the call wrote nothing.
        id.Description[sizeof(id.Description) - 1] = '\0';
        id.Driver[sizeof(id.Driver) - 1] = '\0';
        Out("identifier: hr=0x%08lx whql=%lu vendor=0x%04lx device=0x%04lx driver=%s description=%s", hr, id.WHQLLevel,
            id.VendorId, id.DeviceId, id.Driver, id.Description);
    } else if (c == "nulls") {
        // The calls do not depend on one another, which matters because the order in which
        // function arguments are evaluated is not fixed.
        Out("nulls: enum=0x%08lx identifier=0x%08lx caps=0x%08lx qi=0x%08lx createdevice=0x%08lx software=0x%08lx",
            h.d3d->EnumAdapterModes(0, 0, nullptr), h.d3d->GetAdapterIdentifier(0, 0, nullptr),
            h.d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, nullptr), h.d3d->QueryInterface(IID_IDirect3D8, nullptr),
            h.d3d->CreateDevice(0, D3DDEVTYPE_HAL, h.window, 0, nullptr, nullptr),
            h.d3d->RegisterSoftwareDevice(nullptr));
    } else if (c == "qi") {
        IUnknown* object = h.Object(arg(1, ""));
        static const std::map<std::string, const IID*> iids = {{"unknown", &IID_IUnknown},
                                                               {"d3d8", &IID_IDirect3D8},
                                                               {"device8", &IID_IDirect3DDevice8},
                                                               {"surface8", &IID_IDirect3DSurface8},
                                                               {"texture8", &IID_IDirect3DTexture8}};
        // The value 1 is neither null nor a real object, so the result line can show whether a
        // failing call set the output to null.
        void* out = reinterpret_cast<void*>(1);
        // An interface name missing from the table makes at() throw, and nothing catches it, so
        // the script ends there.
        HRESULT hr = object->QueryInterface(*iids.at(arg(2, "unknown")), &out);
        // Release returns the count after its own decrement, so the pair reads the current count
        // without changing it. If the query returned this same object, its new reference is
        // included: a count of 1 before shows as 2.
        object->AddRef();
        ULONG count = object->Release();
        Out("qi %s %s: hr=0x%08lx same=%d null=%d count=%lu", arg(1).c_str(), arg(2).c_str(), hr, out == object ? 1 : 0,
            out == nullptr ? 1 : 0, count);
        // Gives back the reference from the query, after the count has been read.
        if (SUCCEEDED(hr)) static_cast<IUnknown*>(out)->Release();
    } else if (c == "count") {
        IUnknown* object = h.Object(arg(1, ""));
        object->AddRef();
        Out("count %s: %lu", arg(1).c_str(), object->Release());
    } else if (c == "release") {
        IUnknown* object = h.Object(arg(1, ""));
        // A name without an object counts as 0 instead of failing, so a script may release
        // something that was not created.
        ULONG count = object ? object->Release() : 0;
        Out("release %s: %lu", arg(1).c_str(), count);
        // The pointer is forgotten once the count reaches 0. With a higher count it stays, so the
        // script can query the object or release it again.
        if (count == 0) {
            if (object == h.d3d) h.d3d = nullptr;
            if (object == h.device) h.device = nullptr;
            h.surfaces.erase(arg(1));
        }
    } else if (c == "device") {
        D3DPRESENT_PARAMETERS p;
        FillParameters(a, p);
        // Parsed a second time because the creation flags are an argument of CreateDevice and not
        // part of the present parameters.
        auto values = KeyValues(a, 1);
        DWORD flags = values.count("flags") ? DWORD(Number(values["flags"]))
                                            : DWORD(D3DCREATE_HARDWARE_VERTEXPROCESSING);
        // A marker other than null, so null=1 in the result means that the call itself cleared the
        // pointer.
        IDirect3DDevice8* device = reinterpret_cast<IDirect3DDevice8*>(1);
        HRESULT hr = h.d3d->CreateDevice(0, D3DDEVTYPE_HAL, h.window, flags, &p, &device);
        Out("device: hr=0x%08lx null=%d", hr, device == nullptr ? 1 : 0);
        // Stored on success only; a failed attempt leaves an earlier device in place for the
        // commands that follow.
        if (SUCCEEDED(hr)) h.device = device;
        PumpMessages();
    } else if (c == "reset") {
        D3DPRESENT_PARAMETERS p;
        FillParameters(a, p);
        // A word such as null=1 passes no parameters at all; the key counts, not its value. The
        // line below then prints the size the script asked for.
        HRESULT hr = h.device->Reset(KeyValues(a, 1).count("null") ? nullptr : &p);
        Out("reset: hr=0x%08lx size=%ux%u fmt=%d", hr, p.BackBufferWidth, p.BackBufferHeight, int(p.BackBufferFormat));
        PumpMessages();
    } else if (c == "creationparams") {
        D3DDEVICE_CREATION_PARAMETERS p = {};
        HRESULT hr = h.device->GetCreationParameters(&p);
        Out("creationparams: hr=0x%08lx adapter=%u type=%d window=%d flags=0x%08lx", hr, p.AdapterOrdinal,
            int(p.DeviceType), p.hFocusWindow == h.window ? 1 : 0, p.BehaviorFlags);
    } else if (c == "devdisplaymode") {
        D3DDISPLAYMODE mode = {};
        HRESULT hr = h.device->GetDisplayMode(&mode);
        Out("devdisplaymode: hr=0x%08lx %ux%u fmt=%d", hr, mode.Width, mode.Height, int(mode.Format));
    } else if (c == "texmem") {
        Out("texmem: %u", h.device->GetAvailableTextureMem());
    } else if (c == "getd3d") {
        IDirect3D8* d3d = nullptr;
        HRESULT hr = h.device->GetDirect3D(&d3d);
        Out("getd3d: hr=0x%08lx same=%d", hr, d3d == h.d3d ? 1 : 0);
        // GetDirect3D hands out a new reference, which is returned here so that the script's own
        // counts stay right.
        if (d3d) d3d->Release();
    } else if (c == "simple") {
        IDirect3DSwapChain8* chain = reinterpret_cast<IDirect3DSwapChain8*>(1);
        D3DPRESENT_PARAMETERS p = {};
        // Called ahead of the print because the print also reads chain, and within one argument
        // list the read could happen before the call.
        HRESULT swap = h.device->CreateAdditionalSwapChain(&p, &chain);
        DWORD passes = 0;
        Out("simple: coop=0x%08lx discard=0x%08lx info=0x%08lx swapchain=0x%08lx/%d cursor=0x%08lx "
            "patch=0x%08lx tripatch=0x%08lx deletepatch=0x%08lx nulls=0x%08lx/0x%08lx/0x%08lx/0x%08lx",
            h.device->TestCooperativeLevel(), h.device->ResourceManagerDiscardBytes(0),
            h.device->GetInfo(0, &passes, sizeof(passes)), swap, chain == nullptr ? 1 : 0,
            h.device->SetCursorProperties(0, 0, nullptr), h.device->DrawRectPatch(0, nullptr, nullptr),
            h.device->DrawTriPatch(0, nullptr, nullptr), h.device->DeletePatch(0), h.device->GetDirect3D(nullptr),
            h.device->GetDeviceCaps(nullptr), h.device->GetCreationParameters(nullptr),
            h.device->GetDisplayMode(nullptr));
    } else if (c == "backbuffer") {
        IDirect3DSurface8* surface = reinterpret_cast<IDirect3DSurface8*>(1);
        // The word nullout in place of an index passes a null output pointer, to see the error
        // code for that case.
        const bool nullOut = arg(2, "0") == "nullout";
        HRESULT hr = h.device->GetBackBuffer(nullOut ? 0 : UINT(Number(arg(2))), D3DBACKBUFFER_TYPE_MONO,
                                             nullOut ? nullptr : &surface);
        Out("backbuffer %s: hr=0x%08lx untouched=%d", arg(1).c_str(), hr,
            surface == reinterpret_cast<IDirect3DSurface8*>(1) ? 1 : 0);
        if (SUCCEEDED(hr)) {
            // The slot owns a reference, so the old surface is released before the new pointer
            // replaces it.
            if (h.surfaces.count(arg(1))) h.surfaces[arg(1)]->Release();
            h.surfaces[arg(1)] = surface;
        }
    } else if (c == "same") {
        // Compares the plain pointers. Two names without an object also count as the same, because
        // both give null.
        Out("same %s %s: %d", arg(1).c_str(), arg(2).c_str(), h.Object(arg(1, "")) == h.Object(arg(2, "")) ? 1 : 0);
    } else if (c == "desc") {
        D3DSURFACE_DESC desc = {};
        // A slot name that was not filled makes at() throw and ends the run.
        HRESULT hr = h.surfaces.at(arg(1))->GetDesc(&desc);
        Out("desc %s: hr=0x%08lx %ux%u fmt=%d pool=%d type=%d usage=0x%lx size=%u ms=%d", arg(1).c_str(), hr,
            desc.Width, desc.Height, int(desc.Format), int(desc.Pool), int(desc.Type), desc.Usage, desc.Size,
            int(desc.MultiSampleType));
    } else if (c == "surfacedevice") {
        IDirect3DDevice8* device = nullptr;
        HRESULT hr = h.surfaces.at(arg(1))->GetDevice(&device);
        Out("surfacedevice %s: hr=0x%08lx same=%d", arg(1).c_str(), hr, device == h.device ? 1 : 0);
        if (device) device->Release();
    } else if (c == "clear") {
        // With no rectangles the whole viewport is cleared. The depth and stencil values have no
        // effect, as just the target flag is given.
        HRESULT hr = h.device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR(Number(arg(1))), 1.0f, 0);
        Out("clear: hr=0x%08lx", hr);
    } else if (c == "present") {
        unsigned long times = Number(arg(1, "1"));
        HRESULT hr = S_OK;
        // The code printed afterwards is that of the last call; a count of 0 reports success
        // without presenting. Messages are handled between frames as a game would.
        for (unsigned long i = 0; i < times; ++i) {
            hr = h.device->Present(nullptr, nullptr, nullptr, nullptr);
            PumpMessages();
        }
        Out("present: hr=0x%08lx", hr);
    } else if (c == "gamma") {
        D3DGAMMARAMP ramp;
        // Starts from the identity ramp, which is sent unchanged for a mode other than scale and
        // entry. The factor 257 spreads 0 to 255 over the full 16 bits: 128 gives 32896 and 255
        // gives 65535.
        for (int i = 0; i < 256; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = WORD(i * 257);
        if (arg(1) == "scale") {
            const float factors[3] = {Float(arg(2)), Float(arg(3)), Float(arg(4))};
            WORD* channels[3] = {ramp.red, ramp.green, ramp.blue};
            for (int channel = 0; channel < 3; ++channel) {
                for (int i = 0; i < 256; ++i) {
                    float value = float(i * 257) * factors[channel];
                    // Limited before the conversion because a factor above 1 can leave the 16-bit
                    // range: entry 255 at 1.5 is 98302.5 and becomes 65535, while entry 100 at 0.5
                    // is simply 12850.
                    channels[channel][i] = WORD(value > 65535.0f ? 65535.0f : value);
                }
            }
        } else if (arg(1) == "entry") {
            // Changes one red entry and leaves green and blue at identity. The index has to be 0
            // to 255.
            ramp.red[Number(arg(2))] = WORD(Number(arg(3)));
        }
        h.device->SetGammaRamp(0, &ramp);
        Out("gamma: %s", arg(1).c_str());
    } else if (c == "getgamma") {
        D3DGAMMARAMP ramp = {};
        h.device->GetGammaRamp(&ramp);
        size_t i = Number(arg(1));
        Out("getgamma %u: %u %u %u", unsigned(i), ramp.red[i], ramp.green[i], ramp.blue[i]);
    } else if (c == "viewport") {
        // Without the last two words the depth range is the full 0 to 1.
        D3DVIEWPORT8 port = {DWORD(Number(arg(1))), DWORD(Number(arg(2))), DWORD(Number(arg(3))),
                             DWORD(Number(arg(4))), Float(arg(5, "0")),    Float(arg(6, "1"))};
        HRESULT hr = h.device->SetViewport(&port);
        // Read back from the device rather than echoed, so the line shows the viewport in force
        // even when the call was refused.
        D3DVIEWPORT8 now = {};
        h.device->GetViewport(&now);
        Out("viewport: hr=0x%08lx -> %lu %lu %lu %lu %g %g", hr, now.X, now.Y, now.Width, now.Height, double(now.MinZ),
            double(now.MaxZ));
    } else if (c == "pixels") {
        std::vector<unsigned char> rgb;
        int width = 0, height = 0;
        // The X tools fail now and then when another program's window goes away while they read the screen.
        bool taken = false;
        // Stops at the first success and gives up after five attempts.
        for (int attempt = 0; attempt < 5 && !taken; ++attempt) taken = kelvane::test::Screenshot(rgb, width, height);
        if (!taken) {
            Out("pixels: no screenshot");
            return;
        }
        // Takes the words in pairs; a last X without its Y is ignored.
        for (size_t i = 1; i + 1 < a.size(); i += 2) {
            POINT point = {LONG(Number(a[i])), LONG(Number(a[i + 1]))};
            // The script's points are relative to the game window, while the picture covers the
            // display, so they are moved by the window's position.
            ClientToScreen(h.window, &point);
            int x = int(point.x), y = int(point.y);
            // Rows follow one another with three bytes per pixel. In a picture 1600 wide, the
            // point 10,2 starts at (2 * 1600 + 10) * 3 = 9630. The point must lie within the
            // picture, as the index is not checked.
            const unsigned char* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            Out("pixel %s %s: %u %u %u", a[i].c_str(), a[i + 1].c_str(), p[0], p[1], p[2]);
        }
    } else if (c == "validate") {
        using PixelFn = HRESULT(WINAPI*)(const DWORD*, const DWORD*, BOOL, char**);
        using VertexFn = HRESULT(WINAPI*)(const DWORD*, const DWORD*, const DWORD*, BOOL, char**);
        // The library is already in the process because the host imports Direct3DCreate8 from it,
        // so asking for the handle is enough.
        HMODULE d3d8 = GetModuleHandleW(L"d3d8.dll");
        auto pixel =
            reinterpret_cast<PixelFn>(reinterpret_cast<void (*)()>(GetProcAddress(d3d8, "ValidatePixelShader")));
        auto vertex =
            reinterpret_cast<VertexFn>(reinterpret_cast<void (*)()>(GetProcAddress(d3d8, "ValidateVertexShader")));
        auto mute =
            reinterpret_cast<void(WINAPI*)()>(reinterpret_cast<void (*)()>(GetProcAddress(d3d8, "DebugSetMute")));
        char text[] = "stale";
        // Both error pointers start at real text, so cleared=1 shows that the validator set them
        // to null itself.
        char* pixelError = text;
        char* vertexError = text;
        const DWORD garbage[] = {0xDEADBEEF, 0, 0};
        HRESULT pixelResult = pixel(garbage, nullptr, FALSE, &pixelError);
        HRESULT vertexResult = vertex(garbage, garbage, nullptr, FALSE, &vertexError);
        // These calls ask for error text but give no place to put it, which tests the null output
        // pointer.
        HRESULT pixelNoText = pixel(garbage, nullptr, TRUE, nullptr);
        HRESULT vertexNoText = vertex(garbage, nullptr, nullptr, TRUE, nullptr);
        // This export is optional: without it the line reports mute=0 and the rest still runs.
        if (mute) mute();
        Out("validate: pixel=0x%08lx cleared=%d vertex=0x%08lx cleared=%d notext=0x%08lx/0x%08lx mute=%d", pixelResult,
            pixelError == nullptr ? 1 : 0, vertexResult, vertexError == nullptr ? 1 : 0, pixelNoText, vertexNoText,
            mute ? 1 : 0);
    } else if (c == "sleep") {
        DWORD end = GetTickCount() + DWORD(Number(arg(1)));
        // The signed difference keeps working when the tick count wraps: from 0xFFFFFFF0, a wait
        // of 32 ends at 0x10, and the difference is still 32. This holds for waits below 2^31
        // milliseconds.
        while (int(end - GetTickCount()) > 0) {
            PumpMessages();
            Sleep(10);
        }
        Out("sleep: done");
    } else if (!RunShaderCommand(a, h.device, Out) &&     // shader commands: ShaderCommands.cpp
               !RunSceneCommand(h.device, a, OutLine)) {  // scene commands: HostScenes.cpp
        // Reached after both the shader and the scene commands have declined the word. The script
        // continues with its next line.
        Out("%s: unknown command", c.c_str());
    }
}

}  // namespace

// Returns 0 after a full run, 2 when the results file cannot be opened and 3 when the script
// cannot be.
int main(int argc, char** argv) {
    const char* scriptPath = argc > 1 ? argv[1] : "script.txt";
    const char* resultsPath = argc > 2 ? argv[2] : "results.txt";
    // Opened before the script so that a missing script can be reported in it. An existing file is
    // emptied, so old results cannot be mistaken for new ones.
    g_results = std::fopen(resultsPath, "w");
    if (!g_results) return 2;
    std::ifstream script(scriptPath);
    if (!script) {
        Out("script: cannot open %s", scriptPath);
        return 3;
    }
    std::string line;
    while (std::getline(script, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        Args args;
        // Words are split at white space with no quoting, so an argument cannot contain a space.
        for (std::string word; words >> word;) args.push_back(word);
        // A # marks a comment only at the start of the first word; later in a line it is an
        // ordinary argument.
        if (args.empty() || args[0][0] == '#') continue;
        RunCommand(args);
        PumpMessages();
    }
    // The closing line lets a reader of the results tell a script that ran to its end from one
    // that stopped part way.
    Out("end");
    std::fclose(g_results);
    return 0;
}
